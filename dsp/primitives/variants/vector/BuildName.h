// MELVORA_IN_BUILD(name): a body's routine under its build's name (name_AVX, name_SSE41,
// name_SSE3 or name_L23), told by the set the including unit is compiled for; every unit of this
// folder is compiled with exactly its own set's flags, the L23 unit with SSE2 alone.
#pragma once

#ifndef MELVORA_IN_BUILD
#if defined(__AVX__)
#define MELVORA_IN_BUILD(name) name##_AVX
#elif defined(__SSE4_1__)
#define MELVORA_IN_BUILD(name) name##_SSE41
#elif defined(__SSE3__)
#define MELVORA_IN_BUILD(name) name##_SSE3
#else
#define MELVORA_IN_BUILD(name) name##_L23
#endif
#endif

// The body of the units that define the SSE4.1 and SSE3 tables' members, compiled for SSE2 alone:
// the SSE3 table also serves the SSE2 level and holds the SSE4.1 members in its rows of 1, 2 and 4
// points, and its own members must be the SSE4.1 ones' code. A unit defines MELVORA_SMALL_UNIT_LIST
// as its build's list (RealFftSmallMembers.h) and includes this file, and nothing else: the same
// text under the same flags gives the same instructions. The kernels stay in an anonymous
// namespace; only the members leave it.

#include "dsp/primitives/fft/RealFftSmallKernelTables.h"

// A sanitized build's object shows no instruction the compiler would choose with more sets allowed,
// so the flags are checked here as well.
#ifdef __SSE3__
#error "the SSE4.1 and SSE3 tables' small kernels are compiled for SSE2 alone"
#endif

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sse2SmallFft
{
namespace
{
#include "dsp/primitives/fft/FftSseLanes.h"
using Lanes = FftSseLanes;
#include "dsp/primitives/fft/RealFftSmallKernels.h"
} // namespace
} // namespace sse2SmallFft

#define MELVORA_SMALL_BODIES sse2SmallFft
MELVORA_DEFINE_SMALL_MEMBERS(MELVORA_SMALL_UNIT_LIST)
#undef MELVORA_SMALL_BODIES
#undef MELVORA_SMALL_UNIT_LIST

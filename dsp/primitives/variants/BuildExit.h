// What a variant kernel of this build does on its way out, as a guard that the kernel's definition
// holds. Included inside the build's anonymous namespace after <immintrin.h>, by a unit that has
// named its build in MELVORA_VARIANT_BUILD.

#if MELVORA_VARIANT_BUILD_IS(AVX)
// Every AVX kernel clears the upper register halves on its way out, so that SSE code running after
// it pays no transition.
struct BuildExit
{
    BuildExit() = default;
    BuildExit(const BuildExit&) = delete;
    BuildExit& operator=(const BuildExit&) = delete;
    ~BuildExit() { _mm256_zeroupper(); }
};
#else
struct BuildExit
{
};
#endif

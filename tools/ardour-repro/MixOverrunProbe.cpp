// Calls Ardour 7.3's own buffer-mixing routines (dst[i] += src[i]) from libardour on 1024 samples,
// as its export does once per channel and cycle, with the two buffers at every 4-byte alignment
// modulo 64, and reports the calls that change samples past dst[1023]. No plug-in, no JUCE.
//   LD_LIBRARY_PATH=/usr/lib/ardour7 build/ardour-repro/melvora-ardour-mix-probe
// Exit status 1 when a routine writes past the end, 2 when libardour cannot be loaded.

#include <dlfcn.h>

#include <array>
#include <cstdio>

// libardour refers to these; Ardour's executables define them.
struct _VSTState;
void vstfx_init(void*)
{
}
void vstfx_exit()
{
}
void vstfx_destroy_editor(_VSTState*)
{
}

namespace
{
using Mix = void (*)(float*, const float*, unsigned);

constexpr int samples = 1024;
constexpr int slack = 32;
constexpr float untouched = 1.0f;

struct Routine
{
    const char* symbol;
    const char* name;
    bool needsAvx512;
};

// Samples past dst[samples) that one call changed (0 when none).
int samplesWrittenPastEnd(Mix mix, int dstOffset, int srcOffset)
{
    alignas(64) static std::array<float, samples + 2 * slack> dst;
    alignas(64) static std::array<float, samples + 2 * slack> src;
    dst.fill(untouched);
    src.fill(2.0f);
    mix(dst.data() + dstOffset, src.data() + srcOffset, samples);
    int furthest = 0;
    for (int i = 0; i < slack; ++i)
        if (dst[static_cast<std::size_t>(dstOffset + samples + i)] != untouched)
            furthest = i + 1;
    return furthest;
}
} // namespace

int main()
{
    void* ardour = dlopen("libardour.so.3", RTLD_LAZY);
    if (ardour == nullptr)
    {
        std::printf("cannot load libardour.so.3 (%s); run with LD_LIBRARY_PATH=/usr/lib/ardour7\n", dlerror());
        return 2;
    }
    const std::array<Routine, 4> routines{{
        {"_Z31x86_avx512f_mix_buffers_no_gainPfPKfj", "AVX-512F", true},
        {"x86_sse_avx_mix_buffers_no_gain", "AVX", false},
        {"x86_sse_mix_buffers_no_gain", "SSE", false},
        {"_Z27default_mix_buffers_no_gainPfPKfj", "portable", false},
    }};
    bool overrun = false;
    for (const Routine& routine : routines)
    {
        const auto mix = reinterpret_cast<Mix>(dlsym(ardour, routine.symbol));
        if (mix == nullptr || (routine.needsAvx512 && !__builtin_cpu_supports("avx512f")))
        {
            std::printf("%-9s not available here\n", routine.name);
            continue;
        }
        int pairs = 0, worst = 0;
        for (int dstOffset = 0; dstOffset < 16; ++dstOffset)
            for (int srcOffset = 0; srcOffset < 16; ++srcOffset)
                if (const int past = samplesWrittenPastEnd(mix, dstOffset, srcOffset); past > 0)
                {
                    ++pairs;
                    if (past > worst)
                        worst = past;
                    if (pairs == 1)
                        std::printf("%-9s dst at %2d and src at %2d bytes past a 64-byte boundary: %d samples written "
                                    "past the end\n",
                                    routine.name, 4 * dstOffset, 4 * srcOffset, past);
                }
        std::printf("%-9s %3d of 256 alignment pairs write past the end (up to %d samples)\n", routine.name, pairs,
                    worst);
        overrun = overrun || pairs > 0;
    }
    return overrun ? 1 : 0;
}

// Fft/Forward/<level>/<N> and Fft/Inverse/<level>/<N>: the FFT class of each processor level
// (Portable, Sse2, Sse3, Sse4, Avx; those this machine lacks are skipped) against FFTW's
// single-precision real transforms (planned with FFTW_MEASURE), both timed in the same run over the
// same inputs. Counter vsFftw = our time per transform / FFTW's.

#include "dsp/vector/Dispatch.h"
#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Eight inputs in turn, so that neither side times one cache-warm buffer only (8 x 128 KiB at the
// engine's largest size).
constexpr int inputCount = 8;

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

// Random frames and both libraries' spectra of them, in FFTW's aligned memory (required by
// FFTW's new-array execute functions).
struct Inputs
{
    explicit Inputs(int nIn) : n(nIn)
    {
        for (int i = 0; i < inputCount; ++i)
        {
            frames.push_back(fftwf_alloc_real(n));
            packed.push_back(fftwf_alloc_real(n));
            complexSpectra.push_back(fftwf_alloc_complex(n / 2 + 1));
        }
    }

    ~Inputs()
    {
        for (int i = 0; i < inputCount; ++i)
        {
            fftwf_free(frames[i]);
            fftwf_free(packed[i]);
            fftwf_free(complexSpectra[i]);
        }
    }

    Inputs(const Inputs&) = delete;
    Inputs& operator=(const Inputs&) = delete;

    // After planning: FFTW_MEASURE overwrites the arrays it plans with.
    void fill(CtvrfFFT_If& fft, fftwf_plan forwardPlan)
    {
        std::mt19937 generator(static_cast<unsigned>(n));
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        for (int i = 0; i < inputCount; ++i)
        {
            for (int j = 0; j < n; ++j)
                frames[i][j] = uniform(generator);
            fft.forward(packed[i], frames[i]);
            fftwf_execute_dft_r2c(forwardPlan, frames[i], complexSpectra[i]);
        }
    }

    int n;
    std::vector<float*> frames;
    std::vector<float*> packed;
    std::vector<fftwf_complex*> complexSpectra;
};

struct Fixture
{
    Fixture(int nIn, const tvrfVectorTable& tableIn) : n(nIn), inputs(nIn), table(tableIn)
    {
        table.createFft(fft, n, 1, 0); // rectangular: the transform alone, as FFTW computes it
        timeOut = fftwf_alloc_real(n);
        spectrumOut = fftwf_alloc_complex(n / 2 + 1);
        forwardPlan = fftwf_plan_dft_r2c_1d(n, inputs.frames[0], spectrumOut, FFTW_MEASURE);
        // Our inverse leaves its input alone; FFTW's complex-to-real does so only when asked.
        inversePlan = fftwf_plan_dft_c2r_1d(n, inputs.complexSpectra[0], timeOut, FFTW_MEASURE | FFTW_PRESERVE_INPUT);
        inputs.fill(*fft, forwardPlan);
        ourOut.resize(static_cast<std::size_t>(n));
    }

    ~Fixture()
    {
        fftwf_destroy_plan(forwardPlan);
        fftwf_destroy_plan(inversePlan);
        fftwf_free(timeOut);
        fftwf_free(spectrumOut);
        table.destroyFft(fft);
    }

    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    int n;
    Inputs inputs;
    const tvrfVectorTable& table;
    CtvrfFFT_If* fft = nullptr;
    std::vector<float> ourOut;
    float* timeOut = nullptr;
    fftwf_complex* spectrumOut = nullptr;
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};

template <class Ours, class Fftw>
void compare(benchmark::State& state, Ours&& ours, Fftw&& fftw)
{
    int turn = 0;
    const auto ourStart = Clock::now();
    for (auto _ : state)
    {
        ours(turn);
        turn = (turn + 1) % inputCount;
    }
    const double ourSeconds = secondsBetween(ourStart, Clock::now());

    const auto iterations = state.iterations();
    const auto fftwStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < iterations; ++i)
    {
        fftw(turn);
        turn = (turn + 1) % inputCount;
    }
    const double fftwSeconds = secondsBetween(fftwStart, Clock::now());
    state.counters["vsFftw"] = ourSeconds / fftwSeconds;
}

void forward(benchmark::State& state, int level)
{
    if (tvrfChooseLevel(-1) < level)
    {
        state.SkipWithError("this processor does not offer the level");
        return;
    }
    Fixture f(static_cast<int>(state.range(0)), *tvrfLevelTable(level));
    compare(
        state,
        [&](int turn)
        {
            f.fft->forward(f.ourOut.data(), f.inputs.frames[turn]);
            benchmark::DoNotOptimize(f.ourOut.data());
            benchmark::ClobberMemory();
        },
        [&](int turn)
        {
            fftwf_execute_dft_r2c(f.forwardPlan, f.inputs.frames[turn], f.spectrumOut);
            benchmark::DoNotOptimize(f.spectrumOut);
            benchmark::ClobberMemory();
        });
}

void inverse(benchmark::State& state, int level)
{
    if (tvrfChooseLevel(-1) < level)
    {
        state.SkipWithError("this processor does not offer the level");
        return;
    }
    Fixture f(static_cast<int>(state.range(0)), *tvrfLevelTable(level));
    compare(
        state,
        [&](int turn)
        {
            f.fft->inverse(f.ourOut.data(), f.inputs.packed[turn]);
            benchmark::DoNotOptimize(f.ourOut.data());
            benchmark::ClobberMemory();
        },
        [&](int turn)
        {
            fftwf_execute_dft_c2r(f.inversePlan, f.inputs.complexSpectra[turn], f.timeOut);
            benchmark::DoNotOptimize(f.timeOut);
            benchmark::ClobberMemory();
        });
}

struct NamedLevel
{
    const char* name;
    int level;
};

constexpr NamedLevel levels[] = {
    {"Portable", cpuLevelPortable}, {"Sse2", cpuLevelSse2}, {"Sse3", cpuLevelSse3},
    {"Sse4", cpuLevelSse42},        {"Avx", cpuLevelAvx},
};

// The sizes that the engine and the key detector use, and a spread over the other paths of the
// builds: the small kernels (4 to 128 points: the real kernels, then the complex kernels of 16, 32
// and, in the AVX build, 64 values), the direct core's top (2^16, 2^18) and the large-order
// transform (2^20, 2^22).
void sizes(benchmark::internal::Benchmark* b)
{
    b->RangeMultiplier(2)->Range(2048, 32768);
    for (const int order : {2, 3, 4, 5, 6, 7, 16, 18, 20, 22})
        b->Arg(1 << order);
    b->Unit(benchmark::kMicrosecond);
}

const bool registered = []
{
    for (const NamedLevel& l : levels)
    {
        benchmark::RegisterBenchmark(("Fft/Forward/" + std::string(l.name)).c_str(), forward, l.level)->Apply(sizes);
        benchmark::RegisterBenchmark(("Fft/Inverse/" + std::string(l.name)).c_str(), inverse, l.level)->Apply(sizes);
    }
    return true;
}();
} // namespace

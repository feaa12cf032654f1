#include "dsp/engine/TransientDetector.h"

#include "dsp/engine/FrequencyEstimator.h"
#include "dsp/engine/PeakPicker.h"
#include "dsp/engine/TimeReassignment.h"
#include "tests/dsp/engine/HookLedger.h"
#include "tests/dsp/engine/TestSignals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int voteWindowLength = 30; // the engine's transient window
constexpr int voteHalf = 15;
constexpr char steady = 'S', attack = 'A', release = 'R';

char letter(int state)
{
    switch (state)
    {
    case peakStateSteady:
        return steady;
    case peakStateAttack:
        return attack;
    case peakStateRelease:
        return release;
    default:
        return '?';
    }
}

// Time sums over values set by hand.
class ScriptedTiming : public RegionTiming
{
public:
    explicit ScriptedTiming(const Vector<float>& values) : r(values) {}
    float sum(int start, int end) const noexcept override
    {
        float total = 0.0f;
        for (int b = start; b <= end; ++b)
            total += r[b];
        return total;
    }

private:
    const Vector<float>& r;
};

// Frames built by hand: one peak per region, regions of any bins. A region's flag is set through its
// time-reassignment values: with magnitude 1 in every bin, -T/E is minus the mean of r over the region.
class ScriptedFrames
{
public:
    ScriptedFrames(int binCount, int ringSize) : bins(binCount), ring(ringSize)
    {
        for (AnalysisFrame& f : frames)
            f.init(2 * (bins - 1), bins, 1);
        reassigned.allocate(bins);
        detector.init(bins, bins, ringSize, voteWindowLength);
    }

    struct Region
    {
        int start, bin, end;
    };

    // One frame: the regions, and late[i] marking the regions whose energy sits at the end of the
    // frame (r = 1) rather than in its middle (r = 0). Returns the region states, one letter each.
    std::string step(const std::vector<Region>& regions, const std::vector<bool>& late)
    {
        AnalysisFrame& frame = frames[count % 2];
        const AnalysisFrame& previous = frames[(count + 1) % 2];
        frame.index = count % ring;
        ++count;
        frame.peaks.clear();
        frame.magnitude.fill(1.0f);
        reassigned.fill(0.0f);
        for (std::size_t i = 0; i < regions.size(); ++i)
        {
            SpectralPeak p;
            p.start = regions[i].start;
            p.bin = regions[i].bin;
            p.end = regions[i].end;
            frame.peaks.push_back(p);
            for (int b = p.start; b <= p.end; ++b)
                reassigned[b] = late[i] ? 1.0f : 0.0f;
        }
        detector.classify(frame, previous, ScriptedTiming(reassigned));
        std::string states;
        for (const SpectralPeak& p : frame.peaks)
            states += letter(p.state);
        return states;
    }

    // P one-bin regions at bins 0 .. P-1.
    std::string step(const std::vector<bool>& late)
    {
        std::vector<Region> regions;
        for (int i = 0; i < static_cast<int>(late.size()); ++i)
            regions.push_back({i, i, i});
        return step(regions, late);
    }

    AnalysisFrame& last() { return frames[(count + 1) % 2]; }

    int bins;
    int ring;
    int count = 0;
    AnalysisFrame frames[2];
    Vector<float> reassigned;
    TransientDetector detector;
};

TEST(TransientDetector, FlagsRegionsWhoseEnergySumsLate)
{
    // Below the vote's 15 peaks the flags stand as computed. With magnitude 1 per bin, E is the
    // region's width and -T/E is minus the mean of r.
    struct Case
    {
        const char* name;
        std::vector<float> r; // the region's reassignment values, bins 0 ..
        std::vector<float> m;
        float threshold;
        char expected;
    };
    const Case cases[] = {
        {"ExactlyAtTheThresholdIsNotBelowIt", {0.5f}, {1.0f}, -0.5f, steady},
        {"JustBelowTheThreshold", {0.5f}, {1.0f}, -0.49f, attack},
        {"SumsOverTheWholeRegionNotThePeakBin", {0.0f, 1.5f, 0.0f}, {1.0f, 1.0f, 1.0f}, -0.3f, attack},
        {"EnergyWeighsEveryBin", {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, -0.4f, steady},
        {"AWideRegionCountsItsLastBins",
         {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.5f},
         std::vector<float>(9, 1.0f),
         -0.45f,
         attack},
        {"AWideRegionWeighsItsLastBins",
         {4.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
         {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f},
         -0.45f,
         steady},
        {"EarlyEnergyIsNeverFlagged", {-1.0f}, {1.0f}, -0.01f, steady},
        {"NoEnergyIsNeverFlagged", {1.0f, 1.0f}, {0.0f, 0.0f}, -0.3f, steady},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int bins = static_cast<int>(c.r.size());
        AnalysisFrame previous, frame;
        previous.init(2 * bins, 4, 1);
        frame.init(2 * bins, 4, 1);
        Vector<float> r;
        r.allocate(bins);
        for (int b = 0; b < bins; ++b)
        {
            r[b] = c.r[static_cast<std::size_t>(b)];
            frame.magnitude[b] = c.m[static_cast<std::size_t>(b)];
        }
        SpectralPeak p;
        p.end = bins - 1;
        frame.peaks.push_back(p);
        TransientDetector detector;
        ASSERT_TRUE(detector.init(bins + 1, 4, 40, voteWindowLength));
        detector.setThreshold(c.threshold);
        detector.classify(frame, previous, ScriptedTiming(r));
        EXPECT_EQ(letter(frame.peaks[0].state), c.expected);
        for (int b = 0; b < bins; ++b)
            EXPECT_EQ(letter(frame.binStates[b]), c.expected) << b;
    }
}

// A late region beside one 60 dB louder in energy (one bin of magnitude 1000): heard, and so
// flagged, only when its whole energy reaches 1e-6 of the loud one's, however faint its bins. A bin
// outside every region does not count: then the late region is the loudest.
TEST(TransientDetector, RegionsAreHeardFromSixtyDecibelsBelowTheLoudest)
{
    struct Case
    {
        const char* name;
        int width;       // bins of the late region
        float binEnergy; // squared magnitude of each of them
        bool loudRegion; // the loud bin has a region
        char expected;
    };
    const Case cases[] = {
        {"JustAboveTheFloor", 8, 0.13f, true, attack},
        {"JustBelowTheFloor", 8, 0.12f, true, steady},
        {"ManyFaintBinsAddUpAboveTheFloor", 200, 0.006f, true, attack},
        {"ManyFaintBinsStayBelowTheFloor", 200, 0.004f, true, steady},
        {"ALoudBinOutsideEveryRegionIsNoReference", 8, 1e-9f, false, attack},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int bins = c.width + 16; // the loud bin in a block of its own
        AnalysisFrame previous, frame;
        previous.init(2 * (bins - 1), 4, 1);
        frame.init(2 * (bins - 1), 4, 1);
        Vector<float> r;
        r.allocate(bins);
        for (int b = 0; b < c.width; ++b)
        {
            frame.magnitude[b] = std::sqrt(c.binEnergy);
            r[b] = frame.magnitude[b] * frame.magnitude[b]; // -T/E = -1: as late as can be
        }
        frame.magnitude[bins - 1] = 1000.0f;
        SpectralPeak late, loud;
        late.end = c.width - 1;
        loud.start = c.width;
        loud.bin = loud.end = bins - 1;
        frame.peaks.push_back(late);
        if (c.loudRegion)
            frame.peaks.push_back(loud);
        TransientDetector detector;
        ASSERT_TRUE(detector.init(bins, 4, 40, voteWindowLength));
        detector.setThreshold(-0.5f);
        detector.classify(frame, previous, ScriptedTiming(r));
        EXPECT_EQ(letter(frame.peaks[0].state), c.expected);
        if (c.loudRegion)
        {
            EXPECT_EQ(letter(frame.peaks[1].state), steady);
        }
    }
}

struct SequenceCase
{
    const char* name;
    int holdFrames;
    std::string late;     // per frame: '1' when the region's energy sits late
    std::string expected; // per frame: the region's state
};

void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class TransientStateSequence : public testing::TestWithParam<SequenceCase>
{
};

// Three regions of bins 0-1, 2-4 and 5-7; the middle one follows the flag pattern, the others stay
// centred. The middle region's peak moves between its bins from frame to frame, so its state and
// the frame of its last change must be kept for every bin of the region. The ring of 7 frames wraps
// during the run, so holds are counted across the wrap.
TEST_P(TransientStateSequence, StepsThroughAttackReleaseAndHold)
{
    const SequenceCase& c = GetParam();
    ASSERT_EQ(c.late.size(), c.expected.size());
    ScriptedFrames frames(8, 7);
    frames.detector.setThreshold(-0.3f);
    frames.detector.setHoldFrames(c.holdFrames);
    std::string observed;
    for (std::size_t t = 0; t < c.late.size(); ++t)
    {
        const int movingPeak = 2 + static_cast<int>(t % 3);
        const std::string states =
            frames.step({{0, 0, 1}, {2, movingPeak, 4}, {5, 5, 7}}, {false, c.late[t] == '1', false});
        observed += states[1];
        EXPECT_EQ(states[0], steady) << t;
        EXPECT_EQ(states[2], steady) << t;
        const AnalysisFrame& frame = frames.last();
        const bool changed = t > 0 && c.expected[t] != c.expected[t - 1];
        EXPECT_EQ(frame.peaks[1].stateChanged, changed) << t;
        EXPECT_FALSE(frame.peaks[0].stateChanged) << t;
        for (int b = 2; b <= 4; ++b)
            EXPECT_EQ(letter(frame.binStates[b]), c.expected[t]) << t << ", bin " << b;
    }
    EXPECT_EQ(observed, c.expected);
}

// Expected states follow the rules: steady + flag -> attack; attack + no flag -> release (the change
// is recorded); release -> steady once more than holdFrames frames have passed since that change.
INSTANTIATE_TEST_SUITE_P(Patterns, TransientStateSequence,
                         testing::Values(SequenceCase{"OneFlaggedFrameHoldThree", 3, "00100000000", "SSARRRRSSSS"},
                                         SequenceCase{"OneFlaggedFrameHoldZero", 0, "0010000", "SSARSSS"},
                                         SequenceCase{"OneFlaggedFrameHoldFive", 5, "0100000000000", "SARRRRRRSSSSS"},
                                         SequenceCase{"AttackLastsWhileFlagged", 2, "0111100000", "SAAAARRRSS"},
                                         SequenceCase{"FlagsDuringReleaseAreIgnored", 2, "0101111000", "SARRRSARRR"},
                                         SequenceCase{"SteadyAgainThenANewAttack", 1, "01000100000", "SARRSARRSSS"}),
                         [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// The majority vote written as a count: the vote window receives the first 15 flags, then one flag
// per output from flag 14 on; output j is set when at least 15 of the 30 most recent entries are
// set; the last 15 outputs are cleared. Fewer than 15 flags are not voted on. Before the vote the
// first zeroCount entries of the window left by the previous vote are cleared; the count starts
// from the new flags, so set entries kept in the newest 15 places are taken off it (nothing to take
// off after a full clearing, the engine's setting).
std::vector<bool> expectedVotes(const std::vector<bool>& flags, std::vector<bool>& window, int zeroCount)
{
    const int count = static_cast<int>(flags.size());
    if (count < voteHalf)
        return flags;
    std::vector<bool> pushed = window;
    std::fill_n(pushed.begin(), std::min(zeroCount, voteWindowLength), false);
    const auto kept = std::count(pushed.begin() + voteHalf, pushed.end(), true);
    pushed.insert(pushed.end(), flags.begin(), flags.begin() + voteHalf);
    std::vector<bool> out(flags.size(), false);
    for (int j = 0; j + voteHalf < count; ++j)
    {
        pushed.push_back(flags[static_cast<std::size_t>(voteHalf - 1 + j)]);
        const auto recent = std::count(pushed.end() - voteWindowLength, pushed.end(), true);
        out[static_cast<std::size_t>(j)] = recent - kept >= voteHalf;
    }
    window.assign(pushed.end() - voteWindowLength, pushed.end());
    return out;
}

std::vector<bool> pattern(const std::string& bits)
{
    std::vector<bool> flags;
    for (char b : bits)
        flags.push_back(b == '1');
    return flags;
}

std::string bitsOf(const std::vector<bool>& flags)
{
    std::string s;
    for (bool f : flags)
        s += f ? '1' : '0';
    return s;
}

std::vector<bool> randomFlags(int count, double density, unsigned seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution set(density);
    std::vector<bool> flags;
    for (int i = 0; i < count; ++i)
        flags.push_back(set(random));
    return flags;
}

std::vector<bool> votedFlags(ScriptedFrames& frames, const std::vector<bool>& flags)
{
    // Each frame follows a frame whose bins are all steady, so a region is in attack exactly when
    // its voted flag is set.
    frames.frames[(frames.count + 1) % 2].binStates.fill(peakStateSteady);
    const std::string states = frames.step(flags);
    std::vector<bool> voted;
    for (char s : states)
        voted.push_back(s == attack);
    return voted;
}

TEST(TransientDetector, MajorityVoteMatchesASlidingWindowCount)
{
    std::vector<std::vector<bool>> patterns = {
        pattern(std::string(14, '1')), // below the vote: unfiltered
        pattern("1010011100101"),
        pattern(std::string(15, '1')), // exactly 15: every output is among the last 15
        pattern(std::string(16, '1')),
        pattern(std::string(40, '1')),
        pattern(std::string(40, '0')),
        pattern(std::string(20, '1') + std::string(20, '0')),
        pattern(std::string(20, '0') + std::string(20, '1')),
        pattern(std::string(25, '0') + std::string(10, '1') + std::string(25, '0')),
        pattern(std::string(25, '0') + std::string(20, '1') + std::string(25, '0')),
    };
    std::string alternating;
    for (int i = 0; i < 64; ++i)
        alternating += i % 2 == 0 ? '1' : '0';
    patterns.push_back(pattern(alternating));
    for (unsigned seed = 1; seed <= 4; ++seed)
        for (double density : {0.3, 0.5, 0.7})
            patterns.push_back(randomFlags(seed == 4 ? 1024 : 100 * static_cast<int>(seed), density, seed));

    ScriptedFrames frames(1024, 40);
    frames.detector.setThreshold(-0.5f);
    for (const std::vector<bool>& flags : patterns)
    {
        SCOPED_TRACE(bitsOf(flags).substr(0, 80));
        std::vector<bool> window(voteWindowLength, false);
        EXPECT_EQ(bitsOf(votedFlags(frames, flags)), bitsOf(expectedVotes(flags, window, voteWindowLength)));
    }

    // A few outcomes by hand, which the count above must agree with.
    std::vector<bool> window(voteWindowLength, false);
    EXPECT_EQ(bitsOf(expectedVotes(pattern(std::string(15, '1')), window, 30)), std::string(15, '0'));
    EXPECT_EQ(bitsOf(expectedVotes(pattern(std::string(16, '1')), window, 30)), "1" + std::string(15, '0'));
    // 40 set flags: every voting output sees at least 15 set entries.
    EXPECT_EQ(bitsOf(expectedVotes(pattern(std::string(40, '1')), window, 30)),
              std::string(25, '1') + std::string(15, '0'));
}

TEST(TransientDetector, VoteWindowClearingFollowsTheTransientWindow)
{
    // A partly cleared window keeps entries of the previous vote; asking to clear more entries than
    // the window has clears exactly the window. The second pair's first frame has too few set flags
    // for any vote to pass, yet leaves its last ones in the window.
    const std::vector<bool> pairs[][2] = {
        {randomFlags(60, 0.8, 11), randomFlags(40, 0.45, 12)},
        {pattern(std::string(47, '0') + std::string(13, '1')), randomFlags(40, 0.6, 13)},
    };
    for (const auto& [first, second] : pairs)
        for (int zeroCount : {0, 10, 29, 30, 1000})
        {
            SCOPED_TRACE(bitsOf(first) + " " + std::to_string(zeroCount));
            ScriptedFrames frames(64, 40);
            frames.detector.setThreshold(-0.5f);
            frames.detector.setTransientWindow(zeroCount);
            std::vector<bool> window(voteWindowLength, false);
            EXPECT_EQ(bitsOf(votedFlags(frames, first)), bitsOf(expectedVotes(first, window, zeroCount)));
            EXPECT_EQ(bitsOf(votedFlags(frames, second)), bitsOf(expectedVotes(second, window, zeroCount)));
        }
}

TEST(TransientDetector, AFailedReinitClassifiesNothing)
{
    for (int allowed = 0; allowed < 8; ++allowed) // init allocates eight arrays
    {
        ScriptedFrames frames(64, 40);
        frames.detector.setThreshold(-0.5f);
        {
            ScopedHookLedger ledger(allowed);
            EXPECT_THROW(frames.detector.init(4096, 1024, 40, voteWindowLength), std::bad_alloc);
        }
        EXPECT_EQ(frames.step(std::vector<bool>(64, true)), std::string(64, steady)) << allowed;
    }
}

TEST(TransientDetector, RefusesSizesItCannotHold)
{
    TransientDetector detector;
    EXPECT_FALSE(detector.init(0, 4, 40, 30));
    EXPECT_FALSE(detector.init(8, 0, 40, 30));
    EXPECT_FALSE(detector.init(8, 4, 0, 30));
    EXPECT_FALSE(detector.init(8, 4, 40, 1)); // a vote needs at least one entry before it
    EXPECT_TRUE(detector.init(8, 4, 40, 2));
}

// The analyser's path for channel 0, hop by hop: the Hann FFT, magnitudes, time reassignment,
// phases and instantaneous frequencies, the peak picker's regions sorted by frequency, then the
// detector against the previous frame (the first frame marks every bin release).
class AnalysisChain
{
public:
    static constexpr int fftSize = 4096;
    static constexpr int hop = fftSize / 8;
    static constexpr int bins = fftSize / 2 + 1;
    static constexpr int ringSize = 40; // the analysis ring at 44100 Hz
    static constexpr double sampleRate = 44100.0;

    AnalysisChain()
    {
        EXPECT_EQ(tvrfTable().createFft(fft, fftSize, 1, 2), 0);
        input.allocate(fftSize);
        packed.allocate(fftSize);
        phase.allocate(bins);
        EXPECT_TRUE(picker.init(1, fftSize));
        EXPECT_TRUE(estimator.init(static_cast<float>(sampleRate), fftSize, hop));
        EXPECT_TRUE(reassignment.init(fftSize));
        EXPECT_TRUE(detector.init(bins, picker.getCapacity(), ringSize, voteWindowLength));
        for (AnalysisFrame& f : frames)
            f.init(fftSize, picker.getCapacity(), 1);
    }
    ~AnalysisChain() { tvrfTable().destroyFft(fft); }

    // Analyses the frame starting at x[start]; returns it.
    AnalysisFrame& analyse(const std::vector<float>& x, int start)
    {
        AnalysisFrame& frame = frames[count % 2];
        const AnalysisFrame& previous = frames[(count + 1) % 2];
        frame.index = count % ringSize;
        std::copy_n(x.begin() + start, fftSize, input.getData());
        fft->forward(packed.getData(), input.getData());
        frame.spectra[0].fromPacked(packed.getData());
        frame.spectra[0].magnitude(frame.magnitude);
        reassignment.transform(input, frame.spectra[0]);
        frame.spectra[0].phase(phase);
        estimator.estimate(phase, frame.frequency);

        picker.pick(frame.magnitude);
        picker.fillPeaks(frame);
        if (count == 0)
            frame.binStates.fill(peakStateRelease);
        else
            detector.classify(frame, previous, reassignment);
        ++count;
        return frame;
    }

    CtvrfFFT_If* fft = nullptr;
    Vector<float> input, packed, phase;
    PeakPicker picker;
    FrequencyEstimator estimator;
    TimeReassignment reassignment;
    TransientDetector detector;
    AnalysisFrame frames[2];
    int count = 0;
};

int holdFramesFor(double ms)
{
    return static_cast<int>(std::ceil(ms / 1000.0 * AnalysisChain::sampleRate / AnalysisChain::hop));
}

struct TransientsSetting
{
    double transients; // the control value
    float threshold;   // its transient threshold and hold
    double holdMs;
    int holdFrames; // the hold in whole hops of 512 at 44100 Hz, rounded up
};

void PrintTo(const TransientsSetting& s, std::ostream* os)
{
    *os << "Transients " << s.transients;
}

class TransientDetectorOnAudio : public testing::TestWithParam<TransientsSetting>
{
};

// The noise under the tones: none (float arithmetic alone), 16-bit quantisation, and white noise
// 50 dB below them. Regions of noise or of a tone's far side lobes lie 60 dB and more below the
// tones and flag at random; they must not vote a steady tone into attack.
enum class NoiseFloor
{
    none,
    quantised16,
    noise50dB,
};

std::vector<float> withNoiseFloor(std::vector<float> x, NoiseFloor floor)
{
    if (floor == NoiseFloor::noise50dB)
        testSignals::addWhiteNoise(x, 1e-3, 2105);
    if (floor == NoiseFloor::quantised16)
        for (float& v : x)
            v = std::round(v * 32768.0f) / 32768.0f;
    return x;
}

// A held 330 Hz tone throughout and a 2.5 kHz tone of the same level that starts abruptly (a
// 32-sample fade, under 1 ms) at sample 20000, over each floor. The frames that see the new tone
// late in their span put its region into attack; it is released once the onset has moved towards
// the frame's start, and steady again after the hold.
TEST_P(TransientDetectorOnAudio, HeldToneStaysSteadyWhileAnOnsetRunsItsCourse)
{
    const TransientsSetting& s = GetParam();
    const int hold = holdFramesFor(s.holdMs);
    ASSERT_EQ(hold, s.holdFrames);
    constexpr int frameCount = 48;
    constexpr int onset = 20000;
    constexpr double heldHz = 330.7, onsetHz = 2500.3;
    const int length = AnalysisChain::fftSize + AnalysisChain::hop * frameCount;
    std::vector<float> clean = testSignals::sumOfSines(length, AnalysisChain::sampleRate, {{heldHz, 0.3}});
    const std::vector<float> tone =
        testSignals::fadedInSine(length, AnalysisChain::sampleRate, onsetHz, 0.3, onset, 32);
    for (std::size_t i = 0; i < clean.size(); ++i)
        clean[i] += tone[i];
    const int heldBin = static_cast<int>(std::lround(heldHz / AnalysisChain::sampleRate * AnalysisChain::fftSize));
    const int onsetBin = static_cast<int>(std::lround(onsetHz / AnalysisChain::sampleRate * AnalysisChain::fftSize));

    for (const NoiseFloor floor : {NoiseFloor::none, NoiseFloor::quantised16, NoiseFloor::noise50dB})
    {
        SCOPED_TRACE(testing::Message() << "floor " << static_cast<int>(floor));
        const std::vector<float> x = withNoiseFloor(clean, floor);
        AnalysisChain chain;
        chain.detector.setThreshold(s.threshold);
        chain.detector.setHoldFrames(hold);
        std::string held, onsetStates;
        for (int t = 0; t < frameCount; ++t)
        {
            const AnalysisFrame& frame = chain.analyse(x, t * AnalysisChain::hop);
            held += letter(frame.binStates[heldBin]);
            onsetStates += letter(frame.binStates[onsetBin]);
        }
        // The first frame marks every bin release; every region is steady after the hold.
        const std::size_t settled = static_cast<std::size_t>(hold) + 1;
        EXPECT_EQ(held.substr(0, settled), std::string(settled, release)) << held;
        EXPECT_EQ(held.substr(settled), std::string(frameCount - settled, steady)) << held;

        // Frame t spans samples t H .. t H + N - 1, so frame 32 is the first to hold the onset, at
        // 0.77 of the ramp. By frame 37 it sits at -0.48, where a tone's window-weighted mean
        // position is 0.07, below every threshold here.
        const std::size_t firstAttack = onsetStates.find(attack);
        ASSERT_EQ(firstAttack, 32u) << onsetStates;
        const std::size_t firstRelease = onsetStates.find(release, firstAttack);
        ASSERT_LE(firstRelease, 37u) << onsetStates;
        const std::string expected = std::string(firstAttack, steady).replace(0, settled, settled, release) +
                                     std::string(firstRelease - firstAttack, attack) + std::string(hold + 1, release) +
                                     std::string(frameCount - firstRelease - hold - 1, steady);
        EXPECT_EQ(onsetStates, expected);
    }
}

// Transients 1.0, 0 and 1.5 with their thresholds and holds: 30 ms is 2.58 hops (3 frames), 50 ms
// 4.31 (5), 10 ms 0.86 (1).
INSTANTIATE_TEST_SUITE_P(Settings, TransientDetectorOnAudio,
                         testing::Values(TransientsSetting{1.0, -0.3f, 30.0, 3},
                                         TransientsSetting{0.0, -0.15f, 50.0, 5},
                                         TransientsSetting{1.5, -0.18f, 10.0, 1}));

TEST(TransientDetector, TheAnalysisChainAllocatesNothingAfterInit)
{
    const int length = AnalysisChain::fftSize + AnalysisChain::hop * 12;
    std::vector<float> x = testSignals::sumOfSines(length, AnalysisChain::sampleRate, {{440.0, 0.3}, {1234.5, 0.2}});
    const std::vector<float> tone = testSignals::fadedInSine(length, AnalysisChain::sampleRate, 3000.0, 0.3, 6000, 256);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += tone[i];
    AnalysisChain chain;
    chain.detector.setThreshold(-0.3f);
    chain.detector.setHoldFrames(3);
    int allocations = -1;
    int peaksSeen = 0;
    {
        ScopedAllocationCount counter;
        for (int t = 0; t < 12; ++t)
            peaksSeen += static_cast<int>(chain.analyse(x, t * AnalysisChain::hop).peaks.size());
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(peaksSeen, 12 * voteHalf); // the vote ran on every frame
}
} // namespace

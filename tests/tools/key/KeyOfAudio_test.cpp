#include "tools/key/KeyOfAudio.h"

#include "tests/dsp/keydetect/KeyMaterial.h"

#include <gtest/gtest.h>

namespace
{
using melvora::tools::KeyProposal;
using melvora::tools::keyProposalName;

TEST(KeyProposalName, UsualSpellingOfEveryKey)
{
    const char* const majors[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    const char* const minors[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    for (int root = 0; root < 12; ++root)
    {
        EXPECT_EQ(keyProposalName({true, root, true}), std::string(majors[root]) + " major");
        EXPECT_EQ(keyProposalName({true, root, false}), std::string(minors[root]) + " minor");
    }
    EXPECT_EQ(keyProposalName({true, -1, false}), "none");
    EXPECT_EQ(keyProposalName({false, 3, true}), "none");
}

// Leading and trailing silence is skipped as the processor skips it; a recording too short for the
// detection to end proposes nothing.
TEST(KeyOfAudio, FindsTheKeyOfARecordingAndNothingInAShortOne)
{
    const double rate = 48000.0;
    auto melody = keyMaterial::render(keyMaterial::melody({6, false}, 12.0), keyMaterial::Instrument::strings, rate, 2, 12.0);
    for (auto& channel : melody)
        channel.insert(channel.begin(), static_cast<size_t>(3.0 * rate), 0.0f);
    EXPECT_EQ(keyProposalName(melvora::tools::keyOfAudio(melody, rate)), "F# minor");

    const auto brief = keyMaterial::render(keyMaterial::cadence({10, true}, 1.0), keyMaterial::Instrument::organ, rate, 1, 1.0);
    EXPECT_FALSE(melvora::tools::keyOfAudio(brief, rate).ended);
    EXPECT_FALSE(melvora::tools::keyOfAudio({}, rate).ended);
}
} // namespace

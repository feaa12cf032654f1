#include "tools/key/KeyTool.h"

#include "tests/dsp/keydetect/KeyMaterial.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using melvora::tools::Recording;

struct Run
{
    int status;
    std::string out;
    std::string err;
    int reads;
};

// Runs the tool on arguments with a reader that serves `recording` (or fails) and counts its calls.
Run run(const std::vector<std::string>& arguments, const std::optional<Recording>& recording = std::nullopt)
{
    std::ostringstream out, err;
    int reads = 0;
    const auto read = [&](const std::string& path, std::string& error) -> std::optional<Recording>
    {
        ++reads;
        if (!recording)
            error = "cannot read " + path;
        return recording;
    };
    const int status = melvora::tools::runKeyTool(arguments, read, out, err);
    return {status, out.str(), err.str(), reads};
}

TEST(KeyTool, HelpPrintsTheUsageAndSucceeds)
{
    for (const char* option : {"-h", "--help"})
    {
        const auto result = run({option});
        EXPECT_EQ(result.status, 0) << option;
        EXPECT_EQ(result.out.rfind("usage: melvora-key <in.wav>\n", 0), 0u) << option;
        EXPECT_NE(result.out.find("10 s"), std::string::npos) << option;
        EXPECT_EQ(result.err, "") << option;
        EXPECT_EQ(result.reads, 0) << option;
    }
}

TEST(KeyTool, WrongArgumentsAndUnreadableFilesFail)
{
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"a.wav", "b.wav"},
                                  std::vector<std::string>{"-h", "a.wav"}})
    {
        const auto result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments.size();
        EXPECT_EQ(result.err.rfind("usage: melvora-key", 0), 0u);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.reads, 0);
    }
    const auto missing = run({"missing.wav"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "melvora-key: cannot read missing.wav\n");
    EXPECT_EQ(missing.out, "");
}

// The ending line comes before the key, which stays the last line.
TEST(KeyTool, PrintsTheEndingThenTheKey)
{
    const double rate = 44100.0;
    Recording cadence{keyMaterial::render(keyMaterial::cadence({7, true}, 8.0), keyMaterial::Instrument::organ, rate,
                                          2, 8.0),
                      rate};
    const auto result = run({"g.wav"}, cadence);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const auto lines = result.out.find('\n');
    ASSERT_NE(lines, std::string::npos);
    EXPECT_EQ(result.out.rfind("ended at ", 0), 0u);
    EXPECT_NE(result.out.find(": one key held for over a second\n"), std::string::npos);
    EXPECT_EQ(result.out.substr(lines + 1), "G major\n");

    Recording brief{keyMaterial::render(keyMaterial::cadence({7, true}, 1.0), keyMaterial::Instrument::organ, rate, 1,
                                        1.0),
                    rate};
    EXPECT_EQ(run({"short.wav"}, brief).out,
              "the recording ended before the detection did (1.00 s long, 1.00 s of non-silent audio heard)\nnone\n");
}
} // namespace

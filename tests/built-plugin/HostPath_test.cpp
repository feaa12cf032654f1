// The plug-in reads its host's path (JUCE's wrapper asks for the host's type, through /proc/self/exe).
// A host installed under a folder whose name is not UTF-8 must still make an instance: the path is
// only a name. /proc/self/exe resolves links, so the host runs from a real copy (or a hard link) in
// such a folder.

#include "tests/support/SpawnedTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

// The folder's name with each byte above ASCII as \xHH.
std::string hostFolderShown(const std::string& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const auto c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        text += byte < 0x80 ? std::string(1, c) : std::string{'\\', 'x', digits[byte >> 4], digits[byte & 15]};
    }
    return text;
}

TEST(Vst3HostPath, AHostUnderAFolderWhoseNameIsNotUtf8MakesAnInstance)
{
    const fs::path host = MELVORA_INSTANCE_HOST;
    // Beside the host, so that a hard link can stand in for a copy.
    std::string root = (host.parent_path() / "host-path-XXXXXX").string();
    ASSERT_NE(::mkdtemp(root.data()), nullptr);

    const std::string folders[] = {
        "\xE0" + std::string(120, 'a'), "caf\xE9", "\xC3",
        "caf\xC3\xA9", // valid UTF-8, for comparison
    };
    for (const auto& folder : folders)
    {
        SCOPED_TRACE(hostFolderShown(folder));
        const auto copy = fs::path(root) / folder / "host";
        fs::create_directory(copy.parent_path());
        std::error_code notLinked;
        fs::create_hard_link(host, copy, notLinked);
        if (notLinked)
            fs::copy_file(host, copy);

        std::string said;
        EXPECT_EQ(spawnedTool::run(copy.string(), {MELVORA_VST3_BUNDLE}, said), 0) << said;
        EXPECT_NE(said.find("made an instance"), std::string::npos) << said;
    }
    fs::remove_all(root);
}
} // namespace

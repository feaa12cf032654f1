#pragma once

// A small FAT file system, made in a scratch folder and mounted there for as long as this lives: by the
// kernel (mount -o loop) where it has vfat and loop devices, else through fusefat where FUSE works.
// Mounted by the calling user, who owns every file on it; it keeps no mode that is asked for.
// Unmounted on destruction, also when the test using it fails.
//
// Threads: one. Runs commands; needs root to mount.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace melvora::test
{

// Whether the command ran to its end and succeeded, within a minute.
inline bool commandSucceeds(const std::vector<std::string>& command)
{
    juce::StringArray arguments;
    for (const auto& argument : command)
        arguments.add(argument);
    juce::ChildProcess process;
    return process.start(arguments, 0) && process.waitForProcessToFinish(60000) && process.getExitCode() == 0;
}

class FatImageMount final
{
public:
    explicit FatImageMount(const juce::File& scratch)
        : image(scratch.getChildFile("fat.img").getFullPathName().toStdString()),
          point(scratch.getChildFile("fat"))
    {
        const auto at = point.getFullPathName().toStdString();

        if (!point.createDirectory() || !commandSucceeds({"truncate", "-s", "32M", image}) ||
            !commandSucceeds({"mkfs.vfat", image}))
            problem = "no FAT image can be made (mkfs.vfat, from dosfstools)";
        else if (commandSucceeds({"mount", "-o", "loop", image, at}) ||
                 commandSucceeds({"fusefat", "-o", "rw+", image, at}))
            mounted = true;
        else
            problem = "a FAT image cannot be mounted here: no vfat and loop device (mount -o loop), no fusefat or FUSE";
    }

    ~FatImageMount()
    {
        const auto at = point.getFullPathName().toStdString();

        // Lazily as a last resort: a process still inside keeps it busy.
        if (mounted && !commandSucceeds({"umount", at}))
            commandSucceeds({"umount", "-l", at});
    }

    bool isMounted() const noexcept { return mounted; }
    const juce::File& folder() const noexcept { return point; }

    // Why it is not mounted.
    const std::string& why() const noexcept { return problem; }

private:
    const std::string image;
    const juce::File point;
    bool mounted = false;
    std::string problem;

    JUCE_DECLARE_NON_COPYABLE(FatImageMount)
};

} // namespace melvora::test

#include "plugin/processor/SettingsFileLock.h"

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace tavrin::melvora
{

namespace
{
bool tryToLock(int handle)
{
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;

    while (::fcntl(handle, F_OFD_SETLK, &whole) != 0)
        if (errno != EINTR)
            return false;

    return true;
}
} // namespace

SettingsFileLock::SettingsFileLock(const juce::File& settingsFile, int timeoutMilliseconds)
{
    // Not through a link: anyone may place one in the shared folder.
    const int opened = ::open(lockFileFor(settingsFile).getFullPathName().toRawUTF8(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (opened < 0)
        return;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);

    while (!tryToLock(opened))
    {
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= deadline)
        {
            ::close(opened);
            return;
        }

        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    handle = opened;
}

SettingsFileLock::~SettingsFileLock()
{
    // Closing the file releases its lock.
    if (handle >= 0)
        ::close(handle);
}

juce::File SettingsFileLock::lockFileFor(const juce::File& settingsFile)
{
    // One lock per settings file, so that users (and tests with their own folders) do not share one.
    const juce::File shared("/var/tmp");
    return (shared.isDirectory() ? shared : juce::File("/tmp"))
        .getChildFile("Tavrin.Melvora.settings." +
                      juce::String::toHexString(settingsFile.getFullPathName().hashCode64()));
}

} // namespace tavrin::melvora

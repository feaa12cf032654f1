#include "plugin/settings/SettingsFileLock.h"

#include "plugin/settings/SettingsFileIo.h"
#include "framework/text/Utf8Text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavrin::melvora
{

namespace
{
using Clock = std::chrono::steady_clock;

std::string readLink(const std::string& path)
{
    std::string text(4096, '\0');
    const auto length = ::readlink(path.c_str(), text.data(), text.size());
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

// The absolute path with every link in it resolved, as realpath does, except that a name that does not
// exist is kept as written and a link is followed even where it leads nowhere: a first run, before its
// folders are made, locks what the later runs lock.
std::string resolved(const std::string& path)
{
    // Names still to walk, the next one last.
    std::vector<std::string> pending;
    const auto push = [&pending](const std::string& text)
    {
        std::vector<std::string> names;
        for (std::size_t from = 0; from <= text.size();)
        {
            const auto to = std::min(text.find('/', from), text.size());
            names.push_back(text.substr(from, to - from));
            from = to + 1;
        }
        pending.insert(pending.end(), names.rbegin(), names.rend());
    };

    push(path);
    std::string walked; // "" for the root
    int links = 0;

    while (!pending.empty())
    {
        const auto name = std::move(pending.back());
        pending.pop_back();

        if (name.empty() || name == ".")
            continue;

        if (name == "..")
        {
            walked.resize(walked.rfind('/') == std::string::npos ? 0 : walked.rfind('/'));
            continue;
        }

        const auto next = walked + "/" + name;
        struct stat status
        {
        };

        // As many links as the system follows in one path.
        if (::lstat(next.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && ++links <= 40)
        {
            const auto target = readLink(next);

            if (!target.empty())
            {
                if (target.front() == '/')
                    walked.clear();

                push(target);
                continue;
            }
        }

        walked = next;
    }

    return walked.empty() ? "/" : walked;
}

// The folders resolved, the last name as it is: the place itself, even when it is a link.
std::string withFoldersResolved(const std::string& path)
{
    const auto slash = path.rfind('/');

    if (slash == std::string::npos || slash == 0)
        return path;

    const auto folder = resolved(path.substr(0, slash));
    return (folder == "/" ? "" : folder) + path.substr(slash);
}

std::optional<juce::File> placeOf(const juce::File& settingsFile, SettingsFileLock::Follow follow)
{
    return follow == SettingsFileLock::Follow::links ? fileBehindLink(settingsFile)
                                                     : std::optional<juce::File>(settingsFile);
}

// The same for every spelling of the place. A link to a file that no juce::File names is read nowhere,
// but still locked by its own real path.
std::string lockKey(const juce::File& settingsFile, const std::optional<juce::File>& place)
{
    return place ? withFoldersResolved(place->getFullPathName().toStdString())
                 : resolved(settingsFile.getFullPathName().toStdString());
}

juce::File lockFileFor(const std::string& key)
{
    // A path that is not text is hashed the same way over its bytes.
    juce::int64 hash = 0;

    if (isUtf8Text(key))
        hash = juce::String::fromUTF8(key.data(), static_cast<int>(key.size())).hashCode64();
    else
        for (const auto byte : key)
            hash = static_cast<juce::int64>(static_cast<juce::uint64>(hash) * 101 + static_cast<unsigned char>(byte));

    const juce::File shared("/var/tmp");
    return (shared.isDirectory() ? shared : juce::File("/tmp"))
        .getChildFile("Tavrin.Melvora.settings." + juce::String::toHexString(hash));
}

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

bool lockBefore(int handle, Clock::time_point deadline)
{
    while (!tryToLock(handle))
    {
        if ((errno != EAGAIN && errno != EACCES) || Clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    return true;
}
} // namespace

SettingsFileLock::SettingsFileLock(const juce::File& settingsFile, int timeoutMilliseconds, Follow follow)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    lockedPlace = placeOf(settingsFile, follow);

    for (;;)
    {
        const auto key = lockKey(settingsFile, lockedPlace);

        // Not through a link: anyone may place one in the shared folder.
        const int opened =
            ::open(lockFileFor(key).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);

        if (opened < 0)
            return;

        if (!lockBefore(opened, deadline))
        {
            ::close(opened);
            return;
        }

        // A link re-pointed while this waited: the lock held must be that of the file used.
        lockedPlace = placeOf(settingsFile, follow);

        if (lockKey(settingsFile, lockedPlace) == key)
        {
            handle = opened;
            return;
        }

        ::close(opened);

        if (Clock::now() >= deadline)
            return;
    }
}

SettingsFileLock::~SettingsFileLock()
{
    // Closing the file releases its lock.
    if (handle >= 0)
        ::close(handle);
}

} // namespace tavrin::melvora

#include "plugin/settings/FollowedWay.h"

#include "plugin/settings/ActingUser.h"
#include "plugin/settings/PathNames.h"
#include "plugin/settings/UserNamespace.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace tavrin::melvora
{

namespace
{
constexpr int passing = O_PATH | O_DIRECTORY | O_CLOEXEC;

juce::String errorText(int error)
{
    return juce::String(std::strerror(error));
}

// A name still to pass, and the link whose target it came from (empty for the path's own names), so that
// an entry missing behind a link names the link that leads nowhere.
struct Pending
{
    std::string name;
    std::string link;
};
} // namespace

FollowedWay::FollowedWay() : current(::open("/", passing))
{
}

bool FollowedWay::enter(const std::string& path)
{
    std::deque<Pending> pending;
    const auto push = [&pending](const std::string& names, const std::string& link)
    {
        const auto list = namesOnPath(names);
        for (auto name = list.rbegin(); name != list.rend(); ++name)
            pending.push_front({*name, link});
    };

    if (!path.empty() && path.front() == '/')
    {
        current.reset(::open("/", passing));
        walked.clear();
    }

    push(path, {});

    while (!pending.empty())
    {
        const auto [name, link] = pending.front();
        pending.pop_front();

        if (!current.isOpen())
            return fail("/ cannot be opened (" + errorText(errno) + ")");

        if (name == ".")
            continue;

        const auto entry = name == ".." ? walked.substr(0, walked.rfind('/')) : pathOf(name);
        Descriptor next(::openat(current.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status
        {
        };

        if (!next.isOpen() || ::fstat(next.get(), &status) != 0)
        {
            const auto error = errorText(errno);
            return fail(link.empty() ? juce::String(entry) + " cannot be opened (" + error + ")"
                                     : juce::String(entry) + ", where the link " + juce::String(link) +
                                           " leads, cannot be opened (" + error + ")");
        }

        if (S_ISLNK(status.st_mode))
        {
            std::string target;

            if (!mayTake(status, name) || !readLink(next.get(), name, target))
                return false;

            push(target, pathOf(name));

            if (target.front() == '/')
            {
                current.reset(::open("/", passing));
                walked.clear();
            }

            continue;
        }

        if (!S_ISDIR(status.st_mode))
            return fail(juce::String(entry) + " is not a folder (" + errorText(ENOTDIR) + ")");

        if (!mayTakeAt(status, entry))
            return false;

        current.reset(next.release());
        walked = entry;
    }

    return true;
}

bool FollowedWay::mayTake(const struct stat& entry, const std::string& name)
{
    return mayTakeAt(entry, pathOf(name));
}

bool FollowedWay::mayTakeAt(const struct stat& entry, const std::string& path)
{
    const auto why = whyNotTaken(entry, path);

    if (why.isEmpty())
        return true;

    refused = true;
    return fail(why);
}

bool FollowedWay::readLink(int opened, const std::string& name, std::string& target)
{
    auto read = linkTarget(opened);

    if (!read || ++links > mostLinksOnAWay)
        return fail(juce::String(pathOf(name)) + " is a link that cannot be followed");

    target = std::move(*read);
    return true;
}

bool isRootOrActingUser(uid_t owner)
{
    return owner == 0 || owner == fileSystemUser();
}

namespace
{
// A host sandboxed in a user namespace that maps the user alone (as Flatpak's are) sees root's folders, and
// every other account's, as the overflow id's. Such a folder is entered where its owner alone may change
// what is in it (or the sticky bit keeps others to their own entries), or every step there would be refused.
bool isSandboxedSystemFolder(const struct stat& entry)
{
    const bool othersMayChangeIt = (entry.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (entry.st_mode & S_ISVTX) == 0;
    return S_ISDIR(entry.st_mode) && !othersMayChangeIt && fileSystemUser() != 0 && isUnmappedOwner(entry.st_uid);
}
} // namespace

juce::String whyNotTaken(const struct stat& entry, const std::string& path)
{
    if (isRootOrActingUser(entry.st_uid) || isSandboxedSystemFolder(entry))
        return {};

    const auto acting = fileSystemUser();

    const auto [kind, taken] = S_ISLNK(entry.st_mode)   ? std::pair{"link", "followed"}
                               : S_ISDIR(entry.st_mode) ? std::pair{"folder", "entered"}
                                                        : std::pair{"file", "read or replaced"};
    return juce::String(path) + " is a " + kind + " that " + userName(entry.st_uid) + " made, and only " + kind +
           "s that root" + (acting == 0 ? juce::String() : " or " + userName(acting)) + " made are " + taken;
}

bool FollowedWay::fail(const juce::String& problem)
{
    why = problem;
    return false;
}

} // namespace tavrin::melvora

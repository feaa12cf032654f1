#include "plugin/settings/ActingUser.h"

#include "plugin/settings/PathNames.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavrin::melvora
{

namespace
{
constexpr auto query = static_cast<uid_t>(-1); // an id no one has: setfs*id then only says the current one
constexpr int mostLinks = 40;                  // as the kernel follows at most 40 links in one path

struct Entry
{
    uid_t user;
    gid_t group;
};

void pushComponents(std::deque<std::string>& pending, const std::string& path)
{
    const auto names = namesOnPath(path);
    pending.insert(pending.begin(), names.begin(), names.end());
}

// The first entry on the way to `path` that is not root's; nothing when the way ends first (something
// missing, or a file) or is root's all along. Each entry is looked at through what was opened, so that
// nothing can be swapped in between looking and passing.
std::optional<Entry> firstEntryNotRoots(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return std::nullopt;

    std::deque<std::string> pending;
    pushComponents(pending, path);
    int current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::optional<Entry> found;

    for (int links = 0; current >= 0 && !pending.empty();)
    {
        const auto name = pending.front();
        pending.pop_front();

        if (name == ".")
            continue;

        const int next = ::openat(current, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat status
        {
        };

        if (next < 0 || ::fstat(next, &status) != 0)
        {
            if (next >= 0)
                ::close(next);
            break;
        }

        if (status.st_uid != 0)
        {
            found = Entry{status.st_uid, status.st_gid};
            ::close(next);
            break;
        }

        if (S_ISLNK(status.st_mode))
        {
            // Only root made it: its target is the system's, and the way goes on there.
            std::string target(PATH_MAX, '\0');
            const auto length = ::readlinkat(next, "", target.data(), target.size());
            ::close(next);

            if (length <= 0 || static_cast<std::size_t>(length) >= target.size() || ++links > mostLinks)
                break;

            target.resize(static_cast<std::size_t>(length));

            if (target.front() == '/')
            {
                ::close(current);
                current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            }

            pushComponents(pending, target);
            continue;
        }

        if (!S_ISDIR(status.st_mode))
        {
            ::close(next);
            break;
        }

        ::close(current);
        current = next;
    }

    if (current >= 0)
        ::close(current);

    return found;
}

// The account's group and groups; without an account, the group of the entry that named it alone.
ActingUser accountOf(const Entry& entry)
{
    ActingUser acting{entry.user, entry.group, std::vector<gid_t>()};
    struct passwd account
    {
    };
    struct passwd* result = nullptr;
    std::vector<char> text(16384);

    if (::getpwuid_r(entry.user, &account, text.data(), text.size(), &result) != 0 || result == nullptr)
        return acting;

    acting.group = account.pw_gid;
    auto& groups = *acting.groups;

    for (int count = 32;;)
    {
        groups.resize(static_cast<std::size_t>(count));

        if (::getgrouplist(account.pw_name, account.pw_gid, groups.data(), &count) >= 0)
        {
            groups.resize(static_cast<std::size_t>(count));
            return acting;
        }

        // The list's length, or more room when none was said.
        count = std::max(count, static_cast<int>(groups.size()) * 2);
    }
}

std::optional<std::vector<gid_t>> threadGroups()
{
    const int count = ::getgroups(0, nullptr);

    if (count < 0)
        return std::nullopt;

    std::vector<gid_t> groups(static_cast<std::size_t>(count));

    if (::getgroups(count, groups.data()) != count)
        return std::nullopt;

    std::sort(groups.begin(), groups.end());
    return groups;
}

// The raw call: the library's setgroups changes every thread of the process, this one the calling
// thread's alone. Checked, as the kernel keeps them (sorted).
bool setThreadGroups(std::vector<gid_t> groups)
{
    if (::syscall(SYS_setgroups, groups.size(), groups.data()) != 0)
        return false;

    std::sort(groups.begin(), groups.end());
    return threadGroups() == groups;
}

bool setUser(uid_t user)
{
    ::setfsuid(user);
    return static_cast<uid_t>(::setfsuid(query)) == user;
}

bool setGroup(gid_t group)
{
    ::setfsgid(group);
    return static_cast<gid_t>(::setfsgid(query)) == group;
}
} // namespace

std::optional<ActingUser> actingUserFor(const juce::File& settingsFolder)
{
    if (::geteuid() != 0)
        return std::nullopt;

    if (::getuid() != 0)
        return ActingUser{::getuid(), ::getgid(), std::nullopt};

    if (const auto entry = firstEntryNotRoots(settingsFolder.getFullPathName().toStdString()))
        return accountOf(*entry);

    return std::nullopt;
}

ActingUserScope::ActingUserScope(const std::optional<ActingUser>& user)
{
    if (!user)
    {
        holding = true;
        return;
    }

    changed = true;
    previousUser = static_cast<uid_t>(::setfsuid(query));
    previousGroup = static_cast<gid_t>(::setfsgid(query));

    if (user->groups)
    {
        previousGroups = threadGroups();

        if (!previousGroups || !setThreadGroups(*user->groups))
        {
            restore();
            return;
        }
    }

    holding = setGroup(user->group) && setUser(user->user);

    if (!holding)
        restore();
}

ActingUserScope::~ActingUserScope()
{
    if (holding)
        restore();
}

void ActingUserScope::restore()
{
    if (!changed)
        return;

    // The user first: as root again, the thread may take its group and groups back.
    setUser(previousUser);
    setGroup(previousGroup);

    if (previousGroups)
        setThreadGroups(*previousGroups);

    changed = false;
}

uid_t fileSystemUser()
{
    return static_cast<uid_t>(::setfsuid(query));
}

} // namespace tavrin::melvora

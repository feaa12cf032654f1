#include "plugin/settings/ActingUser.h"

#include "plugin/settings/Descriptor.h"
#include "plugin/settings/PathNames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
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

// The overflow group (nogroup), which systems give to no account: unlike a group taken from the way, it
// was given rights by no one on purpose.
constexpr gid_t noGroup = 65534;

void pushComponents(std::deque<std::string>& pending, const std::string& path)
{
    const auto names = namesOnPath(path);
    pending.insert(pending.begin(), names.begin(), names.end());
}

// The account's group and groups; without an account, no group that grants anything.
ActingUser accountOf(uid_t user)
{
    ActingUser acting{user, noGroup, std::vector<gid_t>()};
    struct passwd account
    {
    };
    struct passwd* result = nullptr;
    std::vector<char> text(16384);

    if (::getpwuid_r(user, &account, text.data(), text.size(), &result) != 0 || result == nullptr)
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

ActingFor refused(const std::string& path, const std::string& entry, const juce::String& why)
{
    return {std::nullopt, "root acts for no one in " + juce::String(path) + ": " + juce::String(entry) + " " + why};
}

// Whether an account other than its owner may put, rename or remove entries in the folder: what is in it
// then is no more certain than a missing entry. An ACL shows in the group's bits.
bool othersMayChangeEntriesOf(const struct stat& folder)
{
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (folder.st_mode & S_ISVTX) == 0;
}

juce::String othersMayChange(const struct stat& folder)
{
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(folder.st_mode & 07777));
    return "is " + userName(folder.st_uid) + "'s, and other accounts may change what is in it (mode " +
           juce::String(mode) + ", no sticky bit)";
}

// Each entry is looked at through what was opened, so that nothing can be swapped in between looking
// and passing.
ActingFor decideFromTheWay(const std::string& path)
{
    std::deque<std::string> pending;
    pushComponents(pending, path);
    Descriptor current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat folder
    {
    };

    if (current.get() < 0 || ::fstat(current.get(), &folder) != 0)
        return refused(path, "/", "cannot be looked at (" + juce::String(std::strerror(errno)) + ")");

    std::string walked;           // the way to the current folder, as it was taken
    std::optional<uid_t> account; // the owner of the first entry that is not root's

    for (int links = 0; !pending.empty();)
    {
        const auto name = pending.front();
        pending.pop_front();

        if (name == ".")
            continue;

        const auto entryPath = walked + "/" + name;
        const bool inAccountsFolder = account && folder.st_uid == *account;

        // Only the account's own folders may be the account's to share.
        if (!inAccountsFolder && othersMayChangeEntriesOf(folder))
            return refused(path, walked.empty() ? "/" : walked, othersMayChange(folder));

        Descriptor next(::openat(current.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status
        {
        };

        if (next.get() < 0 && errno == ENOENT)
        {
            // Whoever may make it decides: the account in its own folder, root alone in a folder of root's
            // that no one else may write to.
            if (inAccountsFolder)
                return {accountOf(*account), {}};

            if (!account && folder.st_uid == 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0)
                return {};

            return refused(path, entryPath,
                           account ? "is missing, in a folder of root's on the way to " + userName(*account) + "'s"
                                   : juce::String("is missing, and another account could make it"));
        }

        if (next.get() < 0 || ::fstat(next.get(), &status) != 0)
            return refused(path, entryPath, "cannot be looked at (" + juce::String(std::strerror(errno)) + ")");

        if (status.st_uid != 0 && account && status.st_uid != *account)
            return refused(path, entryPath,
                           "is " + userName(status.st_uid) + "'s, on the way to " + userName(*account) + "'s");

        if (status.st_uid == 0 && inAccountsFolder)
            return refused(path, entryPath, "is root's, inside a folder of " + userName(*account) + "'s");

        if (status.st_uid != 0)
            account = status.st_uid;

        if (S_ISLNK(status.st_mode))
        {
            // Made by root or by the account: the way goes on where it leads, from "/" for a whole path.
            std::string target(PATH_MAX, '\0');
            const auto length = ::readlinkat(next.get(), "", target.data(), target.size());

            if (length <= 0 || static_cast<std::size_t>(length) >= target.size() || ++links > mostLinksOnAWay)
                return refused(path, entryPath, "is a link that cannot be followed");

            target.resize(static_cast<std::size_t>(length));

            if (target.front() == '/')
            {
                current.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                walked.clear();

                if (current.get() < 0 || ::fstat(current.get(), &folder) != 0)
                    return refused(path, "/", "cannot be looked at (" + juce::String(std::strerror(errno)) + ")");
            }

            pushComponents(pending, target);
            continue;
        }

        if (!S_ISDIR(status.st_mode))
            return refused(path, entryPath, "is not a folder (" + juce::String(std::strerror(ENOTDIR)) + ")");

        current.reset(next.release());
        folder = status;
        walked = entryPath;
    }

    // The settings folder itself, where a link on the way led, is the account's, or everything was root's.
    const auto settingsFolder = walked.empty() ? std::string("/") : walked;

    if (account && folder.st_uid != *account)
        return refused(path, settingsFolder, "is " + userName(folder.st_uid) + "'s, not " + userName(*account) + "'s");

    if (!account && othersMayChangeEntriesOf(folder))
        return refused(path, settingsFolder, othersMayChange(folder));

    return account ? ActingFor{accountOf(*account), {}} : ActingFor{};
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

ActingFor actingUserFor(const juce::File& settingsFolder)
{
    if (::geteuid() != 0)
        return {};

    if (::getuid() != 0)
        return {ActingUser{::getuid(), ::getgid(), std::nullopt}, {}};

    // No folder can be named: nothing on disk is opened, and every step fails on its own.
    const auto path = settingsFolder.getFullPathName().toStdString();
    return path.empty() || path.front() != '/' ? ActingFor{} : decideFromTheWay(path);
}

ActingUserScope::ActingUserScope(const ActingFor& acting)
{
    if (acting.refusal.isNotEmpty())
    {
        why = acting.refusal;
        return;
    }

    const auto& user = acting.user;

    if (!user)
    {
        holding = true;
        return;
    }

    // Taken before the user changes: the kernel may drop some of them with the file-system user.
    previousCapabilities = threadCapabilities();

    if (!previousCapabilities)
    {
        why = "the capabilities of the thread acting for " + userName(user->user) + " cannot be read";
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
            why = "the groups of " + userName(user->user) + " cannot be taken";
            return;
        }
    }

    if (!setGroup(user->group) || !setUser(user->user))
    {
        restore();
        why = "the rights of " + userName(user->user) + " cannot be taken";
        return;
    }

    if (!dropFileCapabilities())
    {
        restore();
        why = "root's capabilities that pass file permissions by cannot be dropped for " + userName(user->user);
        return;
    }

    holding = true;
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

    if (previousCapabilities)
        setThreadCapabilities(*previousCapabilities);

    changed = false;
}

uid_t fileSystemUser()
{
    return static_cast<uid_t>(::setfsuid(query));
}

juce::String userName(uid_t user)
{
    return user == 0 ? juce::String("root") : "user " + juce::String(user);
}

} // namespace tavrin::melvora

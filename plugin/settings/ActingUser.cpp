#include "plugin/settings/ActingUser.h"

#include "plugin/settings/AccountGroups.h"
#include "plugin/settings/Descriptor.h"
#include "plugin/settings/PathNames.h"
#include "plugin/settings/UserNamespace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/capability.h>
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

// Why the calling thread could not be put back after a step, as said the first time: its rights are not
// what they were, and no later step could tell what to give back.
thread_local juce::String firstReasonNotBack;

void pushComponents(std::deque<std::string>& pending, const std::string& path)
{
    const auto names = namesOnPath(path);
    pending.insert(pending.begin(), names.begin(), names.end());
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

        if (status.st_uid != 0 && isUnmappedOwner(status.st_uid))
            return refused(path, entryPath,
                           "has an owner that is not mapped into this user namespace (it shows as the overflow id " +
                               juce::String(status.st_uid) + ")");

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
            const auto target = linkTarget(next.get());

            if (!target || ++links > mostLinksOnAWay)
                return refused(path, entryPath, "is a link that cannot be followed");

            if (target->front() == '/')
            {
                current.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                walked.clear();

                if (current.get() < 0 || ::fstat(current.get(), &folder) != 0)
                    return refused(path, "/", "cannot be looked at (" + juce::String(std::strerror(errno)) + ")");
            }

            pushComponents(pending, *target);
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
// thread's alone. Checked, as the kernel keeps them (sorted). Groups the thread has already are not set
// again: that would take CAP_SETGID, which giving back what was not changed must not need.
bool setThreadGroups(std::vector<gid_t> groups)
{
    std::sort(groups.begin(), groups.end());

    if (threadGroups() == groups)
        return true;

    errno = 0;
    return ::syscall(SYS_setgroups, groups.size(), groups.data()) == 0 && threadGroups() == groups;
}

// Without the capability, the kernel refuses these without a word: errno stays 0.
bool setUser(uid_t user)
{
    errno = 0;
    ::setfsuid(user);
    return static_cast<uid_t>(::setfsuid(query)) == user;
}

bool setGroup(gid_t group)
{
    errno = 0;
    ::setfsgid(group);
    return static_cast<gid_t>(::setfsgid(query)) == group;
}

juce::String reasonOf(int error)
{
    return " (" + juce::String(error != 0 ? std::strerror(error) : "refused") + ")";
}

// What could not be taken, and why: the capability the change takes, where the thread has none in effect,
// or the kernel's own reason (`error`, read at once, while errno is the refusal's).
juce::String refusal(int error, const ThreadCapabilities& capabilities, int capability, const juce::String& what)
{
    if (inEffect(capabilities, capability))
        return what + " cannot be taken" + reasonOf(error);

    return what + " cannot be taken: the thread has no " + (capability == CAP_SETUID ? "CAP_SETUID" : "CAP_SETGID") +
           " in effect";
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
    if (firstReasonNotBack.isNotEmpty())
    {
        why = "the thread takes no settings step since one could not put it back: " + firstReasonNotBack;
        return;
    }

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

    actingFor = user->user;

    // Taken before the user changes: the kernel may drop some of them with the file-system user.
    previousCapabilities = threadCapabilities();

    if (!previousCapabilities)
    {
        why = "the capabilities of the thread acting for " + userName(actingFor) + " cannot be read";
        return;
    }

    // Set as they are, to learn whether they can be set back: root's return as the file-system user
    // raises every permitted capability that passes file permissions by, also those the host had taken
    // out of effect, and only the thread itself can take them out again.
    if (!setThreadCapabilities(*previousCapabilities))
    {
        const auto cause = reasonOf(errno);
        why = "the thread cannot start acting for " + userName(actingFor) + ": it may not set its own capabilities" +
              cause + ", so it could not set them back afterwards";
        return;
    }

    changed = true;
    previousUser = static_cast<uid_t>(::setfsuid(query));
    previousGroup = static_cast<gid_t>(::setfsgid(query));
    const auto& capabilities = *previousCapabilities;

    if (user->groups)
    {
        previousGroups = threadGroups();

        if (!previousGroups)
            why = "the groups of the thread acting for " + userName(actingFor) + " cannot be read";
        else if (!setThreadGroups(*user->groups))
        {
            const int error = errno;
            why = refusal(error, capabilities, CAP_SETGID, "the groups of " + userName(actingFor));
        }
    }

    if (why.isEmpty() && !setGroup(user->group))
    {
        const int error = errno;
        why = refusal(error, capabilities, CAP_SETGID,
                      "the group " + juce::String(user->group) + " of " + userName(actingFor));
    }

    if (why.isEmpty() && !setUser(actingFor))
    {
        const int error = errno;
        why = refusal(error, capabilities, CAP_SETUID, "the file-system user " + juce::String(actingFor));
    }

    if (why.isEmpty() && !dropFileCapabilities())
        why = "root's capabilities that pass file permissions by cannot be dropped for " + userName(actingFor);

    if (why.isEmpty())
    {
        holding = true;
        return;
    }

    if (const auto notBack = restore(); notBack.isNotEmpty())
        why << "; " << notBack;
}

ActingUserScope::~ActingUserScope()
{
    if (const auto notBack = end(); notBack.isNotEmpty())
        juce::Logger::writeToLog("Settings thread not put back: " + notBack);
}

juce::String ActingUserScope::end()
{
    holding = false;
    return restore();
}

juce::String ActingUserScope::restore()
{
    const auto notBack = putBack();

    if (notBack.isNotEmpty() && firstReasonNotBack.isEmpty())
        firstReasonNotBack = notBack;

    return notBack;
}

// Root's user last, and root's capabilities only with it: where a change cannot be undone, the thread is
// left with no capability that passes file permissions by, never with root's capabilities beside the
// user's identity, nor as root with the user's groups and those capabilities.
juce::String ActingUserScope::putBack()
{
    if (!changed)
        return {};

    changed = false;
    const char* notBack = nullptr;

    if (previousGroups && !setThreadGroups(*previousGroups))
        notBack = "groups";
    else if (!setGroup(previousGroup))
        notBack = "file-system group";
    else if (!setUser(previousUser))
        notBack = "file-system user";
    else if (!setThreadCapabilities(*previousCapabilities))
    {
        const auto cause = reasonOf(errno);
        return "the thread that acted for " + userName(actingFor) + " cannot take its own capabilities back" + cause;
    }
    else
        return {};

    const auto cause = reasonOf(errno);
    const auto problem =
        "the thread that acted for " + userName(actingFor) + " cannot take its own " + notBack + " back" + cause;
    return problem + (dropFileCapabilities() ? ", and acts on without the capabilities that pass file permissions by"
                                             : ", nor drop the capabilities that pass file permissions by");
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

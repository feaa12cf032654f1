#pragma once

// Whose rights every settings step runs with: making folders, reading, setting copies aside, the lock,
// the store, the sweep of a stopped store's files, and the move of an older release's file.
//
// A process whose effective user is not root runs them with its own rights. Root runs them for a user
// when it acts for one, with exactly that user's rights and no more, so that what the user could not
// read is not read, what the user could not write is not written, and what a step makes is the user's
// from the first moment (nothing is handed over afterwards). Root acts for:
// - its real user, when that is not root (a setuid-root host the user started), with the real group and
//   the process's supplementary groups (the user's, kept from the user's start);
// - otherwise (a host started with sudo -E, the user's HOME and XDG folders) the owner of the first entry
//   that is not root's on the way from "/" to the settings folder, a folder or a link, looked at without
//   following a link that anyone but root made (a system's /home may be root's link): that account's
//   group and groups from the account database, or, without an account, the group of that entry alone;
// - nobody when everything on the way is root's: root then acts for itself, with its own rights.
// Only the owners on the way are looked at as root, to decide this; every step runs in the scope.
//
// Threads: any. A scope changes the file-system identity (user, group, supplementary groups) of the
// calling thread alone, and only file access checks use it. Allocates.

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace tavrin::melvora
{

struct ActingUser
{
    uid_t user = 0;
    gid_t group = 0;
    // Nothing: the thread keeps its supplementary groups (they are already the user's).
    std::optional<std::vector<gid_t>> groups;
};

// Whom root acts for in the settings folder (not made yet, perhaps); nothing when the steps run with the
// process's own rights.
std::optional<ActingUser> actingUserFor(const juce::File& settingsFolder);

// The calling thread runs as `user` until the scope ends, and then as it did before. holds() is false,
// and nothing changed, when any part of the identity could not be taken: no step may then run.
class ActingUserScope final
{
public:
    explicit ActingUserScope(const std::optional<ActingUser>& user);
    ~ActingUserScope();

    bool holds() const noexcept { return holding; }

private:
    void restore();

    bool holding = false;
    bool changed = false;
    uid_t previousUser = 0;
    gid_t previousGroup = 0;
    std::optional<std::vector<gid_t>> previousGroups;

    JUCE_DECLARE_NON_COPYABLE(ActingUserScope)
};

// The user whose rights the calling thread's file access has now.
uid_t fileSystemUser();

} // namespace tavrin::melvora

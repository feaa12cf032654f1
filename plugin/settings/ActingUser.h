#pragma once

// Whose rights every settings step runs with: making folders, reading, setting copies aside, the lock,
// the store, the sweep of a stopped store's files, and the move of an older release's file.
//
// A process whose effective user is not root runs them with its own rights. Root runs them for a user
// when it acts for one, with exactly that user's rights and no more, so that what the user could not
// read is not read, what the user could not write is not written, and what a step makes is the user's
// from the first moment (nothing is handed over afterwards). Whom root acts for is decided for each
// step, from what is on disk then:
// - its real user, when that is not root (a setuid-root host the user started), with the real group and
//   the process's supplementary groups (the user's, kept from the user's start);
// - otherwise (a host started with sudo -E, the user's HOME and XDG folders) the owner of the first entry
//   that is not root's on the way from "/" to the settings folder, a folder or a link, when every entry
//   from it on to the settings folder, the folder included, is that account's too (what is missing after
//   one, the account makes). Links that root or that account made are followed (a whole path starts the
//   way again at "/"); no other account's link is. The account's group and groups come from the account
//   database (AccountGroups.h); without an account, root acts with the overflow group (nogroup), which
//   systems give to no one, and no other: a group taken from the way could grant what the user alone
//   has not;
// - itself, with its own rights, when the whole way is root's and exists, or what is missing can only be
//   made by root (its folder is root's and no one else may write there).
// Anything else is refused, and the step does not run: a missing entry that another account could make
// before any entry that is not root's (whom root would act for cannot be told), any entry in a folder
// that is not the account's and that other accounts than its owner may change (a group or other write
// bit without the sticky bit), the settings folder too when it is root's, an entry of another account's
// or of root's after the account's, a settings folder that is not the account's, an entry on the way
// that is not a folder, an owner that this user namespace does not map (UserNamespace.h). Only the
// owners on the way are looked at as root, to decide this. The account's own folders may be shared:
// there the steps follow no other account's link, enter no other account's folder and take no other
// account's file as the user's (FollowedWay.h).
//
// Threads: any. A scope changes the file-system identity (user, group, supplementary groups) of the
// calling thread alone, and only file access checks use it; for as long as it holds, the thread has no
// capability that passes file permissions by (FileCapabilities.h). Allocates.

#include "plugin/settings/FileCapabilities.h"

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

// Whom a step runs for: the process itself (no user), a user, or no one, when `refusal` says why.
struct ActingFor
{
    std::optional<ActingUser> user;
    juce::String refusal;
};

// Whom root acts for in the settings folder (not made yet, perhaps), from what is there now.
ActingFor actingUserFor(const juce::File& settingsFolder);

// The calling thread runs as `acting` says until the scope ends, and then exactly as it did before: its
// file-system user and group, its groups and its capability sets. holds() is false, and nothing is
// changed, when the step is refused, any part of the identity cannot be taken, or the thread may not
// set its capabilities (without that, they could not be set back): no step may then run, and problem()
// says why. Where something cannot be set back all the same, the thread is left with no capability that
// passes file permissions by, and the process is told: end() says so, or the destructor logs it. Such a
// thread takes no further step: every later scope on it holds nothing, and its problem() gives that
// first reason.
class ActingUserScope final
{
public:
    explicit ActingUserScope(const ActingFor& acting);
    ~ActingUserScope();

    bool holds() const noexcept { return holding; }
    const juce::String& problem() const noexcept { return why; }

    // Ends the scope now: empty, or what of the thread could not be set back. Once only.
    juce::String end();

private:
    // putBack, and the thread's first reason it could not be.
    juce::String restore();
    juce::String putBack();

    bool holding = false;
    bool changed = false;
    uid_t actingFor = 0;
    uid_t previousUser = 0;
    gid_t previousGroup = 0;
    std::optional<std::vector<gid_t>> previousGroups;
    std::optional<ThreadCapabilities> previousCapabilities;
    juce::String why;

    JUCE_DECLARE_NON_COPYABLE(ActingUserScope)
};

// The user whose rights the calling thread's file access has now.
uid_t fileSystemUser();

// How a line names the account: "root", or "user <id>".
juce::String userName(uid_t user);

} // namespace tavrin::melvora

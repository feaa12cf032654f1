#pragma once

// A way through folders taken one entry at a time through what was opened, where a folder is entered and a
// link followed only when root or the user whose rights the calling thread has (ActingUser.h) made it: a
// link or folder that another account put where it may write leads no step elsewhere, and nothing can be
// swapped in between looking at an entry and passing it.
//
// Threads: any. Allocates.

#include "plugin/settings/Descriptor.h"

#include <juce_core/juce_core.h>

#include <string>
#include <sys/stat.h>

namespace tavrin::melvora
{

class FollowedWay final
{
public:
    // At "/".
    FollowedWay();

    // Passes every name of `path`, from "/" when it is absolute and from where the way is otherwise: each a
    // folder, or a link as above that leads to one. False, the way somewhere on it, when an entry cannot be
    // passed; problem() then names the entry at fault and why.
    bool enter(const std::string& path);

    // Whether the entry `name` in the way's folder, looked at as `entry`, is root's or the calling thread's
    // user's, so that a step may follow it (a link), enter it (a folder) or take it as the user's (a file);
    // false names it and its owner in problem().
    bool mayTake(const struct stat& entry, const std::string& name);

    // The link `name` in the way's folder, opened without following it, as it leads: false, with the
    // problem, when it cannot be read or too many links were followed.
    bool readLink(int opened, const std::string& name, std::string& target);

    // The folder the way is in, opened for passing and the *at calls alone, and its path as walked, with
    // every link replaced by where it leads ("/" for the top).
    int folder() const noexcept { return current.get(); }
    std::string path() const { return walked.empty() ? std::string("/") : walked; }

    // The path of an entry in the way's folder.
    std::string pathOf(const std::string& name) const { return walked + "/" + name; }

    const juce::String& problem() const noexcept { return why; }

    // Whether the way stopped at an entry that another account made, rather than where nothing leads on.
    bool refusedAnEntry() const noexcept { return refused; }

private:
    bool fail(const juce::String& problem);
    bool mayTakeAt(const struct stat& entry, const std::string& path);

    Descriptor current;
    std::string walked;
    int links = 0;
    bool refused = false;
    juce::String why;

    JUCE_DECLARE_NON_COPYABLE(FollowedWay)
};

// Whether `owner` is root or the user whose rights the calling thread has: the only owners whose entries a
// step takes as the user's.
bool isRootOrActingUser(uid_t owner);

// Why a step does not take the entry at `path`, looked at as `entry`, as the user's: it is not root's nor the
// calling thread's user's. Empty where it may.
juce::String whyNotTaken(const struct stat& entry, const std::string& path);

} // namespace tavrin::melvora

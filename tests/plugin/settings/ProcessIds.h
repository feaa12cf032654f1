#pragma once

// The test process (every thread of it) runs with other ids for as long as this lives, and as root
// again afterwards: a setuid-root host (real user's ids, effective root) or another account. The saved
// ids stay root's, so that root comes back. Only root can make one.

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace tavrin::test
{

class ProcessIds final
{
public:
    // The user's group is `group`, and its only group.
    ProcessIds(uid_t real, uid_t effective, gid_t group)
    {
        savedGroups.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
        savedGroups.resize(
            static_cast<std::size_t>(::getgroups(static_cast<int>(savedGroups.size()), savedGroups.data())));
        taken =
            ::setgroups(1, &group) == 0 && ::setresgid(group, group, 0) == 0 && ::setresuid(real, effective, 0) == 0;
    }

    ~ProcessIds()
    {
        (void)!::setresuid(0, 0, 0);
        (void)!::setresgid(0, 0, 0);
        (void)!::setgroups(savedGroups.size(), savedGroups.data());
    }

    bool taken = false;

private:
    std::vector<gid_t> savedGroups;

    ProcessIds(const ProcessIds&) = delete;
    ProcessIds& operator=(const ProcessIds&) = delete;
};

} // namespace tavrin::test

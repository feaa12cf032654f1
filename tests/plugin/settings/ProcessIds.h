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
    // The user's group is `group`; its groups are that one and `otherGroups`.
    ProcessIds(uid_t real, uid_t effective, gid_t group, std::vector<gid_t> otherGroups = {})
    {
        savedGroups.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
        savedGroups.resize(
            static_cast<std::size_t>(::getgroups(static_cast<int>(savedGroups.size()), savedGroups.data())));
        otherGroups.push_back(group);
        taken = ::setgroups(otherGroups.size(), otherGroups.data()) == 0 && ::setresgid(group, group, 0) == 0 &&
                ::setresuid(real, effective, 0) == 0;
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

#include "plugin/settings/AccountGroups.h"

#include <algorithm>
#include <grp.h>
#include <map>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <vector>

namespace tavrin::melvora
{

namespace
{
// Unlike a group taken from the way, nogroup was given rights by no one on purpose.
constexpr gid_t noGroup = 65534;

// Nothing where the database could not be read.
std::optional<ActingUser> lookUp(uid_t user)
{
    ActingUser acting{user, noGroup, std::vector<gid_t>()};
    struct passwd account
    {
    };
    struct passwd* result = nullptr;
    std::vector<char> text(16384);

    if (::getpwuid_r(user, &account, text.data(), text.size(), &result) != 0)
        return std::nullopt;

    if (result == nullptr)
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
} // namespace

ActingUser accountOf(uid_t user)
{
    // Held through the look-up: two steps at once look the account up once.
    static std::mutex mutex;
    static std::map<uid_t, ActingUser> known;
    const std::scoped_lock guard(mutex);

    if (const auto found = known.find(user); found != known.end())
        return found->second;

    const auto looked = lookUp(user);

    if (!looked)
        return {user, noGroup, std::vector<gid_t>()};

    known.emplace(user, *looked);
    return *looked;
}

} // namespace tavrin::melvora

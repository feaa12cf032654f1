#include "plugin/settings/UserNamespace.h"

#include <fstream>
#include <optional>

namespace tavrin::melvora
{

namespace
{
// A system setting, made as the system starts: read once, not for each entry of each step's way.
std::optional<unsigned long> overflowId()
{
    std::ifstream file("/proc/sys/kernel/overflowuid");
    unsigned long id = 0;
    return file >> id ? std::optional<unsigned long>(id) : std::nullopt;
}
} // namespace

bool isUnmappedOwner(uid_t owner)
{
    static const auto overflow = overflowId();

    if (overflow != owner)
        return false;

    // Each line a range of the namespace's ids: its first id, the id outside, and its length.
    std::ifstream map("/proc/self/uid_map");
    unsigned long inside = 0, outside = 0, length = 0;
    bool read = false;

    while (map >> inside >> outside >> length)
    {
        read = true;

        if (owner >= inside && owner - inside < length)
            return false;
    }

    return read;
}

} // namespace tavrin::melvora

#include "plugin/settings/UserNamespace.h"

#include <fstream>

namespace tavrin::melvora
{

bool isUnmappedOwner(uid_t owner)
{
    std::ifstream overflowFile("/proc/sys/kernel/overflowuid");
    unsigned long overflow = 0;

    if (!(overflowFile >> overflow) || overflow != owner)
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

#pragma once

// The names a path passes through, for walks that open one name at a time by descriptor.
//
// Threads: any. Allocates.

#include <algorithm>
#include <string>
#include <vector>

namespace tavrin::melvora
{

// As the kernel follows at most 40 links in one path.
constexpr int mostLinksOnAWay = 40;

// In order; a repeated '/' or one at either end names nothing.
inline std::vector<std::string> namesOnPath(const std::string& path)
{
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= path.size();)
    {
        const auto end = std::min(path.find('/', start), path.size());
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace tavrin::melvora

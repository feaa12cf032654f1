#pragma once

// The names a path passes through, and where a link leads, for walks that open one name at a time by descriptor.
//
// Threads: any. Allocates.

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <unistd.h>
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

// Where the link opened as `link` (O_PATH | O_NOFOLLOW) leads, as written in it; nothing where it cannot
// be read or leads nowhere a path can name.
inline std::optional<std::string> linkTarget(int link)
{
    std::string target(PATH_MAX, '\0');
    const auto length = ::readlinkat(link, "", target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
}

} // namespace tavrin::melvora

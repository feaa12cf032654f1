#include "plugin/settings/FolderEntries.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace tavrin::melvora
{

bool visitFolderEntries(int folder, const std::function<void(int, const char*)>& visit)
{
    // A descriptor of its own: the listing closes it, and reads from its own position.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return false;

    // Owns the descriptor from here.
    struct Closer
    {
        void operator()(DIR* listing) const { ::closedir(listing); }
    };
    const std::unique_ptr<DIR, Closer> listing(::fdopendir(fd));

    if (listing == nullptr)
    {
        ::close(fd);
        return false;
    }

    while (const auto* entry = ::readdir(listing.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            visit(folder, entry->d_name);

    return true;
}

} // namespace tavrin::melvora

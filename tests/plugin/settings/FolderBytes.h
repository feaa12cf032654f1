#pragma once

// Folders and files by names that are bytes, for tests that put names that are not UTF-8 text near
// the settings file: the framework's own listing, and any juce::String of such a name, would
// overflow the heap.

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavrin::test
{

inline std::string pathIn(const juce::File& folder, const std::string& name)
{
    return folder.getFullPathName().toStdString() + "/" + name;
}

// The names in `folder`, without "." and ".."; none when it cannot be opened.
inline std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str()))
    {
        while (const auto* entry = ::readdir(listing))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    return names;
}

inline bool putBytes(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    return ::close(fd) == 0 && whole;
}

// Deletes `path` and, when it is a folder (not a link to one), everything in it; true when nothing
// is left there.
inline bool removeAll(const std::string& path)
{
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlink(path.c_str()) == 0;
    bool all = true;
    for (const auto& name : namesIn(path))
        all = removeAll(path + "/" + name) && all;
    return ::rmdir(path.c_str()) == 0 && all;
}

inline bool removeAll(const juce::File& file)
{
    return removeAll(file.getFullPathName().toStdString());
}

// The content of the regular file at `path` (followed when a link); nothing when there is none.
inline std::optional<std::string> bytesAt(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status
    {
    };
    std::optional<std::string> content;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
    {
        content.emplace();
        char buffer[65536];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof(buffer))) > 0;)
            content->append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

} // namespace tavrin::test

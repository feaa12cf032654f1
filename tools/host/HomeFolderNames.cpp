/*
 * Resolves a leading tilde from the raw bytes of HOME or of the account database. It refuses a
 * folder that is not UTF-8 or not absolute, then joins the rest of the name onto that folder with
 * no doubled slash.
 */
#include "tools/host/HomeFolderNames.h"

#include "framework/text/Utf8Text.h"
#include "tools/host/Utf8Arguments.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>

namespace melvora::host
{
std::optional<std::string> withHomeFolder(const std::string& name, std::string& error)
{
    if (!name.starts_with('~'))
        return name;
    // The user part runs to the first '/', or to the end of the name. "~" alone and "~/x" give an
    // empty user, which means HOME; "~ann/x" gives "ann".
    const auto userEnd = std::min(name.find('/'), name.size());
    const auto user = name.substr(1, userEnd - 1);
    const auto why = [&](const std::string& reason)
    {
        error = "cannot place \"" + name + "\": " + reason;
        return std::nullopt;
    };
    const char* bytes = nullptr;
    if (user.empty())
    {
        bytes = std::getenv("HOME");
        if (bytes == nullptr)
            return why("HOME is not set");
    }
    else
    {
        const auto* account = ::getpwnam(user.c_str());
        // As in a shell: "~draft.wav" where there is no user draft.wav is that file's own name.
        if (account == nullptr)
            return name;
        bytes = account->pw_dir;
    }
    const std::string folder = bytes;
    const auto called = user.empty() ? std::string("HOME") : "the home folder of " + user;
    if (!tavrin::melvora::isUtf8Text(folder))
        return why(called + " \"" + shownBytes(folder) +
                   "\" is not valid UTF-8 (stray bytes shown as \\xNN); give the file's full name instead");
    if (!folder.starts_with('/'))
        return why(called + " \"" + folder + "\" is not an absolute folder");
    // rest keeps its leading '/' when there is one, so it is appended with no separator added.
    const auto rest = name.substr(userEnd);
    if (rest.empty())
        return folder;
    // "/" + "/x.wav" is "/x.wav".
    auto stem = folder;
    while (stem.ends_with('/'))
        stem.pop_back();
    return stem + rest;
}
} // namespace melvora::host

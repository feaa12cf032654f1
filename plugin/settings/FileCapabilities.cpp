/*
 * Reads and sets the calling thread's capability sets through the raw capget and capset calls,
 * using version 3 of the kernel's layout (two 32-bit words per set). dropFileCapabilities reads
 * the sets, returns at once when no file capability is in effect, and otherwise clears those bits
 * and writes the sets back. setThreadCapabilities then reads them again to confirm the kernel
 * holds exactly what was asked.
 */
#include "plugin/settings/FileCapabilities.h"

#include <cerrno>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavrin::melvora
{

namespace
{
constexpr std::uint32_t bit(int capability)
{
    // Only the position within its word: capability 33 gives bit 1. The word is picked separately
    // by capability / 32.
    return std::uint32_t{1} << (capability % 32);
}

// The kernel's own set for a file-system user change: owners, modes, immutable flags, device files and
// mandatory access control are all passed by with one of these.
constexpr std::uint32_t fileCapabilities[2] = {
    bit(CAP_CHOWN) | bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH) | bit(CAP_FOWNER) | bit(CAP_FSETID) |
        bit(CAP_LINUX_IMMUTABLE) | bit(CAP_MKNOD),
    bit(CAP_MAC_OVERRIDE),
};
// bit() drops the word index, so this checks that each capability sits in the word it was listed
// under.
static_assert(CAP_MAC_OVERRIDE / 32 == 1 && CAP_MKNOD / 32 == 0);

bool sameSets(const ThreadCapabilities& a, const ThreadCapabilities& b)
{
    for (int word = 0; word < 2; ++word)
        if (a.effective[word] != b.effective[word] || a.permitted[word] != b.permitted[word] ||
            a.inheritable[word] != b.inheritable[word])
            return false;

    return true;
}
} // namespace

// The raw calls with the thread's own id (0): they change the calling thread alone.
std::optional<ThreadCapabilities> threadCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};

    if (::syscall(SYS_capget, &header, data) != 0)
        return std::nullopt;

    ThreadCapabilities capabilities{};

    for (int word = 0; word < 2; ++word)
    {
        capabilities.effective[word] = data[word].effective;
        capabilities.permitted[word] = data[word].permitted;
        capabilities.inheritable[word] = data[word].inheritable;
    }

    return capabilities;
}

bool inEffect(const ThreadCapabilities& capabilities, int capability)
{
    // Numbers outside 0–63 give false rather than indexing past the two words.
    return capability >= 0 && capability < 64 && (capabilities.effective[capability / 32] & bit(capability)) != 0;
}

bool setThreadCapabilities(const ThreadCapabilities& capabilities)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};

    for (int word = 0; word < 2; ++word)
        data[word] = {capabilities.effective[word], capabilities.permitted[word], capabilities.inheritable[word]};

    // A successful capset followed by a mismatch leaves errno at 0, as the header promises.
    errno = 0;

    if (::syscall(SYS_capset, &header, data) != 0)
        return false;

    const auto now = threadCapabilities();
    return now && sameSets(*now, capabilities);
}

bool dropFileCapabilities()
{
    auto capabilities = threadCapabilities();

    if (!capabilities)
        return false;

    // Nothing to drop: no capset call is made.
    if ((capabilities->effective[0] & fileCapabilities[0]) == 0 &&
        (capabilities->effective[1] & fileCapabilities[1]) == 0)
        return true;

    // Only the effective set is cleared. The permitted set keeps the capabilities, so a later
    // setThreadCapabilities can put them back.
    for (int word = 0; word < 2; ++word)
        capabilities->effective[word] &= ~fileCapabilities[word];

    return setThreadCapabilities(*capabilities);
}

} // namespace tavrin::melvora

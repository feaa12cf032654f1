#pragma once

// A host's sandbox on the calling thread alone: a seccomp filter under which the named system calls fail
// with EPERM, as a host's filter makes them fail. It holds until the thread ends, and no other thread
// has it. Needs CAP_SYS_ADMIN (root) or no_new_privs; x86-64 only.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/prctl.h>
#include <vector>

namespace tavrin::test
{

struct RefusedCall
{
    long call;                               // SYS_ number
    std::optional<std::uint32_t> firstValue; // refused only with this first argument (its low 32 bits)
};

// False where the filter cannot be put in place.
inline bool refuseOnThisThread(const std::vector<RefusedCall>& refused)
{
    const auto load = [](std::size_t offset)
    { return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(offset)); };
    const sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const sock_filter refuse = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM);

    std::vector<sock_filter> program{
        load(offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        allow,
    };

    // Each call: its number, else on to the next call; its first argument, else on to the next call.
    for (const auto& call : refused)
    {
        const auto number = static_cast<std::uint32_t>(call.call);
        program.push_back(load(offsetof(seccomp_data, nr)));

        if (call.firstValue)
        {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 3));
            program.push_back(load(offsetof(seccomp_data, args[0])));
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, *call.firstValue, 0, 1));
        }
        else
        {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 1));
        }

        program.push_back(refuse);
    }

    program.push_back(allow);
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // Without SECCOMP_FILTER_FLAG_TSYNC: the calling thread alone.
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace tavrin::test

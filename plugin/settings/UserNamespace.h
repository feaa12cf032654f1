#pragma once

// An owner that this process sees in place of an account its user namespace does not map (a host
// started under `unshare -U --map-root-user` by root, seeing a user's files): the kernel shows the
// overflow id for it, and no thread here can take that account's rights.
//
// Threads: any. Allocates.

#include <sys/types.h>

namespace tavrin::melvora
{

// True where `owner` is the overflow id (/proc/sys/kernel/overflowuid, read once per process) and no
// account of the process's user namespace has it; false where that cannot be read.
bool isUnmappedOwner(uid_t owner);

} // namespace tavrin::melvora

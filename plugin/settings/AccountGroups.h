#pragma once

// The group and supplementary groups that root gives a thread acting for a user, from the account
// database: looked up once per process for each user, as a host's accounts rarely change while it runs,
// and the database may be a file of many thousand lines or a network directory.
//
// Threads: any; one look-up at a time. Allocates.

#include "plugin/settings/ActingUser.h"

#include <sys/types.h>

namespace tavrin::melvora
{

// The account's group and groups; without an account, the overflow group (nogroup), which systems
// give to no one, and no other. A look-up that failed (not one that found no account) is tried again
// at the next call.
ActingUser accountOf(uid_t user);

} // namespace tavrin::melvora

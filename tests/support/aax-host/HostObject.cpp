/*
 * Holds the atomic count of live host objects, which each host object's constructor raises and its
 * destructor lowers.
 */
#include "tests/support/aax-host/HostObject.h"

namespace aax_test_host
{

namespace
{
std::atomic<std::int32_t> liveHostObjects{0};
}

std::int32_t LiveHostObjects() noexcept
{
    return liveHostObjects.load();
}

void detail::CountHostObject(int change) noexcept
{
    liveHostObjects.fetch_add(change);
}

} // namespace aax_test_host

#pragma once

// A child process that sets something up (a lock taken, a user changed), tells the test one character
// about it, and keeps whatever it holds until the test closes `release`.

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

namespace melvora::test
{
struct HoldingProcess
{
    pid_t pid = -1;
    int release = -1;
    char answer = 'n';
};

// `setUp` runs in the child after fork and returns the character the test reads.
template <typename SetUp>
HoldingProcess holdInAnotherProcess(SetUp&& setUp)
{
    int toParent[2], toChild[2];
    EXPECT_EQ(::pipe(toParent), 0);
    EXPECT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();

    if (child == 0)
    {
        ::close(toParent[0]);
        ::close(toChild[1]);
        const char answer = setUp();
        (void)!::write(toParent[1], &answer, 1);
        char ignored;
        (void)!::read(toChild[0], &ignored, 1);
        ::_exit(0);
    }

    // Closed before reading, so a child that ends without answering reads as 'n', not a hang.
    ::close(toParent[1]);
    ::close(toChild[0]);
    HoldingProcess holder{child, toChild[1]};
    EXPECT_EQ(::read(toParent[0], &holder.answer, 1), 1);
    ::close(toParent[0]);
    return holder;
}
} // namespace melvora::test

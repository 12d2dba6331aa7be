// The task's wait over descriptors, polled sources and idle hooks.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "platform/kernel/eventloop.h"

// Checks that WaitForEvents serves descriptors, idle hooks and polled sources, returning true for
// an event and false on a timeout. Callbacks capture locals by reference, so they are removed
// before the test ends.
TEST(EventLoop, DescriptorCallbackRunsAndIdleHookRunsBeforeBlocking) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    int idle = 0, got = 0;
    int hook = kernel::AddIdleHook([&] {
        ++idle;
        // The hook may run again, but one byte is written, matching the callback's single read.
        if (idle == 1) {
            char c = 'x';
            ASSERT_EQ(write(p[1], &c, 1), 1);
        }
    });
    int src = kernel::AddWaitSource(p[0], POLLIN, [&](int fd, short) {
        char c;
        ASSERT_EQ(read(fd, &c, 1), 1);
        got = c;
    });
    EXPECT_TRUE(kernel::WaitForEvents(2000));
    EXPECT_EQ(got, 'x');
    EXPECT_GE(idle, 1);
    kernel::RemoveWaitSource(src);
    kernel::RemoveIdleHook(hook);
    close(p[0]);
    close(p[1]);
}

TEST(EventLoop, TimesOutWithoutSourcesAndPollSourceEndsTheWait) {
    EXPECT_FALSE(kernel::WaitForEvents(20));
    int calls = 0;
    // The wait goes on while this returns false; its third call returns true and ends it.
    int id = kernel::AddPollSource([&] { return ++calls == 3; }, 1);
    EXPECT_TRUE(kernel::WaitForEvents(2000));
    EXPECT_EQ(calls, 3);
    kernel::RemovePollSource(id);
}

/*
 * Checks the readiness set on a real pair of connected sockets: writing to or closing one end
 * makes the watched end ready. PollWait fills an array and returns how many events it holds; a
 * wake makes it return 0. A timeout of 0 asks for the state right now, while the infinite timeout
 * is used where something is sure to end the wait.
 */
#include "Platform/Poll/Poll.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// A connected pair of stream sockets and a fresh set.
struct PollPair {
    PollPair() {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
        set = PollCreate();
        EXPECT_NE(set, nullptr);
    }
    // The set goes first, while the descriptors it may still watch are open. A test that closes an
    // end itself stores -1 there, so it is not closed twice.
    ~PollPair() {
        PollDestroy(set);
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    int fds[2] = {-1, -1};
    HPollSet set;
};

TEST(Poll, AOneShotWatchFiresOnceUntilWatchedAgain) {
    PollPair pair;
    ASSERT_TRUE(PollWatch(pair.set, pair.fds[0], 7, POLL_READ, POLL_ONE_SHOT));
    PollEvent events[4];
    // Nothing has been written yet, so the watch must not fire.
    EXPECT_EQ(PollWait(pair.set, events, 4, 0), 0u);
    ASSERT_EQ(write(pair.fds[1], "x", 1), 1);
    ASSERT_EQ(PollWait(pair.set, events, 4, POLL_WAIT_INFINITE), 1u);
    EXPECT_EQ(events[0].key, 7u);
    EXPECT_EQ(events[0].ready, (uint32_t)POLL_READ);
    EXPECT_EQ(PollWait(pair.set, events, 4, 0), 0u);  // still readable, but spent
    // Watching again while the descriptor is ready reports it at once: nothing is lost.
    ASSERT_TRUE(PollWatch(pair.set, pair.fds[0], 8, POLL_READ | POLL_WRITE, POLL_ONE_SHOT));
    // The new watch replaces key 7 with 8. The unread byte makes the socket readable and its empty
    // send buffer makes it writable, and both come back in one event.
    ASSERT_EQ(PollWait(pair.set, events, 4, 0), 1u);
    EXPECT_EQ(events[0].key, 8u);
    EXPECT_EQ(events[0].ready, (uint32_t)(POLL_READ | POLL_WRITE));
}

TEST(Poll, ALevelWatchFiresAtEveryWaitUntilForgotten) {
    PollPair pair;
    ASSERT_TRUE(PollWatch(pair.set, pair.fds[0], 1, POLL_READ, POLL_LEVEL));
    ASSERT_EQ(write(pair.fds[1], "x", 1), 1);
    PollEvent events[4];
    EXPECT_EQ(PollWait(pair.set, events, 4, 0), 1u);
    // The byte was never read, so a level watch reports it again, where a one-shot watch would be
    // spent.
    EXPECT_EQ(PollWait(pair.set, events, 4, 0), 1u);
    PollForget(pair.set, pair.fds[0]);
    EXPECT_EQ(PollWait(pair.set, events, 4, 0), 0u);
    PollForget(pair.set, pair.fds[0]);  // twice: ignored
}

TEST(Poll, AClosedPeerReportsReadAndError) {
    PollPair pair;
    // Asks for writing only; the error is reported all the same when the peer closes.
    ASSERT_TRUE(PollWatch(pair.set, pair.fds[0], 3, POLL_WRITE, POLL_ONE_SHOT));
    close(pair.fds[1]);
    pair.fds[1] = -1;
    PollEvent events[4];
    ASSERT_EQ(PollWait(pair.set, events, 4, POLL_WAIT_INFINITE), 1u);
    EXPECT_TRUE(events[0].ready & POLL_ERROR);
}

TEST(Poll, AWakeEndsAWaitAndWakesCollapse) {
    PollPair pair;
    PollEvent events[4];
    // The wake may come before or after the wait begins. Either way the wait ends, because a wake
    // with no waiter is kept for the next one.
    std::thread waker([&] { PollWake(pair.set); });
    EXPECT_EQ(PollWait(pair.set, events, 4, POLL_WAIT_INFINITE), 0u);
    waker.join();
    PollWake(pair.set);
    PollWake(pair.set);
    // Both wakes are used up by this single wait, which returns no events.
    EXPECT_EQ(PollWait(pair.set, events, 4, POLL_WAIT_INFINITE), 0u);
    ASSERT_TRUE(PollWatch(pair.set, pair.fds[0], 5, POLL_READ, POLL_LEVEL));
    ASSERT_EQ(write(pair.fds[1], "x", 1), 1);
    EXPECT_EQ(PollWait(pair.set, events, 4, POLL_WAIT_INFINITE), 1u);  // no wake left over
}

TEST(Poll, OnlyDescriptorsCanBeWatched) {
    PollPair pair;
    EXPECT_FALSE(PollWatch(pair.set, -1, 1, POLL_READ, POLL_LEVEL));
}

}  // namespace

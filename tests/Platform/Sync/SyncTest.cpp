#include "Platform/Sync/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Whether another thread could take the critical section right now.
bool OtherThreadCanEnter(CSyncCritSect& sect) {
    bool entered = false;
    std::thread([&] {
        entered = sect.TryEnter();
        if (entered) sect.Leave();
    }).join();
    return entered;
}

TEST(SyncCritSect, OwnerReentersAndOthersWaitForTheLastLeave) {
    CSyncCritSect sect;
    sect.Enter();
    EXPECT_TRUE(sect.TryEnter());  // the owner again
    sect.Enter();
    EXPECT_FALSE(OtherThreadCanEnter(sect));
    sect.Leave();
    sect.Leave();
    EXPECT_FALSE(OtherThreadCanEnter(sect));  // one Enter still open
    sect.Leave();
    EXPECT_TRUE(OtherThreadCanEnter(sect));
}

TEST(SyncEvent, ManualResetStaysSignalledUntilReset) {
    CSyncEvent event(true, false);
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(SYNC_WAIT_INFINITE));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
    CSyncEvent initiallySet(true, true);
    EXPECT_TRUE(initiallySet.Wait(0));
}

TEST(SyncEvent, AutoResetReleasesOneWaitEachSet) {
    CSyncEvent event(false, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Set();  // a second Set before any wait is not counted
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(SyncEvent, SetWakesWaitersOnOtherThreads) {
    for (bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "manual" : "auto");
        CSyncEvent event(manual, false);
        CSyncEvent started(true, false);
        std::atomic<int> woken{0};
        std::thread waiter([&] {
            started.Set();
            if (event.Wait(SYNC_WAIT_INFINITE)) ++woken;
        });
        started.Wait(SYNC_WAIT_INFINITE);
        event.Set();  // whether the waiter already sleeps or not, the Set is kept for it
        waiter.join();
        EXPECT_EQ(woken.load(), 1);
        EXPECT_EQ(event.Wait(0), manual);  // an auto-reset event was taken by the waiter
    }
}

}  // namespace

/*
 * Checks that a critical section lets its owner enter again, refuses another thread until each
 * entry has been left, and aborts when it is entered before Init.
 */
#include "Base/Os/Win32/OsCritSect.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Probes from a new thread, since the owner itself would simply reenter.
bool OtherThreadCanEnter(CCritSect& sect) {
    bool entered = false;
    std::thread([&] {
        entered = sect.TryEnter();
        if (entered) sect.Leave();
    }).join();
    return entered;
}

TEST(CritSect, ReentersOnTheOwnerAndRefusesOthersUntilTheLastLeave) {
    CCritSect sect;
    sect.Init();
    sect.Enter();
    sect.Enter();
    // TryEnter counts as a third entry, hence the three Leave calls below.
    EXPECT_TRUE(sect.TryEnter());
    EXPECT_FALSE(OtherThreadCanEnter(sect));
    sect.Leave();
    sect.Leave();
    EXPECT_FALSE(OtherThreadCanEnter(sect));
    sect.Leave();
    EXPECT_TRUE(OtherThreadCanEnter(sect));
    sect.Delete();
}

TEST(CritSectDeathTest, UseBeforeInitIsFatal) {
    CCritSect sect;
    EXPECT_DEATH(sect.Enter(), "Assertion: m_sect");
}

}  // namespace

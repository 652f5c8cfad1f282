#include "Base/Rtl/RandCrt.h"

#include <gtest/gtest.h>

#include <thread>

TEST(RandCrt, SeedOneGivesTheRuntimeSequence) {
    RandCrtSeed(1);
    EXPECT_EQ(RandCrt(), 41u);
    EXPECT_EQ(RandCrt(), 18467u);
    EXPECT_EQ(RandCrt(), 6334u);
}

TEST(RandCrt, StaysInFifteenBits) {
    RandCrtSeed(0xDEADBEEF);
    uint32_t seen = 0;
    for (int i = 0; i < 100000; ++i) seen |= RandCrt();
    EXPECT_EQ(seen, RAND_CRT_MAX);  // every bit used, none above
}

// A thread's sequence is its own: another thread starts at seed 1 and its draws leave
// this thread's sequence alone.
TEST(RandCrt, EachThreadHasItsOwnState) {
    RandCrtSeed(1);
    EXPECT_EQ(RandCrt(), 41u);
    uint32_t other[2] = {};
    std::thread thread([&] {
        other[0] = RandCrt();
        other[1] = RandCrt();
    });
    thread.join();
    EXPECT_EQ(other[0], 41u);
    EXPECT_EQ(other[1], 18467u);
    EXPECT_EQ(RandCrt(), 18467u);
}

#include "Net/Msg/MsgPerf.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "MsgTestTables.h"
#include "support/InChild.h"

namespace {

// A context whose clock the test moves, starting at `ms`.
void UseClock(uint32_t ms) {
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    TimeUseContextClock();
    TimeSetReal(TIME_EPOCH_2001, ms);
}

}  // namespace

TEST(MsgPerf, RatesComeFromBucketsOfTheLastSeconds) {
    EXPECT_IN_CHILD({
        UseClock(1024);
        MsgPerfAddBytes(MSG_PERF_SENT, 3000);
        EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SENT), 0u);  // only the current bucket
        TimeAdvance(512);
        MsgPerfAddBytes(MSG_PERF_SENT, 500);  // a new bucket carries the total forward
        MsgPerfAddBytes(MSG_PERF_SENT, 12);
        EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SENT), 512u * 1000 / 512);
        EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECEIVED), 0u);
        TimeAdvance(600);  // 2136: bucket 2048
        MsgPerfAddBytes(MSG_PERF_SENT, 100);
        EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SENT), 612u * 1000 / 1024);
        TimeAdvance(5000);  // every older bucket is now too old
        MsgPerfAddBytes(MSG_PERF_SENT, 1);
        EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SENT), 0u);
    });
}

TEST(MsgPerf, AClockNearZeroDoesNotCountUnusedBuckets) {
    // The process clock wraps soon after the start; buckets never filled are not recent.
    EXPECT_IN_CHILD({
        UseClock(0xFFFFFE00);
        MsgPerfAddBytes(MSG_PERF_RECEIVED, 4000);
        TimeAdvance(512);  // 0
        MsgPerfAddBytes(MSG_PERF_RECEIVED, 256);
        TimeAdvance(512);
        EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECEIVED), 256u * 1000 / 1024);
    });
}

TEST(MsgPerf, BigTotalsDoNotOverflow) {
    EXPECT_IN_CHILD({
        UseClock(4096);
        MsgPerfAddBytes(MSG_PERF_SENT, 1);
        TimeAdvance(512);
        MsgPerfAddBytes(MSG_PERF_SENT, 10000000);
        EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SENT), 10000000u / 512 * 1000 + 10000000u % 512 * 1000 / 512);
    });
}

TEST(MsgPerf, OnlyTwoCounters) {
    EXPECT_DEATH(MsgPerfAddBytes(2, 1), MsgTest::AssertionRegex("counter < arrsize(s_tables)"));
    EXPECT_DEATH(MsgPerfGetRate(2), MsgTest::AssertionRegex("counter < arrsize(s_tables)"));
}

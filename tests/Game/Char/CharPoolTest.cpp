/*
 * Checks a pool whose value is not ticked but worked out on demand from a stored value, a rate per
 * second and a millisecond stamp, together with the timer that wakes at the earliest of several
 * deadlines. Reading leaves the pool alone, while a change first brings it up to the given time
 * and stamps it. The pool tests run on plain structs and need no set-up. The timer tests need a
 * current property context, because the timer joins the queue of its synchronised world.
 */
#include "Game/Char/CharPool.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgInt.h"
#include "Engine/Agent/AgTimer.h"

namespace {

CharPool Pool(float value, float max, float rate, uint32_t time) { return CharPool{value, max, rate, time}; }

struct ReadCase {
    const char* what;
    CharPool pool;
    uint32_t now;
    float want;
};
// The first row reads 3000 ms after its stamp, so 50 + 10 * 3 = 80. Elapsed time is an unsigned
// difference: 0 - 1000 becomes about 4.29 billion ms and runs into a limit, while 0x7D0 -
// 0xFFFFF830 is 4000 ms and gives 40.
const ReadCase READ_CASES[] = {
    {"regenerating", Pool(50, 100, 10, 1000), 4000, 80},
    {"stops at the maximum", Pool(50, 100, 10, 1000), 11000, 100},
    {"draining stops at zero", Pool(5, 100, -10, 0), 1000, 0},
    {"at or below zero it never drains further", Pool(-5, 100, -10, 0), 1000, -5},
    {"a stamp past the read time reads as a long time: the maximum", Pool(50, 100, 10, 1000), 0, 100},
    {"... or the floor", Pool(50, 100, -10, 1000), 0, 0},
    {"elapsed time across the clock's wrap", Pool(0, 100, 10, 0xFFFFF830u), 0x000007D0u, 40},
};

}  // namespace

TEST(CharPool, InitialValues) {
    // Every field starts at 7, a value that the initialiser must overwrite.
    CharPool pool = Pool(7, 7, 7, 7);
    CharPoolInit(&pool);
    EXPECT_EQ(pool.value, 1.0f);
    EXPECT_EQ(pool.max, 1.0f);
    EXPECT_EQ(pool.rate, 0.0f);
    EXPECT_EQ(pool.time, 0u);
}

TEST(CharPool, ValueAtATime) {
    for (const ReadCase& c : READ_CASES) {
        SCOPED_TRACE(c.what);
        CharPool pool = c.pool;
        EXPECT_FLOAT_EQ(CharPoolGet(&pool, c.now), c.want);
        EXPECT_EQ(pool.time, c.pool.time);  // reading stores nothing
        EXPECT_FLOAT_EQ(CharPoolUpdate(&pool, c.now), c.want);
        EXPECT_FLOAT_EQ(pool.value, c.want);
        EXPECT_EQ(pool.time, c.now);
    }
}

TEST(CharPool, SetRange) {
    struct RangeCase {
        const char* what;
        CharPool pool;
        uint32_t range;
        bool adjust;
        bool changed;
        CharPool want;  // after the change at time 5000
    };
    // With adjust the value moves by the change of the maximum and is then capped: 120 + 50 = 170
    // becomes 150, and 90 - 20 = 70. In the row with a rate, 5 seconds at 10 first lift 50 to 100,
    // and the growth of 100 then gives 200.
    const RangeCase cases[] = {
        {"the same range changes nothing, not even the time", Pool(90, 100, 0, 5), 100, true, false,
         Pool(90, 100, 0, 5)},
        {"growth is capped at the new maximum", Pool(120, 100, 0, 5), 150, true, true, Pool(150, 150, 0, 5000)},
        {"growth below the cap is added", Pool(50, 100, 0, 5), 150, true, true, Pool(100, 150, 0, 5000)},
        {"a shrink is subtracted", Pool(90, 100, 0, 5), 80, true, true, Pool(70, 80, 0, 5000)},
        {"without adjust the value stays", Pool(90, 100, 0, 5), 150, false, true, Pool(90, 150, 0, 5000)},
        {"the pool is brought up to the time first", Pool(50, 100, 10, 0), 200, true, true,
         Pool(200, 200, 10, 5000)},
        {"range 0 from the server changes nothing", Pool(90, 100, 0, 5), 0, true, false, Pool(90, 100, 0, 5)},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        CharPool pool = c.pool;
        EXPECT_EQ(CharPoolSetRange(&pool, 5000, c.range, c.adjust), c.changed);
        EXPECT_FLOAT_EQ(pool.value, c.want.value);
        EXPECT_FLOAT_EQ(pool.max, c.want.max);
        EXPECT_EQ(pool.time, c.want.time);
    }
}

TEST(CharPool, SetFraction) {
    CharPool pool = Pool(10, 200, 0, 0);
    EXPECT_TRUE(CharPoolSetFraction(&pool, 30, 0.25f));
    EXPECT_FLOAT_EQ(pool.value, 50);
    EXPECT_EQ(pool.time, 30u);
    EXPECT_TRUE(CharPoolSetFraction(&pool, 31, 1.0f));
    EXPECT_FLOAT_EQ(pool.value, 200);
    // Server values past 1 (or no number at all) are refused, and the pool stays.
    for (float bad : {1.0001f, 7.0f, std::nanf("")}) {
        SCOPED_TRACE(bad);
        // NaN makes every ordered comparison false, so a check that refused only fractions greater
        // than 1 would let it in. The time stays at 31, the last accepted change.
        EXPECT_FALSE(CharPoolSetFraction(&pool, 40, bad));
        EXPECT_FLOAT_EQ(pool.value, 200);
        EXPECT_EQ(pool.time, 31u);
    }
}

TEST(CharPool, SetValueAddAndRate) {
    CharPool pool = Pool(0, 100, 0, 0);
    CharPoolSetValue(&pool, 3, 150);
    EXPECT_FLOAT_EQ(pool.value, 100);
    EXPECT_EQ(pool.time, 3u);
    // Setting caps at the maximum but has no floor, so a negative value is kept.
    CharPoolSetValue(&pool, 4, -20);
    EXPECT_FLOAT_EQ(pool.value, -20);

    struct AddCase {
        float base;
        float delta;
        bool floor;
        float want;
    };
    constexpr AddCase ADDS[] = {
        {10, -15, true, 0},    // a positive base floors at zero
        {-3, -5, true, -3},    // a base at or below zero is its own floor
        {10, -15, false, -5},  // no floor asked
        {90, 30, true, 100},   // never past the maximum
        {90, 30, false, 100},
    };
    // The sum starts from the base passed in, not from the stored value: the pool holds -20 before
    // the first row and the previous result before each later one.
    for (const AddCase& c : ADDS) {
        SCOPED_TRACE(testing::Message() << c.base << " + " << c.delta);
        EXPECT_FLOAT_EQ(CharPoolAdd(&pool, 8, c.base, c.delta, c.floor), c.want);
        EXPECT_FLOAT_EQ(pool.value, c.want);
        EXPECT_EQ(pool.time, 8u);
    }

    pool = Pool(50, 100, 10, 0);
    // Setting the rate it already has is no change, so the stamp stays at 0 and the next call
    // still counts the full 2 seconds: 50 + 20 = 70.
    EXPECT_FALSE(CharPoolSetRate(&pool, 1000, 10));
    EXPECT_EQ(pool.time, 0u);
    EXPECT_TRUE(CharPoolSetRate(&pool, 2000, -5));
    EXPECT_FLOAT_EQ(pool.value, 70);  // the old rate up to the change
    EXPECT_EQ(pool.time, 2000u);
    EXPECT_FLOAT_EQ(CharPoolGet(&pool, 4000), 60);
}

namespace {

struct Timer : AgentTimerNode {
    void OnTimer() override { Unlink(); }
};

// A fresh agent context whose confirmed clock stands 256 ms short of the wrap.
class CharAgentTimer : public testing::Test {
protected:
    void SetUp() override {
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        // The queue is reached through the current context, so the context is created and set
        // first.
        AgentTimerQueueSetTime(&AgentContextGet()->world[WORLD_SYNC].timerQueue, 0xFFFFFF00u);
    }
    void TearDown() override { PropContextDestroy(m_context); }
    PropContext* m_context = nullptr;
};

}  // namespace

TEST_F(CharAgentTimer, ArmsTheEarliestDeadlineAcrossTheWrap) {
    Timer timer;
    // Index 0 is not armed; 16 ms after the wrap is later than 16 ms before it.
    const uint32_t deadlines[] = {0xFFFFFF10u, 0x00000010u, 0xFFFFFFF0u, 0x00000005u};
    // Counted from the clock at 0xFFFFFF00, index 2 is 240 ms away and index 1 is 272 ms away. A
    // plain unsigned comparison would wrongly pick 0x00000010. The next mask leaves indexes 1 and
    // 3, at 272 and 261 ms, so index 3 wins.
    CharAgentTimerSchedule(&timer, 0b0110, 4, deadlines);
    ASSERT_TRUE(timer.IsLinked());
    EXPECT_EQ(timer.GetTargetMs(), 0xFFFFFFF0u);

    CharAgentTimerSchedule(&timer, 0b1010, 4, deadlines);  // moves within the queue
    EXPECT_EQ(timer.GetTargetMs(), 0x00000005u);

    CharAgentTimerSchedule(&timer, 0, 4, deadlines);
    EXPECT_FALSE(timer.IsLinked());
    CharAgentTimerSchedule(&timer, 0, 4, deadlines);  // an unlinked timer stays so
    EXPECT_FALSE(timer.IsLinked());
}

/*
 * Tests contexts made of slots, together with the clock and the random generator that work on the
 * current context. Creators and destroyers are registered by slot, and PropContextSet must make a
 * context current before its slots, clock or generator are used. Passing nullptr selects the
 * default context, while PROP_CONTEXT_NONE leaves no context at all. CRandom stands apart and is
 * seeded object by object.
 */
#include "Base/Rtl/Prop.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Time.h"

namespace {

std::string s_order;
void* Create(uint32_t slot) {
    s_order += "c" + std::to_string(slot);
    // The fake pointer encodes the slot and is only compared, so slot 9 must read back as 109.
    return (void*)(uintptr_t)(slot + 100);
}
void* Create7() { return Create(7); }
void* Create9() { return Create(9); }
void Destroy7(void*) { s_order += "d7"; }
void Destroy9(void*) { s_order += "d9"; }

TEST(Prop, CreatorsRunAscendingAndDestroyersDescending) {
    // Registering 9 before 7 separates slot order from registration order: the creators still log
    // c7c9.
    PropRegisterCreate(9, Create9);
    PropRegisterCreate(7, Create7);
    PropRegisterDestroy(7, Destroy7);
    PropRegisterDestroy(9, Destroy9);
    s_order.clear();
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    EXPECT_EQ(s_order, "c7c9");
    EXPECT_TRUE(PropIsDefault());  // creation leaves the caller's context current
    PropContextSet(context);
    EXPECT_EQ(PropGetSlot(9), (void*)109);
    EXPECT_TRUE(PropIsInteractive());
    EXPECT_NE(PropGetSlot(PROP_SLOT_RANDOM), nullptr);
    s_order.clear();
    PropContextDestroy(context);  // the current one: the thread is left with none
    EXPECT_EQ(s_order, "d9d7");
    EXPECT_TRUE(PropIsDefault());

    s_order.clear();
    PropContext* bare = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    EXPECT_EQ(bare->slots[9], nullptr);
    EXPECT_EQ(bare->nonInteractive, 1u);
    // Both destroyers are still registered, yet nothing is logged for slots that no creator
    // filled.
    PropContextDestroy(bare);
    EXPECT_EQ(s_order, "");
    // Registrations outlast the contexts, so leftover functions would also run for contexts made
    // by later tests.
    PropRegisterCreate(7, nullptr);
    PropRegisterCreate(9, nullptr);
    PropRegisterDestroy(7, nullptr);
    PropRegisterDestroy(9, nullptr);
}

TEST(Prop, NoContextReadsNull) {
    PropContextSet(PROP_CONTEXT_NONE);
    EXPECT_EQ(PropGetSlot(PROP_SLOT_RANDOM), nullptr);
    PropContextSet(nullptr);
    EXPECT_NE(PropGetSlot(PROP_SLOT_RANDOM), nullptr);  // the default context's own generator
}

TEST(PropDeathTest, MisuseIsFatal) {
    // The calls before the last one are legal; PropSetSlot dies because no context is current to
    // hold the slot.
    EXPECT_DEATH(
        {
            PropContext* context = PropContextCreate(0);
            PropContext* other = PropContextCreate(0);
            PropContextSet(other);
            PropContextDestroy(other);  // fine: the thread is left with none
            PropContextSet(context);
            PropContextSet(nullptr);
            PropContextDestroy(context);
            PropContextSet(PROP_CONTEXT_NONE);
            PropSetSlot(0, nullptr);
        },
        "Assertion: \n");
}

TEST(Time, ContextClockRunsOnlyWhenSetAndAdvanced) {
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    TimeUseContextClock();
    // Calendar time is set to one day after the epoch, and the millisecond count separately to 256
    // below the 32-bit wrap. Advancing by 0x200, or 512 ms, takes the count to 0x100 while the
    // whole seconds stay at 86400.
    TimeSetReal(TimeToFileTime(86400), 0xFFFFFF00u);
    EXPECT_EQ(TimeGetMs(), 0xFFFFFF00u);
    EXPECT_EQ(TimeAdvance(0x200), 0x100u);  // wraps
    EXPECT_GT((int32_t)(TimeGetMs() - 0xFFFFFF00u), 0);  // later by signed difference
    EXPECT_EQ(TimeGetMinutes(), 1440u);  // 2001-01-02 00:00 plus half a second
    EXPECT_EQ(TimeGetSeconds(), 86400u);
    TimeUseSystemClock();
    EXPECT_NE(TimeGetMs(), 0x100u);  // the process clock again
    PropContextSet(nullptr);
    PropContextDestroy(context);
}

TEST(TimeDeathTest, UnsetContextClockIsFatal) {
    EXPECT_DEATH(
        {
            PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
            TimeUseContextClock();
            TimeGetMs();
        },
        "Assertion: context->realTime");
}

struct SplitCase {
    uint32_t seconds;
    uint32_t unit;
    uint32_t count;
};

TEST(Time, ConversionsAndDurations) {
    // File times count 100 ns steps from 1601. The 400 Gregorian years to 2001 are 146097 days or
    // 12622780800 seconds, which gives the expected value.
    EXPECT_EQ(TimeToFileTime(0), 126227808000000000ull);
    EXPECT_EQ(TimeFromFileTime(TimeToFileTime(123456789)), 123456789u);
    // The largest unit that fits is chosen and the count rounds down: 86399 seconds are 23 hours,
    // and one second short of three years gives 2.
    const SplitCase cases[] = {
        {0, TIME_UNIT_SECOND, 0},     {59, TIME_UNIT_SECOND, 59},     {60, TIME_UNIT_MINUTE, 1},
        {86399, TIME_UNIT_HOUR, 23},  {86400, TIME_UNIT_DAY, 1},      {604800 * 3, TIME_UNIT_WEEK, 3},
        {2629744, TIME_UNIT_MONTH, 1}, {31556926, TIME_UNIT_YEAR, 1}, {31556926 * 3 - 1, TIME_UNIT_YEAR, 2},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        TimeDuration d;
        TimeSplitDuration(c.seconds, &d);
        EXPECT_EQ(d.unit, c.unit);
        EXPECT_EQ(d.count, c.count);
    }
}

TEST(Rand, ContextGeneratorSequence) {
    PropContext* context = PropContextCreate(0);
    PropContextSet(context);
    // Expected values computed independently from the generator's definition.
    RandSeed(0, 0);
    // Zero seeds still lead to a nonzero state. The first product contributes 0x20870000 after the
    // shift and the second 0x106645A2, which add up to this value.
    EXPECT_EQ(RandUnsigned(), 0x30ED45A2u);  // (36969 * 0x55E5 + 0x159A) << 16 + 18000 * 0x3BB5 + 0x1F12
    EXPECT_EQ(RandUnsigned(), 0x8AF31F06u);
    EXPECT_EQ(RandUnsigned(), 0xF0696900u);
    RandSeed(0x11111111, 0x22222222);
    EXPECT_EQ(RandUnsigned(), 0x46C40C61u);
    EXPECT_EQ(RandUnsigned(), 0x70DB6900u);
    for (int i = 0; i < 1000; ++i) {
        float f = RandFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        uint32_t r = RandRange(10, 20);
        ASSERT_GE(r, 10u);
        ASSERT_LT(r, 20u);
    }
    PropContextSet(nullptr);
    PropContextDestroy(context);
}

TEST(Rand, CRandomFollowsParkMillerUntilItsHighBitCase) {
    CRandom r;
    r.Seed(1);
    std::minstd_rand reference(1);
    // Four values is as far as the two agree: the reference's fifth is 0x7BE5F8F1, one less than
    // the value expected below.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Next(), (uint32_t)reference());
    // The fifth step leaves a result with the high bit set, which the generator moves by
    // 2^31 rather than by the modulus: 0x7220517D * 48271 - (0x7220517D / 44488) * 0x7FFFFFFF
    // is 0xFBE5F8F2 in 32 bits, plus 0x80000000.
    EXPECT_EQ(r.Next(), 0x7BE5F8F2u);
    // A state of zero would stay zero under multiplication, so seed 0 has to stand for another
    // seed, here 123459876.
    CRandom zero, named;
    zero.Seed(0);
    named.Seed(123459876);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(zero.Next(), named.Next());
    EXPECT_LT(zero.NextFloat(), 1.0f);
    for (int i = 0; i < 100; ++i) {
        uint32_t v = zero.NextRange(5, 7);
        EXPECT_GE(v, 5u);
        EXPECT_LE(v, 7u);
    }
}

}  // namespace

/*
 * Tests a word array that can carry extra levels of the same length. Level 0 is the base array
 * itself, further levels are added zeroed once the base has its size, and growing lengthens each
 * level while keeping the words it holds.
 */
#include "Engine/Services/BitArray2d.h"

#include <gtest/gtest.h>

namespace {

TEST(BitArray2d, LevelsFollowTheBaseAndGrowTogether) {
    BitArray2d array;
    Array<uint32_t>* base = BitArray2dGetLevel(&array, 0);
    EXPECT_EQ(base, &array.m_words);
    base->SetCount(3);
    (*base)[0] = 0x11;
    (*base)[1] = 0x22;
    (*base)[2] = 0x33;

    BitArray2dAddLevels(&array, 3);
    for (uint32_t level = 1; level < 3; ++level) {
        SCOPED_TRACE(level);
        Array<uint32_t>* words = BitArray2dGetLevel(&array, level);
        ASSERT_EQ(words->Count(), 3u);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ((*words)[i], 0u);
        (*words)[2] = level;
    }
    BitArray2dAddLevels(&array, 2);  // existing levels stay as they are
    EXPECT_EQ((*BitArray2dGetLevel(&array, 2))[2], 2u);

    // The argument is a word index that has to become valid, so 9 gives 10 words.
    BitArray2dGrow(&array, 9);
    for (uint32_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        Array<uint32_t>* words = BitArray2dGetLevel(&array, level);
        ASSERT_EQ(words->Count(), 10u);
        EXPECT_EQ((*words)[2], level ? level : 0x33u);
        for (uint32_t i = 3; i < 10; ++i) EXPECT_EQ((*words)[i], 0u);
    }
    BitArray2dGrow(&array, 4);  // already large enough
    EXPECT_EQ(BitArray2dGetLevel(&array, 1)->Count(), 10u);
}

TEST(BitArray2dDeathTest, MissingLevelIsFatal) {
    BitArray2d array;
    BitArray2dAddLevels(&array, 2);
    // Two levels in total means 0 and 1, so 2 is the first index past the end.
    EXPECT_DEATH(BitArray2dGetLevel(&array, 2), "Assertion: array\n");
    EXPECT_DEATH(BitArray2dGetLevel(&array, 7), "Assertion: array\n");
}

}  // namespace

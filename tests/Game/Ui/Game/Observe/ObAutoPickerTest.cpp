/*
 * Exercises the picker that chooses which game to observe next: an update hands it the visible
 * keys, exclusions hold some of them back, and each pick returns a key, or 0 when none qualifies.
 */
#include "Game/Ui/Game/Observe/ObAutoPicker.h"

#include <gtest/gtest.h>

#include <set>

#include "Base/Rtl/Rand.h"

// The automatic pick over visible games, seeded so every run shuffles alike.

TEST(ObAutoPicker, NeverRepeatsTheLastPickWhileAnotherGameIsFree) {
    RandSeed(7, 11);
    ObAutoPicker p;
    const uint32_t keys[] = {3, 5, 9};
    ObAutoPickerUpdate(&p, keys, 3);
    std::set<uint32_t> first;
    for (int i = 0; i < 3; ++i) first.insert(ObAutoPickerPick(&p));
    EXPECT_EQ(first, (std::set<uint32_t>{3, 5, 9}));  // every game once before any again
    // Starting from the stored pick also covers the step from the first round into the second,
    // where a new shuffle could put the same key first.
    uint32_t last = p.lastPick;
    for (int i = 0; i < 30; ++i) {
        const uint32_t pick = ObAutoPickerPick(&p);
        ASSERT_NE(pick, 0u);
        EXPECT_NE(pick, last);
        last = pick;
    }
}

TEST(ObAutoPicker, SkipsCollapsedGamesAndFailsWhenNothingElseIsLeft) {
    RandSeed(3, 4);
    ObAutoPicker p;
    const uint32_t keys[] = {3, 5};
    ObAutoPickerUpdate(&p, keys, 2);
    const uint32_t collapsed[] = {5};
    ObAutoPickerSetExcluded(&p, collapsed, 1);
    EXPECT_EQ(ObAutoPickerPick(&p), 3u);
    EXPECT_EQ(ObAutoPickerPick(&p), 0u);  // 3 was the last pick and 5 is collapsed
    ObAutoPickerSetExcluded(&p, nullptr, 0);
    EXPECT_EQ(ObAutoPickerPick(&p), 5u);
}

TEST(ObAutoPicker, GamesThatLeaveTheListAreForgotten) {
    RandSeed(1, 2);
    ObAutoPicker p;
    const uint32_t all[] = {3, 5, 9};
    ObAutoPickerUpdate(&p, all, 3);
    for (int i = 0; i < 3; ++i) ObAutoPickerPick(&p);
    const uint32_t some[] = {9, 12};
    ObAutoPickerUpdate(&p, some, 2);
    // The three picks left 3, 5 and 9 watched. The update keeps only 9 there and makes the
    // newcomer 12 the sole candidate, so the cursor has to fit a list of one.
    EXPECT_EQ(p.watched, (std::vector<uint32_t>{9}));
    EXPECT_EQ(p.candidates, (std::vector<uint32_t>{12}));
    EXPECT_LE(p.cursor, 1u);
    EXPECT_EQ(ObAutoPickerPick(&p), 12u);
}

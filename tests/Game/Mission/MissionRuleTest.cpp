#include "Game/Mission/MissionRule.h"

#include <gtest/gtest.h>

namespace {

struct GameTypeCase {
    uint32_t flag;
    uint32_t kind;
    uint32_t want;
};
const GameTypeCase GAME_TYPE_CASES[] = {
    {0, 13, 0},   // only in flag 0's column
    {0, 12, 7},   // flag 0's row for kind 12
    {1, 12, 8},   // the other column's row for kind 12
    {7, 12, 8},   // any flag but 0 reads that column
    {1, 19, 17},  // no row: GAME_TYPES
    {0, 1, 5},    // kind 1 in both columns: each column's own row
    {1, 1, 6},
    {0, 21, 17},  // a kind no row has
};

struct MapCase {
    int32_t territory;
    uint32_t mapType;
    uint32_t kind;
    uint32_t flags;
    bool want;
};
const MapCase MAP_CASES[] = {
    {-2, 0, 0, 0, true},
    {0, 1, 0, 0x40000, true},
    {0, 0, 6, 0, false},  // kind 6 counts only on a game map
    {0, 1, 6, 0, true},
    {0, 0, 4, 0, true},
    {0, 0, 0, 0x40000, false},
    {-1, 1, 0, 0, false},
};

}  // namespace

TEST(MissionRule, GameTypeIsTheFirstRowOfTheFlagsColumn) {
    for (const GameTypeCase& c : GAME_TYPE_CASES) {
        SCOPED_TRACE(testing::Message() << c.flag << ", " << c.kind);
        EXPECT_EQ(MissionRuleGetGameType(c.flag, c.kind), c.want);
    }
}

TEST(MissionRule, MapTestAndTerritories) {
    for (const MapCase& c : MAP_CASES) {
        SCOPED_TRACE(testing::Message() << c.territory << ", " << c.mapType << ", " << c.kind << ", " << c.flags);
        EXPECT_EQ(MissionRuleTestMap(c.territory, c.mapType, c.kind, c.flags), c.want);
    }
    EXPECT_TRUE(MissionRuleIsTerritorySpecial(5));
    EXPECT_TRUE(MissionRuleIsTerritorySpecial(6));
    EXPECT_FALSE(MissionRuleIsTerritorySpecial(4));
    EXPECT_FALSE(MissionRuleIsTerritorySpecial(-2));
    EXPECT_TRUE(MissionRuleIsChapterFive(5));
    EXPECT_FALSE(MissionRuleIsChapterFive(4));
}

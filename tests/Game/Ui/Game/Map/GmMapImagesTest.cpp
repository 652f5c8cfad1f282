/*
 * Runs the map's image rules against a fake map and compares the outcome with a table of expected
 * strings. For each row the mission record and the character's progress are written into the fake.
 * GmMapLocationImageSet then fills a token array, and Show turns it into text for the comparison.
 * The fake is global state, so a row must be set up completely before the call. A second test
 * spot-checks the list and layout tables by index.
 */
#include <gtest/gtest.h>

#include <string>

#include "Game/Ui/Game/Map/GmMapImages.h"
#include "support/fakes/FakeGmMapReads.h"

namespace {

// The fake outlives a single test, so it is reset on both sides: nothing left by an earlier test
// gets in and nothing set here gets out.
class GmMapImagesTest : public ::testing::Test {
protected:
    void SetUp() override { FakeGmMapReset(); }
    void TearDown() override { FakeGmMapReset(); }
};

// A token set written as "L/i" for list images (+p when pulsing), "P/i" for the placeholder,
// "B/i" and "E/i" for the faction background and emblem.
std::string Show(const Array<GmMapImageToken>& set) {
    // Tokens are written in array order, so the expected strings check the order as well as the
    // content. An empty set gives an empty string.
    std::string out;
    for (uint32_t i = 0; i < set.Count(); ++i) {
        const GmMapImageToken& t = set[i];
        if (!out.empty()) out += " ";
        switch (t.type) {
            // Only list images print their list number; for the other types that field is not
            // compared.
            case IMAGE_TOKEN_TYPE_LIST_IMAGE: out += std::to_string(t.list); break;
            case IMAGE_TOKEN_TYPE_PLACEHOLDER: out += "P"; break;
            case IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_BACKGROUND: out += "B"; break;
            // Every type without a case above prints as E, so a new token type needs its own case
            // to be told apart.
            default: out += "E"; break;
        }
        out += "/" + std::to_string(t.image);
        if (t.pulse) out += "+p";
    }
    return out;
}

TEST_F(GmMapImagesTest, TokenRulesByWorldMapTypeModeAndCompletion) {
    struct Case {
        const char* name;
        uint32_t mission, world, type, flags, state;
        bool hover, hard;
        uint32_t completion;
        bool bitA, bitB;
        // Among the world 2 rows, the one with 1 expects B and E tokens, while those with 4 expect
        // neither.
        uint32_t faction;  // value11 of the record
        const char* want;
    } cases[] = {
        {"W0 outpost", 20, 0, 1, 0, 0, true, false, 0, false, false, 0, "11/1"},
        {"W0 type 3 has no rule", 21, 0, 3, 0, 0, false, false, 0, false, false, 0, "P/0"},
        {"W0 type 3 under the mouse", 21, 0, 3, 0, 0, true, false, 0, false, false, 0, "P/1"},
        {"W0 ports", 22, 0, 5, 0x10000, 0, true, false, 0, false, false, 0, "3/1"},
        {"W0 ports, whole world", 22, 0, 5, 0x10000, 1, true, false, 0, false, false, 0, "4/1"},
        {"W0 whole world variant", 12, 0, 1, 0, 1, false, false, 0, false, false, 0, "1/12"},
        {"W0 whole world, attention", 12, 0, 5, 0, 1, false, false, 0, false, false, 0, "1/2 2/2+p"},
        {"W0 whole world, no range", 12, 0, 11, 0, 1, false, false, 0, false, false, 0, ""},
        {"W0 type 2 normal", 23, 0, 2, 0, 0, false, false, 0, false, false, 0, ""},
        {"W0 type 2 hard, not visited", 23, 0, 2, 0, 0, false, true, 0, false, false, 0, "49/1"},
        {"W0 mission, normal, both bits", 24, 0, 5, 0, 0, true, false, 3, true, true, 0, "10/0 9/0 7/1"},
        {"W0 mission, hard, both bits", 24, 0, 5, 0, 0, false, true, 3, true, true, 0, "53/0 52/0 55/0"},
        {"W0 mission, hard, new", 24, 0, 5, 0, 0, false, true, 0, false, false, 0, "50/0 51/0+p"},
        {"W0 type 17 done", 25, 0, 17, 0, 0, false, false, 0, true, false, 0, "47/1"},
        {"W1 uses W0", 26, 1, 4, 0, 0, true, false, 0, false, false, 0, "0/1"},
        {"W2 hard, completion 3", 27, 2, 5, 0, 0, true, true, 3, false, false, 4, "52/0 53/0 54/0 55/1"},
        {"W2 hard, completion 1", 27, 2, 5, 0, 0, true, true, 1, false, false, 4, "52/0 50/1"},
        {"W2 normal, held", 27, 2, 6, 0, 0, false, false, 2, false, false, 1, "16/0 B/0 E/0 18/0 19/0"},
        {"W2 normal, new", 27, 2, 5, 0, 0, false, false, 0, false, false, 4, "16/0 17/0+p"},
        {"W2 type 13, nobody holds", 28, 2, 13, 0, 0, false, false, 0, false, false, 4, "23/0"},
        {"W4 mission", 29, 4, 5, 0, 0, false, false, 1, false, false, 0, "30/0 31/0"},
        {"W4 type 18 uses W0", 29, 4, 18, 0, 0, false, false, 0, true, false, 0, "48/1"},
        {"W5 new, attention", 31, 5, 5, 0, 0, false, false, 0, false, false, 0, "39/0 24/0+p"},
        {"W5 type 8", 31, 5, 8, 0, 0, true, false, 0, false, false, 0, "37/1"},
        {"W6 placeholder", 32, 6, 5, 0, 0, false, false, 0, false, false, 0, "P/0"},
        {"successor 374", 374, 0, 5, 0x8000000, 0, true, false, 0, false, false, 0, "25/0 26/1"},
        {"successor 757 whole", 757, 0, 5, 0x8000000, 1, true, false, 0, false, false, 0, "46/1"},
        {"successor other", 33, 0, 5, 0x8000000, 0, false, false, 0, false, false, 0, "P/0"},
    };
    // One array serves all rows, so the call must replace its old content: "W0 whole world, no
    // range" expects an empty set right after a row that yields two tokens.
    Array<GmMapImageToken> set;
    for (const Case& c : cases) {
        // SetUp runs once per test, not per row, and rows share missions: without this reset, "W0
        // mission, hard, new" would still find the bits set for mission 24 by the row before it.
        FakeGmMapReset();
        ConstMissionClientData& m = FakeGmMapMission(c.mission);
        m.region = c.world;
        m.kind = c.type;
        m.flags = c.flags;
        m.value11 = c.faction;
        g_fakeGmMap.hard = c.hard;
        (c.hard ? g_fakeGmMap.completionHard : g_fakeGmMap.completion)[c.mission] = c.completion;
        // The bits go only to the pair of the row's mode: "W0 mission, hard, both bits" sets hardA
        // and hardB at 24 and leaves normalA and normalB alone.
        if (c.bitA) (c.hard ? g_fakeGmMap.hardA : g_fakeGmMap.normalA).SetBit(c.mission);
        if (c.bitB) (c.hard ? g_fakeGmMap.hardB : g_fakeGmMap.normalB).SetBit(c.mission);
        GmMapLocationImageSet(c.mission, c.state, c.hover, &set);
        // A mismatch does not stop the loop, so one run reports every failing row by its name.
        EXPECT_EQ(Show(set), c.want) << c.name;
    }
}

TEST_F(GmMapImagesTest, ListAndLayoutTablesHoldTheirRows) {
    EXPECT_EQ(GmMapLocationGetList(0)->fileId, 65278u);
    EXPECT_EQ(GmMapLocationGetList(57)->fileId, 329778u);
    EXPECT_EQ(GmMapLocationGetList(57)->layout, 20u);
    EXPECT_EQ(GmMapLocationGetList(8)->single, 1u);
    EXPECT_EQ(GmMapLocationGetLayout(22)->cellX, 256u);
    EXPECT_EQ(GmMapLocationGetLayout(22)->anchorY, 56u);
}

}  // namespace

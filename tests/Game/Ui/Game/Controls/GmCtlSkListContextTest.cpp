/*
 * Drives the expanded or collapsed state of skill groups, asked for by agent, preference, sort and
 * group code, against a fake character client. Each test starts with a Context, which resets the
 * fake and the module's global state and then subscribes a listening frame. A test changes the
 * fake first, then calls the module, since an update judges by the points the fake holds at that
 * moment. It then checks both the state returned and the notes the listener gathered, so a missing
 * or surplus broadcast fails too.
 */
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeSkListReads.h"

// The skill list context with the character client as knobs: group defaults, toggles, the
// attribute rule and the one notification, seen by a frame subscribed to it.

namespace {

constexpr uint32_t PLAYER = 30, HERO = 31, STRANGER = 32;

// Shared by all tests here, so Context empties it. It holds copies, which stay readable after the
// sender's payload is gone.
std::vector<SkillListContextExpanded> s_notes;

void Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_SKILL_GROUP_EXPANDED && p1) s_notes.push_back(*(const SkillListContextExpanded*)p1);
    FrameDefProc(hdr, p1, p2);
}

struct Context {
    // Declared first: the harness exists before the constructor body creates the frame and
    // outlives the destructor body that destroys it.
    CFrameDriverHarness h;
    uint32_t listener = 0;
    Context() {
        FakeSkListReset();
        SkillListContextReset();
        s_notes.clear();
        g_fakeSkList.controlled = PLAYER;
        // A hero-added row must carry this number to count as the player's own: the tests below
        // send 8, then 7.
        g_fakeSkList.player = 7;
        g_fakeSkList.heroIndex[HERO] = 2;
        g_fakeSkList.heroes = {HERO};
        listener = FrameCreate(0, 0, 1, Listener, nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_SKILL_GROUP_EXPANDED);
    }
    ~Context() {
        FrameDestroy(listener);
        SkillListContextReset();
    }
};

}  // namespace

TEST(SkillListContext, DefaultsByPrefSortAndGroup) {
    Context c;
    struct Case {
        uint32_t agent, pref, sort, group;
        bool expanded;
    };
    // With preference 1 and sort 0, groups 20 and 50 start collapsed but 51 and 52 expanded.
    // Changing only the sort to 1, or the preference to 0, expands group 20.
    constexpr Case CASES[] = {
        {PLAYER, 1, 0, 20, false}, {PLAYER, 1, 0, 50, false}, {PLAYER, 1, 0, 51, true}, {PLAYER, 1, 0, 52, true},
        {PLAYER, 1, 1, 20, true},  {PLAYER, 0, 0, 20, true},  {HERO, 1, 0, 3, false},   {0, 1, 0, 20, true},
        {PLAYER, GM_CTL_SKILL_LIST_PREF_NONE, 0, 20, true},
    };
    for (const Case& k : CASES) {
        SCOPED_TRACE(std::to_string(k.agent) + "/" + std::to_string(k.pref) + "/" + std::to_string(k.group));
        EXPECT_EQ(SkillListContextIsExpanded(k.agent, k.pref, k.sort, k.group), k.expanded);
    }
    EXPECT_TRUE(s_notes.empty());
}

TEST(SkillListContext, ToggleTwiceReturnsAndBroadcastsTwice) {
    Context c;
    SkillListContextToggle(PLAYER, 1, 0, 20);
    EXPECT_TRUE(SkillListContextIsExpanded(PLAYER, 1, 0, 20));
    EXPECT_FALSE(SkillListContextIsExpanded(HERO, 1, 0, 20));  // users are apart
    SkillListContextToggle(PLAYER, 1, 0, 20);
    EXPECT_FALSE(SkillListContextIsExpanded(PLAYER, 1, 0, 20));
    ASSERT_EQ(s_notes.size(), 2u);
    EXPECT_EQ(s_notes[0].agent, PLAYER);
    EXPECT_EQ(s_notes[0].groupCode, 20u);
    EXPECT_EQ(s_notes[0].expanded, 1u);
    EXPECT_EQ(s_notes[1].expanded, 0u);
}

TEST(SkillListContext, AttributePointsOpenAndCloseTheirGroup) {
    Context c;
    g_fakeSkList.points.insert({HERO, 9});
    SkillListContextUpdateAttribute(HERO, 9);
    EXPECT_TRUE(SkillListContextIsExpanded(HERO, 1, 0, 9));
    ASSERT_EQ(s_notes.size(), 1u);
    SkillListContextUpdateAttribute(HERO, 9);  // unchanged: nothing
    EXPECT_EQ(s_notes.size(), 1u);
    // This click sends the second note after the gain's first, so a final count of 2 leaves none
    // for the loss.
    SkillListContextToggle(HERO, 1, 0, 9);  // the click sticks until the next change
    EXPECT_FALSE(SkillListContextIsExpanded(HERO, 1, 0, 9));
    g_fakeSkList.points.clear();
    SkillListContextUpdateAttribute(HERO, 9);
    EXPECT_FALSE(SkillListContextIsExpanded(HERO, 1, 0, 9));
    EXPECT_EQ(s_notes.size(), 2u);  // already collapsed: the loss broadcasts nothing
}

TEST(SkillListContext, GainOnAGroupToggledOpenBroadcastsNothing) {
    Context c;
    SkillListContextToggle(PLAYER, 1, 0, 4);
    // Drops the note sent by the toggle itself, so the check below sees only what the update
    // sends.
    s_notes.clear();
    g_fakeSkList.points.insert({PLAYER, 4});
    SkillListContextUpdateUsers();
    EXPECT_TRUE(SkillListContextIsExpanded(PLAYER, 1, 0, 4));
    EXPECT_TRUE(s_notes.empty());
}

// Agents and attributes from notifications: strangers, other players' heroes and attributes
// past the table change nothing and are not fatal.
TEST(SkillListContext, UnknownUsersAreIgnored) {
    Context c;
    g_fakeSkList.points.insert({STRANGER, 3});
    SkillListContextUpdateAttribute(STRANGER, 3);
    SkillListContextUpdateAttribute(PLAYER, 51);
    SkillListContextUpdateAttribute(PLAYER, 0xFFFFFFFF);
    // Agent first, then owning player. The note points at this array, so changing row[1] later
    // alters what the second call reads.
    uint32_t row[2] = {HERO, 8};
    SkillListContextHeroAdded note{0, row};
    g_fakeSkList.points.insert({HERO, 3});
    SkillListContextOnHeroAdded(&note);  // another player's hero
    EXPECT_TRUE(s_notes.empty());
    row[1] = 7;
    SkillListContextOnHeroAdded(&note);
    EXPECT_EQ(s_notes.size(), 1u);
    EXPECT_TRUE(SkillListContextIsExpanded(HERO, 1, 0, 3));
}

TEST(SkillListContextDeathTest, StrangerAskedByAListIsFatal) {
    Context c;
    // Unlike the updates above, which ignore a stranger, a query for one must abort.
    EXPECT_DEATH(SkillListContextIsExpanded(STRANGER, 1, 0, 3), "skillListUser");
}

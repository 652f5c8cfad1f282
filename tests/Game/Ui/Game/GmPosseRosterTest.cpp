#include "Game/Ui/Game/GmPosseRoster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/GmAgentDoll.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"

// The posse roster over the party's heroes: the player's own doll and one for each own hero,
// padded with empty places to eight, and the shared selection going back to the player's
// character when the selected hero leaves.

namespace {

constexpr uint32_t PLAYER = 3, OWN_AGENT = 10, HERO_A = 11, HERO_B = 12, OTHER_PLAYER = 4, OTHERS_HERO = 13;
constexpr uint32_t UI_MSG_PARTY_HERO_REMOVED = 0x1000011F;

struct Roster {
    CFrameDriverHarness h;
    uint32_t parent = 0, roster = 0;
    std::vector<uint32_t> chosen;
    explicit Roster(uint32_t controlled = OWN_AGENT) {
        g_fakeUi = {};
        g_fakeGmView = {};
        g_fakeGmKeys = {};
        g_fakeUi.player = PLAYER;
        g_fakeUi.controlled = controlled;
        g_fakeGmView.playerAgent = OWN_AGENT;
        g_fakeGmKeys.party = {{0, 0, PLAYER}, {1, 1, HERO_A}, {2, 1, OTHERS_HERO}, {3, 1, HERO_B}};
        g_fakeGmKeys.heroMembers = {HERO_A, OTHERS_HERO, HERO_B};
        g_fakeGmKeys.heroes = {{HERO_A, PLAYER, 1, {}, 0}, {OTHERS_HERO, OTHER_PLAYER, 2, {}, 0}, {HERO_B, PLAYER, 3, {}, 0}};
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == GM_POSSE_ROSTER_NOTIFY_CHOSEN) chosen.push_back((uint32_t)(uintptr_t)n->p1);
        });
        parent = FrameCreate(0, FRAME_STYLE_FILL, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        roster = FrameCreate(parent, 0, 1, GmPosseRosterProc, nullptr, nullptr);
    }
    ~Roster() { FrameDestroy(parent); }
    uint32_t Selected() const {
        uint32_t agent = 0;
        FrameSendMsg(roster, GM_POSSE_ROSTER_MSG_GET_SELECTED, nullptr, &agent);
        return agent;
    }
    // The agents of the dolls in child order (0 for an empty place).
    std::vector<uint32_t> Places() const {
        std::vector<uint32_t> out;
        for (uint32_t c = FrameGetRelated(roster, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(roster, FRAME_RELATION_CHILD_NEXT, c))
            out.push_back(GmAgentDollGetAgent(c));
        return out;
    }
};

}  // namespace

TEST(GmPosseRoster, ThePlayerAndTwoHeroesLeaveFiveEmptyPlaces) {
    Roster r;
    EXPECT_EQ(r.Places(), (std::vector<uint32_t>{OWN_AGENT, HERO_A, HERO_B, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.Selected(), OWN_AGENT);
    EXPECT_EQ(GmPosseRosterGetShared(), OWN_AGENT);
}

TEST(GmPosseRoster, RemovingTheSelectedHeroSelectsThePlayersCharacter) {
    Roster r;
    FrameSendMsg(r.roster, GM_POSSE_ROSTER_MSG_SELECT, (void*)(uintptr_t)HERO_B, nullptr);
    EXPECT_EQ(r.Selected(), HERO_B);
    EXPECT_EQ(GmPosseRosterGetShared(), HERO_B);
    const uint32_t removed[3] = {0, HERO_B, PLAYER};
    FrameBroadcastMsg(UI_MSG_PARTY_HERO_REMOVED, (void*)removed, nullptr);
    EXPECT_EQ(r.Selected(), OWN_AGENT);
    EXPECT_EQ(r.chosen, (std::vector<uint32_t>{HERO_B, OWN_AGENT}));
    EXPECT_EQ(r.Places(), (std::vector<uint32_t>{OWN_AGENT, HERO_A, 0, 0, 0, 0, 0, 0}));
}

// A hero of another player's is not the roster's: its removal changes nothing.
TEST(GmPosseRoster, AnotherPlayersHeroIsNotShown) {
    Roster r;
    const uint32_t removed[3] = {0, OTHERS_HERO, OTHER_PLAYER};
    FrameBroadcastMsg(UI_MSG_PARTY_HERO_REMOVED, (void*)removed, nullptr);
    EXPECT_EQ(r.Places().size(), 8u);
    EXPECT_EQ(r.Selected(), OWN_AGENT);
}

// Party message 0x1c3 removing, under the player's own id, a hero the roster has no doll for:
// agent 0, an agent past the dolls' range (its add was dropped), or another owner's hero.
// Each is logged and dropped; the roster keeps its dolls and still removes an own hero.
TEST(GmPosseRoster, RemovingAHeroWithoutADollIsLoggedAndDropped) {
    Roster r;
    for (const uint32_t agent : {0u, 0x1000000u, OTHERS_HERO}) {
        SCOPED_TRACE(agent);
        CLogCapture log;
        const uint32_t removed[3] = {0, agent, PLAYER};
        FrameBroadcastMsg(UI_MSG_PARTY_HERO_REMOVED, (void*)removed, nullptr);
        EXPECT_TRUE(log.Contains("Posse roster: removed hero of agent " + std::to_string(agent) + " (owner " +
                                 std::to_string(PLAYER) + ") has no doll; dropped"));
        EXPECT_EQ(r.Places(), (std::vector<uint32_t>{OWN_AGENT, HERO_A, HERO_B, 0, 0, 0, 0, 0}));
    }
    const uint32_t removed[3] = {0, HERO_A, PLAYER};
    FrameBroadcastMsg(UI_MSG_PARTY_HERO_REMOVED, (void*)removed, nullptr);
    EXPECT_EQ(r.Places(), (std::vector<uint32_t>{OWN_AGENT, HERO_B, 0, 0, 0, 0, 0, 0}));
}

// A window with a roster opened before the server gave the player a character: the roster
// selects the player's own doll.
TEST(GmPosseRoster, WithNoCharacterControlledYetThePlayersOwnDollIsSelected) {
    Roster r(0);
    EXPECT_EQ(r.Selected(), OWN_AGENT);
    EXPECT_EQ(r.Places(), (std::vector<uint32_t>{OWN_AGENT, HERO_A, HERO_B, 0, 0, 0, 0, 0}));
}

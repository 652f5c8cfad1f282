// The member entries' small controls over the real party client: the commander buttons'
// numbers (heroes by slot, pets after them by owner record), the local player's hero picker
// and status menu.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRecord.h"
#include "Engine/Frame/FrameTipInternal.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Game/Party/PtAgentCommanderBtn.h"
#include "Game/Ui/Game/Party/PtAssistButton.h"
#include "Game/Ui/Game/Party/PtHeroPicker.h"
#include "Game/Ui/Game/Party/PtMember.h"
#include "Game/Ui/Game/Party/PtStatusItem.h"
#include "PtUiFixture.h"
#include "support/CallLog.h"
#include "support/fakes/FakePtSearchReads.h"

namespace {

constexpr uint32_t LOCAL = 1, OTHER = 2;
constexpr uint32_t CHILD_COMMANDER = 1, CHILD_STATUS = 1, CHILD_PICKER = 3;

class PtMemberControlsTest : public PtUiFixture {
protected:
    void SetUp() override {
        PtUiFixture::SetUp();
        g_fakePtSearch = {};
        g_fakePt.localPlayer = LOCAL;
        g_fakePartyNeighbours.missionId = 3;  // a loaded mission: its row sets the party size
    }
    void TearDown() override {
        g_fakePtSearch = {};
        PtUiFixture::TearDown();
    }
    uint32_t Player(uint32_t roster, uint32_t player) { return Listed(roster, PT_ROSTER_LIST_PLAYERS, player); }
    static uint32_t Hero(uint32_t entry, uint32_t agent) { return FrameGetChild(entry, agent + 4); }
    void AddHero(uint32_t owner, uint32_t agent) {
        ASSERT_TRUE(m_conn.Receive(0x1c2, {OWN_PARTY, owner, agent, agent % 37 + 1, 0u}));
    }
    static void AddTeamAgent(uint32_t agent) {
        RowNote added = {0, &agent};
        FrameBroadcastMsg(0x1000013B, &added, nullptr);
    }
    // The number an entry's commander button shows; -1 without a shown button.
    static int Number(uint32_t entry) {
        const uint32_t button = FrameGetChild(entry, CHILD_COMMANDER);
        if (!button || !FrameIsShown(button)) return -1;
        uint32_t number = 0;
        FrameSendMsg(button, PT_COMMANDER_BTN_MSG_GET_NUMBER, nullptr, &number);
        return (int)number;
    }
};

// Heroes of the local player count from their slot; another player's heroes have no button;
// a pet with an owner record counts on after the active heroes by its place among the owner
// records; a team agent without one shows no button.
TEST_F(PtMemberControlsTest, CommanderNumberByAgentKind) {
    Own({LOCAL, OTHER});
    const uint32_t roster = Roster(0);
    AddHero(LOCAL, 301);
    AddHero(LOCAL, 302);
    AddHero(OTHER, 401);
    g_fakePt.activeHeroes = 2;
    g_fakePt.ownAgents = {490, 500};
    AddTeamAgent(500);
    AddTeamAgent(600);
    const struct {
        const char* what;
        uint32_t entry;
        int number;
    } cases[] = {
        {"local hero, first slot", Hero(Player(roster, LOCAL), 301), 1},
        {"local hero, second slot", Hero(Player(roster, LOCAL), 302), 2},
        {"another player's hero", Hero(Player(roster, OTHER), 401), -1},
        {"own pet, second owner record", Listed(roster, PT_ROSTER_LIST_OWN_AGENTS, 500), 4},
        {"team agent without an owner record", Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, 600), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.entry, 0u);
        EXPECT_EQ(Number(c.entry), c.number);
    }
    uint32_t index = 0;
    FrameBroadcastMsg(0x100001AA, (void*)(uintptr_t)500, &index);
    EXPECT_EQ(index, 4u);
}

// Checking a commander button asks the game view to open that agent's commander window and
// unchecking to close it; the game view's word that a window opened or closed sets the button
// without asking again.
TEST_F(PtMemberControlsTest, CommanderButtonOpensAndFollowsItsWindow) {
    Own({LOCAL});
    const uint32_t roster = Roster(0);
    AddHero(LOCAL, 301);
    g_fakePt.ownAgents = {500};
    AddTeamAgent(500);
    std::vector<std::pair<uint32_t, uint32_t>> heard;  // {code, agent}
    const uint32_t listener = FrameCreate(m_parent, 0, 1, CFrameHarness::Proc(1), nullptr, nullptr);
    const struct {
        const char* what;
        uint32_t entry;
        uint32_t agent;
        uint32_t open, close;     // what the button asks
        uint32_t opened, closed;  // what the game view tells
    } cases[] = {
        {"hero", Hero(Player(roster, LOCAL), 301), 301, 0x1000019D, 0x1000019C, 0x10000188, 0x10000186},
        {"pet", Listed(roster, PT_ROSTER_LIST_OWN_AGENTS, 500), 500, 0x100001B3, 0x100001B0, 0x100001B4, 0x100001B1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t code : {c.open, c.close}) {
            FrameSubscribeMsg(listener, code);
            m_harness.On(1, code, [&heard, code](const FrameMsgHdr*, void* p1, void*) {
                heard.push_back({code, (uint32_t)(uintptr_t)p1});
            });
        }
        const uint32_t button = FrameGetChild(c.entry, CHILD_COMMANDER);
        ASSERT_NE(button, 0u);
        FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_EQ(heard, (std::vector<std::pair<uint32_t, uint32_t>>{{c.open, c.agent}, {c.close, c.agent}}));
        heard.clear();
        FrameBroadcastMsg(c.opened, (void*)(uintptr_t)c.agent, nullptr);
        uint32_t checked = 0;
        FrameSendMsg(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        EXPECT_EQ(checked, 1u);
        FrameBroadcastMsg(c.closed, (void*)(uintptr_t)c.agent, nullptr);
        FrameSendMsg(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        EXPECT_EQ(checked, 0u);
        EXPECT_TRUE(heard.empty());
    }
}

// Removing the second of three heroes moves the third up: its button shows 2 instead of 3.
TEST_F(PtMemberControlsTest, RemovingAHeroRenumbersTheLaterOnes) {
    Own({LOCAL});
    const uint32_t entry = Player(Roster(0), LOCAL);
    for (uint32_t agent : {301u, 302u, 303u}) AddHero(LOCAL, agent);
    EXPECT_EQ(Number(Hero(entry, 303)), 3);
    ASSERT_TRUE(m_conn.Receive(0x1c3, {OWN_PARTY, LOCAL, 302u}));
    EXPECT_EQ(Number(Hero(entry, 301)), 1);
    EXPECT_EQ(Number(Hero(entry, 303)), 2);
}

// A pet whose owner record comes after it: no button at first; with the record it gets its
// button and number, and the roster lists it among the own agents.
TEST_F(PtMemberControlsTest, PetGetsItsButtonWhenItsOwnerRecordArrives) {
    Own({LOCAL});
    const uint32_t roster = Roster(0);
    g_fakePt.activeHeroes = 1;
    uint32_t agent = 700;
    AddTeamAgent(agent);
    ASSERT_NE(Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, agent), 0u);
    EXPECT_EQ(Number(Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, agent)), -1);
    g_fakePt.ownAgents = {agent};
    FrameBroadcastMsg(0x10000049, &agent, nullptr);
    EXPECT_EQ(Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, agent), 0u);
    const uint32_t entry = Listed(roster, PT_ROSTER_LIST_OWN_AGENTS, agent);
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(Number(entry), 2);
}

// The assist button takes the side of its entry towards the screen's middle: right of an
// entry in the left half, left of one in the right half.
TEST_F(PtMemberControlsTest, AssistButtonStandsTowardsTheScreensMiddle) {
    Own({LOCAL});
    MathVec2 screen{};
    FrameGetScreenSize(&screen);
    const struct {
        const char* what;
        float x;  // the roster's left edge
        bool isRight;
    } cases[] = {{"left half", 0.0f, true}, {"right half", screen.x - 200.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t roster = Roster(0);
        const uint32_t entry = Player(roster, LOCAL);
        PartyCliSetPlayerSignal(LOCAL, 500);
        const MathVec2 at = {c.x, 0.0f}, size = {200.0f, 100.0f};
        FrameSetRect(roster, &at, &size);
        FrameLayoutRun();
        const uint32_t assist = FrameGetChild(entry, 2);
        uint32_t isRight = 0;
        FrameSendMsg(assist, PT_ASSIST_BTN_MSG_GET_RIGHT, nullptr, &isRight);
        EXPECT_EQ(isRight != 0, c.isRight);
        PartyCliSetPlayerSignal(LOCAL, 0);
        FrameDestroy(roster);
    }
}

// The picker stands in the local player's entry in an outpost while the mission takes heroes
// and the account has one; it hides while the membership is locked, and its list while the
// party is full or the player has seven heroes.
TEST_F(PtMemberControlsTest, HeroPickerFollowsItsRules) {
    struct Case {
        const char* what;
        uint32_t map = MISSION_MAP_OUTPOST;
        uint32_t player = LOCAL;
        uint32_t missionFlags = 0;
        bool accountHeroes = true;
        bool locked = false;
        uint32_t maxParty = 8;
        uint32_t activeHeroes = 0;
        uint32_t heroLimit = 7;
        bool picker = true;
        bool list = true;
    };
    const Case cases[] = {
        {.what = "room for a hero"},
        {.what = "in a game map", .map = MISSION_MAP_GAME, .picker = false},
        {.what = "another player's entry", .player = OTHER, .picker = false},
        {.what = "the mission takes no heroes", .missionFlags = 1u << 26, .picker = false},
        {.what = "no hero on the account", .accountHeroes = false, .picker = false},
        {.what = "membership locked", .locked = true, .picker = false},
        {.what = "party full", .maxParty = 2, .list = false},
        {.what = "seven heroes of a larger limit", .maxParty = 12, .activeHeroes = 7, .heroLimit = 9, .list = false},
        {.what = "the character's own limit", .activeHeroes = 3, .heroLimit = 3, .list = false},
    };
    Own({LOCAL, OTHER});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_fakePt.map = c.map;
        g_fakePtSearch.missionFlags = c.missionFlags;
        g_fakePtSearch.heroes.clear();
        if (c.accountHeroes) g_fakePtSearch.heroes.push_back({5, 1, 0, 20, false, nullptr});
        g_fakePartyNeighbours.missionRow.counts[1] = c.maxParty;
        g_fakePt.activeHeroes = c.activeHeroes;
        g_fakePt.heroLimit = c.heroLimit;
        const uint32_t roster = Roster(0);
        const uint32_t entry = Player(roster, c.player);
        if (c.locked) {
            uint32_t locked = 1;
            FrameBroadcastMsg(0x1000012A, &locked, nullptr);
        }
        const uint32_t picker = FrameGetChild(entry, CHILD_PICKER);
        EXPECT_EQ(picker && FrameIsShown(picker), c.picker);
        if (c.picker) {
            EXPECT_EQ(FrameIsShown(FrameGetChild(picker, PT_HERO_PICKER_CHILD_LIST)), c.list);
        }
        FrameDestroy(roster);
    }
}

// The account's first hero arrives while the entry stands: the picker comes with it.
TEST_F(PtMemberControlsTest, HeroPickerComesWithTheFirstAccountHero) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Own({LOCAL});
    const uint32_t entry = Player(Roster(0), LOCAL);
    EXPECT_EQ(FrameGetChild(entry, CHILD_PICKER), 0u);
    g_fakePtSearch.heroes = {{7, 3, 0, 10, false, nullptr}};
    FrameBroadcastMsg(0x10000039, nullptr, nullptr);
    const uint32_t picker = FrameGetChild(entry, CHILD_PICKER);
    ASSERT_NE(picker, 0u);
    EXPECT_EQ(CtlDropListGetCount(FrameGetChild(picker, PT_HERO_PICKER_CHILD_LIST)), 2u);
}

// The list: the prompt, then the heroes outside the party by primary profession, a held-back
// one disabled; choosing a hero asks for it, choosing the prompt asks nothing. It opens 150
// wide.
TEST_F(PtMemberControlsTest, HeroPickerListsHeroesByProfession) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    g_fakePtSearch.heroes = {{7, 3, 0, 10, false, nullptr},
                             {8, 1, 0, 10, false, nullptr},
                             {9, 1, 0, 10, true, nullptr},
                             {10, 3, 0, 10, false, nullptr}};
    g_fakePtSearch.disabledHeroes = {10};
    Own({LOCAL});
    const uint32_t roster = Roster(0);
    const uint32_t picker = FrameGetChild(Player(roster, LOCAL), CHILD_PICKER);
    ASSERT_NE(picker, 0u);
    const uint32_t list = FrameGetChild(picker, PT_HERO_PICKER_CHILD_LIST);
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < CtlDropListGetCount(list); ++i) values.push_back(CtlDropListGetItemValue(list, i));
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 8, 7, 10}));
    CallLogTake();
    for (uint32_t index : {0u, 2u})
        FrameNotifyParent(list, CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)index, nullptr);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"HeroAdd(7)"}));
    // Open, the list is 150 wide, whatever the entry's width.
    const MathVec2 at = {0.0f, 300.0f}, size = {300.0f, 100.0f};
    FrameSetRect(roster, &at, &size);
    FrameLayoutRun();
    CtlDropListOpen(list);
    FrameLayoutRun();
    const uint32_t popup = FrameGetChild(list, CTL_LIST);
    ASSERT_NE(popup, 0u);
    MathVec2 popupSize{};
    FrameGetPlacement(popup, nullptr, &popupSize, nullptr, nullptr);
    EXPECT_FLOAT_EQ(popupSize.x, 150.0f);
}

// The status menu offers both states; a choice goes out only when it changes the local
// player's flag as the server last set it.
TEST_F(PtMemberControlsTest, StatusMenuSendsOnlyAChange) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    g_fakePartyNeighbours.playerAgents = {{LOCAL, 80}};
    g_fakePt.controlled = 80;
    Own({LOCAL, OTHER});
    const uint32_t roster = Roster(0);
    EXPECT_EQ(FrameGetChild(Player(roster, OTHER), CHILD_STATUS), 0u);
    const uint32_t menu = FrameGetChild(Player(roster, LOCAL), CHILD_STATUS);
    ASSERT_NE(menu, 0u);
    // Opened, the menu is filled with both states: {value, image, text}.
    std::vector<std::vector<uint32_t>> added;
    FramePushClass(menu, CFrameHarness::Proc(3), 0);
    m_harness.On(3, UI_CTL_DROP_MENU_MSG_ADD, [&added](const FrameMsgHdr*, void* p1, void*) {
        const UiCtlDropMenuEntryRecord* record = (const UiCtlDropMenuEntryRecord*)p1;
        const uint32_t image = *(const uint32_t*)record->create.imageParam;
        const std::u16string coded = record->create.codedText;
        for (uint32_t text : {65933u, 68603u})
            if (coded == TextCode(text)) added.push_back({record->value, image, text});
    });
    FrameNotifyParent(menu, UI_CTL_DROP_MENU_NOTIFY_FILL, nullptr, nullptr);
    EXPECT_EQ(added, (std::vector<std::vector<uint32_t>>{{1, 19, 65933}, {2, 20, 68603}}));
    const struct {
        uint32_t flag;               // as the server set it
        uint32_t value;              // the entry chosen
        std::vector<uint32_t> sent;  // the words of message 0xaf
    } cases[] = {{0, 2, {}}, {0, 1, {1}}, {1, 1, {}}, {1, 2, {0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << " " << c.value);
        ASSERT_TRUE(m_conn.Receive(0x1d1, {OWN_PARTY, LOCAL, c.flag}));
        m_conn.Sent();
        FrameNotifyParent(menu, UI_CTL_DROP_MENU_NOTIFY_CHOSEN, (void*)(uintptr_t)c.value, nullptr);
        std::vector<uint32_t> sent;
        for (const FakeGameMessage& message : m_conn.Sent())
            if (message.id == 0xaf) sent.push_back(message.U32(0));
        EXPECT_EQ(sent, c.sent);
    }
}

// The status button shows the local player's flag (set: image 19, tooltip 65933; clear: 20,
// 68603) and follows the party client's word that a row's flags changed only for the local
// player's row: a word about another row leaves it as it was, even when the local flag has
// changed unannounced meanwhile.
TEST_F(PtMemberControlsTest, StatusButtonFollowsTheLocalPlayersRow) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    g_fakePartyNeighbours.playerAgents = {{LOCAL, 80}};
    g_fakePt.controlled = 80;
    Own({LOCAL, OTHER});
    const uint32_t menu = FrameGetChild(Player(Roster(0), LOCAL), CHILD_STATUS);
    ASSERT_NE(menu, 0u);
    uint32_t button = 0;
    FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_GET_BUTTON, nullptr, &button);
    ASSERT_NE(button, 0u);
    std::vector<uint32_t> icons;  // what the button is told to show
    FramePushClass(button, CFrameHarness::Proc(2), 0);
    m_harness.On(2, UI_CTL_DROP_MENU_BTN_MSG_ICON, [&icons](const FrameMsgHdr* hdr, void* p1, void* p2) {
        icons.push_back((uint32_t)(uintptr_t)p1);
        FrameDefProc(hdr, p1, p2);
    });
    const auto tip = [button] {
        const IFrame::FrameTipRecord* record = IFrame::FrameFromId(button)->tip.m_tip;
        return record ? std::u16string((const char16_t*)record->param) : std::u16string();
    };
    EXPECT_EQ(tip(), TextCode(68603));
    struct Case {
        const char* what;
        uint32_t player;
        uint32_t flag;
        std::vector<uint32_t> icons;
        uint32_t tip;
    };
    const Case cases[] = {
        {"the local flag set", LOCAL, 1, {19}, 65933},
        {"another player's flag", OTHER, 1, {}, 65933},
        {"the local flag cleared", LOCAL, 0, {20}, 68603},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.player == OTHER) {
            // The party built again clears the local flag without a word about the row.
            ASSERT_TRUE(m_conn.Receive(0x1d2, {OWN_PARTY}));
            for (uint32_t player : {LOCAL, OTHER}) ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, player, 0u}));
            ASSERT_TRUE(m_conn.Receive(0x1d3, {OWN_PARTY}));
            ASSERT_FALSE(PtStatusIsSet());
        }
        icons.clear();
        ASSERT_TRUE(m_conn.Receive(0x1d1, {OWN_PARTY, c.player, c.flag}));
        EXPECT_EQ(icons, c.icons);
        EXPECT_EQ(tip(), TextCode(c.tip));
    }
}

}  // namespace

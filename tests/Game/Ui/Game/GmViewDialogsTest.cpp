#include "Game/Ui/Game/GmView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRecord.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Item/ItemData.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/GmAgentCommander.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmDye.h"
#include "Game/Ui/Game/GmMercenaryRoster.h"
#include "Game/Ui/Game/GmSelectMission.h"
#include "Game/Ui/Game/Party/PtFrame.h"
#include "Game/Ui/Game/Quest/QuestLog.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeHeroCommanderReads.h"
#include "support/fakes/FakeQuestReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The game view's floating dialogs: opened, raised, made again and closed by index, and the
// UI codes that open them with a record (announcement, trade, hero commanders, templates,
// vendor), through the UI services harness and the fakes of the clients below.

namespace {

// The inventory and template windows' modules sit above the view's: the start gives the rows
// their windows, here a frame that stands for each.
void InventoryStandIn(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

struct View {
    CFrameDriverHarness h;
    uint32_t view = 0;
    View() {
        FakeUiRegisterTextFilesOnce();
        GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, InventoryStandIn);
        GmViewDialogSetProc(GM_VIEW_DLG_INV_AUXILIARY, InventoryStandIn);
        for (uint32_t index = 0; index < 7; ++index)
            GmViewDialogSetProc(GM_VIEW_DLG_TEMPLATES_FIRST + index, InventoryStandIn);
        UiContextCreate();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        CallLogTake();
    }
    ~View() {
        if (view) FrameDestroy(view);
        UiContextDestroy();
        GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, nullptr);
        GmViewDialogSetProc(GM_VIEW_DLG_INV_AUXILIARY, nullptr);
        for (uint32_t index = 0; index < 7; ++index) GmViewDialogSetProc(GM_VIEW_DLG_TEMPLATES_FIRST + index, nullptr);
    }
    uint32_t Dialog(uint32_t index) const { return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index); }
};

void Reset() {
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    g_fakeUiPrefWindows = {};
    g_fakeGmView = {};
    CallLogTake();
}

std::string Calls() {
    std::string out;
    for (const std::string& call : CallLogTake()) out += (out.empty() ? "" : "; ") + call;
    return out;
}

constexpr uint32_t INVENTORY_PREF = 65, TRADE_BUTTON = 124;
constexpr GmViewDialog DLG_QUEST = (GmViewDialog)40;  // the row "Quest"

}  // namespace

// A dialog opens once: raised when asked again without a parameter, made again with one,
// closed on request; a row that keeps its open state stores it in its window preference.
TEST(GmViewDialogs, OpenRaiseRemakeAndClose) {
    Reset();
    View v;
    uint32_t text = 1;
    const uint32_t first = GmViewDialogOpen(v.view, GM_VIEW_DLG_ANNOUNCEMENT, true, &text);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_ANNOUNCEMENT), first);
    EXPECT_EQ(GmViewDialogOpen(v.view, GM_VIEW_DLG_ANNOUNCEMENT, true, nullptr), first);
    const uint32_t second = GmViewDialogOpen(v.view, GM_VIEW_DLG_ANNOUNCEMENT, true, &text);
    EXPECT_NE(second, first);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_ANNOUNCEMENT), second);
    EXPECT_EQ(GmViewDialogOpen(v.view, GM_VIEW_DLG_ANNOUNCEMENT, false, nullptr), 0u);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_ANNOUNCEMENT), 0u);

    GmViewDialogToggle(v.view, GM_VIEW_DLG_INVENTORY, nullptr);
    EXPECT_NE(v.Dialog(GM_VIEW_DLG_INVENTORY), 0u);
    EXPECT_NE(g_fakeUiPrefWindows.windows[INVENTORY_PREF].flags & PREF_WINDOW_VISIBLE, 0u);
    GmViewDialogToggle(v.view, GM_VIEW_DLG_INVENTORY, nullptr);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INVENTORY), 0u);
    EXPECT_EQ(g_fakeUiPrefWindows.windows[INVENTORY_PREF].flags & PREF_WINDOW_VISIBLE, 0u);

    // A dialog whose child the view hides is made hidden.
    GmViewSetControlShown(v.view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_INVENTORY, false, GM_VIEW_SHOW_WORLD_MAP);
    EXPECT_FALSE(FrameIsShown(GmViewDialogOpen(v.view, GM_VIEW_DLG_INVENTORY, true, nullptr)));

    // The interaction dialogs close together.
    uint32_t vendor[7] = {6, 5, 0, 0, 0, 0, 0};  // the whole offer record: an NPC of faction 0
    FrameBroadcastMsg(0x100000b5, vendor, nullptr);
    ASSERT_NE(v.Dialog(GM_VIEW_DLG_VENDOR_NPC), 0u);
    GmViewCloseInteractionDialogs(v.view);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_VENDOR_NPC), 0u);
}

// The quest log's row opens the log by its key's toggle, over the character's quests.
TEST(GmViewDialogs, TheQuestRowTogglesTheQuestLog) {
    Reset();
    FakeQuestReset();
    View v;
    g_fakeQuest.quests[4].flags = 0x01;
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 4;
    g_fakeQuest.activeMarker = true;
    GmViewDialogToggle(v.view, DLG_QUEST, nullptr);
    const uint32_t log = v.Dialog(DLG_QUEST);
    ASSERT_NE(log, 0u);
    uint32_t tag[2] = {9, 9};
    FrameSendMsg(log, QUEST_LOG_MSG_GET_PANE_TAG, nullptr, tag);
    EXPECT_EQ(tag[0], 0u);
    EXPECT_EQ(tag[1], 4u);
    GmViewDialogToggle(v.view, DLG_QUEST, nullptr);
    EXPECT_EQ(v.Dialog(DLG_QUEST), 0u);
    FakeQuestReset();
}

// The trade client's start: outgoing opens the inventory beside the trade and hides the trade
// button; incoming plays the prompt's sound. A start while a trade window stands is the
// server's and would take the open trade's window away: logged and dropped.
TEST(GmViewDialogs, TradeStartOpensTheTradeOnce) {
    Reset();
    g_fakeGmView.playerAgent = 5;
    View v;
    uint32_t outgoing[2] = {0, 2}, incoming[2] = {1, 3};
    FrameBroadcastMsg(0x10000165, outgoing, nullptr);
    const uint32_t trade = v.Dialog(GM_VIEW_DLG_TRADE);
    ASSERT_NE(trade, 0u);
    EXPECT_NE(v.Dialog(GM_VIEW_DLG_INVENTORY), 0u);
    EXPECT_NE(GmViewGetHideReasons(TRADE_BUTTON) & (1u << GM_VIEW_SHOW_OWN), 0u);
    // The trade window's own calls (the partner's name, its art) follow.
    EXPECT_EQ(Calls().substr(0, 15), "Remember(2,4); ");

    CLogCapture log;
    FrameBroadcastMsg(0x10000165, incoming, nullptr);
    EXPECT_TRUE(log.Contains("trade start with player 3 while a trade window is open"));
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_TRADE), trade);
    EXPECT_EQ(Calls(), "");

    GmViewDialogOpen(v.view, GM_VIEW_DLG_TRADE, false, nullptr);
    GmViewDialogOpen(v.view, GM_VIEW_DLG_INVENTORY, false, nullptr);
    FrameBroadcastMsg(0x10000165, incoming, nullptr);
    EXPECT_NE(v.Dialog(GM_VIEW_DLG_TRADE), 0u);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INVENTORY), 0u);
    EXPECT_EQ(Calls().substr(0, 27), "Remember(3,4); Sound(134899");
}

// A hero's commander opens in its slot's dialog and is told the hero's agent; toggled and
// closed by the hero. A hero without a commander, a slot past the seven dialogs or a hero
// without an agent comes from the party the server drives: logged and dropped.
TEST(GmViewDialogs, HeroCommandersBySlot) {
    Reset();
    CharCliHeroData hero = {};
    hero.hero = 12;
    hero.agent = 33;
    g_fakeGmView.hero = &hero;
    View v;
    Array<GmContextCommander>& records = GmContextGet()->heroCommanders;
    records.Add({0, 2, 12});
    records.Add({1, 7, 13});
    const uint32_t slot2 = GM_VIEW_DLG_AGENT_COMMANDER + 2;

    FrameBroadcastMsg(0x1000019d, (void*)(uintptr_t)12, nullptr);
    const uint32_t dialog = v.Dialog(slot2);
    ASSERT_NE(dialog, 0u);
    FramePushClass(dialog, CFrameHarness::Proc(0), 0);
    v.h.Frames().LogOnly({85});
    v.h.Frames().On(0, 85, [](const FrameMsgHdr*, void* p1, void*) {
        CallLogAdd("agent " + std::to_string((uintptr_t)p1));
    });
    CallLogTake();
    FrameBroadcastMsg(0x1000019d, (void*)(uintptr_t)12, nullptr);
    EXPECT_EQ(v.Dialog(slot2), dialog);
    EXPECT_EQ(Calls(), "A " + std::to_string(dialog) + " msg 85; agent 33");
    FrameBroadcastMsg(0x1000019e, (void*)(uintptr_t)12, nullptr);
    EXPECT_EQ(v.Dialog(slot2), 0u);
    FrameBroadcastMsg(0x1000019e, (void*)(uintptr_t)12, nullptr);
    EXPECT_NE(v.Dialog(slot2), 0u);
    FrameBroadcastMsg(0x1000019c, (void*)(uintptr_t)12, nullptr);
    EXPECT_EQ(v.Dialog(slot2), 0u);

    struct Bad {
        uint32_t msg, hero;
        const char* error;
    };
    hero.agent = 0;
    for (const Bad& bad : {Bad{0x1000019d, 14, "hero 14, which has no commander"},
                           Bad{0x1000019e, 13, "commander slot 7 of hero 13"},
                           Bad{0x1000019d, 12, "hero 12 has no agent"}}) {
        SCOPED_TRACE(bad.error);
        CLogCapture log;
        FrameBroadcastMsg(bad.msg, (void*)(uintptr_t)bad.hero, nullptr);
        EXPECT_TRUE(log.Contains(bad.error));
        for (uint32_t slot = 0; slot < GM_VIEW_DLG_AGENT_COMMANDERS; ++slot) EXPECT_EQ(v.Dialog(slot), 0u);
    }
}

// The player's heroes keep their commander slots while they stay in the party; more heroes than
// slots leave the later ones without a commander, logged. A hero leaving moves the later ones
// up a roster position but leaves them their slots, and its slot goes to the next hero.
TEST(GmViewDialogs, HeroCommanderSlotsFollowTheParty) {
    Reset();
    FakeHeroCommanderReset();
    g_fakeUi.player = 3;
    View v;
    for (uint32_t hero = 21; hero <= 29; ++hero) {
        g_fakeHeroCommander.heroes.push_back(hero);
        g_fakeHeroCommander.agents[hero] = hero + 100;
    }
    {
        CLogCapture log;
        GmHeroCommanderSync();
        EXPECT_TRUE(log.Contains("the player has 9 heroes in the party"));
    }
    auto at = [](uint32_t hero) {
        const GmContextCommander* c = GmHeroCommanderFind(hero);
        return c ? std::to_string(c->slotIndex) + "/" + std::to_string(c->rosterIndex) : std::string("none");
    };
    EXPECT_EQ(at(21), "0/0");
    EXPECT_EQ(at(27), "6/6");
    EXPECT_EQ(at(28), "none");
    EXPECT_EQ(GmHeroCommanderGetSlot(7), nullptr);
    {
        CLogCapture log;
        EXPECT_EQ(GmHeroCommanderAdd(28), nullptr);
        EXPECT_TRUE(log.Contains("hero 28 finds every one of the 7 commanders taken"));
    }

    const uint32_t removed[4] = {0, 122, 3, 22}, otherPlayers[4] = {0, 130, 4, 23};
    FrameBroadcastMsg(0x1000011f, (void*)otherPlayers, nullptr);
    EXPECT_EQ(at(23), "2/2");
    FrameBroadcastMsg(0x1000011f, (void*)removed, nullptr);
    EXPECT_EQ(at(22), "none");
    EXPECT_EQ(at(21), "0/0");
    EXPECT_EQ(at(23), "2/1");
    EXPECT_EQ(at(27), "6/5");
    g_fakeHeroCommander.heroes.erase(g_fakeHeroCommander.heroes.begin() + 1);
    GmHeroCommanderSync();
    EXPECT_EQ(at(28), "1/6");
    uint32_t cursor = 0, seen = 0;
    while (GmHeroCommanderNext(&cursor)) ++seen;
    EXPECT_EQ(seen, 7u);
    FakeHeroCommanderReset();
}

// The template requests by kind: load (not in an explorable map) and save open when closed,
// a code is opened again, the manager opens; the open question and the close by index.
TEST(GmViewDialogs, TemplateDialogsByKind) {
    Reset();
    g_fakeUi.map = MISSION_MAP_OUTPOST;
    View v;
    const uint32_t codeSkill = GM_VIEW_DLG_TEMPLATES_FIRST + 1, loadSkill = GM_VIEW_DLG_TEMPLATES_FIRST + 3,
                   manage = GM_VIEW_DLG_TEMPLATES_FIRST + 4, saveEquip = GM_VIEW_DLG_TEMPLATES_FIRST + 5;
    uint32_t load[2] = {0, 5}, save[2] = {1, 5}, code[2] = {0, 0};
    FrameBroadcastMsg(0x100001bc, load, nullptr);
    const uint32_t loaded = v.Dialog(loadSkill);
    ASSERT_NE(loaded, 0u);
    FrameBroadcastMsg(0x100001bc, load, nullptr);
    EXPECT_EQ(v.Dialog(loadSkill), loaded);
    uint32_t open = 7;
    FrameBroadcastMsg(0x100001bb, (void*)(uintptr_t)3, &open);
    EXPECT_EQ(open, 1u);
    FrameBroadcastMsg(0x100001ba, (void*)(uintptr_t)3, nullptr);
    EXPECT_EQ(v.Dialog(loadSkill), 0u);
    FrameBroadcastMsg(0x100001bb, (void*)(uintptr_t)3, &open);
    EXPECT_EQ(open, 0u);

    FrameBroadcastMsg(0x100001be, save, nullptr);
    EXPECT_NE(v.Dialog(saveEquip), 0u);
    FrameBroadcastMsg(0x100001bf, code, nullptr);
    const uint32_t coded = v.Dialog(codeSkill);
    ASSERT_NE(coded, 0u);
    FrameBroadcastMsg(0x100001bf, code, nullptr);
    EXPECT_NE(v.Dialog(codeSkill), coded);
    FrameBroadcastMsg(0x100001bd, nullptr, nullptr);
    EXPECT_NE(v.Dialog(manage), 0u);

    g_fakeUi.map = MISSION_MAP_GAME;  // builds stay as they are in an explorable map
    FrameBroadcastMsg(0x100001bc, load, nullptr);
    EXPECT_EQ(v.Dialog(loadSkill), 0u);
}

// The vendor's offers: an NPC's own dialog for its kind, the vendor window for the others,
// small or big by the kind and never shrinking while it stands; a new interaction starts the
// window again and closes the other interaction dialogs.
TEST(GmViewDialogs, VendorWindowGrowsButNeverShrinks) {
    Reset();
    View v;
    // The offers as the character client posts them (the buy page reads the words after the head).
    CharCliNoteCombat npc = {6, 5, 0, 1, {}, nullptr, nullptr, 0}, buy = {1, 5, 0, 1, {}, nullptr, nullptr, 0},
                      trader = {8, 5, 0, 0, {}, nullptr, nullptr, 0}, sell = {2, 5, 0, 0, {}, nullptr, nullptr, 0};
    FrameBroadcastMsg(0x100000b5, &npc, nullptr);
    ASSERT_NE(v.Dialog(GM_VIEW_DLG_VENDOR_NPC), 0u);
    FrameBroadcastMsg(0x100000b5, &buy, nullptr);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_VENDOR_NPC), 0u);
    const uint32_t vendor = v.Dialog(GM_VIEW_DLG_VENDOR);
    ASSERT_NE(vendor, 0u);
    const uintptr_t small = FrameGetUserData(vendor);
    FrameBroadcastMsg(0x100000b5, &trader, nullptr);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_VENDOR), vendor);
    const uintptr_t big = FrameGetUserData(vendor);
    EXPECT_NE(big, small);
    // The big window's dialog class holds flags 4 alone: no close button, grips or title.
    uint32_t dialogFlags = 0;
    const auto& classes = IFrame::FrameFromId(vendor)->msg.m_classes;
    for (uint32_t i = 0; i < classes.Count(); ++i)
        if (classes[i].proc == UiCtlDlgProc) dialogFlags = classes[i].flags & ~CLASS_FLAG_DISPATCHABLE;
    EXPECT_EQ(dialogFlags, 4u);
    FrameBroadcastMsg(0x100000b5, &sell, nullptr);
    EXPECT_EQ(FrameGetUserData(vendor), big);
    FrameBroadcastMsg(0x100000b5, &buy, nullptr);
    EXPECT_NE(v.Dialog(GM_VIEW_DLG_VENDOR), vendor);
}

// Items waiting in bag slot 6 open their dialog when a player arrives in an outpost; not in an
// explorable map, nor for an observer, nor with nothing waiting.
TEST(GmViewDialogs, WaitingItemsOpenTheirDialogInOutposts) {
    struct Case {
        uint32_t map;
        bool observer;
        uint32_t items;
        bool opened;
    };
    for (const Case& c : {Case{MISSION_MAP_OUTPOST, false, 2, true}, Case{MISSION_MAP_GAME, false, 2, false},
                          Case{MISSION_MAP_OUTPOST, true, 2, false}, Case{MISSION_MAP_OUTPOST, false, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.map << " " << c.observer << " " << c.items);
        Reset();
        g_fakeUi.map = c.map;
        g_fakeUi.observer = c.observer;
        g_fakeGmView.auxiliaryItems = c.items;
        View v;
        EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INV_AUXILIARY) != 0, c.opened);
    }
}

// Escape closes every dialog but the trade, the minions' list and a pinned dialog; the close
// key spares only the trade and the pinned one. With nothing left to close, escape says so.
TEST(GmViewDialogs, EscapeSparesTradeMinionsAndPinned) {
    Reset();
    View v;
    uint32_t text = 1;
    uint32_t trade[2] = {0, 3};
    ASSERT_NE(GmViewDialogOpen(v.view, GM_VIEW_DLG_ANNOUNCEMENT, true, &text), 0u);
    const uint32_t inventory = GmViewDialogOpen(v.view, GM_VIEW_DLG_INVENTORY, true, nullptr);
    ASSERT_NE(inventory, 0u);
    ASSERT_NE(GmViewDialogOpen(v.view, GM_VIEW_DLG_TRADE, true, trade), 0u);
    // The minions' window is not built here: a plain frame in its place.
    FrameCreate(v.view, 0x20, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_PARTY_MINIONS, FrameDefProc, nullptr, nullptr);
    FramePosition pinned;
    FrameGetPosition(inventory, &pinned);
    pinned.flags |= 0x20;
    FrameSetPosition(inventory, &pinned);

    EXPECT_TRUE(GmViewCloseAllDialogs(v.view, true));
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_ANNOUNCEMENT), 0u);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INVENTORY), inventory);
    EXPECT_NE(v.Dialog(GM_VIEW_DLG_TRADE), 0u);
    EXPECT_NE(v.Dialog(GM_VIEW_DLG_PARTY_MINIONS), 0u);
    EXPECT_FALSE(GmViewCloseAllDialogs(v.view, true));

    EXPECT_TRUE(GmViewCloseAllDialogs(v.view, false));
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_PARTY_MINIONS), 0u);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INVENTORY), inventory);
    EXPECT_NE(v.Dialog(GM_VIEW_DLG_TRADE), 0u);
}

// A dialog moved by the player keeps its place in its window preference; the next view built
// opens it again where it was left (the vendor's place goes to its own preference).
TEST(GmViewDialogs, PositionsSurviveARebuildOfTheView) {
    Reset();
    FramePosition moved = {};
    {
        View v;
        const uint32_t inventory = GmViewDialogOpen(v.view, GM_VIEW_DLG_INVENTORY, true, nullptr);
        ASSERT_NE(inventory, 0u);
        FrameGetPosition(inventory, &moved);
        moved.flags = FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM;
        moved.left = 120.0f;
        moved.bottom = 80.0f;
        moved.right = 420.0f;
        moved.top = 380.0f;
        FrameSetPosition(inventory, &moved);
        uint32_t id = inventory;
        FrameBroadcastMsg(0x10000084, &id, nullptr);
        EXPECT_EQ(g_fakeUiPrefWindows.windows[INVENTORY_PREF].flags & PREF_WINDOW_DEFAULT, 0u);
    }
    {
        View again;
        const uint32_t inventory = again.Dialog(GM_VIEW_DLG_INVENTORY);
        ASSERT_NE(inventory, 0u);
        FramePosition now = {};
        FrameGetPosition(inventory, &now);
        EXPECT_FLOAT_EQ(now.left, moved.left);
        EXPECT_FLOAT_EQ(now.bottom, moved.bottom);
        // A closed dialog stays closed at the next build.
        GmViewDialogOpen(again.view, GM_VIEW_DLG_INVENTORY, false, nullptr);
    }
    View third;
    EXPECT_EQ(third.Dialog(GM_VIEW_DLG_INVENTORY), 0u);
}

// A vote on a party member (from the server, the chat's "report" or the party search) opens
// the vote dialog about that name, made again for another name; a vote without a name is the
// server's and would stop the dialog: logged and dropped.
TEST(GmViewDialogs, VoteOpensTheVoteDialogAboutItsName) {
    Reset();
    View v;
    struct {
        uint32_t leechAllowed;
        const char16_t* name;
    } first = {1, u"Ava Stone"}, second = {0, u"Bran Hollow"}, nameless = {1, u""};
    FrameBroadcastMsg(0x1000006e, &first, nullptr);
    const uint32_t dialog = v.Dialog(GM_VIEW_DLG_VOTE);
    ASSERT_NE(dialog, 0u);
    FrameBroadcastMsg(0x1000006e, &second, nullptr);
    EXPECT_NE(v.Dialog(GM_VIEW_DLG_VOTE), 0u);
    EXPECT_NE(v.Dialog(GM_VIEW_DLG_VOTE), dialog);

    GmViewDialogOpen(v.view, GM_VIEW_DLG_VOTE, false, nullptr);
    CLogCapture log;
    FrameBroadcastMsg(0x1000006e, &nameless, nullptr);
    EXPECT_TRUE(log.Contains("a vote without a player name"));
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_VOTE), 0u);
}

// The mercenary roster opens on its message, once.
TEST(GmViewDialogs, MercenaryRosterOpensOnItsMessage) {
    Reset();
    View v;
    constexpr uint32_t MERCENARY_ROSTER_ROW = 24;
    FrameBroadcastMsg(0x10000044, nullptr, nullptr);
    const uint32_t roster = v.Dialog(MERCENARY_ROSTER_ROW);
    ASSERT_NE(roster, 0u);
    EXPECT_NE(FrameGetChild(roster, GM_MERCENARY_CHILD_PICKER), 0u);
    FrameBroadcastMsg(0x10000044, nullptr, nullptr);
    EXPECT_EQ(v.Dialog(MERCENARY_ROSTER_ROW), roster);
}

// The credits: the roll of the chapter the message names, behind the HUD, and the window of
// the last chapter at its place; each opens once.
TEST(GmViewDialogs, CreditsRollAndWindowOpenOnce) {
    Reset();
    View v;
    const uint32_t chapter = 2;
    FrameBroadcastMsg(0x10000099, (void*)&chapter, nullptr);
    const uint32_t roll = FrameGetChild(v.view, 2);
    ASSERT_NE(roll, 0u);
    FrameBroadcastMsg(0x10000099, (void*)&chapter, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, 2), roll);

    FrameBroadcastMsg(0x10000170, nullptr, nullptr);
    const uint32_t window = FrameGetChild(v.view, 3);
    ASSERT_NE(window, 0u);
    FrameLayoutRun();
    MathVec2 offset = {}, size = {};
    FrameGetPlacement(window, &offset, &size, nullptr, nullptr);
    EXPECT_EQ(offset.x, 362.0f);
    EXPECT_EQ(offset.y, 234.0f);
    EXPECT_EQ(size.x, 300.0f);
    EXPECT_EQ(size.y, 300.0f);
    FrameBroadcastMsg(0x10000170, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, 3), window);
}

namespace {
std::vector<uint32_t> s_boardHeard;
void BoardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == 0x10000042) s_boardHeard.push_back(*(const uint32_t*)p1);
    FrameDefProc(hdr, p1, p2);
}
}  // namespace

// A window given to a row at the start opens through the row; the feat board's message opens
// a closed board and tells it, and leaves an open one to hear it alone.
TEST(GmViewDialogs, TheFeatBoardMessageOpensTheGivenWindowOnce) {
    Reset();
    s_boardHeard.clear();
    GmViewDialogSetProc(GM_VIEW_DLG_FEAT_BOARD, BoardProc);
    {
        View v;
        const uint32_t page = 2;
        FrameBroadcastMsg(0x10000042, (void*)&page, nullptr);
        const uint32_t board = v.Dialog(GM_VIEW_DLG_FEAT_BOARD);
        ASSERT_NE(board, 0u);
        EXPECT_EQ(s_boardHeard, std::vector<uint32_t>({2}));
        FrameBroadcastMsg(0x10000042, (void*)&page, nullptr);
        EXPECT_EQ(v.Dialog(GM_VIEW_DLG_FEAT_BOARD), board);
        EXPECT_EQ(s_boardHeard, std::vector<uint32_t>({2}));  // not subscribed: only the opening told it
    }
    GmViewDialogSetProc(GM_VIEW_DLG_FEAT_BOARD, nullptr);
}

namespace {

// A book window that records the book notifications it hears.
std::vector<std::string> s_bookMsgs;
void RecordingBookProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == 85 && p1)
        s_bookMsgs.push_back(std::to_string(((const uint32_t*)p1)[0]) + "," + std::to_string(((const uint32_t*)p1)[1]));
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

TEST(GmViewDialogs, BookNotificationMakesTheBookWindowOnceAndHandsItEveryBook) {
    Reset();
    View v;
    const uint32_t first[2] = {40, 332789}, second[2] = {41, 0};
    FrameBroadcastMsg(0x100000f4, (void*)first, nullptr);  // no window given yet: nothing
    EXPECT_EQ(FrameGetChild(v.view, 10), 0u);
    GmViewSetBookProc(RecordingBookProc);
    s_bookMsgs.clear();
    FrameBroadcastMsg(0x100000f4, (void*)first, nullptr);
    const uint32_t book = FrameGetChild(v.view, 10);
    ASSERT_NE(book, 0u);
    FrameBroadcastMsg(0x100000f4, (void*)second, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, 10), book);
    EXPECT_EQ(s_bookMsgs, (std::vector<std::string>{"40,332789", "41,0"}));
    GmViewSetBookProc(nullptr);
}

namespace {

// A storage window that keeps the record it was made with.
std::vector<uint32_t> s_storageModes;
void StorageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE && p1) s_storageModes.push_back((*(const uint32_t* const*)p1)[1]);
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

// The account storage opens with the notification's record, made again for a second one; the
// stylist opens on either of its two codes, once.
TEST(GmViewDialogs, AccountStorageAndStylistOpenOnTheirNotifications) {
    Reset();
    s_storageModes.clear();
    GmViewDialogSetProc(GM_VIEW_DLG_INV_ACCOUNT, StorageProc);
    {
        View v;
        FrameBroadcastMsg(0x10000040, nullptr, nullptr);  // no record: nothing to open with
        EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INV_ACCOUNT), 0u);
        const uint32_t plain[3] = {1, 0, 0}, full[3] = {1, 1, 2};
        FrameBroadcastMsg(0x10000040, (void*)plain, nullptr);
        const uint32_t first = v.Dialog(GM_VIEW_DLG_INV_ACCOUNT);
        ASSERT_NE(first, 0u);
        FrameBroadcastMsg(0x10000040, (void*)full, nullptr);
        EXPECT_NE(v.Dialog(GM_VIEW_DLG_INV_ACCOUNT), 0u);
        EXPECT_EQ(s_storageModes, (std::vector<uint32_t>{0, 1}));
        FrameBroadcastMsg(0x10000043, nullptr, nullptr);
        const uint32_t stylist = v.Dialog(GM_VIEW_DLG_HAIR_STYLE);
        ASSERT_NE(stylist, 0u);
        FrameBroadcastMsg(0x10000198, nullptr, nullptr);
        EXPECT_EQ(v.Dialog(GM_VIEW_DLG_HAIR_STYLE), stylist);
    }
    GmViewDialogSetProc(GM_VIEW_DLG_INV_ACCOUNT, nullptr);
}

// Character message 0x83 kind 0 before the own inventory or any storage bag came: the
// storage is not opened and the drop logged; once the bags are there it opens.
TEST(GmViewDialogs, AccountStorageBeforeItsBagsIsLoggedAndDropped) {
    struct Case {
        const char* name;
        bool ownInventory;
        uint32_t storageBags;
        const char* logged;
    };
    const Case cases[] = {
        {"no own inventory", false, 0, "GmView: account storage (mode 1) dropped: no own inventory yet"},
        {"no storage bag", true, 0, "GmView: account storage (mode 1) dropped: no storage bag yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        FakeGmActionReset();
        s_storageModes.clear();
        GmViewDialogSetProc(GM_VIEW_DLG_INV_ACCOUNT, StorageProc);
        {
            View v;
            CLogCapture log;
            g_fakeGmAction.noOwnInventory = !c.ownInventory;
            g_fakeGmAction.storageBags = c.storageBags;
            const uint32_t full[3] = {1, 1, 0};
            FrameBroadcastMsg(0x10000040, (void*)full, nullptr);
            EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INV_ACCOUNT), 0u);
            EXPECT_TRUE(log.Contains(c.logged));
            g_fakeGmAction.noOwnInventory = false;
            g_fakeGmAction.storageBags = 1;
            FrameBroadcastMsg(0x10000040, (void*)full, nullptr);
            EXPECT_NE(v.Dialog(GM_VIEW_DLG_INV_ACCOUNT), 0u);
        }
        GmViewDialogSetProc(GM_VIEW_DLG_INV_ACCOUNT, nullptr);
        FakeGmActionReset();
    }
}

// The inventory or its aggregate asked for before the own inventory came (a bag key, the
// start menu, the window remembered open) is not opened and the wait logged; once the
// inventory is there the same request opens it.
TEST(GmViewDialogs, InventoryBeforeTheOwnInventoryWaits) {
    Reset();
    FakeGmActionReset();
    {
        View v;
        CLogCapture log;
        g_fakeGmAction.noOwnInventory = true;
        const struct {
            uint32_t row;
            const char* line;
        } rows[] = {{GM_VIEW_DLG_INVENTORY, "GmView: inventory not opened: no own inventory yet"},
                    {GM_VIEW_DLG_INV_AGGREGATE, "GmView: inventory aggregate not opened: no own inventory yet"}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.row);
            EXPECT_EQ(GmViewDialogOpen(v.view, r.row, true, nullptr), 0u);
            EXPECT_EQ(v.Dialog(r.row), 0u);
            EXPECT_TRUE(log.Contains(r.line));
        }
        g_fakeGmAction.noOwnInventory = false;
        EXPECT_NE(GmViewDialogOpen(v.view, GM_VIEW_DLG_INVENTORY, true, nullptr), 0u);
        EXPECT_NE(v.Dialog(GM_VIEW_DLG_INVENTORY), 0u);
    }
    FakeGmActionReset();
}

// An inventory slot's dye request opens the dye window with the dye in its first slot and
// the item to dye on its figure; a request without its record opens nothing.
TEST(GmViewDialogs, TheDyeRequestOpensTheDyeWindow) {
    constexpr uint32_t DYE = 40, ROBE = 41;
    constexpr uint8_t TYPE_DYE = 10, TYPE_CHEST = 20;
    Reset();
    FakeGmActionReset();
    g_fakeGmAction.typeSlots = {{TYPE_CHEST, 2}};
    for (const auto& [id, type] : {std::pair<uint32_t, uint8_t>{DYE, TYPE_DYE}, {ROBE, TYPE_CHEST}}) {
        g_fakeUi.items[id] = ItemCliData{};
        g_fakeUi.items[id].type = type;
    }
    View v;
    FrameBroadcastMsg(0x10000195, nullptr, nullptr);
    EXPECT_EQ(v.Dialog(GM_VIEW_DLG_DYE), 0u);
    const uint32_t request[2] = {DYE, ROBE};
    FrameBroadcastMsg(0x10000195, (void*)request, nullptr);
    const uint32_t dye = v.Dialog(GM_VIEW_DLG_DYE);
    ASSERT_NE(dye, 0u);
    EXPECT_EQ(GmCtlItemImageGetItem(FrameGetChild(dye, GM_DYE_CHILD_DYE1)), DYE);
    GmDollState doll = {};
    ASSERT_TRUE(GmDollGetState(FrameGetChild(dye, GM_DYE_CHILD_PREVIEW), &doll));
    EXPECT_EQ(doll.items[2].itemId, ROBE);
}

// Pet commanders: the controlled character's pet in dialog 31, a hero's pet in 32 plus its
// owner's commander slot; toggling asks who shows the pet; closing closes the pet's window.
// A pet the client does not know, or one whose owner has no slot, is logged and opens nothing.
TEST(GmViewDialogs, PetCommandersByOwner) {
    constexpr uint32_t PLAYER = 5, HERO_AGENT = 33, MY_PET = 50, HERO_PET = 51, STRAY_PET = 52;
    Reset();
    FakeGmSkReset();
    g_fakeUi.controlled = PLAYER;
    g_fakeGmKeys.pets = {{MY_PET, PLAYER}, {HERO_PET, HERO_AGENT}, {STRAY_PET, 77}};
    g_fakeGmSk.heroes.insert(HERO_AGENT);  // its hero record is hero 0
    View v;
    GmContextGet()->heroCommanders.Add({0, 3, 0});
    constexpr uint32_t PLAYER_DIALOG = 31, HERO_DIALOG = 32 + 3;

    FrameBroadcastMsg(0x100001b3, (void*)(uintptr_t)MY_PET, nullptr);
    ASSERT_NE(v.Dialog(PLAYER_DIALOG), 0u);
    uint32_t shown = 0;
    FrameSendMsg(v.Dialog(PLAYER_DIALOG), GM_COMMANDER_MSG_SET_AGENT, nullptr, &shown);
    EXPECT_EQ(shown, MY_PET);
    FrameBroadcastMsg(0x100001b5, (void*)(uintptr_t)HERO_PET, nullptr);
    ASSERT_NE(v.Dialog(HERO_DIALOG), 0u);
    FrameSendMsg(v.Dialog(HERO_DIALOG), GM_COMMANDER_MSG_SET_AGENT, nullptr, &shown);
    EXPECT_EQ(shown, HERO_PET);
    FrameBroadcastMsg(0x100001b5, (void*)(uintptr_t)HERO_PET, nullptr);
    EXPECT_EQ(v.Dialog(HERO_DIALOG), 0u);
    EXPECT_NE(v.Dialog(PLAYER_DIALOG), 0u);
    FrameBroadcastMsg(0x100001b0, (void*)(uintptr_t)MY_PET, nullptr);
    EXPECT_EQ(v.Dialog(PLAYER_DIALOG), 0u);

    for (const uint32_t pet : {STRAY_PET, 99u}) {
        CLogCapture log;
        FrameBroadcastMsg(0x100001b3, (void*)(uintptr_t)pet, nullptr);
        EXPECT_TRUE(log.Contains("dropped"));
        for (uint32_t index = 31; index < 39; ++index) EXPECT_EQ(v.Dialog(index), 0u);
    }
    g_fakeGmKeys.pets.clear();
    FakeGmSkReset();
}

// The codes that open, toggle and close a dialog by its row.
TEST(GmViewDialogs, CodesOpenToggleAndCloseTheirRows) {
    constexpr uint32_t NONE = ~0u, AUTO_TOURN = 9, UPGRADE = 22, PARTY_SEARCH = 30, SALVAGE = 41;
    static uint32_t locked = 1, unlocked = 0;
    struct Case {
        const char* what;
        uint32_t before;  // the row open first, NONE for none
        uint32_t code;
        void* p1;
        uint32_t index;
        bool open;
    };
    const Case cases[] = {
        {"the tournament opens", NONE, 0x10000041, nullptr, AUTO_TOURN, true},
        {"the tournament toggles shut", AUTO_TOURN, 0x1000016f, nullptr, AUTO_TOURN, false},
        {"the tournament toggles open", NONE, 0x1000016f, nullptr, AUTO_TOURN, true},
        {"salvage ends", SALVAGE, 0x100000fe, nullptr, SALVAGE, false},
        {"the upgrade closes", UPGRADE, 0x1000010a, nullptr, UPGRADE, false},
        {"a locked party closes the search", PARTY_SEARCH, 0x1000012a, &locked, PARTY_SEARCH, false},
        {"an unlocked party keeps it", PARTY_SEARCH, 0x1000012a, &unlocked, PARTY_SEARCH, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // The salvage and upgrade windows' modules sit above the view's.
        GmViewDialogSetProc(SALVAGE, InventoryStandIn);
        GmViewDialogSetProc(UPGRADE, InventoryStandIn);
        {
            View v;
            if (c.before != NONE) {
                ASSERT_NE(GmViewDialogOpen(v.view, c.before, true, nullptr), 0u);
            }
            FrameBroadcastMsg(c.code, c.p1, nullptr);
            EXPECT_EQ(v.Dialog(c.index) != 0, c.open);
        }
        GmViewDialogSetProc(SALVAGE, nullptr);
        GmViewDialogSetProc(UPGRADE, nullptr);
    }
}

// In a map whose arrival label waits for the guild's data, the label shows when the data
// comes, once.
TEST(GmViewDialogs, TheArrivalLabelWaitsForTheGuildsData) {
    constexpr uint32_t MISSION_KIND_GUILD_HALL = 4, UI_MSG_GUILD_DATA = 0x100000cc, UI_MSG_GUILD_CHANGED = 0x100000cb;
    {
        Reset();
        g_fakeUi.missionKind = MISSION_KIND_GUILD_HALL;
        View v;
        EXPECT_EQ(g_fakeGmView.mapLabels, 0u);
        FrameBroadcastMsg(UI_MSG_GUILD_DATA, nullptr, nullptr);
        EXPECT_EQ(g_fakeGmView.mapLabels, 1u);
        FrameBroadcastMsg(UI_MSG_GUILD_CHANGED, nullptr, nullptr);
        EXPECT_EQ(g_fakeGmView.mapLabels, 1u);
    }
    // A map that shows it at once shows it once.
    Reset();
    View plain;
    EXPECT_EQ(g_fakeGmView.mapLabels, 1u);
    FrameBroadcastMsg(UI_MSG_GUILD_DATA, nullptr, nullptr);
    EXPECT_EQ(g_fakeGmView.mapLabels, 1u);
}

// On a Steam Deck the inventory comes with the aggregate inventory: both open together, each
// made afresh for the Deck, and close together; elsewhere the inventory stands alone.
TEST(GmViewDialogs, OnASteamDeckTheInventoryOpensWithTheAggregate) {
    for (const bool deck : {true, false}) {
        SCOPED_TRACE(deck ? "Steam Deck" : "desktop");
        Reset();
        g_fakeGmView.steamDeck = deck;
        GmViewDialogSetProc(GM_VIEW_DLG_INV_AGGREGATE, InventoryStandIn);
        {
            View v;
            ASSERT_NE(GmViewDialogOpen(v.view, GM_VIEW_DLG_INVENTORY, true, nullptr), 0u);
            EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INV_AGGREGATE) != 0, deck);
            GmViewDialogOpen(v.view, GM_VIEW_DLG_INVENTORY, false, nullptr);
            EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INVENTORY), 0u);
            EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INV_AGGREGATE), 0u);
        }
        GmViewDialogSetProc(GM_VIEW_DLG_INV_AGGREGATE, nullptr);
        g_fakeGmView.steamDeck = false;
    }
}

namespace {

// The upgrade window's record as it came, and what the inventory was told.
uint32_t s_upgradeRecord[4];
void UpgradeRecorder(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE && p1) memcpy(s_upgradeRecord, *(const uint32_t* const*)p1, sizeof(s_upgradeRecord));
    FrameDefProc(hdr, p1, p2);
}
void InventoryRecorder(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == 87) CallLogAdd("Inventory 87 " + std::to_string((uintptr_t)p1));
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

// The inventory's apply request and the item client's notice fill the upgrade window's record
// {target, level, applied item, the server's item}, which the open notice hands the window.
TEST(GmViewDialogs, TheUpgradeWindowOpensWithWhatTheNoticesSaid) {
    Reset();
    GmViewDialogSetProc(GM_VIEW_DLG_INV_UPGRADE, UpgradeRecorder);
    {
        View v;
        const uint32_t apply[4] = {0, 2, 11, 12}, target[5] = {1, 13, 0, 0, 0};
        FrameBroadcastMsg(0x100001a7, (void*)apply, nullptr);
        FrameBroadcastMsg(0x10000108, (void*)target, nullptr);
        EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INV_UPGRADE), 0u);
        FrameBroadcastMsg(0x10000109, nullptr, nullptr);
        ASSERT_NE(v.Dialog(GM_VIEW_DLG_INV_UPGRADE), 0u);
        EXPECT_EQ(std::vector<uint32_t>(s_upgradeRecord, s_upgradeRecord + 4), (std::vector<uint32_t>{11, 2, 12, 13}));
        FrameBroadcastMsg(0x1000010a, nullptr, nullptr);
        EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INV_UPGRADE), 0u);
    }
    GmViewDialogSetProc(GM_VIEW_DLG_INV_UPGRADE, nullptr);
}

// The first equipment opens the inventory on bag 0 once, in mission region 1 and not for
// items of kinds 6 and 0x14; elsewhere the flag preference is only cleared. An item the client
// does not hold is logged and leaves the preference as it was.
TEST(GmViewDialogs, TheFirstEquipmentOpensTheInventoryInRegionOne) {
    constexpr uint32_t PREF_FIRST_EQUIPMENT = 48, ITEM = 7;
    struct Case {
        const char* what;
        uint32_t pref, region;
        int32_t kind;  // -1: not an item the client holds
        bool opened;
        uint32_t prefAfter;
        const char* error;
    };
    const Case cases[] = {
        {"shown in region 1", 1, 1, 0, true, 0, nullptr},
        {"already shown", 0, 1, 0, false, 0, nullptr},
        {"outside region 1", 1, 0, 0, false, 0, nullptr},
        {"an item of kind 6", 1, 1, 6, false, 1, nullptr},
        {"an item of kind 0x14", 1, 1, 0x14, false, 1, nullptr},
        {"an item the client lacks", 1, 1, -1, false, 1, "first equipment 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        g_fakeUiPrefs.flags[PREF_FIRST_EQUIPMENT] = c.pref;
        g_fakeGmView.region = c.region;
        if (c.kind >= 0) g_fakeUi.items[ITEM] = ItemCliData{1, (uint8_t)c.kind, 0, 0, 0, 0, 0};
        View v;
        GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, InventoryRecorder);
        CLogCapture log;
        const uint32_t first[1] = {ITEM};
        FrameBroadcastMsg(0x100000f6, (void*)first, nullptr);
        EXPECT_EQ(v.Dialog(GM_VIEW_DLG_INVENTORY) != 0, c.opened);
        EXPECT_EQ(Calls().find("Inventory 87 0") != std::string::npos, c.opened);
        EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FIRST_EQUIPMENT], c.prefAfter);
        if (c.error) EXPECT_TRUE(log.Contains(c.error));
        else EXPECT_FALSE(log.Contains("GmView"));
    }
}

// The deck builder opens when the character's stat 9 changes to 2, except in missions with
// flag 0x40000 and in mission 212.
TEST(GmViewDialogs, StatNineAtTwoOpensTheDeckBuilder) {
    constexpr uint32_t DECK_BUILDER = 10;
    struct Case {
        const char* what;
        uint32_t stat, value, flags, mission;
        bool opened;
    };
    const Case cases[] = {
        {"stat 9 at 2", 9, 2, 0, 1, true},
        {"stat 9 at 1", 9, 1, 0, 1, false},
        {"another stat", 3, 2, 0, 1, false},
        {"a mission with flag 0x40000", 9, 2, 0x40000, 1, false},
        {"mission 212", 9, 2, 0, 212, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        g_fakeGmView.stats[9] = c.value;
        g_fakeGmView.missionFlags = c.flags;
        g_fakeUi.mission = c.mission;
        View v;
        FrameBroadcastMsg(0x10000066, (void*)(uintptr_t)c.stat, nullptr);
        EXPECT_EQ(v.Dialog(DECK_BUILDER) != 0, c.opened);
    }
}

namespace {

// A dialog or HUD child stood in by a frame that notes the control messages it hears (and the
// two words a record of message 90 or 86 carries).
std::vector<std::string> s_heard;
void Recorder(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId < 0x10000000) {
        std::string line = std::to_string(FrameGetChildCode(hdr->frameId)) + ":" + std::to_string(hdr->msgId);
        if (p1 && (hdr->msgId == 90 || hdr->msgId == 86)) {
            if (FrameGetChildCode(hdr->frameId) == 14) {
                const float* at = (const float*)p1;
                line += "(" + std::to_string((int)at[0]) + "," + std::to_string((int)at[1]) + ")";
            } else {
                const uint32_t* words = (const uint32_t*)p1;
                line += "(" + std::to_string(words[0]) + "," + std::to_string(words[1]) + ")";
            }
        } else if (hdr->msgId == 92) {
            line += p1 ? "(1)" : "(0)";
        }
        s_heard.push_back(line);
    }
    FrameDefProc(hdr, p1, p2);
}

std::string Heard() {
    std::string out;
    for (const std::string& line : s_heard) out += (out.empty() ? "" : " ") + line;
    s_heard.clear();
    return out;
}

uint32_t StandIn(uint32_t view, uint32_t code) {
    if (uint32_t old = FrameGetChild(view, code)) FrameDestroy(old);
    return FrameCreate(view, 0, code, Recorder, nullptr, nullptr);
}

constexpr uint32_t INV_AGGREGATE_PREF = 67;
constexpr uint32_t CODE_INVENTORY = GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_INVENTORY;
constexpr uint32_t CODE_MAP_WINDOW = GM_VIEW_DIALOG_FIRST_CODE + 23;
constexpr uint32_t CODE_SELECT_MISSION = GM_VIEW_DIALOG_FIRST_CODE + 43;
constexpr uint32_t CODE_TRADE = GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_TRADE;
constexpr uint32_t CODE_COMPASS = 14, CODE_PARTY = 99;

}  // namespace

// What one dialog tells the view about another, row by row: the child that notifies, its
// notification, and what the view does with the windows beside it.
TEST(GmViewDialogs, DialogNotificationsReachTheWindowsBesideThem) {
    GmViewDialogSetProc(GM_VIEW_DLG_INV_AGGREGATE, InventoryStandIn);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_EQUIP_SET, InventoryStandIn);
    GmViewDialogSetProc(GM_VIEW_DLG_PVP_ITEM_CREATE, InventoryStandIn);
    struct Row {
        const char* what;
        void (*run)(uint32_t view);
        const char* heard;  // what the standing windows were told
        bool (*after)(uint32_t view);
    };
    static const Row rows[] = {
        {"inventory 8: a carried bag opened, the aggregate window goes and stays closed",
         [](uint32_t view) {
             GmViewDialogOpen(view, GM_VIEW_DLG_INV_AGGREGATE, true, nullptr);
             s_heard.clear();
             FrameNotifyParent(FrameGetChild(view, CODE_INVENTORY), 8, nullptr, nullptr);
         },
         "36:86",
         [](uint32_t view) {
             return !FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_INV_AGGREGATE) &&
                    !(g_fakeUiPrefWindows.windows[INV_AGGREGATE_PREF].flags & PREF_WINDOW_VISIBLE);
         }},
        {"inventory 9: the answer says whether the aggregate window stands",
         [](uint32_t view) {
             uint32_t closed = 7, open = 7;
             FrameNotifyParent(FrameGetChild(view, CODE_INVENTORY), 9, nullptr, &closed);
             GmViewDialogOpen(view, GM_VIEW_DLG_INV_AGGREGATE, true, nullptr);
             FrameNotifyParent(FrameGetChild(view, CODE_INVENTORY), 9, nullptr, &open);
             s_heard.push_back("answers " + std::to_string(closed) + "," + std::to_string(open));
         },
         "36:85 answers 0,1", nullptr},
        {"inventory 10 toggles the equipment sets",
         [](uint32_t view) { FrameNotifyParent(FrameGetChild(view, CODE_INVENTORY), 10, nullptr, nullptr); }, "",
         [](uint32_t view) { return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_INV_EQUIP_SET) != 0; }},
        {"inventory 11 outside an outpost opens the PvP item window for a PvP character",
         [](uint32_t view) {
             g_fakeUi.pvpCharacter = 1;
             g_fakeUi.map = MISSION_MAP_GAME;
             FrameNotifyParent(FrameGetChild(view, CODE_INVENTORY), 11, nullptr, nullptr);
         },
         "", [](uint32_t view) { return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_PVP_ITEM_CREATE) != 0; }},
        {"inventory 11 in an outpost does nothing",
         [](uint32_t view) {
             g_fakeUi.pvpCharacter = 1;
             g_fakeUi.map = MISSION_MAP_OUTPOST;
             FrameNotifyParent(FrameGetChild(view, CODE_INVENTORY), 11, nullptr, nullptr);
         },
         "", [](uint32_t view) { return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_PVP_ITEM_CREATE) == 0; }},
        {"the aggregate window's coming and going: the inventory keeps bag 4, then reopens its bag",
         [](uint32_t view) {
             GmViewDialogOpen(view, GM_VIEW_DLG_INV_AGGREGATE, true, nullptr);
             GmViewDialogOpen(view, GM_VIEW_DLG_INV_AGGREGATE, false, nullptr);
         },
         "36:85 36:86", nullptr},
        {"map window 7: the compass places the flag at the map's point",
         [](uint32_t view) {
             StandIn(view, CODE_COMPASS);
             const MathVec2 point = {120.0f, -340.0f};
             FrameNotifyParent(StandIn(view, CODE_MAP_WINDOW), 7, (void*)&point, nullptr);
         },
         "14:86(120,-340)", nullptr},
        {"select mission 7 hands the choice to the party window; its going ends the choice",
         [](uint32_t view) {
             StandIn(view, CODE_PARTY);
             const uint32_t dialog = StandIn(view, CODE_SELECT_MISSION);
             const uint32_t choice[2] = {12, 3};
             FrameNotifyParent(dialog, 7, (void*)choice, nullptr);
             FrameDestroy(dialog);
         },
         "99:90(12,3) 99:92(0)", nullptr},
        {"trade 8: the accepted trade opens the inventory and hides the trade button",
         [](uint32_t view) {
             GmViewDialogOpen(view, GM_VIEW_DLG_INVENTORY, false, nullptr);
             FrameNotifyParent(StandIn(view, CODE_TRADE), 8, nullptr, nullptr);
         },
         "",
         [](uint32_t view) {
             return FrameGetChild(view, CODE_INVENTORY) != 0 &&
                    (GmViewGetHideReasons(TRADE_BUTTON) & (1u << GM_VIEW_SHOW_OWN)) != 0;
         }},
        {"trade 3: the trade window's going shows the trade button only for a target to trade with",
         [](uint32_t view) {
             GmViewSetControlShown(view, TRADE_BUTTON, true, GM_VIEW_SHOW_OWN);
             g_fakeGmView.target = 0;
             FrameDestroy(StandIn(view, CODE_TRADE));
         },
         "", [](uint32_t) { return (GmViewGetHideReasons(TRADE_BUTTON) & (1u << GM_VIEW_SHOW_OWN)) != 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Reset();
        {
            View v;
            // The view's stand-in inventory gives way to one that notes what it hears.
            GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, Recorder);
            GmViewDialogOpen(v.view, GM_VIEW_DLG_INVENTORY, true, nullptr);
            s_heard.clear();
            row.run(v.view);
            EXPECT_EQ(Heard(), row.heard);
            if (row.after) {
                EXPECT_TRUE(row.after(v.view));
            }
        }
        s_heard.clear();
    }
    GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, nullptr);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_AGGREGATE, nullptr);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_EQUIP_SET, nullptr);
    GmViewDialogSetProc(GM_VIEW_DLG_PVP_ITEM_CREATE, nullptr);
}

// The party window hands on the formations the party client offers; the view makes the
// mission choice from them (missions past the client's table left out), and the player's
// choice goes back to the party window as its mission, then the end of the choice. Without a
// mission to offer nothing opens.
TEST(GmViewDialogs, TheMissionChoiceIsMadeFromTheOfferedFormations) {
    Reset();
    View v;
    const uint32_t party = StandIn(v.view, CODE_PARTY);
    const uint32_t ids[] = {57, MISSIONS + 1, 12};
    const PartyCliFormationRow rows[] = {{{700, 9001, 9101}}, {{701, 9002, 9102}}};
    const PartyCliFormations nothing = {ids + 1, 1, rows, 2};
    CLogCapture log;
    FrameNotifyParent(party, PT_FRAME_NOTIFY_SELECT_MISSION, (void*)&nothing, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, CODE_SELECT_MISSION), 0u);
    EXPECT_TRUE(log.Contains("nothing to choose"));

    const PartyCliFormations offered = {ids, 3, rows, 2};
    FrameNotifyParent(party, PT_FRAME_NOTIFY_SELECT_MISSION, (void*)&offered, nullptr);
    const uint32_t dialog = FrameGetChild(v.view, CODE_SELECT_MISSION);
    ASSERT_NE(dialog, 0u);
    uint32_t list = 0;
    FrameSendMsg(FrameGetChild(dialog, GM_SELECT_MISSION_CHILD_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    ASSERT_NE(list, 0u);
    uint32_t frame = 0, code = 0;
    CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, 57, &frame, &code);
    EXPECT_EQ(code, 12u);  // the unknown mission between them is left out
    CtlFrameListSelect(list, 57);
    CtlSendMsg96(FrameGetChild(FrameGetChild(dialog, GM_SELECT_MISSION_CHILD_FOES), GM_SELECT_MISSION_FOE_CHILD_DROP), 2);
    s_heard.clear();
    FrameNotifyParent(FrameGetChild(dialog, GM_SELECT_MISSION_CHILD_ACCEPT), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(Heard(), "99:90(57,701) 99:92(0)");
    EXPECT_EQ(FrameGetChild(v.view, CODE_SELECT_MISSION), 0u);
}

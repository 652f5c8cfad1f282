#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/ItemData.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmItemSplit.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewTestHooks.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"
#include "support/fakes/FakeWalkNeighbours.h"

// Clicks on the world as the player makes them: what a click selects, when it acts on the
// agent, when it walks, and the questions before an item leaves the player.

namespace {

constexpr uint32_t SELF = 7, TARGET = 20, ITEM = 900, KIT = 901;
constexpr uint32_t PREF_FLAG_SINGLE_CLICK = 21, PREF_FLAG_CLICK_TO_MOVE = 23;
constexpr uint32_t UI_MSG_SALVAGE_START = 0x100000fd, UI_MSG_SALVAGE_SOURCE = 0x10000102;
constexpr uint32_t CHILD_DROP_QUESTION = 101, CHILD_SALVAGE_KIT = 109, CHILD_SALVAGE_RARE = 110;

uint64_t s_now = 1000000000ull;
uint64_t FileTime() { return s_now; }

struct View {
    CFrameDriverHarness h;
    uint32_t view = 0;
    explicit View(bool singleClick = true, bool clickToMove = true, bool observer = false) {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeUiPrefWindows = {};
        g_fakeGmView = {};
        g_fakeGmKeys = {};
        FakeGmSkReset();
        FakeGmActionReset();
        FakeWalkReset();
        g_fakeUi.player = 3;
        g_fakeUi.observer = observer;
        g_fakeUi.controlled = SELF;
        g_fakeUi.map = MISSION_MAP_GAME;
        g_fakeWalk.agent = SELF;
        g_fakeGmView.playerAgent = SELF;
        g_fakeGmCamMode = {};
        g_fakeGmCamMode.agents[SELF] = {};
        g_fakeGmAction.agents[SELF] = {};
        g_fakeUiPrefs.flags[PREF_FLAG_SINGLE_CLICK] = singleClick;
        g_fakeUiPrefs.flags[PREF_FLAG_CLICK_TO_MOVE] = clickToMove;
        GmViewTestSetFileTime(FileTime);
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        CallLogTake();
    }
    ~View() {
        if (FrameIsValid(view)) FrameDestroy(view);
        UiContextDestroy();
        GmViewTestSetFileTime(nullptr);
        CallLogTake();
    }
    void Target(uint32_t type, uint32_t allegiance) {
        g_fakeGmCamMode.agents[TARGET] = {};
        g_fakeGmAction.agents[TARGET].type = type;
        g_fakeGmAction.agents[TARGET].allegiance = allegiance;
    }
    void Click(bool doubleClick, uint32_t source = 0) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        m.buttonState = 1u << FRAME_BUTTON_LEFT;
        m.source = source | (doubleClick ? FRAME_POINTER_DOUBLE_CLICK : 0);
        IFrame::FrameSendRecord(IFrame::FrameFromId(view), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    }
    void Drop(uint32_t kind, uint32_t word) {
        FrameDragMsg m = {};
        m.value = kind;
        m.data = &word;
        IFrame::FrameSendRecord(IFrame::FrameFromId(view), FRAME_MSG_DROP, &m, nullptr);
    }
    void Answer(uint32_t child, uint32_t notifyId) {
        const uint32_t box = FrameGetChild(view, child);
        ASSERT_NE(box, 0u);
        FrameNotifyParent(box, notifyId, nullptr, nullptr);
    }
};

// Only the calls that reach the server or the walk, in order.
std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const std::string& c : CallLogTake())
        for (const char* name : {"Attack(", "Approach(", "Talk(", "PickUp(", "Open(", "GoTo(", "DropItem(", "Salvage",
                                 "AvSelectSetManual("})
            if (c.rfind(name, 0) == 0) out.push_back(c);
    return out;
}

}  // namespace

// A single click on a friend selects it; a double click also goes to it.
TEST(GmViewInteract, ASingleClickSelectsAFriendADoubleClickInteracts) {
    View v;
    v.Target(219, 1);
    g_fakeWalk.pickAgent = TARGET;
    v.Click(false);
    EXPECT_EQ(Sent(), std::vector<std::string>({"AvSelectSetManual(20)"}));
    v.Click(true);
    EXPECT_EQ(Sent(), std::vector<std::string>({"AvSelectSetManual(20)", "Approach(20)"}));
}

// A single click on an NPC talks to it, unless the player turned single-click interaction off.
TEST(GmViewInteract, SingleClickInteractionFollowsItsPreference) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        View v(on);
        v.Target(219, 6);
        g_fakeWalk.pickAgent = TARGET;
        v.Click(false);
        std::vector<std::string> want = {"AvSelectSetManual(20)"};
        if (on) want.push_back("Talk(20,0)");
        EXPECT_EQ(Sent(), want);
    }
}

// The ground walks only for a player who walks by clicking, outside mission 467.
TEST(GmViewInteract, GroundClicksWalkOnlyWhereAllowed) {
    struct Case {
        const char* name;
        bool clickToMove, observer;
        uint32_t mission;
        bool walks;
    };
    const Case cases[] = {
        {"player", true, false, 12, true},
        {"click-to-move off", false, false, 12, false},
        {"observer", true, true, 12, false},
        {"mission 467", true, false, 467, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(true, c.clickToMove, c.observer);
        g_fakeUi.mission = c.mission;
        g_fakeWalk.worldHit = true;
        g_fakeWalk.pickAgent = 0;
        v.Click(false);
        bool walked = false;
        for (const std::string& s : Sent()) walked |= s.rfind("GoTo(", 0) == 0;
        EXPECT_EQ(walked, c.walks);
    }
}

// A single item dropped within a minute of the trade window's last change asks first; after
// the build, or a minute later, it drops at once.
TEST(GmViewInteract, ADropSoonAfterATradeChangeAsksFirst) {
    View v;
    v.Drop(5, ITEM);
    EXPECT_EQ(Sent(), std::vector<std::string>({"DropItem(900)"}));
    const uint32_t trade = FrameCreate(v.view, 0, 19 + 54, FrameDefProc, nullptr, nullptr);
    FrameNotifyParent(trade, 7, nullptr, nullptr);
    v.Drop(5, ITEM);
    EXPECT_TRUE(Sent().empty());
    v.Answer(CHILD_DROP_QUESTION, DLG_MSG_NOTIFY_YES);
    EXPECT_EQ(Sent(), std::vector<std::string>({"DropItem(900)"}));
    s_now += 60000ull * 10000ull;
    v.Drop(5, ITEM);
    EXPECT_EQ(Sent(), std::vector<std::string>({"DropItem(900)"}));
}

// An item the player offers in the open trade window asks before it drops, however long ago
// the trade last changed; one not offered drops at once.
TEST(GmViewInteract, AnItemOfferedInTheTradeAsksBeforeItDrops) {
    View v;
    s_now += 60000ull * 10000ull;
    FrameCreate(v.view, 0, 19 + 54, FrameDefProc, nullptr, nullptr);
    g_fakeGmAction.trade.own = {{ITEM + 1, 1}};
    v.Drop(5, ITEM);
    EXPECT_EQ(Sent(), std::vector<std::string>({"DropItem(900)"}));
    g_fakeGmAction.trade.own = {{ITEM + 1, 1}, {ITEM, 1}};
    v.Drop(5, ITEM);
    EXPECT_TRUE(Sent().empty());
    const uint32_t box = FrameGetChild(v.view, CHILD_DROP_QUESTION);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(FrameGetUserData(box), ITEM);
    v.Answer(CHILD_DROP_QUESTION, DLG_MSG_NOTIFY_YES);
    EXPECT_EQ(Sent(), std::vector<std::string>({"DropItem(900)"}));
}

namespace {

// The compass as a frame that notes where it was told to place its flag.
std::vector<std::pair<float, float>> s_flagPoints;
void CompassRecorder(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == 85 && p1) s_flagPoints.push_back({((const float*)p1)[0], ((const float*)p1)[1]});
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

// The compass's flag dragged out and let go over the world: the compass places it at the
// drop's point (and so leaves its flag mode).
TEST(GmViewInteract, TheCompassFlagDroppedOnTheWorldReachesTheCompass) {
    View v;
    if (uint32_t compass = FrameGetChild(v.view, 14)) FrameDestroy(compass);
    FrameCreate(v.view, 0, 14, CompassRecorder, nullptr, nullptr);
    s_flagPoints.clear();
    FrameDragMsg m = {};
    m.x = 0.25f;
    m.y = -0.5f;
    m.value = 0;
    IFrame::FrameSendRecord(IFrame::FrameFromId(v.view), FRAME_MSG_DROP, &m, nullptr);
    ASSERT_EQ(s_flagPoints.size(), 1u);
    EXPECT_EQ(s_flagPoints[0], std::make_pair(0.25f, -0.5f));
}

// A click on the world ends the talk with an NPC: the interaction dialogs close and the
// keyboard focus leaves the windows.
TEST(GmViewInteract, AWorldClickClosesTheInteractionDialogs) {
    View v;
    const uint32_t npc = FrameCreate(v.view, 0, 19 + 25, FrameDefProc, nullptr, nullptr);
    FrameSetKeyFocus(npc);
    g_fakeWalk.pickAgent = 0;
    v.Click(false);
    EXPECT_EQ(FrameGetChild(v.view, 19 + 25), 0u);
    EXPECT_EQ(FrameGetKeyFocus(), 0u);
}

// A click marked to be ignored (the frame system marks the gamepad cursor's presses so) still
// ends the talk with an NPC, but selects nothing and walks nowhere, on an agent or the ground,
// single or double.
TEST(GmViewInteract, AClickMarkedToBeIgnoredOnlyClosesTheInteractionDialogs) {
    for (uint32_t pick : {TARGET, 0u}) {
        for (bool doubleClick : {false, true}) {
            SCOPED_TRACE(testing::Message() << "agent " << pick << " double " << doubleClick);
            View v;
            v.Target(219, 1);
            const uint32_t npc = FrameCreate(v.view, 0, 19 + 25, FrameDefProc, nullptr, nullptr);
            FrameSetKeyFocus(npc);
            g_fakeWalk.worldHit = true;
            g_fakeWalk.pickAgent = pick;
            v.Click(doubleClick, FRAME_POINTER_GAMEPAD);
            EXPECT_EQ(FrameGetChild(v.view, 19 + 25), 0u);
            EXPECT_EQ(FrameGetKeyFocus(), 0u);
            EXPECT_TRUE(Sent().empty());
            // The same click unmarked acts, so the mark is what held it back.
            v.Click(doubleClick);
            EXPECT_FALSE(Sent().empty());
        }
    }
}

TEST(GmViewInteract, SalvageFollowsTheItemsFlagsAndTheKit) {
    struct Case {
        const char* name;
        uint32_t formula, flags, kitModifier;
        std::vector<std::string> want;  // sent at once
        uint32_t question;              // 0: none
    };
    const Case cases[] = {
        {"plain item", 0, 0, 0, {"Salvage7a"}, 0},
        {"formula 1498 cannot be salvaged", 1498, 0, 0, {"Salvage78"}, 0},
        {"flag 0x100 cannot be salvaged", 0, 0x100, 0, {"Salvage78"}, 0},
        {"unless it has parts", 0, 0x100 | 0x10000, 0, {}, 0},
        {"expert kit, no upgrades", 0, 0, 3, {"Salvage7a"}, 0},
        {"expert kit, upgrades ask", 0, 0x20000, 3, {}, CHILD_SALVAGE_KIT},
        {"rare asks", 0, 0x800000, 0, {}, CHILD_SALVAGE_RARE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        g_fakeGmAction.items[ITEM].formula = c.formula;
        g_fakeGmAction.items[KIT].kitModifier = c.kitModifier;
        ItemCliData data = {};
        data.flags = c.flags;
        g_fakeUi.items[ITEM] = data;
        g_fakeUi.items[KIT] = {};
        uint32_t source[2] = {ITEM, KIT};
        FrameBroadcastMsg(UI_MSG_SALVAGE_SOURCE, source, nullptr);
        uint32_t start[5] = {0, ITEM, 1, 2, 3};
        FrameBroadcastMsg(UI_MSG_SALVAGE_START, start, nullptr);
        EXPECT_EQ(Sent(), c.want);
        for (uint32_t child : {CHILD_SALVAGE_KIT, CHILD_SALVAGE_RARE})
            EXPECT_EQ(FrameGetChild(v.view, child) != 0, child == c.question) << child;
        if (c.question == CHILD_SALVAGE_KIT) {
            v.Answer(CHILD_SALVAGE_KIT, DLG_MSG_NOTIFY_NO);
            EXPECT_EQ(Sent(), std::vector<std::string>({"Salvage78"}));
        }
    }
}

// Item message 163 naming an item the item client does not hold, or coming when no kit is in
// use (0 once a salvage window closed): the salvage is declined and logged; the next salvage
// with both known goes on.
TEST(GmViewInteract, ASalvageOfAnUnknownItemOrWithoutAKitIsDeclined) {
    struct Case {
        const char* name;
        uint32_t item, kit;
        const char* logged;
    };
    const Case cases[] = {
        {"unknown item", 999, KIT, "GmView: salvage of item 999 with kit 901 declined: the item is unknown"},
        {"no kit", ITEM, 0, "GmView: salvage of item 900 with kit 0 declined: the kit is unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        g_fakeUi.items[ITEM] = {};
        g_fakeUi.items[KIT] = {};
        uint32_t source[2] = {ITEM, c.kit};
        FrameBroadcastMsg(UI_MSG_SALVAGE_SOURCE, source, nullptr);
        CLogCapture log;
        uint32_t start[5] = {0, c.item, 1, 2, 3};
        FrameBroadcastMsg(UI_MSG_SALVAGE_START, start, nullptr);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(Sent(), std::vector<std::string>({"Salvage78"}));
        source[1] = KIT;
        FrameBroadcastMsg(UI_MSG_SALVAGE_SOURCE, source, nullptr);
        start[1] = ITEM;
        FrameBroadcastMsg(UI_MSG_SALVAGE_START, start, nullptr);
        EXPECT_EQ(Sent(), std::vector<std::string>({"Salvage7a"}));
    }
}

// Gold and stacks ask how many: the gold dropped, part of a stack dropped, part of a stack
// moved to the bag slot the move named. An answer about an item that has gone does nothing;
// a split move of a single item moves it whole (the stack dialog takes stacks only).
TEST(GmViewInteract, GoldAndStacksAskHowMany) {
    constexpr uint32_t CHILD_GOLD = 116, CHILD_DROP_COUNT = 117, CHILD_MOVE_COUNT = 118;
    constexpr uint32_t UI_MSG_ITEM_MOVE = 0x100001a3;
    View v;
    g_fakeGmItemReads = {};
    g_fakeGmItemReads.quantities[ITEM] = 5;
    g_fakeUi.items[ITEM] = {};
    auto answer = [&](uint32_t child, void* p1) {
        const uint32_t dialog = FrameGetChild(v.view, child);
        ASSERT_NE(dialog, 0u);
        FrameNotifyParent(dialog, GM_ITEM_SPLIT_NOTIFY_OK, p1, nullptr);
    };
    auto counted = [](uint32_t count) {
        static GmItemSplitResult result;
        result = {ITEM, count};
        return (void*)&result;
    };
    auto sent = [] {
        std::vector<std::string> out;
        for (const std::string& c : CallLogTake())
            for (const char* name : {"DropItem", "DropGold(", "SplitStack(", "MoveStack("})
                if (c.rfind(name, 0) == 0) out.push_back(c);
        return out;
    };

    v.Drop(3, 1);
    v.Drop(3, 500);
    answer(CHILD_GOLD, (void*)(uintptr_t)250);
    EXPECT_EQ(sent(), std::vector<std::string>({"DropGold(1)", "DropGold(250)"}));

    v.Drop(5, ITEM);
    EXPECT_TRUE(sent().empty());
    answer(CHILD_DROP_COUNT, counted(3));
    EXPECT_EQ(sent(), std::vector<std::string>({"DropItemCount(900,3)"}));

    const uint32_t move[4] = {ITEM, 2, 4, 1};
    FrameBroadcastMsg(UI_MSG_ITEM_MOVE, (void*)move, nullptr);
    EXPECT_TRUE(sent().empty());
    answer(CHILD_MOVE_COUNT, counted(2));
    EXPECT_EQ(sent(), std::vector<std::string>({"SplitStack(900,2,2,4)"}));

    FrameBroadcastMsg(UI_MSG_ITEM_MOVE, (void*)move, nullptr);
    g_fakeUi.items.erase(ITEM);
    answer(CHILD_MOVE_COUNT, counted(2));
    EXPECT_TRUE(sent().empty());

    g_fakeUi.items[ITEM] = {};
    g_fakeGmItemReads.quantities[ITEM] = 1;
    FrameBroadcastMsg(UI_MSG_ITEM_MOVE, (void*)move, nullptr);
    EXPECT_EQ(sent(), std::vector<std::string>({"MoveStack(900,2,4)"}));
}

// A bag item dragged over the world may be dropped only in an explorable map, only while it
// holds nothing, and never the backpack (bag kind 0); an item that has gone since the drag
// began is refused without reaching the bag lookup, which asserts a known item.
TEST(GmViewInteract, ABagItemDropsOnlyWhenEmpty) {
    constexpr uint32_t DRAG_BAG_ITEM = 6, NOT_IN_USE = 21;
    struct Case {
        const char* name;
        uint32_t map;
        bool known;
        uint32_t bagKind, bagCount;
        int32_t answer;
    };
    const Case cases[] = {
        {"an item that is no bag", MISSION_MAP_GAME, true, NOT_IN_USE, 0, 5},
        {"an empty bag", MISSION_MAP_GAME, true, 2, 0, 5},
        {"a bag holding items", MISSION_MAP_GAME, true, 2, 3, 0},
        {"the backpack", MISSION_MAP_GAME, true, 0, 0, 0},
        {"in an outpost", MISSION_MAP_OUTPOST, true, NOT_IN_USE, 0, 0},
        {"an item gone since the drag began", MISSION_MAP_GAME, false, NOT_IN_USE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        g_fakeUi.map = c.map;
        if (c.known) g_fakeUi.items[ITEM] = {};
        g_fakeGmAction.items[ITEM].bagKind = c.bagKind;
        g_fakeGmAction.items[ITEM].bagCount = c.bagCount;
        const uint32_t word = ITEM;
        int32_t answer = -1;
        FrameDragMsg m = {};
        m.value = DRAG_BAG_ITEM;
        m.data = &word;
        m.resultOut = &answer;
        IFrame::FrameSendRecord(IFrame::FrameFromId(v.view), FRAME_MSG_DRAG_OVER, &m, nullptr);
        EXPECT_EQ(answer, c.answer);
    }
}

namespace {

constexpr uint32_t GADGET = 30, AV_TYPE_GADGET = 512, DRAG_GIVE = 15;
constexpr uint32_t PICK_PLAYER = 0x060026DB, PICK_DRAG_PLAYER = 0x02000200;
constexpr uint32_t UI_MSG_HOVER_AGENT = 0x1000018a;

// The pointer moves to a point of the screen (fractions of it, as the mouse events carry it).
void MovePointer(float x, float y) {
    EventMouse move = {FRAME_BUTTON_NONE, 0, x, y, 0, 0};
    FrameEventPost(EVENT_MOUSE_MOVE, &move, sizeof(move));
}

// Moves the pointer onto the world: the HUD's children (which, without the forms' places, fill
// the view) stand aside.
bool PointAtWorld(View& v) {
    for (uint32_t code = 0; code < GM_VIEW_CONTROLS; ++code)
        if (const uint32_t child = FrameGetChild(v.view, code)) FrameShow(child, false);
    v.h.Run(16);
    MovePointer(0.5f, 0.5f);
    return FrameHasMouseFocus(v.view);
}

size_t AutoTargets(uint32_t agent) {
    size_t n = 0;
    for (const std::string& c : CallLogTake()) n += c == "AutoTarget(" + std::to_string(agent) + ")";
    return n;
}

int32_t DragOver(uint32_t view, uint32_t kind, float x, float y) {
    const uint32_t word = ITEM;
    int32_t answer = -1;
    FrameDragMsg m = {};
    m.x = x;
    m.y = y;
    m.value = kind;
    m.data = &word;
    m.resultOut = &answer;
    IFrame::FrameSendRecord(IFrame::FrameFromId(view), FRAME_MSG_DRAG_OVER, &m, nullptr);
    return answer;
}

}  // namespace

// Picking runs on every fourth frame: the agent under the pointer is the hover, and the
// automatic target while the pointer moves freely; a pointer off the world hovers nothing.
TEST(GmViewInteract, TheHoverFollowsThePointerOnEveryFourthFrame) {
    View v;
    v.Target(219, 3);
    g_fakeWalk.pickAgent = TARGET;
    ASSERT_TRUE(PointAtWorld(v));
    CallLogTake();
    for (int i = 0; i < 4 && g_fakeGmAction.highlight != TARGET; ++i) v.h.Run(16);
    EXPECT_EQ(g_fakeGmAction.highlight, TARGET);
    EXPECT_EQ(g_fakeWalk.pickFilter, PICK_PLAYER);
    EXPECT_EQ(AutoTargets(TARGET), 1u);

    g_fakeWalk.pickAgent = 0;
    uint32_t frames = 0;
    while (g_fakeGmAction.highlight == TARGET && frames < 8) {
        v.h.Run(16);
        ++frames;
    }
    EXPECT_EQ(frames, 4u);

    g_fakeWalk.pickAgent = TARGET;
    for (int i = 0; i < 4; ++i) v.h.Run(16);
    ASSERT_EQ(g_fakeGmAction.highlight, TARGET);
    MovePointer(-0.5f, -0.5f);
    ASSERT_FALSE(FrameHasMouseFocus(v.view));
    for (int i = 0; i < 4; ++i) v.h.Run(16);
    EXPECT_EQ(g_fakeGmAction.highlight, 0u);
}

// The pointer aims only while it moves freely: not with a button held, nor while another
// window holds the hover; during a cinematic nothing is picked.
TEST(GmViewInteract, TheHoverAimsOnlyAFreePointer) {
    enum Hold { FREE, BUTTON, WINDOW, CINEMATIC };
    struct Case {
        const char* name;
        Hold hold;
        uint32_t highlight;
        size_t aims;
    };
    const Case cases[] = {
        {"a free pointer", FREE, TARGET, 1},
        {"a button held", BUTTON, TARGET, 0},
        {"the hover held by a window", WINDOW, TARGET, 0},
        {"a cinematic", CINEMATIC, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        v.Target(219, 1);
        g_fakeWalk.pickAgent = TARGET;
        ASSERT_TRUE(PointAtWorld(v));
        if (c.hold == BUTTON) {
            FrameMouseMsg m = {};
            m.over = 1;
            m.buttonState = 1u << FRAME_BUTTON_LEFT;
            IFrame::FrameSendRecord(IFrame::FrameFromId(v.view), FRAME_MSG_MOUSE_MOVE, &m, nullptr);
        } else if (c.hold == WINDOW) {
            FrameBroadcastMsg(UI_MSG_HOVER_AGENT, (void*)(uintptr_t)TARGET, nullptr);
        } else if (c.hold == CINEMATIC) {
            GmCamSetSwitch(GM_CAM_SWITCH_CINEMATIC, true);
        }
        CallLogTake();
        for (int i = 0; i < 4; ++i) v.h.Run(16);
        EXPECT_EQ(g_fakeGmAction.highlight, c.highlight);
        EXPECT_EQ(AutoTargets(TARGET), c.aims);
        GmCamSetSwitch(GM_CAM_SWITCH_CINEMATIC, false);
    }
}

// A thing to give, dragged over the world, goes to the gadget under the pointer that takes it;
// the drag moves the pointer and picks with the drag's mask.
TEST(GmViewInteract, AGiveDragIsTakenByAGadgetFlaggedForIt) {
    struct Case {
        const char* name;
        uint32_t hover, type, gadgetFlags;
        bool known;
        int32_t answer;
    };
    const Case cases[] = {
        {"no hover agent", 0, 0, 0, false, -1},
        {"a gadget that takes it", GADGET, AV_TYPE_GADGET, 0x4, true, 15},
        {"a gadget that does not", GADGET, AV_TYPE_GADGET, 0x2, true, 0},
        {"a character", GADGET, 219, 0x4, true, 0},
        {"a hover agent gone", GADGET, AV_TYPE_GADGET, 0x4, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        g_fakeGmAction.highlight = c.hover;
        g_fakeGmAction.agents[GADGET].type = c.type;
        g_fakeGmAction.agents[GADGET].gadgetFlags = c.gadgetFlags;
        if (c.known) g_fakeGmCamMode.agents[GADGET] = {};
        // Each case's pointer stands elsewhere than the last one's: the move asks for a pick.
        const float x = 0.1f * (float)(&c - cases + 1);
        EXPECT_EQ(DragOver(v.view, DRAG_GIVE, x, -0.5f), c.answer);
        EXPECT_EQ(GmViewTestGetFlags() & 0x301u, 0x301u);
    }
    View v;
    ASSERT_TRUE(PointAtWorld(v));
    DragOver(v.view, DRAG_GIVE, 0.25f, -0.5f);
    for (int i = 0; i < 4; ++i) v.h.Run(16);
    EXPECT_EQ(g_fakeWalk.pickFilter, PICK_DRAG_PLAYER);
}

// The trade button shows while the target is another player's character the player can trade
// with; a manual choice also becomes the automatic target, and the pointer aims again only once
// it moves.
TEST(GmViewInteract, ATargetChangeShowsTheTradeButtonForATradingPartner) {
    constexpr uint32_t UI_MSG_SELECTION_CHANGED = 0x10000020, CHILD_TRADE_BUTTON = 124, PLAYER = 9;
    struct Case {
        const char* name;
        uint32_t target, player, allegiance;
        bool shown;
    };
    const Case cases[] = {
        {"another player", TARGET, PLAYER, 1, true},
        {"no target", 0, 0, 1, false},
        {"a character of no player", TARGET, 0, 1, false},
        {"the player himself", SELF, PLAYER, 1, false},
        {"a foe player", TARGET, PLAYER, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        v.Target(219, c.allegiance);
        g_fakeGmKeys.agentPlayers[c.target] = c.player;
        // The button's own reason to hide (the player's window preference is another).
        ASSERT_NE(FrameGetChild(v.view, CHILD_TRADE_BUTTON), 0u);
        EXPECT_TRUE(GmViewGetHideReasons(CHILD_TRADE_BUTTON) & 1u);
        const MathVec2 at = {0.5f, 0.5f};
        FrameMouseMsg move = {};
        move.x = at.x;
        move.y = at.y;
        move.over = 1;
        IFrame::FrameSendRecord(IFrame::FrameFromId(v.view), FRAME_MSG_MOUSE_MOVE, &move, nullptr);
        CallLogTake();
        const uint32_t note[6] = {c.target, 1, 0, 0, c.target, 1};
        FrameBroadcastMsg(UI_MSG_SELECTION_CHANGED, (void*)note, nullptr);
        EXPECT_EQ((GmViewGetHideReasons(CHILD_TRADE_BUTTON) & 1u) == 0, c.shown);
        if (c.target) {
            EXPECT_EQ(GmViewTestGetFlags() & 0x1u, 0u);
            EXPECT_EQ(AutoTargets(c.target), 1u);
        }
    }
}

// A window's selection of a player (a party entry's press, {select flags, player id}) acts on
// that player's agent as a click on it would; a player id past the table is dropped.
TEST(GmViewInteract, SelectingAPlayerActsOnItsAgent) {
    constexpr uint32_t UI_MSG_GAME_SELECT_PLAYER = 0x100000b4;
    struct Case {
        uint32_t flags, player;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {6, 5, {"AvSelectSetManual(20)"}},
        {3, 5, {"AvSelectSetManual(20)", "Approach(20)"}},
        {6, 0x10000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.player);
        View v;
        v.Target(219, 1);
        g_fakeGmView.playerAgent = TARGET;
        uint32_t select[2] = {c.flags, c.player};
        FrameBroadcastMsg(UI_MSG_GAME_SELECT_PLAYER, select, nullptr);
        EXPECT_EQ(Sent(), c.want);
    }
}

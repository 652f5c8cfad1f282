#include "Game/Ui/Game/GmStartMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrModel.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiOptions.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The start menu over the fake clients: which items the player gets where, the bar's menu
// running an item through the game view, and the shortcut buttons kept in their preferences.

namespace {

constexpr uint32_t CHILD_BAR = 121, FIRST_BUTTON = 126;
constexpr uint32_t ITEM_EXIT_MENU = 3, ITEM_FRIENDS = 4, ITEM_GUILD = 5, ITEM_OBSERVE = 10, ITEM_LEAVE = 11,
                   ITEM_PARTY = 13, ITEM_PARTY_SEARCH = 14;
constexpr uint32_t PREF_FRIENDS = 42, PREF_GUILD = 43;

void Reset(uint32_t map) {
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    g_fakeUiPrefWindows = {};
    g_fakeGmView = {};
    g_fakeGmKeys = {};
    FakeGmSkReset();
    g_fakeUi.map = map;
    // Every item's shortcut starts hidden, as the default preferences keep them.
    for (uint32_t pref = 38; pref <= 53; ++pref) g_fakeUiPrefWindows.windows[pref] = {3, 0.0f, 0.0f, 0.0f, 0.0f};
    CallLogTake();
}

// Hears the bus codes the start menu's commands broadcast.
void RecordProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_OPEN_EXIT_MENU) {
        CallLogAdd("ExitMenu");
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

struct View {
    CFrameDriverHarness h;
    uint32_t view = 0;
    View() {
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        const uint32_t record = FrameCreate(0, 0, 7, RecordProc, nullptr, nullptr);
        FrameSubscribeMsg(record, UI_MSG_OPEN_EXIT_MENU);
        FrameLayoutRun();
        CallLogTake();
    }
    ~View() {
        FrameDestroy(FrameGetChild(0, 7));
        FrameDestroy(view);
        UiContextDestroy();
    }
    uint32_t Bar() const { return FrameGetChild(view, CHILD_BAR); }
    uint32_t Menu() const { return FrameGetChild(Bar(), 0); }
    // The middle of an item's row, in the menu's client space.
    MathVec2 RowPoint(uint32_t item) const {
        MathVec2 offset = {0.0f, 0.0f}, size = {0.0f, 0.0f};
        FrameGetPlacement(FrameGetChild(Menu(), item), &offset, &size, nullptr, nullptr);
        return {offset.x + size.x / 2, offset.y + size.y / 2};
    }
};

std::string Calls() { return CallLogText(CallLogTake()); }

}  // namespace

// Where each item shows, may be used and is available: outposts, game maps, observers and
// the party search that needs a party of one's own.
TEST(GmStartMenu, ItemsFollowTheMapTheObserverAndTheParty) {
    struct Case {
        uint32_t map;
        bool observer, inParty;
        uint32_t item;
        bool shown, enabled, available;
    };
    const Case cases[] = {
        {MISSION_MAP_OUTPOST, false, false, ITEM_PARTY, false, true, false},
        {MISSION_MAP_OUTPOST, false, false, ITEM_PARTY_SEARCH, true, true, false},
        {MISSION_MAP_OUTPOST, false, true, ITEM_PARTY_SEARCH, true, true, true},
        {MISSION_MAP_GAME, false, true, ITEM_PARTY, true, true, true},
        {MISSION_MAP_GAME, false, true, ITEM_PARTY_SEARCH, false, true, false},
        {MISSION_MAP_GAME, false, false, ITEM_OBSERVE, true, false, false},
        {MISSION_MAP_OUTPOST, false, false, ITEM_OBSERVE, true, true, true},
        {MISSION_MAP_OUTPOST, false, false, ITEM_LEAVE, false, true, false},
        {MISSION_MAP_OUTPOST, true, false, ITEM_LEAVE, true, true, true},
        {MISSION_MAP_OUTPOST, true, false, ITEM_OBSERVE, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.map) + " observer " + std::to_string(c.observer) + " party " +
                     std::to_string(c.inParty) + " item " + std::to_string(c.item));
        Reset(c.map);
        g_fakeUi.observer = c.observer;
        g_fakeGmKeys.inParty = c.inParty;
        EXPECT_EQ(GmStartMenuItemIsShown(c.item), c.shown);
        EXPECT_EQ(GmStartMenuItemIsEnabled(c.item), c.enabled);
        EXPECT_EQ(GmStartMenuItemIsAvailable(c.item), c.available);
    }
    // An observer may not open the inventory, attribute, deck, equipment or quest windows.
    Reset(MISSION_MAP_OUTPOST);
    g_fakeUi.observer = true;
    for (uint32_t item : {0u, 1u, 2u, 7u, 15u}) EXPECT_FALSE(GmStartMenuItemIsEnabled(item)) << item;
}

// The items that share a key come out one after the other, then none.
TEST(GmStartMenu, FindItemForKeyWalksTheItemsOfTheKey) {
    uint32_t n = 0;
    EXPECT_EQ(GmStartMenuFindItemForKey(191, &n), ITEM_PARTY);
    EXPECT_EQ(GmStartMenuFindItemForKey(191, &n), ITEM_PARTY_SEARCH);
    EXPECT_EQ(GmStartMenuFindItemForKey(191, &n), GM_START_MENU_ITEMS);
    n = 0;
    EXPECT_EQ(GmStartMenuFindItemForKey(999, &n), GM_START_MENU_ITEMS);
}

// The bar opens the menu with a row per shown item; choosing an available row runs it through
// the view and closes the menu, an unavailable one (the party search in a mission that keeps
// its menu closed) does nothing.
TEST(GmStartMenu, BarMenuRunsTheChosenItem) {
    Reset(MISSION_MAP_OUTPOST);
    View v;
    g_fakeGmView.missionFlags = 0x80000;
    ASSERT_TRUE(v.Bar());
    FrameSendMsg(v.Bar(), GM_START_MENU_BAR_MSG_TOGGLE, nullptr, nullptr);
    FrameLayoutRun();
    ASSERT_TRUE(v.Menu());
    EXPECT_TRUE(FrameGetChild(v.Menu(), ITEM_PARTY_SEARCH));
    EXPECT_FALSE(FrameGetChild(v.Menu(), ITEM_PARTY));  // hidden in an outpost
    EXPECT_TRUE(CtlGetMsg87(v.Bar()));
    CallLogTake();

    MathVec2 point = v.RowPoint(ITEM_PARTY_SEARCH);
    EXPECT_EQ(GmStartMenuRowAt(v.Menu(), &point), ITEM_PARTY_SEARCH);
    FrameSendMsg(v.Menu(), GM_START_MENU_MSG_CHOOSE_AT, &point, nullptr);
    EXPECT_TRUE(v.Menu());
    EXPECT_EQ(Calls(), "");

    point = v.RowPoint(ITEM_EXIT_MENU);
    FrameSendMsg(v.Menu(), GM_START_MENU_MSG_CHOOSE_AT, &point, nullptr);
    EXPECT_EQ(Calls(), "ExitMenu\n");
    EXPECT_FALSE(v.Menu());
    EXPECT_FALSE(CtlGetMsg87(v.Bar()));
}

// The pointer's two ways through the bar: press the bar, drag onto a row and release there
// chooses that row; a plain click only opens the menu, and a click on a row then chooses it.
TEST(GmStartMenu, PressDragReleaseOrTwoClicksChooseARow) {
    for (bool drag : {true, false}) {
        SCOPED_TRACE(drag);
        Reset(MISSION_MAP_OUTPOST);
        View v;
        ASSERT_TRUE(v.Bar());
        FrameMouseMsg press{};
        press.button = FRAME_BUTTON_LEFT;
        press.x = 10;
        press.y = 10;
        press.buttonState = 1u << FRAME_BUTTON_LEFT;
        IFrame::FrameSendRecord(IFrame::FrameFromId(v.Bar()), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
        FrameLayoutRun();
        ASSERT_TRUE(v.Menu());
        CallLogTake();
        if (drag) {
            const MathVec2 row = v.RowPoint(ITEM_EXIT_MENU);
            MathVec2 onBar{};
            FrameMapPoint(&onBar, v.Menu(), &row, v.Bar());
            FrameMouseMsg move = press;
            move.x = onBar.x;
            move.y = onBar.y;
            IFrame::FrameSendRecord(IFrame::FrameFromId(v.Bar()), FRAME_MSG_MOUSE_MOVE, &move, nullptr);
            FrameMouseMsg release = move;
            release.buttonState = 0;
            IFrame::FrameSendRecord(IFrame::FrameFromId(v.Bar()), FRAME_MSG_MOUSE_UP, &release, nullptr);
        } else {
            FrameMouseMsg release = press;
            release.buttonState = 0;
            IFrame::FrameSendRecord(IFrame::FrameFromId(v.Bar()), FRAME_MSG_MOUSE_UP, &release, nullptr);
            EXPECT_TRUE(v.Menu());  // the click opened it and chose nothing
            EXPECT_EQ(Calls(), "");
            const uint32_t row = FrameGetChild(v.Menu(), ITEM_EXIT_MENU);
            ASSERT_TRUE(row);
            FrameMouseMsg click{};
            click.button = FRAME_BUTTON_LEFT;
            click.x = click.y = 5;
            click.buttonState = 1u << FRAME_BUTTON_LEFT;
            IFrame::FrameSendRecord(IFrame::FrameFromId(row), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
            click.buttonState = 0;
            IFrame::FrameSendRecord(IFrame::FrameFromId(row), FRAME_MSG_MOUSE_UP, &click, nullptr);
        }
        EXPECT_EQ(Calls(), "ExitMenu\n");
        EXPECT_FALSE(v.Menu());
    }
}

// The mobile HUD's menu button opens the same menu: the start menu key (message 97) toggles
// it and checks the button, and a chosen row runs its item through the view.
TEST(GmStartMenu, MobileMenuButtonTogglesTheMenu) {
    Reset(MISSION_MAP_OUTPOST);
    g_fakeUi.serverFeatures = {FEATURE_MOBILE_HUD};
    View v;
    const uint32_t button = FrameGetChild(v.view, 94);
    ASSERT_TRUE(button);
    EXPECT_FALSE(v.Bar());
    GmStartMenuMobileValue value = {7, 0.0f};
    FrameSendMsg(button, GM_START_MENU_MOBILE_MSG_VALUE, nullptr, &value);
    EXPECT_EQ(value.value, 0u);
    EXPECT_FLOAT_EQ(value.scale, 0.65f);

    FrameSendMsg(button, GM_START_MENU_MOBILE_MSG_TOGGLE, nullptr, nullptr);
    FrameLayoutRun();
    uint32_t menu = FrameGetChild(button, 0);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(CtlGetMsg87(button));
    FrameSendMsg(button, GM_START_MENU_MOBILE_MSG_TOGGLE, nullptr, nullptr);
    EXPECT_FALSE(FrameGetChild(button, 0));
    EXPECT_FALSE(CtlGetMsg87(button));

    FrameSendMsg(button, GM_START_MENU_MOBILE_MSG_TOGGLE, nullptr, nullptr);
    FrameLayoutRun();
    menu = FrameGetChild(button, 0);
    ASSERT_TRUE(menu);
    MathVec2 offset = {0.0f, 0.0f}, size = {0.0f, 0.0f};
    FrameGetPlacement(FrameGetChild(menu, ITEM_EXIT_MENU), &offset, &size, nullptr, nullptr);
    MathVec2 point = {offset.x + size.x / 2, offset.y + size.y / 2};
    CallLogTake();
    FrameSendMsg(menu, GM_START_MENU_MSG_CHOOSE_AT, &point, nullptr);
    EXPECT_EQ(Calls(), "ExitMenu\n");
    EXPECT_FALSE(FrameGetChild(button, 0));
}

// A shortcut button is made where the player lets it go, anchored to the nearest edges, and
// its place is kept; removing it hides the preference again.
TEST(GmStartMenu, ShortcutButtonsKeepTheirPlace) {
    Reset(MISSION_MAP_OUTPOST);
    View v;
    EXPECT_FALSE(GmStartMenuItemHasButton(ITEM_FRIENDS));
    MathVec2 area = {0.0f, 0.0f};
    FrameGetPlacement(v.view, nullptr, &area, nullptr, nullptr);
    const MathVec2 nearTopRight = {area.x - 30.0f, area.y - 40.0f};
    const uint32_t button = GmStartMenuMoveButton(ITEM_FRIENDS, v.view, FIRST_BUTTON + ITEM_FRIENDS, &nearTopRight);
    ASSERT_EQ(FrameGetChild(v.view, FIRST_BUTTON + ITEM_FRIENDS), button);
    uint32_t anchors = 0;
    FrameGetPlacement(button, nullptr, nullptr, nullptr, &anchors);
    EXPECT_EQ(anchors, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP);
    const PrWindow kept = g_fakeUiPrefWindows.windows[PREF_FRIENDS];
    EXPECT_TRUE(kept.flags & PREF_WINDOW_VISIBLE);
    EXPECT_FALSE(kept.flags & PREF_WINDOW_DEFAULT);
    EXPECT_TRUE(GmStartMenuItemHasButton(ITEM_FRIENDS));

    // Made again from the preference, it stands where it was.
    FramePosition before, after;
    FrameGetPosition(button, &before);
    const uint32_t again = GmStartMenuCreateButton(ITEM_FRIENDS, v.view, FIRST_BUTTON + ITEM_FRIENDS);
    FrameGetPosition(again, &after);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_FLOAT_EQ(after.right, before.right);
    EXPECT_FLOAT_EQ(after.top, before.top);

    GmStartMenuRemoveButton(ITEM_FRIENDS, v.view, FIRST_BUTTON + ITEM_FRIENDS);
    EXPECT_FALSE(FrameGetChild(v.view, FIRST_BUTTON + ITEM_FRIENDS));
    EXPECT_EQ(g_fakeUiPrefWindows.windows[PREF_FRIENDS].flags, 3u);
    EXPECT_FALSE(GmStartMenuItemHasButton(ITEM_FRIENDS));
}

// A press and a move of less than 8 units starts no drag; 8 units start the button's drag.
// Switching shortcuts off takes every button away.
TEST(GmStartMenu, ShortcutDragsFromEightUnitsAndGoesWithThePreference) {
    Reset(MISSION_MAP_OUTPOST);
    View v;
    const MathVec2 at = {100.0f, 100.0f};
    const uint32_t friends = GmStartMenuMoveButton(ITEM_FRIENDS, v.view, FIRST_BUTTON + ITEM_FRIENDS, &at);
    const MathVec2 at2 = {200.0f, 100.0f};
    GmStartMenuMoveButton(ITEM_GUILD, v.view, FIRST_BUTTON + ITEM_GUILD, &at2);
    FrameLayoutRun();

    FrameMouseMsg down = {};
    down.button = FRAME_BUTTON_LEFT;
    down.x = 10.0f;
    down.y = 10.0f;
    IFrame::FrameSendRecord(IFrame::FrameFromId(friends), FRAME_MSG_MOUSE_DOWN, &down, nullptr);
    FrameMouseMsg move = down;
    move.buttonState = 1u << FRAME_BUTTON_LEFT;
    move.x = 15.0f;
    move.y = 15.0f;  // 7.07 units away
    IFrame::FrameSendRecord(IFrame::FrameFromId(friends), FRAME_MSG_MOUSE_MOVE, &move, nullptr);
    EXPECT_EQ(FrameGetDragSource(), 0u);
    move.x = 18.0f;
    move.y = 10.0f;
    IFrame::FrameSendRecord(IFrame::FrameFromId(friends), FRAME_MSG_MOUSE_MOVE, &move, nullptr);
    EXPECT_EQ(FrameGetDragSource(), friends);
    FrameCancelDrag();
    EXPECT_EQ(FrameGetDragSource(), 0u);
    EXPECT_TRUE(FrameGetChild(v.view, FIRST_BUTTON + ITEM_FRIENDS));  // a refused drop moves nothing

    PrNotify off = {GM_START_MENU_PREF_SHORTCUTS, 0};
    FrameBroadcastMsg(UI_MSG_PREF_FLAG_CHANGED, &off, nullptr);
    EXPECT_FALSE(FrameGetChild(v.view, FIRST_BUTTON + ITEM_FRIENDS));
    EXPECT_FALSE(FrameGetChild(v.view, FIRST_BUTTON + ITEM_GUILD));
    EXPECT_EQ(g_fakeUiPrefWindows.windows[PREF_FRIENDS].flags, 3u);
    EXPECT_EQ(g_fakeUiPrefWindows.windows[PREF_GUILD].flags, 3u);
}

// The icon's drag picture is the quad from the origin that the frame art builds, its grab
// point brought under the pointer by the model's own transform.
TEST(GmStartMenu, DragModelIsTheIconQuadShiftedByTheGrabPoint) {
    Reset(MISSION_MAP_OUTPOST);
    View v;
    const MathVec2 at = {100.0f, 100.0f};
    const uint32_t friends = GmStartMenuMoveButton(ITEM_FRIENDS, v.view, FIRST_BUTTON + ITEM_FRIENDS, &at);
    const MathVec2 size = {24.0f, 24.0f}, grab = {12.0f, 12.0f};
    HGrModel model = GmStartMenuIconGetDragModel(friends, &size, &grab);
    ASSERT_TRUE(model);
    const GrMatrix* world = IGrModelGetCombinedMatrix(IGrModelFromHandle(model), 0);
    ASSERT_TRUE(world);
    EXPECT_FLOAT_EQ(world->m[0][3], -12.0f);
    EXPECT_FLOAT_EQ(world->m[1][3], -12.0f);
    EXPECT_FLOAT_EQ(world->m[2][3], 0.0f);
    HandleClose(HandleOf(model));
}

// Where a dragged shortcut button lands: another shortcut button takes it as a move (result
// 10) and it stands again at the drop point; the start menu bar takes it as a removal (result
// 9) and its preference hides it.
TEST(GmStartMenu, ShortcutDroppedOnAButtonMovesAndOnTheBarGoes) {
    Reset(MISSION_MAP_OUTPOST);
    View v;
    const MathVec2 at = {100.0f, 100.0f}, at2 = {200.0f, 100.0f};
    const uint32_t friends = GmStartMenuMoveButton(ITEM_FRIENDS, v.view, FIRST_BUTTON + ITEM_FRIENDS, &at);
    const uint32_t guild = GmStartMenuMoveButton(ITEM_GUILD, v.view, FIRST_BUTTON + ITEM_GUILD, &at2);
    FrameLayoutRun();

    auto answerOf = [](uint32_t target, uint32_t kind) {
        int32_t result = 0;
        FrameDragMsg over = {};
        over.value = kind;
        over.resultOut = &result;
        IFrame::FrameSendRecord(IFrame::FrameFromId(target), FRAME_MSG_DRAG_OVER, &over, nullptr);
        return result;
    };
    EXPECT_EQ(answerOf(guild, GM_START_MENU_DRAG_BUTTON), (int32_t)GM_START_MENU_DRAG_BUTTON);
    EXPECT_EQ(answerOf(v.Bar(), GM_START_MENU_DRAG_BUTTON), (int32_t)GM_START_MENU_DRAG_ITEM);
    EXPECT_EQ(answerOf(guild, GM_START_MENU_DRAG_ITEM), 0);  // a row's drag is not a button's

    // Dropped on the guild button: the friends button stands at the drop point, kept so.
    const MathVec2 before = at;
    FrameDragMsg end = {};
    end.x = 60.0f;
    end.y = 40.0f;
    end.value = GM_START_MENU_DRAG_BUTTON;
    end.result = (int32_t)GM_START_MENU_DRAG_BUTTON;
    IFrame::FrameSendRecord(IFrame::FrameFromId(friends), FRAME_MSG_DRAG_END, &end, nullptr);
    FrameLayoutRun();
    const uint32_t moved = FrameGetChild(v.view, FIRST_BUTTON + ITEM_FRIENDS);
    ASSERT_TRUE(moved);
    MathVec2 offset = {0.0f, 0.0f};
    FrameGetPlacement(moved, &offset, nullptr, nullptr, nullptr);
    // The drop point less the grab offset (12, 12), in the view.
    EXPECT_NEAR(offset.x, before.x + 60.0f - 12.0f, 0.5f);
    EXPECT_NEAR(offset.y, before.y + 40.0f - 12.0f, 0.5f);
    EXPECT_TRUE(g_fakeUiPrefWindows.windows[PREF_FRIENDS].flags & PREF_WINDOW_VISIBLE);

    // Dropped on the bar: the guild button goes and its preference hides it.
    end.result = (int32_t)GM_START_MENU_DRAG_ITEM;
    IFrame::FrameSendRecord(IFrame::FrameFromId(guild), FRAME_MSG_DRAG_END, &end, nullptr);
    EXPECT_FALSE(FrameGetChild(v.view, FIRST_BUTTON + ITEM_GUILD));
    EXPECT_EQ(g_fakeUiPrefWindows.windows[PREF_GUILD].flags, 3u);
    EXPECT_TRUE(FrameGetChild(v.view, FIRST_BUTTON + ITEM_FRIENDS));
}

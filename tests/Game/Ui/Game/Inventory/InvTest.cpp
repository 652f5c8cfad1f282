#include "Game/Ui/Game/Inventory/Inv.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The inventory window, its bag bar and trash over the item client's reads as knobs (bags in
// g_fakeGmAction.bagItems and .bags, item data in g_fakeUi.items); the parent answers whether
// bags may change and notes the window's notifications; requests to the game view are caught
// on the bus and the item client's requests are logged.

namespace {

constexpr uint32_t SELF = 7, OWN = 1;
constexpr uint32_t BAG0 = 50, BAG1 = 51, BAG2 = 52, BAG4 = 54, LOOSE_BAG = 55, POTION = 30, STACK = 31, SWORD = 35;

void Item(uint32_t id, uint8_t type) {
    ItemCliData data = {};
    data.type = type;
    g_fakeUi.items[id] = data;
    g_fakeGmAction.items[id].bagOwner = OWN;
}

struct Window {
    CFrameDriverHarness h;
    uint32_t parent = 0, window = 0, listener = 0;
    uint32_t busy = 0;  // the parent's answer to "may bags change" (1: the aggregate window is open)
    std::vector<std::string> notices, posted;
    explicit Window(uint32_t remembered = 0, uint32_t locked = 0) {
        FakeUiRegisterTextFilesOnce();  // the window's title is read as it is set
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmItemReads = {};
        FakeGmActionReset();
        FakeGmSkReset();
        g_fakeUi.controlled = SELF;
        g_fakeUiPrefs.values[INV_PREF_OPEN_BAG] = remembered;
        for (uint32_t bag : {BAG0, BAG1, BAG2, BAG4, LOOSE_BAG}) Item(bag, 3);
        Item(POTION, 9);
        Item(STACK, 11);
        Item(SWORD, 2);
        g_fakeGmAction.bagItems = {{0, BAG0}, {1, BAG1}, {2, BAG2}, {4, BAG4}};
        g_fakeGmAction.bags = {{0, {POTION, 0}}, {1, {STACK, 0, 0}}, {2, {0}}, {4, {0}}};
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->frameId != window || n->notifyId < 7) return;
            if (n->notifyId == INV_NOTIFY_MAY_CHANGE) *(uint32_t*)n->p2 = busy;
            else notices.push_back(std::to_string(n->notifyId) + ":" + std::to_string((uintptr_t)n->p1));
        });
        h.Frames().On(0, UI_MSG_INV_MOVE_ITEM, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t* w = (const uint32_t*)p1;
            posted.push_back(std::to_string(w[0]) + "," + std::to_string(w[1]) + "," + std::to_string(w[2]) + "," +
                             std::to_string(w[3]));
        });
        listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_INV_MOVE_ITEM);
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        window = FrameCreate(parent, 0x141, 36, InvProc, (void*)(uintptr_t)locked, u"Inventory");
        CallLogTake();
    }
    ~Window() {
        FrameCancelDrag();
        FrameDestroy(parent);
        FrameDestroy(listener);
        CallLogTake();
    }
    uint32_t Bar() const { return FrameGetChild(window, INV_CHILD_BAR); }
    uint32_t Position(uint32_t p) const { return FrameGetChild(Bar(), p); }
    uint32_t Trash() const { return FrameGetChild(Bar(), INV_BAR_CHILD_TRASH); }
    // The bag slot whose pane is shown (INV_BAG_NONE: none).
    uint32_t Open() const {
        uint32_t open = INV_BAG_NONE;
        for (uint32_t bag = 0; bag < INV_BAR_POSITIONS; ++bag)
            if (uint32_t pane = FrameGetChild(window, bag); pane && FrameIsShown(pane)) {
                EXPECT_EQ(open, INV_BAG_NONE) << "two panes shown";
                open = bag;
            }
        return open;
    }
    void Key(uint32_t key) {
        FrameKeyMsg m = {key, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(window), FRAME_MSG_KEY_DOWN, &m, nullptr);
    }
    void Click(uint32_t position) { FrameNotifyParent(Position(position), INV_SLOT_NOTIFY_CLICK, nullptr, nullptr); }
    void Send(uint32_t msg, uint32_t bag) { FrameSendMsg(window, msg, (void*)(uintptr_t)bag, nullptr); }
    void Post(uint32_t msg, std::initializer_list<uint32_t> words) {
        std::vector<uint32_t> w(words);
        FrameBroadcastMsg(msg, w.data(), nullptr);
    }
    std::vector<std::string> TakeNotices() { return std::exchange(notices, {}); }
    // The clients' requests, without the sounds and the recording frames' own lines.
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const std::string& call : CallLogTake())
            if (call.find("Sound") == std::string::npos && call.compare(1, 1, " ") != 0) calls.push_back(call);
        return calls;
    }
};

}  // namespace

// The open bag is remembered as slot + 1 and reopens with the window; 0 and 22 mean none.
TEST(Inv, TheRememberedBagReopens) {
    struct Case {
        uint32_t remembered, open;
    } cases[] = {{0, INV_BAG_NONE}, {22, INV_BAG_NONE}, {3, 2}, {4, INV_BAG_NONE} /* slot 3 holds no bag */};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        Window w(c.remembered);
        EXPECT_EQ(w.Open(), c.open);
    }
    Window w(2);
    EXPECT_EQ(w.Open(), 1u);
    w.Click(0);
    EXPECT_EQ(w.Open(), 0u);
    EXPECT_EQ(g_fakeUiPrefs.values[INV_PREF_OPEN_BAG], 1u);
    EXPECT_EQ(w.TakeNotices(), (std::vector<std::string>{"8:0", "7:0"}));  // the creation's came before the id was known
    // The bar gives the open bag's position its own art.
    EXPECT_EQ(GmCtlItemImageGetItem(w.Position(0)), BAG0);
}

// The gamepad's first focus goes to the open bag's pane, else to the bag bar.
TEST(Inv, TheGamepadFocusesTheOpenBagElseTheBar) {
    Window w(2);
    const auto snapped = [&w] {
        const MathVec2 point = {0.0f, 0.0f};
        FrameGamepadSnapMsg answer = {};
        IFrame::FrameSendRecord(IFrame::FrameFromId(w.window), FRAME_MSG_GAMEPAD_SNAP, (void*)&point, &answer);
        return answer.delegate;
    };
    ASSERT_EQ(w.Open(), 1u);
    EXPECT_EQ(snapped(), FrameGetChild(w.window, 1));
    w.Send(INV_MSG_TOGGLE_BAG, 1);  // closes it
    ASSERT_EQ(w.Open(), INV_BAG_NONE);
    EXPECT_EQ(snapped(), w.Bar());
}

// Keys 178-181 open bags 0-3 and never close the open one; message 88 toggles; bag 4 has no
// key and opening it does not close the aggregate window.
TEST(Inv, HotkeysOpenAndNeverClose) {
    Window w;
    w.Key(INV_KEY_FIRST_BAG + 1);
    EXPECT_EQ(w.Open(), 1u);
    w.Key(INV_KEY_FIRST_BAG + 1);
    EXPECT_EQ(w.Open(), 1u);
    w.Key(INV_KEY_FIRST_BAG + 3);  // no bag in slot 3
    EXPECT_EQ(w.Open(), 1u);
    EXPECT_EQ(w.TakeNotices(), (std::vector<std::string>{"8:0", "7:1", "8:0"}));
    w.Send(INV_MSG_TOGGLE_BAG, 1);
    EXPECT_EQ(w.Open(), INV_BAG_NONE);
    w.Send(INV_MSG_TOGGLE_BAG, 4);
    EXPECT_EQ(w.Open(), 4u);
    w.Click(4);
    EXPECT_EQ(w.TakeNotices(), (std::vector<std::string>{"7:4"}));
    // While the aggregate window is open the view's requests change nothing.
    w.busy = 1;
    w.Send(INV_MSG_OPEN_BAG, 0);
    w.Send(INV_MSG_TOGGLE_BAG, 4);
    EXPECT_EQ(w.Open(), 4u);
    // It opened: only bag 4 stays here.
    w.busy = 0;
    w.Send(INV_MSG_OPEN_BAG, 2);
    w.Send(INV_MSG_KEEP_BAG_4, 0);
    EXPECT_EQ(w.Open(), 4u);
}

TEST(Inv, ALockedWindowIgnoresKeysAndBarClicks) {
    Window locked(0, 1);
    locked.Key(INV_KEY_FIRST_BAG);
    locked.Click(0);
    EXPECT_EQ(locked.Open(), INV_BAG_NONE);
    locked.Send(INV_MSG_OPEN_BAG, 0);
    EXPECT_EQ(locked.Open(), 0u);
}

TEST(Inv, ASwapOrRemovalOfTheOpenBagClosesIt) {
    struct Case {
        uint32_t msg;
        std::initializer_list<uint32_t> words;
        uint32_t open;
    } cases[] = {
        {UI_MSG_BAGS_SWAPPED, {OWN, 0, 2}, 1},
        {UI_MSG_BAGS_SWAPPED, {OWN, 2, 1}, INV_BAG_NONE},
        {UI_MSG_BAG_REMOVED, {OWN, 4}, 1},
        {UI_MSG_BAG_REMOVED, {OWN, 1}, INV_BAG_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        Window w(2);
        w.Post(c.msg, c.words);
        EXPECT_EQ(w.Open(), c.open);
    }
}

// A drag waiting over a position opens its bag, unless the aggregate window is open; the
// pane the drag came from stays until the drag ends.
TEST(Inv, AHoverOpensTheBag) {
    Window w(1);
    w.busy = 1;
    FrameNotifyParent(w.Position(1), INV_SLOT_NOTIFY_HOVER, nullptr, nullptr);
    EXPECT_EQ(w.Open(), 0u);
    w.busy = 0;
    FrameNotifyParent(w.Position(1), INV_SLOT_NOTIFY_HOVER, nullptr, nullptr);
    EXPECT_EQ(w.Open(), 1u);
    EXPECT_NE(FrameGetChild(w.window, 0), 0u);
    FrameNotifyParent(FrameGetChild(w.window, 1), INV_BAG_NOTIFY_DRAG_ENDED, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(w.window, 0), 0u);
    EXPECT_EQ(w.Open(), 1u);
}

// What a drop on a bar position asks for.
TEST(InvBags, DropsOnTheBar) {
    struct Case {
        const char* name;
        uint32_t position, item, split;
        std::vector<std::string> calls, posted;
    } cases[] = {
        {"a split asks for a stack of 2", 1, STACK, 1, {}, {"31,1,255,1"}},
        {"a single item moves whole", 1, POTION, 1, {}, {"30,1,255,0"}},
        {"an equipped item unequips into the bag", 2, SWORD, 0, {"Unequip(0,258,255)"}, {}},
        {"a bag not in use equips on an empty position", 3, LOOSE_BAG, 0, {"EquipBag(55,3)"}, {}},
        {"a bag not in use goes into a bag", 2, LOOSE_BAG, 0, {}, {"55,2,255,0"}},
        {"a bag in use with items moves", 3, BAG0, 0, {"MoveBag(0,3)"}, {}},
        {"an empty bag in use onto a bag goes into it", 1, BAG2, 0, {"UnequipBag(52,1,255)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        g_fakeGmItemReads.quantities[STACK] = 2;
        g_fakeGmAction.items[SWORD].equipSlot = 0;
        g_fakeGmAction.items[BAG0].bagKind = 0;
        g_fakeGmAction.items[BAG0].bagCount = 1;
        g_fakeGmAction.items[BAG2].bagKind = 2;
        InvSlotStore store = {c.item, c.split};
        FrameNotifyParent(w.Position(c.position), INV_SLOT_NOTIFY_STORE, &store, nullptr);
        EXPECT_EQ(Window::Calls(), c.calls);
        EXPECT_EQ(w.posted, c.posted);
    }
    // A bag not in use that holds items is refused and logged.
    Window w;
    g_fakeGmAction.items[LOOSE_BAG].bagCount = 2;
    CLogCapture log;
    InvBagsDropOnSlot(3, LOOSE_BAG, 0);
    EXPECT_TRUE(w.posted.empty());
    uint32_t logged = 0;
    for (const std::string& line : log.Take()) logged += line.find("not in use but holds") != std::string::npos;
    EXPECT_EQ(logged, 1u);
}

// The trash asks first; only the box's OK button destroys.
TEST(InvTrash, DestroysOnlyAfterOk) {
    for (uint32_t button : {(uint32_t)DLG_MSG_CODE_BTN_CANCEL, (uint32_t)DLG_MSG_CODE_BTN_OK}) {
        SCOPED_TRACE(button);
        Window w;
        const uint32_t item = POTION;
        FrameDragMsg over = {};
        int32_t answer = -1;
        over.value = DRAG_TYPE_ITEM;
        over.data = &item;
        over.resultOut = &answer;
        IFrame::FrameSendRecord(IFrame::FrameFromId(w.Trash()), FRAME_MSG_DRAG_OVER, &over, nullptr);
        EXPECT_EQ(answer, 4);
        FrameDragMsg drop = over;
        IFrame::FrameSendRecord(IFrame::FrameFromId(w.Trash()), FRAME_MSG_DROP, &drop, nullptr);
        const uint32_t box = FrameGetChild(w.Trash(), INV_TRASH_CHILD_CONFIRM);
        ASSERT_NE(box, 0u);
        for (const std::string& call : Window::Calls()) EXPECT_EQ(call.find("Destroy"), std::string::npos) << call;
        FrameSendMsg(FrameGetChild(box, button), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        const std::vector<std::string> want =
            button == DLG_MSG_CODE_BTN_OK ? std::vector<std::string>{"DestroyItem(30)"} : std::vector<std::string>{};
        EXPECT_EQ(Window::Calls(), want);
    }
}

// Bags are taken only empty and of a kind that may go; everything else is refused.
TEST(InvTrash, DragOverAnswers) {
    Window w;
    g_fakeGmAction.items[BAG1].bagKind = 1;
    g_fakeGmAction.items[BAG0].bagKind = 0;
    g_fakeGmAction.items[BAG2].bagKind = 2;
    g_fakeGmAction.items[BAG2].bagCount = 1;
    struct Case {
        uint32_t type, item;
        int32_t answer;
    } cases[] = {{DRAG_TYPE_ITEM, POTION, 4}, {DRAG_TYPE_BAG, BAG1, 4}, {DRAG_TYPE_BAG, BAG0, 0},
                 {DRAG_TYPE_BAG, BAG2, 0},    {DRAG_TYPE_USE_DYE, POTION, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        FrameDragMsg over = {};
        int32_t answer = -1;
        over.value = c.type;
        over.data = &c.item;
        over.resultOut = &answer;
        IFrame::FrameSendRecord(IFrame::FrameFromId(w.Trash()), FRAME_MSG_DRAG_OVER, &over, nullptr);
        EXPECT_EQ(answer, c.answer);
    }
}

/*
 * Drives the trade cart as its parent and the player would, and checks what the slots hold and
 * which notices the parent gets. Kit sets up the fake items, a recording parent and the cart under
 * it; its helpers send the messages and turn the replies into short strings. Notices pile up in
 * the parent's handler until Notices() takes them, so a check covers what happened since the one
 * before. In the expected strings, notice 7 tells of an added item and 8 of a removed one.
 */
#include "Game/Ui/Game/GmTradeCart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/GmItemSplit.h"
#include "Game/Ui/Game/InvSlot.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeUiNeighbours.h"

// The trade cart under a recording parent: its slots, the player's drops and removals, and
// the parent's messages; the items are the item client's knobs.

namespace {

// The ids appear as plain numbers in the expected strings, for example 31:1 for one of A, so the
// two have to change together.
constexpr uint32_t A = 31, B = 32, C = 33, STACK = 34, BAGGED = 35, STORED = 36, BOUND = 37, BAG = 38;

struct Notice {
    uint32_t id;
    GmTradeCartItem item;
};

// The notify handler captures this, so a Kit must stay where it was built and not be copied or
// moved. The harness is the first member and so is destroyed last, after the destructor has taken
// down the frames.
struct Kit {
    CFrameDriverHarness h;
    uint32_t parent = 0, cart = 0;
    std::vector<Notice> notices;
    explicit Kit(uint32_t style = 0x300) {
        FrameTestWaitingTexts();
        g_fakeUi = {};
        g_fakeGmItemReads = {};
        FakeGmActionReset();
        // The knobs are filled after the fakes are reset, as a later reset would wipe them. Flag
        // 0x100 on BOUND is what gets it refused as not tradable.
        for (uint32_t id : {A, B, C, STACK, BAGGED, STORED, BOUND, BAG}) {
            ItemCliData data = {};
            data.type = id == BAG ? 3 : 2;
            data.flags = id == BOUND ? 0x100 : 0;
            g_fakeUi.items[id] = data;
        }
        g_fakeGmItemReads.quantities[STACK] = 20;
        g_fakeGmAction.items[STORED].bagSlot = 8;   // an account storage page
        g_fakeGmAction.items[BAG].bagKind = 2;       // in use as bag 2
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == GM_TRADE_CART_NOTIFY_ADDED || n->notifyId == GM_TRADE_CART_NOTIFY_REMOVED)
                notices.push_back({n->notifyId, *(const GmTradeCartItem*)n->p1});
        });
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        cart = FrameCreate(parent, style, 8, GmTradeCartProc, nullptr, u"Cart");
        CallLogTake();
    }
    ~Kit() {
        FrameCancelDrag();
        FrameDestroy(parent);
        CallLogTake();
    }
    void Add(uint32_t item, uint32_t quantity) {
        GmTradeCartItem add = {item, quantity};
        FrameSendMsg(cart, GM_TRADE_CART_MSG_ADD, &add, nullptr);
    }
    // Looks the slot up by position at each call; after a removal the same index can hold a
    // different item.
    uint32_t Slot(uint32_t n) const {
        return CtlFrameListGetItemFrameId(FrameGetChild(cart, GM_TRADE_CART_CHILD_LIST), n);
    }
    // "item:count" of every slot, empty ones as "-".
    std::string Slots() const {
        std::string out;
        for (uint32_t n = 0; n < TRADE_CART_SLOTS; ++n) {
            // Zeroed for each slot, so one the cart leaves unanswered reads as empty.
            GmTradeCartItem item = {};
            FrameSendMsg(cart, GM_TRADE_CART_MSG_GET_ITEM, (void*)(uintptr_t)n, &item);
            out += item.itemId ? std::to_string(item.itemId) + ":" + std::to_string(item.quantity) + " " : "- ";
        }
        return out;
    }
    uint32_t Used() const {
        uint32_t used = 0;
        FrameSendMsg(cart, GM_TRADE_CART_MSG_GET_COUNT, nullptr, &used);
        return used;
    }
    std::string Notices() {
        std::string out;
        for (const Notice& n : notices)
            out += std::to_string(n.id) + "{" + std::to_string(n.item.itemId) + "," + std::to_string(n.item.quantity) + "} ";
        notices.clear();
        return out;
    }
    // Sends a drag message straight to the slot, with no pointer movement. The reply comes back
    // through resultOut, and 0 means either refused or not answered. The item pointer is valid
    // only during the call.
    int32_t Drag(uint32_t slot, uint32_t msg, uint32_t type, uint32_t item) {
        int32_t answer = 0;
        FrameDragMsg m = {};
        m.value = type;
        m.data = &item;
        m.resultOut = &answer;
        IFrame::FrameSendRecord(IFrame::FrameFromId(slot), msg, &m, nullptr);
        return answer;
    }
    void DoubleClick(uint32_t slot) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        // The source field of a single mouse-down carries the double click; no first click is
        // sent.
        m.source = FRAME_POINTER_DOUBLE_CLICK;
        m.over = 1;
        IFrame::FrameSendRecord(IFrame::FrameFromId(slot), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    }
};

}  // namespace

TEST(GmTradeCart, SevenSlotsAndTheEighthIsRefused) {
    Kit k;
    // Ids 100 to 107 are offered, and 107 finds all seven slots taken.
    for (uint32_t i = 0; i < 8; ++i) k.Add(100 + i, 1);
    EXPECT_EQ(k.Used(), 7u);
    EXPECT_EQ(k.Slots(), "100:1 101:1 102:1 103:1 104:1 105:1 106:1 ");
    EXPECT_EQ(k.Notices(), "");  // the parent's own additions are not told back
}

TEST(GmTradeCart, TakingOutTheMiddleOfThreePacksTheRest) {
    Kit k;
    k.Add(A, 1);
    k.Add(B, 4);
    k.Add(C, 2);
    // Index 1 is the second slot, B with 4. The whole count leaves at once, and C moves up from
    // index 2 to 1.
    k.DoubleClick(k.Slot(1));
    EXPECT_EQ(k.Notices(), "8{32,4} ");
    EXPECT_EQ(k.Slots(), "31:1 33:2 - - - - - ");
    EXPECT_EQ(k.Used(), 2u);
    // A locked cart keeps its items.
    FrameSendMsg(k.cart, GM_TRADE_CART_MSG_LOCK, (void*)1, nullptr);
    // The lock holds against both sides: the player's double click and the parent's clear change
    // nothing and send nothing.
    k.DoubleClick(k.Slot(0));
    FrameSendMsg(k.cart, GM_TRADE_CART_MSG_CLEAR, nullptr, nullptr);
    EXPECT_EQ(k.Slots(), "31:1 33:2 - - - - - ");
    EXPECT_EQ(k.Notices(), "");
}

TEST(GmTradeCart, ClearingNotifiesFromTheLastSlotToTheFirst) {
    Kit k;
    k.Add(A, 1);
    k.Add(B, 4);
    k.Add(C, 2);
    // Unlike the parent's add and drop-last, its clear is told back, with a notice for each item.
    FrameSendMsg(k.cart, GM_TRADE_CART_MSG_CLEAR, nullptr, nullptr);
    EXPECT_EQ(k.Notices(), "8{33,2} 8{32,4} 8{31,1} ");
    EXPECT_EQ(k.Used(), 0u);
    // Seven more fit only if the clear freed every slot.
    for (uint32_t i = 0; i < 7; ++i) k.Add(100 + i, 1);
    EXPECT_EQ(k.Used(), 7u);
}

TEST(GmTradeCart, DroppingTheLastRemovesExactlyItWithoutNotice) {
    Kit k;
    k.Add(A, 1);
    k.Add(B, 4);
    FrameSendMsg(k.cart, GM_TRADE_CART_MSG_DROP_LAST, nullptr, nullptr);
    EXPECT_EQ(k.Slots(), "31:1 - - - - - - ");
    EXPECT_EQ(k.Notices(), "");
}

// What a slot takes: item and bag drags of carried items the cart does not hold yet.
TEST(GmTradeCart, DragOverAnswers) {
    Kit k;
    k.Add(A, 1);
    struct Case {
        const char* name;
        uint32_t type, item;
        int32_t answer;
    } cases[] = {
        {"a carried item", DRAG_TYPE_ITEM, B, 3},
        {"already in the cart", DRAG_TYPE_ITEM, A, 0},
        {"from the storage", DRAG_TYPE_ITEM, STORED, 0},
        {"not tradable", DRAG_TYPE_ITEM, BOUND, 0},
        {"a bag in use", DRAG_TYPE_BAG, BAG, 0},
        {"a bag item not in use", DRAG_TYPE_BAG, B, 3},
        {"a cart's own item", DRAG_TYPE_TRADE_ITEM, B, 0},
        {"gold", 3, B, 0},
    };
    // 3 is the accepting answer and 0 a refusal. B passes even as a bag drag because no bagKind is
    // set for it, while BAG has 2. Hovering leaves the cart as it was, so the cases can share one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k.Drag(k.Slot(3), FRAME_MSG_DRAG_OVER, c.type, c.item), c.answer);
    }
    // A disabled cart takes nothing and cannot be emptied by the player.
    FrameSendMsg(k.cart, GM_TRADE_CART_MSG_DISABLE, (void*)1, nullptr);
    EXPECT_EQ(k.Drag(k.Slot(3), FRAME_MSG_DRAG_OVER, DRAG_TYPE_ITEM, B), 0);
    // The drop is sent although the hover was refused, so it has to be refused in its own right.
    k.Drag(k.Slot(3), FRAME_MSG_DROP, DRAG_TYPE_ITEM, B);
    k.DoubleClick(k.Slot(0));
    EXPECT_EQ(k.Slots(), "31:1 - - - - - - ");
    EXPECT_EQ(k.Notices(), "");
}

TEST(GmTradeCart, DroppedItemsAreToldAndStacksAskHowMany) {
    Kit k;
    k.Drag(k.Slot(0), FRAME_MSG_DROP, DRAG_TYPE_ITEM, A);
    EXPECT_EQ(k.Notices(), "7{31,1} ");
    EXPECT_EQ(k.Slots(), "31:1 - - - - - - ");
    // A stack of 20: nothing until the split dialog confirms.
    k.Drag(k.Slot(1), FRAME_MSG_DROP, DRAG_TYPE_ITEM, STACK);
    EXPECT_EQ(k.Notices(), "");
    const uint32_t split = FrameGetChild(k.cart, GM_TRADE_CART_CHILD_SPLIT);
    ASSERT_NE(split, 0u);
    // Max picks the whole stack and OK confirms it, which is when the item lands and its notice
    // goes out.
    FrameSendMsg(FrameGetChild(split, GM_ITEM_SPLIT_CHILD_MAX), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(split, GM_ITEM_SPLIT_CHILD_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(k.Notices(), "7{34,20} ");
    EXPECT_EQ(k.Slots(), "31:1 34:20 - - - - - ");
}

TEST(GmTradeCart, AnItemLeavingTheBagsLeavesTheCart) {
    Kit k;
    k.Add(A, 1);
    k.Add(B, 1);
    k.Add(C, 1);
    // The item id is the second word here, whereas UI_MSG_ITEM_CHANGED below points straight at
    // the id.
    uint32_t removed[4] = {1, A, 0, 0};
    FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, removed, nullptr);
    EXPECT_EQ(k.Notices(), "8{31,1} ");
    EXPECT_EQ(k.Slots(), "32:1 33:1 - - - - - ");
    // A changed item stays unless its flag word asks otherwise.
    uint32_t changed = B;
    FrameBroadcastMsg(UI_MSG_ITEM_CHANGED, &changed, nullptr);
    EXPECT_EQ(k.Notices(), "");
    // The message carries just the id, so the flags have to come from the item client; with 0x4
    // set the cart lets the item go.
    g_fakeUi.items[B].flags = 0x4;
    FrameBroadcastMsg(UI_MSG_ITEM_CHANGED, &changed, nullptr);
    EXPECT_EQ(k.Notices(), "8{32,1} ");
    EXPECT_EQ(k.Slots(), "33:1 - - - - - - ");
}

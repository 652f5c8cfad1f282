/*
 * Drives the pane through its own frame messages and checks it from outside. The fixture resets
 * the fakes, fills the storage and only then creates the pane, so the iron already stored shows up
 * in its first state. Tests send drag, drop, store or item client messages, then read two results:
 * the colour of a slot's quantity text, and the move requests recorded as strings in the order
 * they arrive.
 */
#include "Game/Ui/Game/Inventory/InvElementBag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The material storage pane over the storage's items by element (g_fakeGmAction.bags[5])
// and the items' elements as knobs; stores are caught as the game view's move requests.

namespace {

constexpr uint32_t BAG = 5, OWN = 1, CLOTH = 40, IRON = 41, SWORD = 42, HIDDEN = 43;
// Elements count from 0, so the hidden ones are 9, 19, 29 and 39, which leaves 41 - 4 = 37 shown.
constexpr uint32_t ELEMENT_CLOTH = 0, ELEMENT_IRON = 1, ELEMENT_HIDDEN = 9;

struct Pane {
    CFrameDriverHarness h;
    uint32_t parent = 0, pane = 0, listener = 0;
    std::vector<std::string> posted;
    Pane() {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmItemReads = {};
        FakeGmActionReset();
        // One position per element, 0 to 40, where item 0 means nothing is stored; an element's
        // index is also its position in the bag.
        g_fakeGmAction.bags[BAG] = std::vector<uint32_t>(41, 0);
        g_fakeGmAction.bags[BAG][ELEMENT_IRON] = IRON;
        g_fakeGmItemReads.quantities[IRON] = 250;
        for (uint32_t item : {CLOTH, IRON, SWORD, HIDDEN}) {
            g_fakeUi.items[item] = ItemCliData{};
            g_fakeGmAction.items[item].bagOwner = OWN;
        }
        // SWORD gets no element here, which makes it the item that is not a material.
        g_fakeGmAction.items[CLOTH].element = ELEMENT_CLOTH;
        g_fakeGmAction.items[IRON].element = ELEMENT_IRON;
        g_fakeGmAction.items[HIDDEN].element = ELEMENT_HIDDEN;
        // Records the request's four words as item, bag, position and whether to ask for a
        // quantity.
        h.Frames().On(0, UI_MSG_INV_MOVE_ITEM, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t* w = (const uint32_t*)p1;
            posted.push_back(std::to_string(w[0]) + "," + std::to_string(w[1]) + "," + std::to_string(w[2]) + "," +
                             std::to_string(w[3]));
        });
        listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
        // The request is broadcast, so the handler above hears it only through a subscribed frame.
        FrameSubscribeMsg(listener, UI_MSG_INV_MOVE_ITEM);
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        pane = FrameCreate(parent, INV_BAG_STYLE_NO_CAPTION, 14, InvElementBagProc, (void*)(uintptr_t)BAG, nullptr);
        const MathVec2 at = {0, 0}, size = {208, 300};
        FrameSetRect(parent, &at, &size);
        FrameSetRect(pane, &at, &size);
    }
    ~Pane() {
        FrameDestroy(parent);
        FrameDestroy(listener);
    }
    // The slot of an element (child code = display position + 1; the table keeps them equal).
    uint32_t Slot(uint32_t element) const { return FrameGetChild(pane, element + 1); }
    // Runs the driver for one 16 ms step before reading, so a change that waits for the next frame
    // is already in the colour.
    uint32_t QuantityColor(uint32_t element) {
        h.Run(16);
        uint32_t color = 0;
        FrameSendMsg(FrameGetChild(Slot(element), INV_ELEMENT_SLOT_CHILD_QUANTITY), CTL_TEXT_MSG_GET_COLOR, nullptr, &color);
        return color;
    }
    int32_t Send(uint32_t msgId, uint32_t type, uint32_t item, uint32_t modifiers = 0) {
        FrameDragMsg m = {};
        // Starts at -1 so that a message nobody answers can't pass for a refusal, which is 0.
        int32_t answer = -1;
        m.value = type;
        m.data = &item;
        m.resultOut = &answer;
        m.modifiers = modifiers;
        // Goes to the pane itself and not to a slot, so the pane has to find the slot from the
        // item alone.
        IFrame::FrameSendRecord(IFrame::FrameFromId(pane), msgId, &m, nullptr);
        return answer;
    }
};

}  // namespace

// 37 of the 41 elements are shown (every tenth is hidden); the height follows the rows.
TEST(InvElementBag, SlotsAndMeasure) {
    Pane p;
    EXPECT_NE(p.Slot(ELEMENT_CLOTH), 0u);
    EXPECT_EQ(p.Slot(ELEMENT_HIDDEN), 0u);
    EXPECT_FALSE(InvElementIsShown(INV_ELEMENT_NONE));
    EXPECT_FALSE(InvElementIsShown(ELEMENT_HIDDEN));
    // The heights fit rows of three, 20 units each, plus 4: 40 slots need 14 rows (284), 37 need
    // 13 (264).
    EXPECT_EQ(InvElementBagMeasureHeight(40), 284.0f);
    EXPECT_EQ(InvElementBagMeasureHeight(37), 264.0f);
    MathVec2 size = {}, unbounded = {0, 0};
    FrameGetDesiredSize(&size, p.pane, &unbounded);
    EXPECT_EQ(size.x, 208.0f);
    EXPECT_EQ(size.y, 264.0f);
}

// A material lights up its own element's slot wherever the pointer is over the pane, and goes
// to its element; anything without a shown element is refused.
TEST(InvElementBag, AMaterialFindsItsOwnSlot) {
    Pane p;
    EXPECT_EQ(p.QuantityColor(ELEMENT_CLOTH), INV_ELEMENT_COLOR_EMPTY);
    EXPECT_EQ(p.QuantityColor(ELEMENT_IRON), INV_ELEMENT_COLOR_STORED);
    EXPECT_EQ(p.Send(FRAME_MSG_DRAG_OVER, DRAG_TYPE_ITEM, CLOTH), 3);
    EXPECT_EQ(p.QuantityColor(ELEMENT_CLOTH), INV_ELEMENT_COLOR_HIGHLIGHT);
    // No leave message comes between the two drags: the new highlight must itself put the old slot
    // back.
    EXPECT_EQ(p.Send(FRAME_MSG_DRAG_OVER, DRAG_TYPE_ITEM, IRON), 3);
    EXPECT_EQ(p.QuantityColor(ELEMENT_CLOTH), INV_ELEMENT_COLOR_EMPTY);
    EXPECT_EQ(p.QuantityColor(ELEMENT_IRON), INV_ELEMENT_COLOR_HIGHLIGHT);
    for (uint32_t item : {SWORD, HIDDEN}) EXPECT_EQ(p.Send(FRAME_MSG_DRAG_OVER, DRAG_TYPE_ITEM, item), 0) << item;
    // Iron has a shown element, so only the drag type can cause this refusal.
    EXPECT_EQ(p.Send(FRAME_MSG_DRAG_OVER, DRAG_TYPE_BAG, IRON), 0);
    // Leaving the pane clears the highlight.
    IFrame::FrameSendRecord(IFrame::FrameFromId(p.pane), FRAME_MSG_DRAG_TARGET, nullptr, nullptr);
    EXPECT_EQ(p.QuantityColor(ELEMENT_IRON), INV_ELEMENT_COLOR_STORED);
    // With more than one cloth, the drop's 0x4 modifier turns into the request's last word, 1.
    g_fakeGmItemReads.quantities[CLOTH] = 2;
    p.Send(FRAME_MSG_DROP, DRAG_TYPE_ITEM, CLOTH, 0x4);
    p.Send(FRAME_MSG_DROP, DRAG_TYPE_ITEM, SWORD);
    InvSlotStore store = {IRON, 1};  // a single item never asks for a quantity
    g_fakeGmItemReads.quantities[IRON] = 1;
    FrameSendMsg(p.pane, INV_ELEMENT_BAG_MSG_STORE, &store, nullptr);
    // Two entries also prove that the sword's drop posted nothing.
    EXPECT_EQ(p.posted, (std::vector<std::string>{"40,5,0,1", "41,5,1,0"}));
}

// The slots follow the item client; a position past the bag is logged and ignored.
TEST(InvElementBag, FollowsTheItemClient) {
    Pane p;
    // The words are inventory, item, bag and position. The fake bag still holds 0 for cloth, so
    // the new colour comes from the message.
    uint32_t added[4] = {OWN, CLOTH, BAG, ELEMENT_CLOTH};
    FrameBroadcastMsg(UI_MSG_ITEM_ADDED, added, nullptr);
    EXPECT_EQ(p.QuantityColor(ELEMENT_CLOTH), INV_ELEMENT_COLOR_STORED);
    uint32_t removed[4] = {OWN, IRON, BAG, ELEMENT_IRON};
    FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, removed, nullptr);
    EXPECT_EQ(p.QuantityColor(ELEMENT_IRON), INV_ELEMENT_COLOR_EMPTY);
    CLogCapture log;
    // The last valid position is 40, so 41 is the first one past the end.
    uint32_t stray[4] = {OWN, IRON, BAG, 41};
    FrameBroadcastMsg(UI_MSG_ITEM_ADDED, stray, nullptr);
    uint32_t logged = 0;
    // Each matching line adds 1, so a warning logged twice would fail too.
    for (const std::string& line : log.Take()) logged += line.find("names position 41") != std::string::npos;
    EXPECT_EQ(logged, 1u);
}

/*
 * Drives the action button with hand-made mouse messages and checks when its popup opens or closes
 * and which action it reports. ActionKit builds the button under a HUD parent, records the codes
 * of the chosen notifications, and sends presses, moves and releases to the button itself, even
 * when the pointer is over the popup. A press has to come first, because the popup and its items
 * do not exist before it.
 */
#include "Game/Ui/Game/Controls/GmCharAction.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmHudKit.h"

// The character action button: which presses open its popup, and which gestures pick an
// action.

namespace {

struct ActionKit {
    GmHudKit::Hud hud;
    uint32_t button = 0;
    std::vector<uint32_t> chosen;
    explicit ActionKit(uint32_t mask) {
        // The handler captures this, so a kit must stay where it was built. It is installed before
        // the button exists and passes the messages on to the default procedure after recording.
        hud.h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr* hdr, void* p1, void* p2) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == GM_CHAR_ACTION_NOTIFY_CHOSEN) chosen.push_back((uint32_t)(uintptr_t)n->p1);
            FrameDefProc(hdr, p1, p2);
        });
        // The parameter lives on the constructor's stack, so the pointer to it is good only while
        // the button is being created.
        const GmCharActionParam param = {mask, u"Ayla"};
        button = FrameCreate(hud.parent, 0, 3, GmCharActionProc, (void*)&param, nullptr);
        const MathVec2 at = {100.0f, 300.0f}, size = {40.0f, 20.0f};
        FrameSetRect(button, &at, &size);
        FrameLayoutRun();
    }
    void Send(uint32_t msg, float x, float y, uint32_t held) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        m.x = x;
        m.y = y;
        m.buttonState = held;
        IFrame::FrameSendRecord(IFrame::FrameFromId(button), msg, &m, nullptr);
        // The layout runs after each message so that a popup opened by a press has its items
        // placed before ItemCentre measures them.
        FrameLayoutRun();
    }
    uint32_t Popup() const { return FrameGetChild(button, GM_CHAR_ACTION_CHILD_POPUP); }
    // The middle of an action's item, in the button's client space.
    MathVec2 ItemCentre(uint32_t action) const {
        const uint32_t item = CtlFrameListGetItemFrameId(Popup(), action);
        MathVec2 at = {}, size = {}, out = {};
        FrameGetPlacement(item, &at, &size, nullptr, nullptr);
        const MathVec2 centre = {at.x + size.x / 2.0f, at.y + size.y / 2.0f};
        // The item's placement is relative to the popup, while Send takes points in the button's
        // space, hence the mapping. The popup must be open.
        FrameMapPoint(&out, Popup(), &centre, button);
        return out;
    }
};

}  // namespace

TEST(GmCharAction, APressOpensOneItemPerOfferedActionOnly) {
    struct Case {
        uint32_t mask;
        std::vector<uint32_t> items;
    };
    // An item's code is its bit number: 0x25 is bits 0, 2 and 5. Bits 6 and 7 stand for no action,
    // so 0xC0 opens no popup, just like an empty mask.
    for (const Case& c : {Case{0, {}}, Case{0xC0, {}}, Case{0x25, {0, 2, 5}}}) {
        SCOPED_TRACE(c.mask);
        ActionKit kit(c.mask);
        kit.Send(FRAME_MSG_MOUSE_DOWN, 5.0f, 5.0f, 1);
        if (c.items.empty()) {
            EXPECT_EQ(kit.Popup(), 0u);
            continue;
        }
        ASSERT_NE(kit.Popup(), 0u);
        std::vector<uint32_t> codes;
        uint32_t item = 0, code = 0;
        CtlFrameListGetItem(kit.Popup(), CTL_FRAME_LIST_FIRST, 0, &item, &code);
        // The walk asks for the item after the last code and ends when the list returns item 0.
        for (; item; CtlFrameListGetItem(kit.Popup(), CTL_FRAME_LIST_AFTER, code, &item, &code))
            codes.push_back(code);
        EXPECT_EQ(codes, c.items);
        // A second press closes it.
        kit.Send(FRAME_MSG_MOUSE_DOWN, 5.0f, 5.0f, 1);
        EXPECT_EQ(kit.Popup(), 0u);
    }
}

TEST(GmCharAction, AReleaseBeforeMovingFourUnitsPicksNothing) {
    ActionKit kit(0x3F);
    kit.Send(FRAME_MSG_MOUSE_DOWN, 5.0f, 5.0f, 1);
    kit.Send(FRAME_MSG_MOUSE_MOVE, 7.0f, 7.0f, 1);  // 2.8 units away
    kit.Send(FRAME_MSG_MOUSE_UP, 7.0f, 7.0f, 0);
    EXPECT_TRUE(kit.chosen.empty());
    EXPECT_NE(kit.Popup(), 0u);
}

TEST(GmCharAction, DraggingOntoAnItemAndReleasingPicksIt) {
    ActionKit kit(0x3F);
    kit.Send(FRAME_MSG_MOUSE_DOWN, 5.0f, 5.0f, 1);
    const MathVec2 target = kit.ItemCentre(3);
    kit.Send(FRAME_MSG_MOUSE_MOVE, target.x, target.y, 1);
    kit.Send(FRAME_MSG_MOUSE_UP, target.x, target.y, 0);
    // Comparing the whole list also proves that the choice is reported exactly once.
    EXPECT_EQ(kit.chosen, (std::vector<uint32_t>{3}));
}

TEST(GmCharAction, ReleasingOutsideEveryItemKeepsThePopup) {
    ActionKit kit(0x3F);
    kit.Send(FRAME_MSG_MOUSE_DOWN, 5.0f, 5.0f, 1);
    // The pointer goes 295 units from the press, well past the four-unit threshold, so the missing
    // pick can only come from there being no item at that point.
    kit.Send(FRAME_MSG_MOUSE_MOVE, 300.0f, 5.0f, 1);
    kit.Send(FRAME_MSG_MOUSE_UP, 300.0f, 5.0f, 0);
    EXPECT_TRUE(kit.chosen.empty());
    EXPECT_NE(kit.Popup(), 0u);
}

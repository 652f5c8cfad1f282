/*
 * Runs a button that opens a list of actions below itself and reports the chosen one to its
 * parent. Two frame procedures share the work: the button's keeps a Button in its frame's
 * parameter slot, and each list item's keeps an Item in its own. Mouse messages on the button pass
 * through Press, Move and Release, which find the popup by its child id and hit-test its items. A
 * click on an item instead travels up through the list to OnNotify. Both routes, and the choose
 * message, end in the same notification with the action number.
 */
#include "Game/Ui/Game/Controls/GmCharAction.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlTip.h"

// A press on the button opens the popup of its actions. The player picks one by clicking it,
// or in one gesture: pressing, dragging onto it and releasing. A press that does not move
// far enough to count as a drag leaves the popup open for a click.

namespace {

// NONE is one past the last action, so it can't collide with a real one.
constexpr uint32_t ACTIONS = GM_CHAR_ACTIONS, NONE = GM_CHAR_ACTIONS;
// Indexed by action number: action 0 takes text 443 and action 5 text 445. The order must match
// the bits of the action mask.
constexpr uint32_t ACTION_TEXTS[ACTIONS] = {443, 439, 440, 441, 442, 445};
constexpr uint32_t POPUP_CHILD = GM_CHAR_ACTION_CHILD_POPUP, POPUP_STYLE = 0x4028, ITEM_TEXT_STYLE = 0x20280, ITEM_TEXT_FLAGS = 16;
constexpr uint32_t CLASS_FLAGS = 0x70000, CLASS_FLAG_NO_PARAM = 2, ITEM_NOTIFY_CLICKED = 7, BUTTON_MSG_POPUP_GONE = 86, CONTENT_HIGHLIGHT = 0x20;
// HIGHLIGHT_LAYER and CONTENT_HIGHLIGHT name the same layer, 1 << 5 being 0x20. Change them
// together, or invalidating would rebuild a layer other than the one drawn into.
constexpr uint32_t ITEM_COLOR = 0xFFF0F0F0, ITEM_COLOR_HIGHLIGHT = 0xFFFFEAB8, HIGHLIGHT_LAYER = 5;
// Squared to spare a root; it stands for 4 units. A move of (2, 3) gives 13 and is still a press,
// while (0, 4) gives 16 and starts a drag.
constexpr float DRAG_DISTANCE_SQUARED = 16.0f;

// Created on FRAME_MSG_CREATE, deleted on FRAME_MSG_DESTROY.
struct Button {
    uint32_t selected;  // the action under the pointer while dragging
    uint32_t frame;
    uint32_t actions;
    // Where the button last went down, in its own client space; drag distance is measured from
    // here.
    float pressX, pressY;
    bool dragging;
    char16_t name[GM_CHAR_ACTION_NAME_CHARS];
};

struct Item {
    uint32_t frame;
    bool highlighted;
};

// Lives on OpenPopup's stack for one pass of its loop, so the item must take what it needs during
// its creation and not keep the pointer.
struct ItemCreate {
    uint32_t action;
    const char16_t* name;
};

// The popup is looked up each time rather than remembered, so no id can go stale when it is
// destroyed by another route. Zero means it is closed.
uint32_t Popup(const Button& b) { return FrameGetChild(b.frame, POPUP_CHILD); }

// The action of the first item whose rectangle holds the point (in the popup's client
// space; left and top edges inside, right and bottom outside), NONE when no item does.
uint32_t HitTest(uint32_t popup, float x, float y) {
    // The code is both the walk's cursor and the result: each step asks for the item after the
    // last code. An item from y 10 with height 20 holds y = 30 but not y = 10, so two touching
    // items never both claim their shared edge.
    uint32_t item = 0, code = 0;
    CtlFrameListGetItem(popup, CTL_FRAME_LIST_FIRST, 0, &item, &code);
    while (item) {
        MathVec2 at = {}, size = {};
        FrameGetPlacement(item, &at, &size, nullptr, nullptr);
        // y grows upward: the top edge is at.y + size.y.
        if (x >= at.x && x < at.x + size.x && y > at.y && y <= at.y + size.y) return code;
        CtlFrameListGetItem(popup, CTL_FRAME_LIST_AFTER, code, &item, &code);
    }
    return NONE;
}

void OpenPopup(Button& b) {
    const uint32_t popup = FrameCreate(b.frame, POPUP_STYLE, POPUP_CHILD, CtlFrameListProc, nullptr, nullptr);
    FramePushClass(popup, UiCtlTipProc, 0);
    for (uint32_t action = 0; action < ACTIONS; ++action) {
        // A mask of 0b101 gives items for actions 0 and 2 only.
        if (!(b.actions >> action & 1)) continue;
        ItemCreate create = {action, b.name};
        // The action doubles as the item's code in the list, which is what HitTest returns and
        // OnNotify reads.
        CtlFrameListAddItem(popup, 0, action, GmCharActionItemProc, &create);
    }
    // New items start without highlight, so a selection left from an earlier popup must not carry
    // over; Move would otherwise skip highlighting that same action.
    b.selected = NONE;
    FrameInvalidateLayout(b.frame);
}

void Press(Button& b, const FrameMouseMsg& m) {
    // A second press closes an open popup. Mask bits above the six actions are ignored: 0x40 &
    // 0x3F is 0, so nothing opens.
    if (const uint32_t popup = Popup(b))
        FrameDestroy(popup);
    else if (b.actions & ((1u << ACTIONS) - 1))
        OpenPopup(b);
    b.pressX = m.x;
    b.pressY = m.y;
    b.dragging = false;
}

void Highlight(uint32_t popup, uint32_t action, bool on) {
    // Lets Move pass its old and new selection without checking whether either is an item.
    if (action == NONE) return;
    if (const uint32_t item = CtlFrameListGetItemFrameId(popup, action))
        FrameSendMsg(item, GM_CHAR_ACTION_ITEM_MSG_HIGHLIGHT, (void*)(uintptr_t)on, nullptr);
}

// The pointer in the popup's client space.
MathVec2 InPopup(const Button& b, uint32_t popup, float x, float y) {
    const MathVec2 point = {x, y};
    MathVec2 out = {};
    FrameMapPoint(&out, b.frame, &point, popup);
    return out;
}

void Move(Button& b, const FrameMouseMsg& m) {
    const uint32_t popup = Popup(b);
    if (!popup || !m.buttonState) return;
    const float dx = m.x - b.pressX, dy = m.y - b.pressY;
    // The distance counts only until the drag begins; after that the pointer may return close to
    // the press point and still select.
    if (!b.dragging && dx * dx + dy * dy < DRAG_DISTANCE_SQUARED) return;
    b.dragging = true;
    const MathVec2 at = InPopup(b, popup, m.x, m.y);
    const uint32_t action = HitTest(popup, at.x, at.y);
    // Highlights change only when the pointer crosses into another item or off them all, not on
    // each mouse move.
    if (action == b.selected) return;
    Highlight(popup, b.selected, false);
    Highlight(popup, action, true);
    b.selected = action;
}

void Release(Button& b, const FrameMouseMsg& m) {
    const uint32_t popup = Popup(b);
    // Without a drag the popup stays open, waiting for a click.
    if (!popup || !b.dragging) return;
    b.dragging = false;
    const MathVec2 at = InPopup(b, popup, m.x, m.y);
    // Tested again at the release point, as the selection from the last move may be out of date. A
    // release off the items chooses nothing.
    const uint32_t action = HitTest(popup, at.x, at.y);
    if (action != NONE) FrameNotifyParent(b.frame, GM_CHAR_ACTION_NOTIFY_CHOSEN, (void*)(uintptr_t)action, nullptr);
}

void Layout(const Button& b) {
    const uint32_t popup = Popup(b);
    if (!popup) return;
    MathVec2 size = {};
    FrameGetNaturalSize(&size, popup);
    // With y growing upward from the button's bottom edge, a popup 90 high spans -90 to 0 and
    // hangs directly below the button.
    const MathVec2 at = {0.0f, -size.y};
    FrameSetRect(popup, &at, &size);
}

void OnNotify(Button& b, const FrameNotifyMsg& n) {
    if (n.childCode != POPUP_CHILD) return;
    // Covers each way the popup can go, whether by a second press or by a choice, so the button
    // hears of it from one place.
    if (n.notifyId == FRAME_NOTIFY_DESTROYING) {
        FrameSendMsg(b.frame, BUTTON_MSG_POPUP_GONE, nullptr, nullptr);
    } else if (n.notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && n.p1 &&
               ((const FrameNotifyMsg*)n.p1)->notifyId == ITEM_NOTIFY_CLICKED) {
        // An item's child code is its action.
        const uint32_t action = ((const FrameNotifyMsg*)n.p1)->childCode;
        // The action is copied out and reported before the popup, and with it the clicked item, is
        // destroyed.
        FrameNotifyParent(b.frame, GM_CHAR_ACTION_NOTIFY_CHOSEN, (void*)(uintptr_t)action, nullptr);
        FrameDestroy(n.frameId);
    }
}

void SetItemHighlight(Item& item, bool on) {
    item.highlighted = on;
    const uint32_t color = on ? ITEM_COLOR_HIGHLIGHT : ITEM_COLOR;
    // Child 0 is the label, so this must not run before the label is created.
    FrameSendMsg(FrameGetChild(item.frame, 0), CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    FrameInvalidateFlags(item.frame, CONTENT_HIGHLIGHT);
}

}  // namespace

void GmCharActionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Button* b = hdr->param ? (Button*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            // Builds on the standard button's procedure, which is how FrameDefProc can give this
            // frame its ordinary button behaviour.
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->baseProc = UiCtlBtnProc;
            *m->baseFlags |= CLASS_FLAGS | (m->createParam ? 0 : CLASS_FLAG_NO_PARAM);
            return;
        }
        case FRAME_MSG_CREATE: {
            // p1 points to the create parameter's pointer, hence the double dereference.
            const GmCharActionParam* param = p1 ? *(const GmCharActionParam* const*)p1 : nullptr;
            ASSERT_TEXT(param, "msg.createParam");
            ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
            b = new Button{NONE, hdr->frameId, param->actionMask, 0.0f, 0.0f, false, {}};
            // Copies at most 19 characters. The zero-initialised array supplies the terminator,
            // even for a name that fills its field.
            for (uint32_t i = 0; i + 1 < GM_CHAR_ACTION_NAME_CHARS && param->name[i]; ++i) b->name[i] = param->name[i];
            *hdr->param = (uintptr_t)b;
            break;
        }
        case FRAME_MSG_DESTROY:
            // The slot is cleared after the delete so that a later message finds a null object,
            // which the cases below check for.
            delete b;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_MOUSE_DOWN:
            if (b && p1 && ((const FrameMouseMsg*)p1)->button == FRAME_BUTTON_LEFT) Press(*b, *(const FrameMouseMsg*)p1);
            break;
        case FRAME_MSG_MOUSE_MOVE:
            if (b && p1) Move(*b, *(const FrameMouseMsg*)p1);
            break;
        case FRAME_MSG_MOUSE_UP:
            if (b && p1 && ((const FrameMouseMsg*)p1)->button == FRAME_BUTTON_LEFT) Release(*b, *(const FrameMouseMsg*)p1);
            break;
        case FRAME_MSG_SIZED:
            if (b) Layout(*b);
            break;
        case FRAME_MSG_NOTIFY:
            // Popup notifications end here; those from other children go on to the default
            // procedure.
            if (b && p1 && ((const FrameNotifyMsg*)p1)->childCode == POPUP_CHILD) {
                OnNotify(*b, *(const FrameNotifyMsg*)p1);
                return;
            }
            break;
        case GM_CHAR_ACTION_MSG_CHOOSE: {
            const uint32_t action = (uint32_t)(uintptr_t)p1;
            // The range test comes first, keeping the shift below 6. With a mask of 0b101, a
            // request for action 1 is ignored.
            if (b && action < ACTIONS && (b->actions & (1u << action)))
                FrameNotifyParent(hdr->frameId, GM_CHAR_ACTION_NOTIFY_CHOSEN, (void*)(uintptr_t)action, nullptr);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmCharActionItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Item* item = hdr->param ? (Item*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const ItemCreate* create = p1 ? *(const ItemCreate* const*)p1 : nullptr;
            ASSERT_TEXT(create && create->action < ACTIONS, "createParam.action < CHAR_ACTIONS");
            item = new Item{hdr->frameId, false};
            *hdr->param = (uintptr_t)item;
            const char16_t* text =
                TextCodeFormat(ACTION_TEXTS[create->action], TEXT_PARAM_STR1, create->name, TEXT_PARAM_END);
            const uint32_t label = FrameCreate(hdr->frameId, ITEM_TEXT_STYLE, 0, CtlTextProc, (void*)text, nullptr);
            FrameSetTextStyle(label, ITEM_TEXT_FLAGS);
            // Sets the normal colour, and has to follow the label's creation.
            SetItemHighlight(*item, false);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete item;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_CONTENT_BUILD:
            // Adds the highlight only when its own layer is being rebuilt.
            if (item && p1 && (((const FrameContentBuildMsg*)p1)->layers & CONTENT_HIGHLIGHT))
                UiArtAddHighlight(hdr->frameId, &((const FrameContentBuildMsg*)p1)->client, HIGHLIGHT_LAYER, false,
                                  item->highlighted, nullptr);
            break;
        case FRAME_MSG_GET_INSETS:
            if (p2) *(MathRect*)p2 = {1.0f, 0.0f, 1.0f, 2.0f};
            return;
        case FRAME_MSG_MOUSE_FOCUS:
        // Pointer focus and the button's drag share this path; a non-null p1 means on.
        case GM_CHAR_ACTION_ITEM_MSG_HIGHLIGHT:
            if (item) SetItemHighlight(*item, p1 != nullptr);
            break;
        case FRAME_MSG_MOUSE_UP:
            if (item && p1 && ((const FrameMouseMsg*)p1)->button == FRAME_BUTTON_LEFT)
                FrameNotifyParent(hdr->frameId, ITEM_NOTIFY_CLICKED, nullptr, nullptr);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

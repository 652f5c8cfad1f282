// The navigation bar: the cart, checkout and leave buttons, and the cart drawer that opens
// above the bar when something goes into the cart.
#include <algorithm>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreNav.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// Runs the bar as one frame procedure over a heap-allocated record whose pointer sits in the
// frame's parameter slot. The buttons and the cart list are children: their notifications either
// set the drawer's target or go up to the store. The drawer itself moves later, when the prepare
// message advances the spring and resizes the list. Creation has to come first, since the other
// handlers do nothing of their own while the slot holds no record.
constexpr float DRAWER_SECONDS = 0.25f, LIST_FADE = 0.125f, FADE_AT = 0.15f;
constexpr float DRAWER_RIGHT = 10.0f, DRAWER_GAP = 61.0f, BUTTON_H = 32.0f;

struct Bar {
    uint32_t frameId;
    // Zero is closed and one is open. The target is only ever assigned exactly 0.0f or 1.0f, so
    // the equality tests on it are reliable.
    MathSmoothState drawer = {DRAWER_SECONDS, 0.0f, 0.0f, 0.0f};
    // Records which way the last list fade went, so that Prepare starts a fade once per crossing
    // and not on every frame. It begins false because Create leaves the list at opacity 0.
    bool listShown = false;

    uint32_t Child(uint32_t code) const { return FrameGetChild(frameId, code); }
};

// Null until Create has filled the slot, and null again once the destroy message has cleared it.
Bar* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Bar*)*hdr->param : nullptr; }

void Create(const FrameMsgHdr* hdr, void* param) {
    Bar* b = new Bar{hdr->frameId};
    *hdr->param = (uintptr_t)b;
    const uint32_t f = hdr->frameId;
    FrameCreate(f, 0x4300, STORE_NAV_CHILD_CART, StoreTabButtonProc, (void*)TextCode(STORE_NAV_TEXT_CART), nullptr);
    const uint32_t checkout = FrameCreate(f, 0x8300, STORE_NAV_CHILD_CHECKOUT, StoreTabButtonProc,
                                          (void*)TextCode(STORE_NAV_TEXT_CHECKOUT), nullptr);
    // Checkout stays disabled until the list first reports a filled cart, which OnNotify turns
    // into an enable.
    FrameEnable(checkout, false);
    FrameCreate(f, 0x2300, STORE_NAV_CHILD_LEAVE, StoreTabButtonProc, (void*)TextCode(STORE_NAV_TEXT_LEAVE), nullptr);
    const uint32_t list = FrameCreate(f, 0x300, STORE_NAV_CHILD_LIST, StoreCartListProc, param, nullptr);
    FrameFadeOpacity(list, 0.0f, 0.0f, DRAWER_SECONDS, FRAME_FADE_FROM_SOURCE);
    FrameSetDepthLayer(list, 2);
    FrameSetMouseFlags(f, 0, FRAME_MOUSE_DEFAULT);
    FrameSubscribeMsg(f, FRAME_MSG_PREPARE);
    FrameSubscribeMsg(f, STORE_MSG_RESET);
}

void Prepare(Bar& b, float dt) {
    MathSmoothDamp(&b.drawer, dt);
    MathVec2 size = {};
    FrameGetPlacement(b.frameId, nullptr, &size, nullptr, nullptr);
    // The drawer stands on the bar's top edge, grown by the spring.
    const float h = b.drawer.value * STORE_NAV_DRAWER_H;
    // With a bar 1000 wide and 32 high this gives x = 1000 - 375 - 10 = 615 and y = 32 + 61 = 93.
    // Only the height follows the spring: at 0.5 the list is 185 high.
    const MathVec2 pos = {size.x - STORE_NAV_DRAWER_W - DRAWER_RIGHT, size.y + DRAWER_GAP};
    const MathVec2 listSize = {STORE_NAV_DRAWER_W, h};
    const uint32_t list = b.Child(STORE_NAV_CHILD_LIST);
    FrameSetRect(list, &pos, &listSize);
    // The fades wait for the spring to pass 0.15, a height of 55.5. A closing drawer stays visible
    // until it is nearly shut, and an opening one appears only once it has some height.
    if (b.drawer.target == 0.0f && b.drawer.value < FADE_AT && b.listShown) {
        FrameFadeOpacity(list, 1.0f, 0.0f, LIST_FADE, 0);
        b.listShown = false;
    } else if (b.drawer.target == 1.0f && b.drawer.value > FADE_AT && !b.listShown) {
        FrameFadeOpacity(list, 0.0f, 1.0f, LIST_FADE, 0);
        b.listShown = true;
    }
}

void OnNotify(Bar& b, const FrameNotifyMsg& n) {
    switch (n.childCode) {
        case STORE_NAV_CHILD_CART:
            // The toggle looks at the target and not at the current height, so a click while the
            // drawer is moving reverses it.
            if (n.notifyId == STORE_TAB_NOTIFY_CLICK) b.drawer.target = b.drawer.target == 0.0f ? 1.0f : 0.0f;
            return;
        case STORE_NAV_CHILD_CHECKOUT:
            if (n.notifyId == STORE_TAB_NOTIFY_CLICK) FrameNotifyParent(b.frameId, STORE_NAV_NOTIFY_CHECKOUT, nullptr, nullptr);
            return;
        case STORE_NAV_CHILD_LEAVE:
            if (n.notifyId == STORE_TAB_NOTIFY_CLICK) FrameNotifyParent(b.frameId, STORE_NAV_NOTIFY_LEAVE, nullptr, nullptr);
            return;
        case STORE_NAV_CHILD_LIST:
            if (n.notifyId == STORE_CART_LIST_NOTIFY_CHECKOUT) {
                FrameNotifyParent(b.frameId, STORE_NAV_NOTIFY_CHECKOUT, nullptr, nullptr);
            } else if (n.notifyId == STORE_CART_LIST_NOTIFY_CLOSE) {
                b.drawer.target = 0.0f;
                FrameInvalidate(b.Child(STORE_NAV_CHILD_CART));
            } else if (n.notifyId == STORE_CART_LIST_NOTIFY_FILLED) {
                // The list sends 1 or 0 as p1, so a null pointer is the empty cart. The same p1 is
                // passed on as the glow's on or off value.
                const bool filled = n.p1 != nullptr;
                FrameSendMsg(b.Child(STORE_NAV_CHILD_CART), STORE_TAB_MSG_GLOW, n.p1, nullptr);
                FrameEnable(b.Child(STORE_NAV_CHILD_CHECKOUT), filled);
                // A filled notice also reopens a drawer that the player had closed.
                b.drawer.target = filled ? 1.0f : 0.0f;
            }
            return;
        default: return;
    }
}

// A button is as high as the bar's buttons are (32) and as wide as its caption, the square
// of its rounded end and a line's height.
FrameMarginsParams ButtonSize(uint32_t button) {
    MathVec2 caption = {}, offered = {0.0f, BUTTON_H};
    FrameGetDesiredSize(&caption, FrameGetChild(button, 0), &offered);
    // A caption 60 wide in a font 16 high gives 60 + 32 + 16 = 108.
    const float w = caption.x + BUTTON_H + FrameGetFontHeight(button);
    return {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT, w, BUTTON_H, 0, 0, 0, 0};
}

// Leave, cart and checkout from the right edge leftwards, half a line apart.
void Layout(const Bar& b, const FrameSizedMsg& m) {
    MathRect rect = {0.0f, 0.0f, m.clientW, m.clientH};
    const float gap = FrameGetFontHeight(b.frameId) * 0.5f;
    // The order decides who gets the room: each button takes its width out of the same rectangle,
    // so in a narrow bar checkout is squeezed first.
    for (uint32_t code : {STORE_NAV_CHILD_LEAVE, STORE_NAV_CHILD_CART, STORE_NAV_CHILD_CHECKOUT}) {
        FrameMarginsParams size = ButtonSize(b.Child(code));
        // The width is capped at what is left, and never below zero even if the rectangle has been
        // used up.
        size.width = std::min(size.width, std::max(rect.x1 - rect.x0, 0.0f));
        FrameSetMargins(b.Child(code), FRAME_PLACE_RIGHT | FRAME_PLACE_TOP | FRAME_PLACE_CONSUME_WIDTH, &rect, &size);
        FrameInsetMargins(std::min(gap, std::max(rect.x1 - rect.x0, 0.0f)), FRAME_PLACE_RIGHT, &rect);
    }
}

}  // namespace

void StoreNavBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Bar* b = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // The test for an existing record keeps a repeated create message from replacing and
            // leaking it. p1 points at the create parameter, which is handed on to the cart list.
            if (hdr->param && !b) Create(hdr, p1 ? *(void* const*)p1 : nullptr);
            break;
        case FRAME_MSG_DESTROY:
            delete b;
            // Clearing the slot makes Get return null for anything that arrives after the delete.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_PREPARE:
            if (b) Prepare(*b, p1 ? *(const float*)p1 : 0.0f);
            return;
        case STORE_NAV_MSG_GET_RECT:
            if (b && p2) FrameGetRect((MathRect*)p2, b->Child(STORE_NAV_CHILD_CART));
            return;
        case STORE_NAV_MSG_EMPTIED:
            // Leaving goes through the leave button, so the store gets the same notification as
            // for a player's click.
            if (b) FrameSendMsg(b->Child(STORE_NAV_CHILD_LEAVE), STORE_TAB_MSG_CLICK, nullptr, nullptr);
            return;
        case STORE_NAV_MSG_READY:
            if (b) FrameSendMsg(b->Child(STORE_NAV_CHILD_CART), STORE_TAB_MSG_GLOW, p1, nullptr);
            return;
        case STORE_MSG_RESET:
            if (!b) return;
            b->drawer.target = 0.0f;
            FrameSendMsg(b->Child(STORE_NAV_CHILD_CART), STORE_TAB_MSG_GLOW, nullptr, nullptr);
            return;
        case FRAME_MSG_NOTIFY:
            if (b && p1) {
                OnNotify(*b, *(const FrameNotifyMsg*)p1);
                return;
            }
            break;
        case FRAME_MSG_SIZED:
            if (b && p1) Layout(*b, *(const FrameSizedMsg*)p1);
            break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!b || !m || !m->result) break;
            *m->result = {m->availW, BUTTON_H};  // the buttons are all as high
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

/*
 * Runs a button that opens a popup list and reports the entry chosen from it. A press toggles the
 * button, which notifies the menu; OpenList then creates the list and sends the owner the fill
 * notification, during which the owner adds entries by message. An entry's chosen notification
 * comes back through the list to Choose, which destroys the list and passes the entry's value to
 * the owner. The list's destroying notification reaches OnListGone, which clears the button's open
 * state and sets the mark that OpenList checks.
 */
#include "Game/Ui/Controls/UiCtlDropMenu.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlTip.h"

// The menu keeps no record: its state is its two children and the button's user value, which
// marks a list destroyed during this frame. The click that closes an ephemeral list reaches
// the button afterwards and would open it again at once; the mark lets that click only
// close, until the next after-tick message.

namespace {

constexpr uint32_t MENU_BUTTON_STYLE = 0x80;
constexpr uint32_t MENU_LIST_STYLE = 0x4028;  // fits its widest entry, ephemeral popup
constexpr uint32_t MENU_LIST_ANCHORS = 0x12;  // hangs from the menu's left and bottom edges
constexpr uint32_t MENU_LIST_GAMEPAD_FLAGS = 8;
constexpr uint32_t MENU_ITEM_ENTRY = 0, MENU_ITEM_SEPARATOR = 1;
constexpr uint32_t BTN_GAMEPAD_FLAGS = 48;
constexpr float BTN_SIDE_MAX = 24.0f;

// Bits of the button's m_state. BTN_HIGHLIGHTED comes by message, BTN_PRESSED follows the left
// mouse button, and BTN_OPEN is flipped by Toggle or set by the menu. Pressed and open select the
// same active art.
enum : uint32_t { BTN_HIGHLIGHTED = 0x1, BTN_PRESSED = 0x2, BTN_OPEN = 0x4 };

uint32_t Button(uint32_t menu) { return FrameGetChild(menu, UI_CTL_DROP_MENU_CHILD_BUTTON); }
uint32_t List(uint32_t menu) { return FrameGetChild(menu, UI_CTL_DROP_MENU_CHILD_LIST); }

// Sets the button's state without an answer: the button's SetState sends no notification, so the
// menu can correct the button from inside one of its notifications without starting a loop.
void SetButtonOpen(uint32_t menu, bool open) {
    if (uint32_t button = Button(menu))
        FrameSendMsg(button, UI_CTL_DROP_MENU_BTN_MSG_OPEN, (void*)(uintptr_t)(open ? 1 : 0), nullptr);
}

void OpenList(uint32_t menu, uint32_t source) {
    const uint32_t button = Button(menu);
    // The button has already set BTN_OPEN by the time its notification arrives, so refusing to
    // open also means taking that bit back; otherwise the button would look open with no list and
    // the next click would count as a close.
    if (button && FrameGetUserData(button)) {
        // The list closed during this very frame, most likely by this click.
        SetButtonOpen(menu, false);
        return;
    }
    // There is at most one list per menu, because List finds it by its fixed child code.
    ASSERT_TEXT(!List(menu), "!FrameGetChild(thisFrame, CTL_LIST_ENTRIES)");
    const uint32_t list =
        FrameCreate(menu, MENU_LIST_STYLE, UI_CTL_DROP_MENU_CHILD_LIST, CtlFrameListProc, nullptr, nullptr);
    FramePushClass(list, UiCtlTipProc, 0);
    const MathVec2 zero = {0, 0};
    FrameSetRectAnchored(list, &zero, &zero, MENU_LIST_ANCHORS);
    // The list must exist before this call: the owner's add messages arrive while it runs, and
    // AddEntry asserts that there is a list.
    FrameNotifyParent(menu, UI_CTL_DROP_MENU_NOTIFY_FILL, nullptr, nullptr);
    // The owner's code has just run and may have destroyed the list, so the id is checked again
    // before use. The gamepad setup is made only when the opening press came from a gamepad.
    if (FrameIsValid(list) && (source & FRAME_POINTER_GAMEPAD)) {
        FrameSetGamepadFlags(list, MENU_LIST_GAMEPAD_FLAGS, 0);
        FrameGamepadEnable(list);
    }
}

// Order of a closing click: the list goes and this sets the mark, then the button toggles itself
// open, and OpenList sees the mark and refuses. The after-tick subscription is what removes the
// mark again; without it the button could not open another list.
void OnListGone(uint32_t menu) {
    if (uint32_t button = Button(menu)) FrameSetUserData(button, 1);
    FrameSubscribeMsg(menu, FRAME_MSG_AFTER_TICK);
    SetButtonOpen(menu, false);
}

// The item is the entry's own notification, carried inside the list's. Notifications with another
// id, and those from an entry that no longer exists, are ignored.
void Choose(uint32_t menu, const FrameNotifyMsg* item) {
    if (!item || item->notifyId != UI_CTL_DROP_MENU_ENTRY_NOTIFY_CHOSEN || !FrameIsValid(item->frameId)) return;
    // Has to be read before the list is destroyed, since the entry goes with it. The owner is told
    // last, when the menu is already closed.
    const uint32_t value = (uint32_t)FrameGetUserData(item->frameId);
    FrameDestroy(List(menu));
    FrameNotifyParent(menu, UI_CTL_DROP_MENU_NOTIFY_CHOSEN, (void*)(uintptr_t)value, nullptr);
}

void OnNotify(uint32_t menu, const FrameNotifyMsg* n) {
    // Both children report here and their notification ids overlap (7 is also the entry's chosen
    // id), so the child code is tested first. For the list the frame id must match too, which
    // drops notifications from a frame that is not the menu's current list.
    if (n->childCode == UI_CTL_DROP_MENU_CHILD_BUTTON) {
        if (n->notifyId == UI_CTL_DROP_MENU_BTN_NOTIFY_OPENED) OpenList(menu, (uint32_t)(uintptr_t)n->p1);
        else if (n->notifyId == UI_CTL_DROP_MENU_BTN_NOTIFY_CLOSED) FrameDestroy(List(menu));
    } else if (n->childCode == UI_CTL_DROP_MENU_CHILD_LIST && n->frameId == List(menu)) {
        if (n->notifyId == FRAME_NOTIFY_DESTROYING) OnListGone(menu);
        else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) Choose(menu, (const FrameNotifyMsg*)n->p1);
    }
}

void AddEntry(uint32_t menu, const UiCtlDropMenuEntryRecord* record, bool enabled) {
    const uint32_t list = List(menu);
    ASSERT_TEXT(list, "listFrame");
    ASSERT_TEXT(record, "entry");
    // A null class selects the default entry. The class gets the address of record->create as its
    // create parameter, so a custom class can read the image and text fields as well.
    const FrameProc proc = record->create.entryClass ? record->create.entryClass : UiCtlDropMenuEntryProc;
    const uint32_t entry = CtlFrameListAddItem(list, 0, MENU_ITEM_ENTRY, proc, (void*)&record->create);
    // The value lives in the entry's user data, where Choose reads it back, so an entry class must
    // leave that word alone.
    FrameSetUserData(entry, record->value);
    if (!enabled) FrameEnable(entry, false);
}

// The button fills the menu's whole client area; the list is placed once, in OpenList, and is not
// touched here.
void Arrange(uint32_t menu, const FrameSizedMsg* m) {
    if (uint32_t button = Button(menu)) {
        const MathVec2 offset = {0, 0}, size = {m->clientW, m->clientH};
        FrameSetRect(button, &offset, &size);
    }
}

void MenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t menu = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // p1 points to a word that holds the create parameter, itself a pointer, hence the
            // double indirection. A null buttonClass selects UiCtlDropMenuBtnProc.
            const UiCtlDropMenuCreate* create = p1 ? *(const UiCtlDropMenuCreate* const*)p1 : nullptr;
            ASSERT_TEXT(create, "msg.createParam");
            FrameCreate(menu, MENU_BUTTON_STYLE, UI_CTL_DROP_MENU_CHILD_BUTTON,
                        create->buttonClass ? create->buttonClass : UiCtlDropMenuBtnProc, create->buttonParam, nullptr);
            break;
        }
        case FRAME_MSG_AFTER_TICK:
            // Ends the mark set by OnListGone, then unsubscribes, so the menu gets this message
            // only after a list has gone.
            if (uint32_t button = Button(menu)) FrameSetUserData(button, 0);
            FrameUnsubscribeMsg(menu, FRAME_MSG_AFTER_TICK);
            break;
        case FRAME_MSG_ENABLE:
            // Disabling closes an open list first, so that no entry can be chosen from a disabled
            // menu; the button then follows the menu's state in both directions.
            if (!p1) FrameDestroy(List(menu));
            if (uint32_t button = Button(menu)) FrameEnable(button, p1 != nullptr);
            break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            const uint32_t button = Button(menu);
            // The menu is as large as its button wants to be. Without a button or a result to
            // fill, the base class answers.
            if (!m->result || !button) break;
            const MathVec2 max = {m->availW, m->availH};
            FrameGetDesiredSize(m->result, button, &max);
            return;
        }
        case FRAME_MSG_SIZED: Arrange(menu, (const FrameSizedMsg*)p1); break;
        case FRAME_MSG_NOTIFY: OnNotify(menu, (const FrameNotifyMsg*)p1); break;
        case UI_CTL_DROP_MENU_MSG_ADD:
        case UI_CTL_DROP_MENU_MSG_ADD_DISABLED:
            AddEntry(menu, (const UiCtlDropMenuEntryRecord*)p1, hdr->msgId == UI_CTL_DROP_MENU_MSG_ADD);
            return;
        case UI_CTL_DROP_MENU_MSG_ADD_SEPARATOR: {
            const uint32_t list = List(menu);
            ASSERT_TEXT(list, "listFrame");
            CtlFrameListAddItem(list, 0, MENU_ITEM_SEPARATOR, p2 ? (FrameProc)p2 : UiCtlSeparatorProc, nullptr);
            return;
        }
        case UI_CTL_DROP_MENU_MSG_GET_BUTTON:
            ASSERT_TEXT(p2, "buttonFrameId");
            *(uint32_t*)p2 = Button(menu);
            return;
        case UI_CTL_DROP_MENU_MSG_REFILL:
            // Does nothing while the list is closed: the next opening sends the fill notification
            // anyway.
            if (uint32_t list = List(menu)) {
                CtlSendMsg85(list);
                FrameNotifyParent(menu, UI_CTL_DROP_MENU_NOTIFY_FILL, nullptr, nullptr);
            }
            return;
        case UI_CTL_DROP_MENU_MSG_SET_ICON:
            if (uint32_t button = Button(menu)) FrameSendMsg(button, UI_CTL_DROP_MENU_BTN_MSG_ICON, p1, nullptr);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// The button's controller. Its state changes go through SetState, which asks for a redraw only on
// a real change, and Toggle alone notifies the menu.
class CUiCtlDropMenuBtn : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // With the no-back style the mouse flags are cleared and no gamepad flags are set, so such
        // a button shows its icon but does not toggle on a press.
        if (FrameTestStyles(m_frameId, UI_CTL_DROP_MENU_BTN_STYLE_NO_BACK))
            FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        else FrameSetGamepadFlags(m_frameId, BTN_GAMEPAD_FLAGS, 0);
        // The icon is the first word behind the button's create parameter; a null parameter leaves
        // it 0 until an icon message arrives.
        const uint32_t* icon = p1 ? *(const uint32_t* const*)p1 : nullptr;
        if (icon) m_icon = *icon;
    }

    void OnContentBuild(void* p1) override {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        const bool active = (m_state & (BTN_PRESSED | BTN_OPEN)) != 0;
        const MathRect& r = m->client;
        // The mask covers layers 0 to 2, used below for back, icon and glow. A new layer needs its
        // bit here.
        if ((m->layers & 0x7) == 0) return;
        if (!FrameTestStyles(m_frameId, UI_CTL_DROP_MENU_BTN_STYLE_NO_BACK))
            FrameContentRequest(m_frameId, active ? UI_CTL_DROP_MENU_ART_BACK_ACTIVE : UI_CTL_DROP_MENU_ART_BACK, 0, &r,
                                0, nullptr);
        FrameContentRequest(m_frameId, active ? UI_CTL_DROP_MENU_ART_ICON_ACTIVE : UI_CTL_DROP_MENU_ART_ICON, m_icon,
                            &r, 1, nullptr);
        // The glow belongs to the resting look: a pressed or open button already shows the active
        // art and gets none.
        if (!active && ((m_state & BTN_HIGHLIGHTED) || FrameHasMouseFocus(m_frameId)))
            FrameContentRequest(m_frameId, UI_CTL_DROP_MENU_ART_GLOW, 0, &r, 2, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // Keeps the button square, at most 24 a side: 100 x 20 available gives 20 x 20, and 40 x
        // 30 gives 24 x 24.
        const float side = std::min({m->availW, m->availH, BTN_SIDE_MAX});
        if (m->result) *m->result = {side, side};
    }

    void OnMouseFocus(void*) override { FrameInvalidate(m_frameId); }

    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m->button != FRAME_BUTTON_LEFT || !m->over) return;
        // Shown as pressed at once for every pointer, even where the toggle waits for the release.
        SetState(BTN_PRESSED, true);
        // A touch toggles on its release, so that a drag off the button cancels it.
        if (m->source & FRAME_POINTER_TOUCH) m_pending = true;
        else Toggle(m->source);
    }

    void OnMouseUp(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m->button != FRAME_BUTTON_LEFT) return;
        // Cleared wherever the release happens, so dragging off the button does not leave it
        // pressed.
        SetState(BTN_PRESSED, false);
        const bool pending = m_pending;
        // Cleared before the test of m->over, so a release outside drops the toggle instead of
        // leaving it for a later click.
        m_pending = false;
        if (pending && m->over) Toggle(m->source);
    }

    void SetState(uint32_t bit, bool on) {
        const uint32_t state = on ? (m_state | bit) : (m_state & ~bit);
        if (state == m_state) return;
        m_state = state;
        FrameInvalidate(m_frameId);
    }

    void SetIcon(uint32_t icon) {
        if (icon == m_icon) return;
        m_icon = icon;
        FrameInvalidate(m_frameId);
    }

    // Flips the bit before notifying: the id is chosen from the new state, and the menu may clear
    // the bit again during the call when it refuses to open. The notification stays the last step,
    // so that this correction is not overwritten.
    void Toggle(uint32_t source) {
        SetState(BTN_OPEN, !(m_state & BTN_OPEN));
        FrameNotifyParent(
            m_frameId, (m_state & BTN_OPEN) ? UI_CTL_DROP_MENU_BTN_NOTIFY_OPENED : UI_CTL_DROP_MENU_BTN_NOTIFY_CLOSED,
            (void*)(uintptr_t)source, nullptr);
    }

    uint32_t m_state = 0;
    uint32_t m_icon = 0;
    bool m_pending = false;
};

}  // namespace

void UiCtlDropMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) { MenuProc(hdr, p1, p2); }

void UiCtlDropMenuBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CUiCtlDropMenuBtn>(hdr, p1, p2);
    // UiCtlInstance runs first and the object is reached through hdr->param. When the slot is
    // missing or empty there is no button to apply the message to.
    if (!hdr->param || !*hdr->param) return;
    CUiCtlDropMenuBtn* button = static_cast<CUiCtlDropMenuBtn*>((UiCtl*)*hdr->param);
    switch (hdr->msgId) {
        // For the highlight and open messages p1 is a plain flag, null for off; for the icon it is
        // the number itself.
        case UI_CTL_DROP_MENU_BTN_MSG_HIGHLIGHT: button->SetState(BTN_HIGHLIGHTED, p1 != nullptr); break;
        case UI_CTL_DROP_MENU_BTN_MSG_ICON: button->SetIcon((uint32_t)(uintptr_t)p1); break;
        case UI_CTL_DROP_MENU_BTN_MSG_OPEN: button->SetState(BTN_OPEN, p1 != nullptr); break;
        default: break;
    }
}

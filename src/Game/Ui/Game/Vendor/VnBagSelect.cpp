// The vendor's bag buttons.
#include "Game/Ui/Game/Vendor/VnBagSelect.h"

#include <iterator>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

// Draws a row of check buttons, one for the equipped items and one per bag slot, and reports to
// the parent which bags are to be shown. Each button's child code is its bag number, so a button
// can be looked up by bag and its notifications name the bag without a table. BagButtonProc keeps
// the same number in the button's user data and picks its picture from that and the live button
// state. Clicks come back as notifications, which store the slot's shown flag and go on to the
// parent; bag messages pass through OnBagChanged. The buttons share two image lists that live from
// class load to class unload.
constexpr uint32_t BUTTON_STYLE = CTL_BTN_STYLE_TOGGLE | CTL_BTN_STYLE_NO_BOX;
// Left to right order of the row. Creation and placing walk it and measuring takes its length, so
// a change here moves or adds buttons everywhere at once.
constexpr uint32_t BAG_ORDER[] = {IVnReads::VN_BAG_EQUIPPED, 0, 1, 2, 3, 4};
// The buttons' art: 20 images of 32 x 32 in a 256 x 128 file, four states to a column, one
// column per kind of bag; and the highlight drawn over the button under the mouse.
constexpr uint32_t ART_BUTTONS = 116978, ART_HIGHLIGHT = 134700;
constexpr uint32_t BUTTON_IMAGES = 20, BUTTON_STATES = 4;
constexpr float BUTTON_SIDE = 32.0f;
constexpr uint32_t LAYER_HIGHLIGHT = 2;
constexpr uint32_t HIGHLIGHT_TEX_OP = 7;  // blended by the art's alpha
constexpr uint32_t TIP_PLACEMENT = 10, TIP_ANCHOR = 3;
constexpr uint32_t TEXT_EQUIPPED = 1042, BAG_NAME_FLAGS = 2;
// A button's own message: p1 = its bag.
constexpr uint32_t BUTTON_MSG_SET_BAG = 96;

HFrameImageList s_buttonImages, s_highlightImages;

// The image of a bag's button: the column by the bag (slots 0 and 4 look alike, the equipped
// items last), the row by the state.
uint32_t ButtonImage(uint32_t bag, bool enabled, bool pushed, bool checked) {
    // The column is 0 to 4 and the row 0 to 3, so the result stays within the 20 images. Bag 2,
    // enabled, checked and not pushed gives row 2 and column 2: 2 + 4 * 2 = 10. The equipped
    // items, pushed while checked, give 3 + 4 * 4 = 19, the last image.
    const uint32_t column = bag == IVnReads::VN_BAG_EQUIPPED ? 4 : bag == 4 ? 0 : bag;
    // Disabled is tested first, so a disabled button looks the same whether checked or not. It
    // shares row 1 with a button that is pushed but unchecked.
    const uint32_t row = !enabled ? 1 : pushed ? (checked ? 3 : 1) : (checked ? 2 : 0);
    return row + BUTTON_STATES * column;
}

uint32_t ButtonState(uint32_t button, uint32_t msg) {
    // Starts at 0 so that a query nobody answers reads as "not in that state".
    uint32_t value = 0;
    FrameSendMsg(button, msg, nullptr, &value);
    return value;
}

// The tip names the bag: the equipped items, or the bag item in the slot (none without one).
void SetButtonTip(uint32_t button, uint32_t bag) {
    Array<char16_t> text;
    if (bag == IVnReads::VN_BAG_EQUIPPED) TextCodeToBuffer(&text, TEXT_EQUIPPED);
    else if (const uint32_t item = IVnReads::ReadBagItem(bag))
        VnCopyCodedText(&text, IVnReads::ReadItemPlainName(item, BAG_NAME_FLAGS));
    // An empty text takes the old tip away; otherwise a slot that lost its bag would go on naming
    // it.
    if (!text.Count()) {
        FrameClearTip(button);
        return;
    }
    // The size is in bytes and counts the terminating zero: a text of 5 units passes (5 + 1) * 2 =
    // 12.
    FrameSetTip(button, 0, UiTipProc, text.Ptr(), (StrLen(text.Ptr()) + 1) * sizeof(char16_t));
    const MathVec2 none = {0.0f, 0.0f};
    FrameSetTipPlacement(button, TIP_PLACEMENT, TIP_ANCHOR, &none);
}

void BagButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            // The button builds on CtlBtnProc. Its style bits are or-ed in, so those given at
            // creation stay.
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->baseProc = CtlBtnProc;
            *msg->style |= BUTTON_STYLE;
            *msg->baseCreateParam = nullptr;
            return;
        }
        case FRAME_MSG_CLASS_LOAD:
            // The lists are shared by the whole class, so a second load without an unload between
            // would overwrite handles still in use.
            ASSERT_TEXT(!s_buttonImages, "!s_buttonImages");
            s_buttonImages = UiArtCreateImageList(0, 0, ART_BUTTONS, {32, 32}, {256, 128}, BUTTON_IMAGES);
            // Blended by its alpha over the button: drawn plain, the highlight's square would
            // hide the button under it.
            s_highlightImages = UiArtCreateImageList(0, HIGHLIGHT_TEX_OP, ART_HIGHLIGHT, {32, 32}, {32, 32}, 1);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            UiArtReleaseImageList(&s_buttonImages);
            UiArtReleaseImageList(&s_highlightImages);
            return;
        case BUTTON_MSG_SET_BAG:
            // The user data must be set before the redraw is asked for, because the content
            // request takes the bag from it.
            FrameSetUserData(frame, (uintptr_t)p1);
            SetButtonTip(frame, (uint32_t)(uintptr_t)p1);
            FrameInvalidate(frame);
            return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Only content of kind 0 is drawn here; other kinds leave the switch and go to
            // FrameDefProc.
            if (request->kind != 0) break;
            // The state is asked for at each request and not cached, so the picture follows the
            // button without any bookkeeping here.
            const uint32_t image =
                ButtonImage((uint32_t)FrameGetUserData(frame), FrameIsEnabled(frame),
                            ButtonState(frame, CTL_BTN_MSG_GET_PUSHED) != 0, ButtonState(frame, CTL_BTN_MSG_GET_CHECKED) != 0);
            FrameContentAddImage(frame, &request->rect, s_buttonImages, image, request->layer, request->outModel);
            return;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* build = (const FrameContentBuildMsg*)p1;
            // The mask has one bit per layer: layer 2 is bit value 4. The highlight is added only
            // when that layer is being built and the mouse is on this button. The message then
            // still goes on to FrameDefProc.
            if ((build->layers & (1u << LAYER_HIGHLIGHT)) && FrameHasMouseFocus(frame))
                FrameContentAddImage(frame, &build->client, s_highlightImages, 0, LAYER_HIGHLIGHT, nullptr);
            break;
        }
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;
            insets[0] = insets[1] = insets[2] = insets[3] = 0.0f;
            return;
        }
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {BUTTON_SIDE, BUTTON_SIDE}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t Button(uint32_t frameId, uint32_t bag) { return FrameGetChild(frameId, bag); }

bool Checked(uint32_t button) {
    uint32_t checked = 0;
    // Frame 0, meaning no such button, counts as unchecked, so asking about an unknown bag yields
    // false.
    if (button) FrameSendMsg(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked != 0;
}

void SetChecked(uint32_t button, bool checked) {
    FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)checked, nullptr);
}

// The slot's button follows whether the slot holds a bag.
void UpdateSlot(uint32_t frameId, uint32_t slot) {
    const uint32_t button = Button(frameId, slot);
    const uint32_t bag = IVnReads::ReadBagItem(slot);
    FrameEnable(button, bag != 0);
    // The shown flag matters only while a bag is there: an empty slot is unchecked whatever its
    // flag says.
    SetChecked(button, bag && IVnReads::ReadBagShown(slot));
}

void Create(const FrameMsgHdr* hdr) {
    for (uint32_t bag : BAG_ORDER) {
        // The bag is passed as the child code; Button() and the notify handler both depend on
        // that.
        const uint32_t button = FrameCreate(hdr->frameId, 0, bag, BagButtonProc, nullptr, nullptr);
        FrameSendMsg(button, BUTTON_MSG_SET_BAG, (void*)(uintptr_t)bag, nullptr);
        if (bag == IVnReads::VN_BAG_EQUIPPED) {
            // The equipped items have no bag slot to read a flag from, so the row's creation style
            // decides their first state.
            SetChecked(button, (hdr->style & VN_BAG_SELECT_STYLE_EQUIPPED) != 0);
        } else {
            UpdateSlot(hdr->frameId, bag);
        }
    }
}

void OnBagChanged(uint32_t frameId, const void* payload, bool added) {
    // Without a payload the slot becomes VN_BAG_SLOTS, which the range check below turns away
    // together with real out-of-range slots.
    const uint32_t slot = payload ? ((const uint32_t*)payload)[1] : IVnReads::VN_BAG_SLOTS;
    if (slot >= IVnReads::VN_BAG_SLOTS) return;
    const uint32_t button = Button(frameId, slot);
    // Read before the button is changed, since it decides below whether the parent has anything to
    // hide.
    const bool was = Checked(button);
    SetButtonTip(button, slot);
    if (added) {
        FrameEnable(button, true);
        SetChecked(button, true);
        FrameNotifyParent(frameId, VN_BAG_SELECT_NOTIFY_SHOW, (void*)(uintptr_t)slot, nullptr);
    } else {
        FrameEnable(button, false);
        // A bag whose button was unchecked is already hidden, so its removal is not reported.
        if (!was) return;
        SetChecked(button, false);
        FrameNotifyParent(frameId, VN_BAG_SELECT_NOTIFY_HIDE, (void*)(uintptr_t)slot, nullptr);
    }
}

}  // namespace

// Asks by message, so the caller needs only the row's frame id and none of its buttons.
bool VnBagSelectIsSelected(uint32_t frameId, uint32_t bag) {
    uint32_t checked = 0;
    FrameSendMsg(frameId, VN_BAG_SELECT_MSG_IS_SELECTED, (void*)(uintptr_t)bag, &checked);
    return checked != 0;
}

void VnBagSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // The buttons are made before the subscriptions, so a bag message finds them in place.
            Create(hdr);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_VENDOR_BAG_ADDED);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_VENDOR_BAG_REMOVED);
            break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // Six buttons of 32 make a row of 192 x 32.
            if (m && m->result) *m->result = {BUTTON_SIDE * (float)std::size(BAG_ORDER), BUTTON_SIDE};
            return;
        }
        case FRAME_MSG_SIZED: {
            // A row of 32 x 32 buttons from the left, in their order.
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!m) return;
            // Heights count up from the bottom, so this keeps the row at the top edge: a client
            // height of 40 gives y = 8.
            MathVec2 at = {0.0f, m->clientH - BUTTON_SIDE};
            const MathVec2 size = {BUTTON_SIDE, BUTTON_SIDE};
            for (uint32_t bag : BAG_ORDER) {
                if (const uint32_t button = Button(hdr->frameId, bag)) FrameSetRect(button, &at, &size);
                // Moves on even when a button was not found, so the others keep their places.
                at.x += BUTTON_SIDE;
            }
            return;
        }
        case VN_BAG_SELECT_MSG_IS_SELECTED:
            ASSERT_TEXT(p2, "isSelected");
            *(uint32_t*)p2 = Checked(Button(hdr->frameId, (uint32_t)(uintptr_t)p1));
            return;
        case UI_MSG_VENDOR_BAG_ADDED:
        case UI_MSG_VENDOR_BAG_REMOVED: OnBagChanged(hdr->frameId, p1, hdr->msgId == UI_MSG_VENDOR_BAG_ADDED); return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Only a change of the check is of interest; a button's other notifications end here.
            if (!n || (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED)) return;
            const bool shown = n->notifyId == CTL_BTN_NOTIFY_CHECKED;
            // The equipped items are kept out because the flag belongs to a bag slot. The parent
            // is told about them all the same.
            if (n->childCode != IVnReads::VN_BAG_EQUIPPED) IVnReads::WriteBagShown(n->childCode, shown);
            FrameNotifyParent(hdr->frameId, shown ? VN_BAG_SELECT_NOTIFY_SHOW : VN_BAG_SELECT_NOTIFY_HIDE,
                              (void*)(uintptr_t)n->childCode, nullptr);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

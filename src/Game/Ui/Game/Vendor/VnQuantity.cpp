// The vendor quantity control.
#include "Game/Ui/Game/Vendor/VnQuantity.h"

#include <cstdio>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

namespace {

// Keeps one number in step with an edit and a spinner. Child notifications pass through
// VnQuantityParse or VnQuantityStep into Change, which clamps and stores the value and, as its
// flags ask, rewrites the edit and tells the parent. The parent's maximum and value messages end
// in Change too, without the notification. The state is a heap object whose pointer sits in the
// frame's param slot from create to destroy.
constexpr uint32_t EDIT_STYLE = 0x800000, SPINNER_STYLE = 0x8000, LABEL_STYLE = 0x28000;
constexpr uint32_t EDIT_MAX_CHARS = 10;
constexpr uint32_t TEXT_LABEL = 1044;
// A scroll control's line increment points downward, so here it lowers the quantity and the
// decrement raises it.
constexpr uint32_t SPINNER_DOWN = CTL_SCROLL_NOTIFY_LINE_INC, SPINNER_UP = CTL_SCROLL_NOTIFY_LINE_DEC;

struct Quantity {
    uint32_t frameId;
    uint32_t step;
    uint32_t maximum;
    uint32_t value;
};

// Null when the message has no param slot, and also while the slot is 0, before create and after
// destroy.
Quantity* GetQuantity(const FrameMsgHdr* hdr) { return hdr->param ? (Quantity*)*hdr->param : nullptr; }

// The largest value, 4294967295, has 10 digits, so the character limit cuts nothing and the
// zero-filled buffer stays terminated.
void WriteEdit(const Quantity& q) {
    char digits[16];
    snprintf(digits, sizeof(digits), "%u", q.value);
    char16_t text[16] = {};
    for (uint32_t i = 0; digits[i] && i < EDIT_MAX_CHARS; ++i) text[i] = (char16_t)digits[i];
    CtlEditSetText(FrameGetChild(q.frameId, VN_QUANTITY_CHILD_EDIT), text);
}

// Stores a new value; the user's changes are told to the parent.
void Change(Quantity& q, uint32_t value, bool rewrite, bool notify) {
    value = VnQuantityClamp(value, q.step, q.maximum);
    // With 250 stored as the maximum, typing 300 clamps to 250 and ends here: no notification, and
    // 300 stays in the edit until the focus leaves.
    if (value == q.value) return;
    q.value = value;
    if (rewrite) WriteEdit(q);
    if (notify) FrameNotifyParent(q.frameId, VN_QUANTITY_NOTIFY_VALUE, (void*)(uintptr_t)value, nullptr);
}

// Rewriting here would disturb half-typed numbers: at step 10, the 3 of 37 would turn into 10 at
// once. With a maximum of 250, 37 is stored as 30.
void Typed(Quantity& q) {
    const uint32_t edit = FrameGetChild(q.frameId, VN_QUANTITY_CHILD_EDIT);
    std::vector<char16_t> text(CtlQueryMsg87(edit) + 1, u'\0');
    CtlEditGetText(edit, (uint32_t)text.size(), text.data());
    // The edit keeps what was typed until it loses the focus.
    Change(q, VnQuantityParse(text.data()), false, true);
}

void OnNotify(Quantity& q, const FrameNotifyMsg* n) {
    if (n->childCode == VN_QUANTITY_CHILD_EDIT) {
        switch (n->notifyId) {
        case CTL_EDIT_NOTIFY_CHANGED: Typed(q); break;
        case CTL_EDIT_NOTIFY_FOCUS_LOST: WriteEdit(q); break;
        case CTL_EDIT_NOTIFY_ENTER:
        case CTL_EDIT_NOTIFY_ESCAPE:
        // Typing has already stored its value, so Escape does not bring the earlier one back.
        case CTL_EDIT_NOTIFY_TAB: FrameSetKeyFocus(0); break;
        default: break;
        }
    } else if (n->childCode == VN_QUANTITY_CHILD_SPINNER) {
        if (n->notifyId == SPINNER_DOWN || n->notifyId == SPINNER_UP)
            Change(q, VnQuantityStep(q.value, n->notifyId == SPINNER_UP, q.step, q.maximum), true, true);
    }
}

void Create(Quantity& q, const VnQuantityParams* params) {
    const uint32_t f = q.frameId;
    const uint32_t edit = FrameCreate(f, EDIT_STYLE, VN_QUANTITY_CHILD_EDIT, UiCtlEditProc, nullptr, u"Edit");
    CtlSendMsg89(edit, EDIT_MAX_CHARS);
    const uint32_t spinner = FrameCreate(f, SPINNER_STYLE, VN_QUANTITY_CHILD_SPINNER, UiCtlScrollProc, nullptr, u"Spinner");
    // Only the spinner's line notifications are read, so its range need not follow the maximum.
    CtlScrollSetRange(spinner, 0, 1);
    FrameCreate(f, LABEL_STYLE, VN_QUANTITY_CHILD_LABEL, CtlTextProc, (void*)TextCode(TEXT_LABEL), u"TxtLabel");
    FrameApplyForm(f, u"VnQuantity");
    // Without parameters the step, maximum and value stay 1. The value is set directly, so
    // creation notifies nobody.
    if (params) {
        q.step = params->step;
        q.maximum = params->maximum;
        q.value = VnQuantityClamp(params->value, q.step, q.maximum);
    }
    WriteEdit(q);
}

}  // namespace

// The maximum is returned as it is, even off the step: with step 10 and maximum 25, 30 gives 25,
// 24 gives 20 and 3 gives 10. Step 0 skips the modulo, which would divide by zero.
uint32_t VnQuantityClamp(uint32_t value, uint32_t step, uint32_t maximum) {
    if (value > maximum) return maximum;
    if (value < step) return step;
    return step ? value - value % step : value;
}

// Both directions test for unsigned wrap first. With step 10 and maximum 25, up from 20 gives 25,
// and down from 25 gives 15, clamped to 10.
uint32_t VnQuantityStep(uint32_t value, bool up, uint32_t step, uint32_t maximum) {
    uint32_t next;
    if (up)
        next = value + step < value ? maximum : value + step;
    else
        next = value < step ? step : value - step;
    return VnQuantityClamp(next, step, maximum);
}

uint32_t VnQuantityParse(const char16_t* text) {
    uint64_t value = 0;
    for (; text && *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (uint64_t)(*text - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return (uint32_t)value;
}

void VnQuantitySetMax(uint32_t frameId, uint32_t maximum) {
    FrameSendMsg(frameId, VN_QUANTITY_MSG_SET_MAX, (void*)(uintptr_t)maximum, nullptr);
}

uint32_t VnQuantityGetValue(uint32_t frameId) {
    uint32_t value = 0;
    FrameSendMsg(frameId, VN_QUANTITY_MSG_GET_VALUE, nullptr, &value);
    return value;
}

void VnQuantityProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Quantity* q = GetQuantity(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!q, "!*hdr.param");
        q = new Quantity{hdr->frameId, 1, 1, 1};
        *hdr->param = (uintptr_t)q;
        // The state is already in the param slot, so notifications raised while the children are
        // made can find it.
        Create(*q, p1 ? *(const VnQuantityParams* const*)p1 : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete q;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY:
        if (q && p1) {
            OnNotify(*q, (const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case VN_QUANTITY_MSG_GET_VALUE:
        ASSERT_TEXT(q, "ptr");
        if (p2) *(uint32_t*)p2 = q->value;
        return;
    case VN_QUANTITY_MSG_SET_STEP:
        ASSERT_TEXT(q, "ptr");
        q->step = (uint32_t)(uintptr_t)p1;
        return;
    case VN_QUANTITY_MSG_SET_MAX:
        ASSERT_TEXT(q, "ptr");
        q->maximum = (uint32_t)(uintptr_t)p1;
        // Also applies a step set earlier: value 7, step 10 and maximum 100 give 10.
        Change(*q, q->value, true, false);
        return;
    case VN_QUANTITY_MSG_SET_VALUE:
        ASSERT_TEXT(q, "ptr");
        Change(*q, (uint32_t)(uintptr_t)p1, true, false);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

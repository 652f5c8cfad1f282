// The button control.

#include "Engine/Controls/CtlBtn.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Char.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"

namespace {

// Implements a push, toggle or radio button as a frame class whose per-frame CtlBtn hangs on the
// frame's param slot. CtlBtnProc creates and destroys that state and hands other messages to
// CtlBtnOnMsg; what isn't consumed there continues to the base procedure. Mouse, key and click
// messages meet in CtlBtnClick, which changes the checked state and notifies the parent. Coded
// labels go out to the text service and come back through FRAME_MSG_TEXT_RESOLVED, and only then
// are they measured, drawn and given a mnemonic key. Sending a message or notification can destroy
// the frame and the CtlBtn with it, so the state must not be touched afterwards without a
// FrameIsValid check.
constexpr uint32_t CTL_BTN_UNRESOLVED = 0xFFFFFFFF;
constexpr uint32_t CTL_BTN_LITERAL = 0;
constexpr uint32_t CTL_BTN_TIMER_BLINK = 0;
constexpr uint32_t CTL_BTN_LAYER_IMAGE = 4;
constexpr uint32_t CTL_BTN_IMAGE_BIT = 1u << CTL_BTN_LAYER_IMAGE;
constexpr uint32_t CTL_BTN_TEXT_BIT = 1u << FRAME_LAYER_TEXT;
constexpr uint32_t CTL_BTN_GAMEPAD_FLAGS = 0x39;
constexpr uint32_t CTL_BTN_REQUEST_BOX = 1;
constexpr float CTL_BTN_INSET = 4.0f;

// Counts char16_t units without the terminator; callers add 1 to copy the terminator as well.
size_t CtlBtnLength(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// The state of one button, allocated in CtlBtnCreate and deleted at FRAME_MSG_DESTROY.
struct CtlBtn {
    uint32_t frameId;
    uint32_t state = 0;
    // The stored label with its terminator, then the display label of a resolved coded one.
    Array<char16_t> label{128};
    // Index in label where the text to show begins. CTL_BTN_LITERAL (0) means the stored text is
    // itself shown, CTL_BTN_UNRESOLVED means a coded label still waits for its answer, and another
    // value is the start of the resolved text behind the coded one.
    uint32_t decodedStart = CTL_BTN_UNRESOLVED;
    // A handle of the button's own, duplicated in CtlBtnSetImageList and closed on replacement or
    // destruction.
    HFrameImageList imageList = nullptr;
    uint32_t imageIndex = 0;
    // Seconds between phase changes; 0 means the label doesn't blink.
    float blinkPeriod = 0.0f;
    // Half the size of the box area, for the gamepad snap point. Negative until a button with a
    // box has been drawn.
    float halfWidth = -1.0f, halfHeight = -1.0f;
    uint32_t mnemonic = 0;  // the key registered for the label, 0 none

    // Display may be called only when this is true; the unresolved marker would otherwise be used
    // as an offset far outside the array.
    bool HasDisplay() const { return label.Count() != 0 && decodedStart != CTL_BTN_UNRESOLVED; }
    const char16_t* Display() const { return label.Ptr() + decodedStart; }
    // Replaces the whole array, dropping any resolved text behind the old label. The start must be
    // one of the two markers, since no resolved text exists yet.
    void Store(const char16_t* text, uint32_t start) {
        label.Copy(text, (uint32_t)CtlBtnLength(text) + 1);
        decodedStart = start;
    }
};

// Stops on a frame without state, that is before CtlBtnCreate has filled the slot or after
// destruction has zeroed it.
CtlBtn* CtlBtnGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlBtn*)*hdr->param;
}

// A toggle or radio button shows a check box beside its label unless CTL_BTN_STYLE_NO_BOX turns it
// off.
bool CtlBtnHasBox(uint32_t style) {
    return (style & (CTL_BTN_STYLE_TOGGLE | CTL_BTN_STYLE_RADIO)) && !(style & CTL_BTN_STYLE_NO_BOX);
}

// Metrics are asked for by message, so a procedure in the frame's class chain can supply them.
// They start as zeros, which stand if nobody answers.
CtlBtnMetrics CtlBtnAskMetrics(uint32_t frameId) {
    CtlBtnMetrics metrics = {};
    FrameSendMsg(frameId, CTL_BTN_MSG_GET_METRICS, nullptr, &metrics);
    return metrics;
}

// Sends a query whose answer is a single word; the result is 0 when no handler writes it.
uint32_t CtlBtnAsk(uint32_t frameId, uint32_t msgId) {
    uint32_t word = 0;
    FrameSendMsg(frameId, msgId, nullptr, &word);
    return word;
}

// --- Mnemonic --------------------------------------------------------------------------------

// The key of the character after the first '_' of the display label: ASCII letters count
// in either case, digits and other name letters by their own code; 0 for none.
uint32_t CtlBtnGetMnemonic(const CtlBtn* obj) {
    if (!obj->HasDisplay()) return 0;
    const char16_t* display = obj->Display();
    const char16_t* mark = display;
    while (*mark && *mark != u'_') ++mark;
    if (!*mark) return 0;
    // With "E_xit" this is 'X'. A mark at the very end reads the terminator and yields 0, no
    // mnemonic.
    char16_t ch = CharToUpperAscii(mark[1]);
    if ((ch >= u'0' && ch <= u'9') || CharIsNameLetter(ch)) return ch;
    return 0;
}

void CtlBtnRegisterMnemonic(CtlBtn* obj) {
    // Overwrites the remembered key, so an earlier one must be unregistered first or its
    // registrations could no longer be found and removed.
    obj->mnemonic = CtlBtnGetMnemonic(obj);
    if (!obj->mnemonic) return;
    FrameRegisterKey(obj->frameId, obj->mnemonic, 0);
    // The key is registered twice, plain and as a priority key with Alt. CtlBtnUnregisterMnemonic
    // has to use the same two flag sets.
    FrameRegisterKey(obj->frameId, obj->mnemonic, FRAME_KEY_PRIORITY | FRAME_KEY_ALT);
}

void CtlBtnUnregisterMnemonic(CtlBtn* obj) {
    if (!obj->mnemonic) return;
    FrameUnregisterKey(obj->frameId, obj->mnemonic, 0);
    FrameUnregisterKey(obj->frameId, obj->mnemonic, FRAME_KEY_PRIORITY | FRAME_KEY_ALT);
    obj->mnemonic = 0;
}

// The text service may answer before it returns, appending to the very array it reads:
// it reads a copy.
void CtlBtnResolve(CtlBtn* obj) {
    // Reads up to the first terminator, which is just the coded text even when a resolved one is
    // stored behind it.
    std::u16string coded(obj->label.Ptr());
    FrameTextSetString(obj->frameId, coded.c_str(), 0);
}

// --- Clicks ----------------------------------------------------------------------------------

void CtlBtnSetChecked(CtlBtn* obj, bool checked) {
    if (checked == (obj->state & CTL_BTN_STATE_CHECKED)) return;
    obj->state ^= CTL_BTN_STATE_CHECKED;
    FrameInvalidate(obj->frameId);
    FrameInvalidateLayout(obj->frameId);
}

// Zero stands for no sibling, which ends the walks in CtlBtnClearGroup.
bool CtlBtnIsButton(uint32_t frameId) { return frameId && FrameHasClass(frameId, CtlBtnProc); }

void CtlBtnUncheckRadio(uint32_t frameId) {
    // The null parameter means unchecked. The button changes its state without notifying the
    // parent, so only the newly checked button reports a change.
    if (FrameTestStyles(frameId, CTL_BTN_STYLE_RADIO)) FrameSendMsg(frameId, CTL_BTN_MSG_SET_CHECKED, nullptr, nullptr);
}

// Unchecks the other radio buttons of the group: the siblings back to the button that
// starts it and on up to the next one that starts another, as far as they are buttons.
void CtlBtnClearGroup(uint32_t frameId) {
    uint32_t parent = FrameGetParent(frameId);
    if (!parent) return;
    // With A, B, C, D in order, where A and D start groups, a click on C unchecks B and then A,
    // and the walk stops because A has the group style. A button that starts its own group has
    // nothing to visit on this side.
    for (uint32_t at = frameId; !FrameTestStyles(at, CTL_BTN_STYLE_GROUP);) {
        at = FrameGetRelated(parent, FRAME_RELATION_CHILD_PREV, at);
        if (!CtlBtnIsButton(at)) break;
        CtlBtnUncheckRadio(at);
    }
    // The forward walk tests the style before unchecking, so the start of the next group, D in
    // that example, is left alone.
    for (uint32_t at = FrameGetRelated(parent, FRAME_RELATION_CHILD_NEXT, frameId);
         CtlBtnIsButton(at) && !FrameTestStyles(at, CTL_BTN_STYLE_GROUP);
         at = FrameGetRelated(parent, FRAME_RELATION_CHILD_NEXT, at))
        CtlBtnUncheckRadio(at);
}

// The single path for a click from mouse, key or message. A change of the checked state is
// notified before the click itself, so the parent already knows the new state when
// CTL_BTN_NOTIFY_CLICK arrives.
void CtlBtnClick(CtlBtn* obj, uint32_t style) {
    // Copied out because obj may be gone after a notification, while the id can still be tested
    // with FrameIsValid.
    uint32_t frameId = obj->frameId;
    if (!FrameIsEnabled(frameId)) return;
    if (style & CTL_BTN_STYLE_TOGGLE) {
        CtlBtnSetChecked(obj, !(obj->state & CTL_BTN_STATE_CHECKED));
        bool checked = obj->state & CTL_BTN_STATE_CHECKED;
        FrameNotifyParent(frameId, checked ? CTL_BTN_NOTIFY_CHECKED : CTL_BTN_NOTIFY_UNCHECKED, nullptr, nullptr);
        if (!FrameIsValid(frameId)) return;
    } else if (style & CTL_BTN_STYLE_RADIO) {
        // Clicking a radio button that is already checked leaves it checked and sends no checked
        // notification, but the click is still reported below.
        if (!(obj->state & CTL_BTN_STATE_CHECKED)) {
            CtlBtnSetChecked(obj, true);
            FrameNotifyParent(frameId, CTL_BTN_NOTIFY_CHECKED, nullptr, nullptr);
            if (!FrameIsValid(frameId)) return;
        }
        CtlBtnClearGroup(frameId);
    }
    FrameNotifyParent(frameId, CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
}

// Every key that reaches the button clicks it (its registrations, or any key while it holds
// the focus) except those that only steer: Tab moves the focus on and the modifier keys
// come before a combination, neither means "press this button".
bool CtlBtnKeyClicks(uint32_t key) {
    switch (key) {
        case OS_INPUT_KEY_TAB:
        case OS_INPUT_KEY_ALT:
        case OS_INPUT_KEY_CTRL:
        case OS_INPUT_KEY_SHIFT:
        case OS_INPUT_KEY_RIGHT_ALT:
        case OS_INPUT_KEY_RIGHT_CTRL: return false;
        default: return true;
    }
}

// Returns early when nothing changes, so repeated mouse moves don't keep invalidating the frame.
void CtlBtnSetPushed(CtlBtn* obj, bool pushed) {
    if (pushed == ((obj->state & CTL_BTN_STATE_PUSHED) != 0)) return;
    obj->state ^= CTL_BTN_STATE_PUSHED;
    FrameInvalidate(obj->frameId);
    FrameInvalidateLayout(obj->frameId);
}

void CtlBtnOnMouseDown(CtlBtn* obj, uint32_t style, const FrameMouseMsg* msg) {
    if (msg->button != FRAME_BUTTON_LEFT) return;
    // A disabled button ignores the press, and one already pushed doesn't click a second time on a
    // repeated press.
    if (!FrameIsEnabled(obj->frameId) || (obj->state & CTL_BTN_STATE_PUSHED)) return;
    CtlBtnSetPushed(obj, true);
    if (style & CTL_BTN_STYLE_CLICK_ON_PRESS) CtlBtnClick(obj, style);
}

void CtlBtnOnMouseUp(CtlBtn* obj, uint32_t style, const FrameMouseMsg* msg) {
    if (msg->button != FRAME_BUTTON_LEFT || !(obj->state & CTL_BTN_STATE_PUSHED)) return;
    // Only a press that began on the button clicks it, and only when it ends over it.
    CtlBtnSetPushed(obj, false);
    // With CTL_BTN_STYLE_CLICK_ON_PRESS the click was already made at mouse down. The pushed state
    // is cleared first, because the click may destroy the button.
    if (msg->over && !(style & CTL_BTN_STYLE_CLICK_ON_PRESS)) CtlBtnClick(obj, style);
}

// --- Blinking --------------------------------------------------------------------------------

void CtlBtnSetBlink(CtlBtn* obj, const float* seconds) {
    uint32_t frameId = obj->frameId;
    // A period that is not above zero would re-arm the timer every frame for good: it stops
    // the blink like null does.
    float period = seconds && *seconds > 0.0f ? *seconds : 0.0f;
    // Starting flips the label to hidden at once and arms the first tick.
    if (period > 0.0f && obj->blinkPeriod == 0.0f) {
        obj->state ^= CTL_BTN_STATE_LABEL_HIDDEN;
        FrameSetTimer(frameId, CTL_BTN_TIMER_BLINK, period);
    } else if (period == 0.0f && obj->blinkPeriod > 0.0f) {
        // Stopping shows the label whichever phase the blink was in.
        obj->state &= ~CTL_BTN_STATE_LABEL_HIDDEN;
        FrameKillTimer(frameId, CTL_BTN_TIMER_BLINK);
    }
    // Changing the period of a running blink touches neither phase nor timer: going from 0.5 to
    // 0.2 lets the pending tick finish, and CtlBtnOnTimer arms the next one with 0.2.
    obj->blinkPeriod = period;
    FrameInvalidateFlags(frameId, CTL_BTN_TEXT_BIT);
}

void CtlBtnOnTimer(CtlBtn* obj, const FrameTimerMsg* msg) {
    // A tick that still arrives after the blink was stopped is dropped; otherwise it would hide
    // the label again and restart the timer.
    if (msg->timerId != CTL_BTN_TIMER_BLINK || obj->blinkPeriod <= 0.0f) return;
    obj->state ^= CTL_BTN_STATE_LABEL_HIDDEN;
    // The timer is set anew on each tick, which is what keeps the blink going and lets a new
    // period take effect.
    FrameSetTimer(obj->frameId, CTL_BTN_TIMER_BLINK, obj->blinkPeriod);
    FrameInvalidateFlags(obj->frameId, CTL_BTN_TEXT_BIT);
}

// --- Drawing and measuring ---------------------------------------------------------------------

MathRect CtlBtnImageRect(const CtlBtn* obj, const CtlBtnMetrics& m, float W, float H, bool box) {
    // Returns an empty rect at the left edge when there is neither image nor box, so CtlBtnDraw
    // can use its right edge as the start of the text in every case. The y axis runs from the
    // bottom margin up.
    MathRect r = {0, 0, 0, 0};
    if (obj->imageList) {
        MathVec2 dims;
        FrameImageListGetImageDims(&dims, obj->imageList);
        float w = dims.x, h = dims.y;
        uint32_t mode = (uint32_t)m.imageMode;
        if (mode == 0) {
            // Natural size at the left edge, centred vertically: an image 10 high in a height of
            // 40 spans 15 to 25.
            r = {0, H / 2 - h / 2, w, H / 2 + h / 2};
        } else if (mode == 1) {
            r = {m.marginLeft, m.marginBottom, W - m.marginRight, H - m.marginTop};
        } else {
            // Mode 2 only enlarges, until both sides are covered: 50 x 10 in 100 x 40 has ratios 4
            // and 2, takes 4 and becomes 200 x 40, overhanging by 50 left and right. The remaining
            // modes only shrink to fit: 200 x 80 becomes 100 x 40, and 50 x 10 keeps its size. An
            // image dimension of zero counts as ratio 1 to avoid dividing by it.
            float f = h > 0 ? H / h : 1.0f, g = w > 0 ? W / w : 1.0f;
            float scale = mode == 2 ? std::max(f, g) : std::min(f, g);
            if ((mode == 2 && scale > 1.0f) || (mode != 2 && scale < 1.0f)) w *= scale, h *= scale;
            float ox = (W - w) / 2, oy = (H - h) / 2;
            r = {m.marginLeft + ox, m.marginBottom + oy, w + ox - m.marginRight, h + oy - m.marginTop};
        }
    } else if (box) {
        // The box sits at the left edge, centred vertically. An image list takes its place when
        // both are present.
        r = {0, H / 2 - m.boxHeight / 2, m.boxWidth, H / 2 + m.boxHeight / 2};
    }
    return r;
}

void CtlBtnDraw(CtlBtn* obj, uint32_t style, const FrameContentBuildMsg* msg) {
    uint32_t frameId = obj->frameId;
    CtlBtnMetrics m = CtlBtnAskMetrics(frameId);
    // Asking for the metrics ran message handlers, and obj must not be read if one of them
    // destroyed the frame.
    if (!FrameIsValid(frameId)) return;
    float W = msg->clientW, H = msg->clientH;
    bool box = CtlBtnHasBox(style);
    // Worked out even when the image layer isn't being rebuilt, since the text position and the
    // half sizes depend on it.
    MathRect r = CtlBtnImageRect(obj, m, W, H, box);
    if (msg->layers & CTL_BTN_IMAGE_BIT) {
        if (obj->imageList)
            FrameContentAddImage(frameId, &r, obj->imageList, obj->imageIndex, CTL_BTN_LAYER_IMAGE, nullptr);
        else if (box)
            FrameContentRequest(frameId, CTL_BTN_REQUEST_BOX, 0, &r, CTL_BTN_LAYER_IMAGE, nullptr);
        if (!FrameIsValid(frameId)) return;
    }
    if ((msg->layers & CTL_BTN_TEXT_BIT) && obj->HasDisplay()) {
        // Text starts right of the image or box; with a box 16 wide and a gap of 4 it starts at
        // 20. The gap is added only for a box.
        MathRect rect = {r.x1 + (box ? m.gap : 0.0f), 0, W, H};
        // The draw message may change the label: it draws from a copy.
        std::u16string display(obj->Display());
        CtlBtnDrawTextMsg text = {};
        text.layout = {display.c_str(), -1, rect, box ? FRAME_TEXT_VCENTER : FRAME_TEXT_VCENTER | FRAME_TEXT_CENTER,
                       FRAME_TEXT_STYLE_DEFAULT, 2, 0, nullptr, nullptr};
        text.hidden = (obj->state & CTL_BTN_STATE_LABEL_HIDDEN) ? 1 : 0;
        // Drawing goes through a message to the button's own frame, so another procedure in its
        // class chain can draw the label differently. CtlBtnDrawText is the default answer.
        FrameSendMsg(frameId, CTL_BTN_MSG_DRAW_TEXT, &text, nullptr);
        if (!FrameIsValid(frameId)) return;
    }
    // Remembered for FRAME_MSG_GAMEPAD_SNAP, which then answers with the middle of the box area
    // instead of leaving the answer as it came.
    if (box) {
        MathVec2 size;
        MathRectGetSize(&size, &r);
        obj->halfWidth = size.x / 2;
        obj->halfHeight = size.y / 2;
    }
}

void CtlBtnDrawText(uint32_t frameId, const CtlBtnDrawTextMsg* msg) {
    // The blink's hidden phase still sends the message but adds no text.
    if (msg->hidden) return;
    // Disabled wins over hover: mid grey when disabled, white under the mouse, light grey
    // otherwise.
    uint32_t color = !FrameIsEnabled(frameId) ? 0xFF808080 : FrameHasMouseFocus(frameId) ? 0xFFFFFFFF : 0xFFDCDCDC;
    const FrameTextLayoutRecord& r = msg->layout;
    FrameContentAddText(frameId, r.text, r.charCount, &r.rect, r.layoutFlags, r.style, r.drawFlags, color, nullptr,
                        nullptr, FRAME_LAYER_TEXT);
}

// The full rebuild's background: a flat quad inset by 1, lit when checked or pushed.
void CtlBtnDrawBackground(uint32_t frameId, const FrameContentRequestMsg* request) {
    uint32_t color;
    // The state is asked for by message instead of read from the CtlBtn; checked or pushed takes
    // precedence over hover.
    if (CtlBtnAsk(frameId, CTL_BTN_MSG_GET_CHECKED) || CtlBtnAsk(frameId, CTL_BTN_MSG_GET_PUSHED)) color = 0xFF8080FF;
    else if (FrameHasMouseFocus(frameId)) color = 0xFF808080;
    else color = 0xFF404040;
    if (!FrameIsValid(frameId)) return;
    // A request from 0 to 10 becomes 1 to 9; at a width or height of 2 or less nothing remains and
    // the test below returns before a material is created.
    MathRect rect = {request->rect.x0 + 1, request->rect.y0 + 1, request->rect.x1 - 1, request->rect.y1 - 1};
    if (!(rect.x0 < rect.x1 && rect.y0 < rect.y1)) return;  // too small to show a quad
    HGrMaterial material = GrMaterialCreateColorSimple(&color);
    FrameContentAddMaterial(frameId, &rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, request->layer, request->outModel);
    // Closes the handle created here, so repeated rebuilds don't pile up materials.
    HandleClose(HandleOf(material));
}

void CtlBtnMeasure(const CtlBtn* obj, uint32_t frameId, uint32_t style, const FrameMeasureMsg* msg) {
    CtlBtnMetrics m = CtlBtnAskMetrics(frameId);
    bool box = CtlBtnHasBox(style);
    MathVec2 size;
    // Without a label to show, including a coded one not yet resolved, the size is that of the
    // image, or a square of the font height.
    if (!obj->HasDisplay()) {
        if (obj->imageList) FrameImageListGetImageDims(&size, obj->imageList);
        else size = {FrameGetFontHeight(frameId), FrameGetFontHeight(frameId)};
        *msg->result = size;
        return;
    }
    // The text is measured in the width left beside the box, so the box and gap are taken off here
    // and added back to the result below.
    MathRect rect = {box ? m.gap + m.boxWidth : 0.0f, 0, msg->availW, msg->availH};
    FrameMeasureText(&size, frameId, obj->Display(), -1, &rect, box ? 0 : FRAME_TEXT_SINGLE_LINE,
                     FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    // The two style bits combine into four minimum widths, given as multiples of the text height.
    uint32_t wide = style & (CTL_BTN_STYLE_WIDE_3 | CTL_BTN_STYLE_WIDE_4_5);
    float k = wide == (CTL_BTN_STYLE_WIDE_3 | CTL_BTN_STYLE_WIDE_4_5) ? 6.0f
              : wide == CTL_BTN_STYLE_WIDE_4_5                        ? 4.5f
              : wide == CTL_BTN_STYLE_WIDE_3                          ? 3.0f
                                                                      : 1.0f;
    // A label of 40 x 16 with factor 4.5 becomes 72 wide. The box is added afterwards: with a box
    // of 16 and a gap of 4 the button measures 92.
    size.x = std::max(size.x, size.y * k);
    if (box) {
        size.x += m.gap + m.boxWidth;
        size.y = std::max(size.y, m.boxHeight);
    }
    *msg->result = size;
}

// --- Labels ----------------------------------------------------------------------------------

void CtlBtnOnResolved(CtlBtn* obj, const FrameTextResolvedMsg* msg) {
    // Stale: a literal label replaced the coded one, or there is no label.
    if (obj->label.Count() == 0 || obj->decodedStart == CTL_BTN_LITERAL) return;
    // Done before the new text is in place, because registering overwrites the remembered key.
    CtlBtnUnregisterMnemonic(obj);
    // A second answer replaces the first instead of piling up behind it.
    if (obj->decodedStart != CTL_BTN_UNRESOLVED) obj->label.SetCount(obj->decodedStart);
    // The resolved text goes behind the coded one: for a coded label of 5 units plus terminator it
    // starts at 6. Keeping the coded text in front lets CtlBtnOnUiScale resolve it again.
    obj->decodedStart = obj->label.Count();
    obj->label.AddN(msg->text, (uint32_t)CtlBtnLength(msg->text) + 1);
    FrameInvalidateFlags(obj->frameId, CTL_BTN_TEXT_BIT);
    FrameRequestLayout(obj->frameId);
    CtlBtnRegisterMnemonic(obj);
}

// Resolves a coded label afresh when the UI scale changes; literal and absent labels need nothing.
void CtlBtnOnUiScale(CtlBtn* obj) {
    if (obj->label.Count() == 0 || obj->decodedStart == CTL_BTN_LITERAL) return;
    if (obj->decodedStart != CTL_BTN_UNRESOLVED) {
        CtlBtnUnregisterMnemonic(obj);
        // Cuts the array back to the coded text and marks it unresolved before asking, because the
        // answer may arrive inside CtlBtnResolve and must find a consistent state.
        obj->label.SetCount(obj->decodedStart);
        obj->decodedStart = CTL_BTN_UNRESOLVED;
    }
    CtlBtnResolve(obj);
}

// Nothing is invalidated here: the button has no label to show until the answer arrives, and
// CtlBtnOnResolved then requests redraw and layout.
void CtlBtnSetCoded(CtlBtn* obj, const char16_t* coded) {
    ASSERT_TEXT(coded, "codedText");
    CtlBtnUnregisterMnemonic(obj);
    obj->Store(coded, CTL_BTN_UNRESOLVED);
    CtlBtnResolve(obj);
}

// A literal label is ready at once, so redraw, layout and mnemonic follow here. Its zero start
// also makes CtlBtnOnResolved drop a late answer for an earlier coded label.
void CtlBtnSetLiteral(CtlBtn* obj, const char16_t* text) {
    ASSERT_TEXT(text, "text");
    CtlBtnUnregisterMnemonic(obj);
    obj->Store(text, CTL_BTN_LITERAL);
    FrameInvalidateFlags(obj->frameId, CTL_BTN_TEXT_BIT);
    FrameRequestLayout(obj->frameId);
    CtlBtnRegisterMnemonic(obj);
}

void CtlBtnSetImageList(CtlBtn* obj, HFrameImageList list) {
    // Duplicated before the old handle is closed, so setting the list the button already has
    // doesn't release it in between. Null removes the image.
    HFrameImageList kept = list ? (HFrameImageList)HandleDup(HandleOf(list)) : nullptr;
    if (obj->imageList) HandleClose(HandleOf(obj->imageList));
    obj->imageList = kept;
    FrameInvalidateFlags(obj->frameId, CTL_BTN_IMAGE_BIT);
    FrameRequestLayout(obj->frameId);
}

// Sets up state first, then keys by style, and the label last. A null coded text leaves the button
// without a label until a message sets one.
void CtlBtnCreate(const FrameMsgHdr* hdr, const char16_t* coded) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    uint32_t frameId = hdr->frameId;
    // Stored in the frame's slot before the label is resolved: the text service may answer at
    // once, and that message looks the object up through CtlBtnGet.
    CtlBtn* obj = new CtlBtn{frameId};
    *hdr->param = (uintptr_t)obj;
    FrameSetGamepadFlags(frameId, CTL_BTN_GAMEPAD_FLAGS, 0);
    // The subscription is what brings CtlBtnOnUiScale its calls.
    FrameSubscribeMsg(frameId, FRAME_MSG_UI_SCALE);
    uint32_t style = hdr->style;
    if (style & CTL_BTN_STYLE_ACTIVATE_KEYS)
        for (uint32_t key : {OS_INPUT_KEY_RETURN, OS_INPUT_KEY_PAD_ENTER, OS_INPUT_KEY_SPACE})
            FrameRegisterKey(frameId, key, 0);
    // A default button takes both Enter keys with priority, while Space is registered without it.
    if (style & CTL_BTN_STYLE_DEFAULT) {
        FrameRegisterKey(frameId, OS_INPUT_KEY_RETURN, FRAME_KEY_PRIORITY);
        FrameRegisterKey(frameId, OS_INPUT_KEY_PAD_ENTER, FRAME_KEY_PRIORITY);
        FrameRegisterKey(frameId, OS_INPUT_KEY_SPACE, 0);
    }
    if (style & CTL_BTN_STYLE_CANCEL) FrameRegisterKey(frameId, OS_INPUT_KEY_ESCAPE, FRAME_KEY_PRIORITY);
    if (coded) {
        obj->Store(coded, CTL_BTN_UNRESOLVED);
        CtlBtnResolve(obj);
    }
}

// Returns true when the message is consumed (not passed on).
bool CtlBtnOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlBtn* obj = CtlBtnGet(hdr);
    uint32_t frameId = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Only kind 0, the background, is drawn here; other kinds go on to the base procedure.
            if (request->kind != 0) return false;
            CtlBtnDrawBackground(frameId, request);
            return true;
        }
        case FRAME_MSG_CONTENT_BUILD: CtlBtnDraw(obj, hdr->style, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_ENABLE:
        case FRAME_MSG_KEY_FOCUS:
        case FRAME_MSG_MOUSE_FOCUS:
        case FRAME_MSG_SHOW: FrameInvalidate(frameId); break;
        case FRAME_MSG_GAMEPAD_SNAP:
            // Half sizes are negative until a box has been drawn, and the answer is then left
            // untouched.
            if (obj->halfWidth >= 0.0f) {
                FrameGamepadSnapMsg* answer = (FrameGamepadSnapMsg*)p2;
                answer->x = obj->halfWidth;
                answer->y = obj->halfHeight;
            }
            break;
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;
            // Consumed, so the base procedure can't replace these insets.
            insets[0] = insets[1] = insets[2] = insets[3] = CTL_BTN_INSET;
            return true;
        }
        case FRAME_MSG_KEY_DOWN:
            if (CtlBtnKeyClicks(((const FrameKeyMsg*)p1)->key)) CtlBtnClick(obj, hdr->style);
            break;
        case FRAME_MSG_MOUSE_DOWN: CtlBtnOnMouseDown(obj, hdr->style, (const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseMsg* msg = (const FrameMouseMsg*)p1;
            // While the button bit is set, the pushed state follows the pointer: dragging off the
            // button releases it, so letting go there clicks nothing, and dragging back pushes it
            // again.
            if (msg->buttonState & 1) CtlBtnSetPushed(obj, msg->over && FrameIsEnabled(frameId));
            break;
        }
        case FRAME_MSG_MOUSE_UP: CtlBtnOnMouseUp(obj, hdr->style, (const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MEASURE: CtlBtnMeasure(obj, frameId, hdr->style, (const FrameMeasureMsg*)p1); break;
        case FRAME_MSG_TEXT_STYLE:
            FrameInvalidateFlags(frameId, CTL_BTN_TEXT_BIT | CTL_BTN_IMAGE_BIT);
            FrameRequestLayout(frameId);
            break;
        case FRAME_MSG_TEXT_RESOLVED: CtlBtnOnResolved(obj, (const FrameTextResolvedMsg*)p1); break;
        case FRAME_MSG_TIMER: CtlBtnOnTimer(obj, (const FrameTimerMsg*)p1); break;
        case FRAME_MSG_UI_SCALE: CtlBtnOnUiScale(obj); break;
        case CTL_BTN_MSG_CLICK:
            // A click sent by message is ignored while the button is held down; the mouse press in
            // progress decides.
            if (!(obj->state & CTL_BTN_STATE_PUSHED)) CtlBtnClick(obj, hdr->style);
            break;
        // The pointer itself is the flag: null unchecks, another value checks.
        case CTL_BTN_MSG_SET_CHECKED: CtlBtnSetChecked(obj, p1 != nullptr); break;
        case CTL_BTN_MSG_GET_CHECKED:
            *CtlDefOut<uint32_t>(p2, "checked") = (obj->state & CTL_BTN_STATE_CHECKED) ? 1 : 0;
            break;
        case CTL_BTN_MSG_GET_PUSHED:
            *CtlDefOut<uint32_t>(p2, "pushed") = (obj->state & CTL_BTN_STATE_PUSHED) ? 1 : 0;
            break;
        case CTL_BTN_MSG_SET_IMAGE_INDEX:
            // The index travels in the pointer value itself, as CtlBtnSetImage packs it.
            obj->imageIndex = (uint32_t)(uintptr_t)p1;
            FrameInvalidateFlags(frameId, CTL_BTN_IMAGE_BIT);
            break;
        case CTL_BTN_MSG_SET_IMAGE_LIST: CtlBtnSetImageList(obj, (HFrameImageList)p1); break;
        case CTL_BTN_MSG_SET_CODED_TEXT: CtlBtnSetCoded(obj, (const char16_t*)p1); break;
        case CTL_BTN_MSG_SET_BLINK: CtlBtnSetBlink(obj, (const float*)p1); break;
        case CTL_BTN_MSG_SET_TEXT: CtlBtnSetLiteral(obj, (const char16_t*)p1); break;
        case CTL_BTN_MSG_DRAW_TEXT: CtlBtnDrawText(frameId, (const CtlBtnDrawTextMsg*)p1); break;
        default: break;
    }
    return false;
}

}  // namespace

void CtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // Names CtlDefProc as the base class procedure for messages this class doesn't consume.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        // The parameter points to the create argument, which is the coded label or null.
        case FRAME_MSG_CREATE: CtlBtnCreate(hdr, *(const char16_t**)p1); break;
        case FRAME_MSG_DESTROY: {
            CtlBtn* obj = CtlBtnGet(hdr);
            // The image list handle belongs to the state and is closed before the state goes. The
            // slot is zeroed afterwards, so a later lookup asserts instead of reading freed
            // memory.
            if (obj->imageList) HandleClose(HandleOf(obj->imageList));
            delete obj;
            *hdr->param = 0;
            break;
        }
        default:
            if (CtlBtnOnMsg(hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Sends two messages, each invalidating the image layer; the list goes first, so the new index is
// never paired with the old list.
void CtlBtnSetImage(uint32_t frameId, HFrameImageList list, uint32_t index) {
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_IMAGE_LIST, list, nullptr);
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_IMAGE_INDEX, (void*)(uintptr_t)index, nullptr);
}

// The text only has to live through the call, since the button stores its own copy before
// resolving it.
void CtlBtnSetText(uint32_t frameId, const char16_t* codedText) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_CODED_TEXT, (void*)codedText, nullptr);
}

void CtlBtnSetLiteralText(uint32_t frameId, const char16_t* text) {
    ASSERT_TEXT(text, "text");
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_TEXT, (void*)text, nullptr);
}

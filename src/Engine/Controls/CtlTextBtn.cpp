// The text button control.

#include "Engine/Controls/CtlTextBtn.h"

#include <algorithm>
#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrModel.h"

namespace {

// Shows one text as a clickable button and reports clicks, hover changes and finished resolutions
// to its parent. CtlTextBtnProc owns the per-frame object and routes messages to CtlTbtnOnMsg,
// whose result decides whether FrameDefProc still sees them. Keys and mouse share one pressed
// flag: depending on the style, the click goes out at the press or at the release that ends it.
// The text is either literal or coded; a coded one is resolved by the text service, whose answer
// is appended to the same array and triggers redraw and layout.
constexpr uint32_t CTL_TBTN_UNRESOLVED = 0xFFFFFFFF;
// Also the literal's true offset. A coded text has at least a terminator, so its display text
// begins at 1 or later.
constexpr uint32_t CTL_TBTN_LITERAL = 0;
constexpr uint32_t CTL_TBTN_TEXT_BIT = 1u << FRAME_LAYER_TEXT;
constexpr uint32_t CTL_TBTN_CURSOR = 1;  // the shared pointing-hand image

size_t CtlTbtnLength(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// The same test guards key down and key up, so a key that can arm the button can also release it.
bool CtlTbtnIsActivateKey(uint32_t key) {
    return key == OS_INPUT_KEY_RETURN || key == OS_INPUT_KEY_SPACE || key == OS_INPUT_KEY_PAD_ENTER;
}

struct CtlTextBtn {
    uint32_t frameId;
    // Nonzero while a press is armed. A release clicks only if this is set, so one whose press
    // went elsewhere does nothing.
    uint32_t pressed = 0;
    Array<char16_t> text{128};  // the stored text with its terminator, then the display text
    // Offset of the display text in text, or one of the two CTL_TBTN_ markers. "ab" resolved to
    // "Go" gives offset 3 and a count of 6.
    uint32_t decodedStart = CTL_TBTN_UNRESOLVED;
    uint32_t color = CTL_TEXT_BTN_COLOR;
    uint32_t hoverColor = CTL_TEXT_BTN_HOVER_COLOR;
    uint32_t textFlags = CTL_TEXT_BTN_TEXT_FLAGS;
    // Filled only by draws with the models style. The handles belong to this object and are closed
    // before the next text build and on destruction.
    Array<HGrModel> models{64};
    uint32_t modelColor = 0;

    ~CtlTextBtn() { CloseModels(); }
    bool HasText() const { return text.Count() != 0; }
    bool HasDisplay() const { return HasText() && decodedStart != CTL_TBTN_UNRESOLVED; }
    const char16_t* Display() const { return text.Ptr() + decodedStart; }
    void CloseModels() {
        for (uint32_t i = 0; i < models.Count(); ++i) HandleClose(HandleOf(models[i]));
        models.SetCount(0);
    }
    // Does nothing while no models are held; the colour stays stored and the next model draw
    // applies it.
    void Recolor() {
        for (uint32_t i = 0; i < models.Count(); ++i) GrModelSetColor(models[i], &modelColor);
    }
};

CtlTextBtn* CtlTbtnGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlTextBtn*)*hdr->param;
}

// The tag comes back with the answer and is passed on to the parent, which can thus tell a first
// resolution (0) from one after a scale change.
void CtlTbtnResolve(CtlTextBtn* obj, uint32_t tag) {
    std::u16string coded(obj->text.Ptr());  // the answer may come before this returns, into text
    FrameTextSetString(obj->frameId, coded.c_str(), tag);
}

void CtlTbtnClick(uint32_t frameId, uintptr_t p2) {
    FrameNotifyParent(frameId, CTL_TEXT_BTN_NOTIFY_CLICK, nullptr, (void*)p2);
}

// Returns true when the message is consumed.
bool CtlTbtnDraw(const FrameMsgHdr* hdr, CtlTextBtn* obj, const FrameContentBuildMsg* msg) {
    bool models = hdr->style & CTL_TEXT_BTN_STYLE_MODELS;
    // Only a rebuild of the text layer may add to it; other rebuilds keep what shows.
    if (!(msg->layers & CTL_TBTN_TEXT_BIT)) return false;
    // The models of the previous draw left the layer with this rebuild.
    if (models) obj->CloseModels();
    // Checked after the models are closed, so a pending text does not hold on to the handles of
    // the former one.
    if (!obj->HasDisplay()) return false;
    // The colour is chosen at build time, which is why a change of mouse focus has to invalidate
    // the frame.
    uint32_t color = FrameHasMouseFocus(hdr->frameId) ? obj->hoverColor : obj->color;
    FrameContentAddText(hdr->frameId, obj->Display(), -1, &msg->client, FRAME_TEXT_VCENTER, FRAME_TEXT_STYLE_DEFAULT,
                        obj->textFlags, color, nullptr, models ? &obj->models : nullptr, FRAME_LAYER_TEXT);
    // A plain text build goes on to FrameDefProc, while one that added models stops here.
    if (!models) return false;
    // New models take modelColor in place of the colour passed above.
    obj->Recolor();
    return true;
}

void CtlTbtnOnResolved(CtlTextBtn* obj, const FrameTextResolvedMsg* msg) {
    // Stale: a literal text replaced the coded one.
    if (!obj->HasText() || obj->decodedStart == CTL_TBTN_LITERAL) return;
    // Removes an earlier answer, for instance when two requests were under way, so that the new
    // one directly follows the stored text.
    if (obj->decodedStart != CTL_TBTN_UNRESOLVED) obj->text.SetCount(obj->decodedStart);
    obj->decodedStart = obj->text.Count();
    obj->text.AddN(msg->text, (uint32_t)CtlTbtnLength(msg->text) + 1);
    FrameInvalidate(obj->frameId);
    FrameRequestLayout(obj->frameId);
    // Sent after the text is complete, and obj is not used afterwards: the parent may change the
    // text or destroy the frame from its handler.
    FrameNotifyParent(obj->frameId, CTL_TEXT_BTN_NOTIFY_RESOLVED, (void*)(uintptr_t)msg->tag, nullptr);
}

// Until the answer arrives HasDisplay() is false, so the button measures as 0 by 0 and a text
// build adds nothing. Coded must not be null.
void CtlTbtnSetCoded(CtlTextBtn* obj, const char16_t* coded) {
    obj->text.Copy(coded, (uint32_t)CtlTbtnLength(coded) + 1);
    obj->decodedStart = CTL_TBTN_UNRESOLVED;
    CtlTbtnResolve(obj, 0);
}

void CtlTbtnGetText(const CtlTextBtn* obj, const CtlTextBtnBuffer* out) {
    // With 0 there is no room even for the terminator, and maxChars - 1 below would wrap round to
    // a huge count.
    if (!out->maxChars) return;
    const char16_t* display = obj->HasDisplay() ? obj->Display() : u"";
    // At most maxChars with the terminator: the buffer is never overrun.
    uint32_t n = (uint32_t)std::min<size_t>(CtlTbtnLength(display), out->maxChars - 1);
    // The text is cut where the buffer ends: "Hello" with maxChars 4 copies "Hel" and the
    // terminator.
    std::copy(display, display + n, out->buffer);
    out->buffer[n] = 0;
}

// Takes at most count units and stops early at a terminator: count 5 on "abc" stores 3. The range
// needs no terminator of its own if count ends it first.
void CtlTbtnSetRange(CtlTextBtn* obj, const CtlTextBtnRange* range) {
    uint32_t n = 0;
    while (n < range->count && range->text[n]) ++n;
    std::u16string text(range->text, n);  // the range may lie in our own text
    // The extra unit is the terminator that c_str() supplies, which Display() and the length count
    // depend on.
    obj->text.Copy(text.c_str(), n + 1);
    obj->decodedStart = CTL_TBTN_LITERAL;
}

void CtlTbtnCreate(const FrameMsgHdr* hdr, const char16_t* coded) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    CtlTextBtn* obj = new CtlTextBtn{hdr->frameId};
    *hdr->param = (uintptr_t)obj;
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UI_SCALE);
    FrameSetCursor(hdr->frameId, CTL_TBTN_CURSOR);
    // Comes last because the answer, and with it the parent's notification, may arrive inside this
    // call.
    if (coded) CtlTbtnSetCoded(obj, coded);
}

// Returns true for consumed messages: an activation key down and a text build with models. The
// rest return false and continue to FrameDefProc.
bool CtlTbtnOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlTextBtn* obj = CtlTbtnGet(hdr);
    uint32_t frameId = hdr->frameId;
    bool onPress = hdr->style & CTL_TEXT_BTN_STYLE_ON_PRESS;
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: return CtlTbtnDraw(hdr, obj, (const FrameContentBuildMsg*)p1);
        case FRAME_MSG_KEY_DOWN: {
            if (!CtlTbtnIsActivateKey(((const FrameKeyMsg*)p1)->key)) return false;
            // Set before the notification, so obj is not touched once the parent's handler has
            // run.
            obj->pressed = 1;
            if (onPress) CtlTbtnClick(frameId, 0);
            return true;
        }
        case FRAME_MSG_KEY_FOCUS: FrameInvalidate(frameId); break;
        case FRAME_MSG_KEY_UP:
            // Needs a press seen by this button; a key already held when the focus arrived does
            // not click on its release.
            if (CtlTbtnIsActivateKey(((const FrameKeyMsg*)p1)->key) && obj->pressed) {
                // Cleared first, so that a click message sent from the parent's handler is not
                // refused as coming during a press.
                obj->pressed = 0;
                if (!onPress) CtlTbtnClick(frameId, 0);
            }
            break;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* msg = (const FrameMouseMsg*)p1;
            if (msg->button != FRAME_BUTTON_LEFT) break;
            obj->pressed = 1;
            // p2 carries Alt (bit 0 of the modifiers) and the press's double click: a marked-up
            // text's reader of its links (the chat log's speaker) tells a double click from a
            // single one by it.
            if (onPress) CtlTbtnClick(frameId, (msg->modifiers & 1) | (msg->source & FRAME_POINTER_DOUBLE_CLICK));
            break;
        }
        case FRAME_MSG_MOUSE_FOCUS:
            FrameInvalidate(frameId);
            FrameNotifyParent(frameId, CTL_TEXT_BTN_NOTIFY_HOVER, p1, nullptr);
            break;
        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseMsg* msg = (const FrameMouseMsg*)p1;
            // Dragging off the button with the mouse held disarms it, and dragging back arms it
            // again.
            if (msg->buttonState & 1) obj->pressed = msg->over ? 1 : 0;
            break;
        }
        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg* msg = (const FrameMouseMsg*)p1;
            if (msg->button != FRAME_BUTTON_LEFT || !obj->pressed) break;
            obj->pressed = 0;
            // A release off the button ends the press without a click. In the on-press style the
            // click has already gone out, so just the flag is reset.
            if (msg->over && !onPress) CtlTbtnClick(frameId, 0);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* msg = (const FrameMeasureMsg*)p1;
            if (!obj->HasDisplay()) {
                *msg->result = {0.0f, 0.0f};
                break;
            }
            MathRect rect = {0.0f, 0.0f, msg->availW, msg->availH};
            FrameMeasureText(msg->result, frameId, obj->Display(), -1, &rect, 0, FRAME_TEXT_STYLE_DEFAULT,
                             obj->textFlags, nullptr);
            break;
        }
        case FRAME_MSG_TEXT_STYLE:
            FrameInvalidate(frameId);
            FrameRequestLayout(frameId);
            break;
        case FRAME_MSG_TEXT_RESOLVED: CtlTbtnOnResolved(obj, (const FrameTextResolvedMsg*)p1); break;
        case FRAME_MSG_UI_SCALE:
            if (obj->HasText() && obj->decodedStart != CTL_TBTN_LITERAL) {
                // Cuts back to the coded part first, since the resolver reads the start of the
                // array and the answer goes to its end.
                if (obj->decodedStart != CTL_TBTN_UNRESOLVED) obj->text.SetCount(obj->decodedStart);
                obj->decodedStart = CTL_TBTN_UNRESOLVED;
                CtlTbtnResolve(obj, ((const FrameUiScaleMsg*)p1)->flag);
            }
            break;
        case CTL_TEXT_BTN_MSG_CLICK:
            // Clicks at once whatever the press style, but not during a real press, which brings
            // its own click.
            if (!obj->pressed) CtlTbtnClick(frameId, 0);
            break;
        case CTL_TEXT_BTN_MSG_GET_COLOR: *(uint32_t*)p1 = obj->color; break;
        case CTL_TEXT_BTN_MSG_GET_HOVER_COLOR: *(uint32_t*)p1 = obj->hoverColor; break;
        case CTL_TEXT_BTN_MSG_GET_TEXT: CtlTbtnGetText(obj, (const CtlTextBtnBuffer*)p1); break;
        // Counts without the terminator, so a buffer for the full text needs one more; 0 while a
        // coded text is unresolved.
        case CTL_TEXT_BTN_MSG_GET_TEXT_LENGTH:
            ASSERT_TEXT(p1, "textLen");
            *(uint32_t*)p1 = obj->HasDisplay() ? (uint32_t)CtlTbtnLength(obj->Display()) : 0;
            break;
        case CTL_TEXT_BTN_MSG_SET_COLOR:
            obj->color = *(const uint32_t*)p1;
            FrameInvalidate(frameId);
            break;
        case CTL_TEXT_BTN_MSG_SET_FLAGS:
            // The flags change the measured size as well as the look, so layout is requested too.
            // Unlike the static text's message, p1 points to the value.
            obj->textFlags = *(const uint32_t*)p1;
            FrameInvalidate(frameId);
            FrameRequestLayout(frameId);
            break;
        case CTL_TEXT_BTN_MSG_SET_HOVER_COLOR:
            obj->hoverColor = *(const uint32_t*)p1;
            FrameInvalidate(frameId);
            break;
        case CTL_TEXT_BTN_MSG_SET_MODEL_COLOR:
            obj->modelColor = *(const uint32_t*)p1;
            // Reaches the models already on show, so no invalidation is needed.
            obj->Recolor();
            break;
        case CTL_TEXT_BTN_MSG_SET_CODED_TEXT: CtlTbtnSetCoded(obj, (const char16_t*)p1); break;
        case CTL_TEXT_BTN_MSG_SET_TEXT: CtlTbtnSetRange(obj, (const CtlTextBtnRange*)p1); break;
        default: break;
    }
    (void)p2;
    return false;
}

}  // namespace

void CtlTextBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CREATE: CtlTbtnCreate(hdr, *(const char16_t**)p1); break;
        case FRAME_MSG_DESTROY:
            // Closes any models still held. Clearing the param word afterwards makes a late
            // message fail in CtlTbtnGet instead of using the deleted object.
            delete CtlTbtnGet(hdr);
            *hdr->param = 0;
            break;
        default:
            if (CtlTbtnOnMsg(hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CtlTextBtnGetText(uint32_t frameId, char16_t* text, uint32_t maxChars) {
    ASSERT_TEXT(text, "text");
    // Gives the caller an empty text even if nothing answers the message.
    if (maxChars) text[0] = 0;
    // Lives on the stack, so a handler must be done with it when the send returns and may not keep
    // the pointer.
    CtlTextBtnBuffer buffer = {text, maxChars};
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_GET_TEXT, &buffer, nullptr);
}

void CtlTextBtnSetFlags(uint32_t frameId, uint32_t flags) {
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_SET_FLAGS, &flags, nullptr);
}

void CtlTextBtnSetText(uint32_t frameId, const char16_t* codedText) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_SET_CODED_TEXT, (void*)codedText, nullptr);
}

void CtlTextBtnSetTextRange(uint32_t frameId, const char16_t* text, uint32_t count) {
    ASSERT_TEXT(text, "text");
    CtlTextBtnRange range = {text, count};
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_SET_TEXT, &range, nullptr);
}

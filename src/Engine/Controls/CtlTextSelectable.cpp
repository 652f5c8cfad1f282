// The selectable text control and the natural-order compare of its texts.

#include "Engine/Controls/CtlTextSelectable.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrMat.h"

namespace {

// Also the state of a coded text whose answer has not come yet, so nothing is drawn for it.
constexpr uint32_t CTL_SEL_UNRESOLVED = 0xFFFFFFFF;
// A literal is shown from the start of the array. A resolved text cannot start there, because the
// coded text in front of it takes at least its terminator.
constexpr uint32_t CTL_SEL_LITERAL = 0;
constexpr uint32_t CTL_SEL_TEXT_BIT = 1u << FRAME_LAYER_TEXT;
constexpr uint32_t CTL_SEL_HIGHLIGHT_LAYER = 0;
constexpr uint32_t CTL_SEL_DISABLED_COLOR = 0xFF808080;

size_t CtlSelLength(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

bool CtlSelIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One array serves both kinds of text. A literal is shown as stored; a coded text stays in front
// and its resolved form is appended behind it. With coded "ab" and the answer "xyz" the array
// holds 3 + 4 units and m_textResolvedOffset is 3. Keeping the coded part lets a UI scale change
// resolve it again. The object lives in the frame's param slot from create to destroy.
struct CtlTextSelectable {
    uint32_t frameId;
    // A click does not set this. The control notifies its parent, and the select and deselect
    // messages change the value.
    uint32_t m_selected = 0;
    uint32_t m_selectable = 1;
    // The stored text with its terminator, then the display text of a resolved coded text.
    Array<char16_t> text{128};
    uint32_t m_textResolvedOffset = CTL_SEL_UNRESOLVED;
    // Set once at creation from the single-line style.
    uint32_t layoutFlags = 0;
    uint32_t number = CTL_TEXT_SEL_NO_NUMBER;
    float numberWidth = 0.0f;

    // The count includes the terminator, so a stored empty string is still a text; the count is 0
    // before the first store and after a clear.
    bool HasText() const { return text.Count() != 0; }
    bool HasDisplay() const { return HasText() && m_textResolvedOffset != CTL_SEL_UNRESOLVED; }
    // Valid only while HasDisplay() holds. The pointer leads into the array, so storing or
    // resolving a text can invalidate it.
    const char16_t* Display() const { return text.Ptr() + m_textResolvedOffset; }
    bool IsLiteral() const { return HasText() && m_textResolvedOffset == CTL_SEL_LITERAL; }

    // The terminator is stored too: readers stop at it, and a resolved text is appended right
    // behind it.
    void Store(const char16_t* value, uint32_t offset) {
        text.Copy(value, (uint32_t)CtlSelLength(value) + 1);
        m_textResolvedOffset = offset;
    }
    // Back to the stored (coded) part alone.
    void DropDisplay() {
        // Cuts 7 units with offset 3 back to 3. The offset itself stays and now equals the count,
        // so the caller must set it anew before Display() is used.
        if (m_textResolvedOffset != CTL_SEL_UNRESOLVED && m_textResolvedOffset != CTL_SEL_LITERAL)
            text.SetCount(m_textResolvedOffset);
    }
    // Layout is requested along with the repaint because the measured size depends on the text and
    // the number.
    void Changed() {
        FrameInvalidateFlags(frameId, CTL_SEL_TEXT_BIT);
        FrameRequestLayout(frameId);
    }
};

CtlTextSelectable* CtlSelGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "ptr");
    return (CtlTextSelectable*)*hdr->param;
}

// The text service may answer before it returns, appending to the very array it reads:
// it reads a copy.
void CtlSelResolve(CtlTextSelectable* obj, uint32_t tag) {
    std::u16string coded(obj->text.Ptr());
    FrameTextSetString(obj->frameId, coded.c_str(), tag);
}

void CtlSelNotify(uint32_t frameId, uint32_t notifyId, void* p1) { FrameNotifyParent(frameId, notifyId, p1, nullptr); }

void CtlSelClear(CtlTextSelectable* obj) {
    if (!obj->HasText()) return;
    obj->text.SetCount(0);
    obj->m_textResolvedOffset = CTL_SEL_UNRESOLVED;
    obj->Changed();
}

void CtlSelSetCoded(CtlTextSelectable* obj, const char16_t* coded) {
    if (!coded) return CtlSelClear(obj);
    // The same coded text again is not resolved again; a literal text that happens to read
    // the same is a different text.
    if (obj->HasText() && !obj->IsLiteral() && !StrCmp(obj->text.Ptr(), coded)) return;
    // Stored before the request goes out, since the answer may arrive inside CtlSelResolve and is
    // appended behind this text. Repaint and layout wait for CtlSelOnResolved.
    obj->Store(coded, CTL_SEL_UNRESOLVED);
    CtlSelResolve(obj, 0);
}

void CtlSelSetLiteral(CtlTextSelectable* obj, const char16_t* literal) {
    if (!literal) return CtlSelClear(obj);
    // A coded text that reads the same fails IsLiteral() and is replaced.
    if (obj->IsLiteral() && !StrCmp(obj->text.Ptr(), literal)) return;
    obj->Store(literal, CTL_SEL_LITERAL);
    obj->Changed();
}

void CtlSelOnResolved(CtlTextSelectable* obj, const FrameTextResolvedMsg* msg) {
    // A literal text replaced the coded one, or the text was cleared: the answer is stale.
    if (!obj->HasText() || obj->m_textResolvedOffset == CTL_SEL_LITERAL) return;
    // A second answer replaces the first instead of piling up behind it.
    obj->DropDisplay();
    // Taken after the cut and before the append, when the count is exactly where the answer will
    // start.
    obj->m_textResolvedOffset = obj->text.Count();
    obj->text.AddN(msg->text, (uint32_t)CtlSelLength(msg->text) + 1);
    obj->Changed();
    // Comes last because the parent may destroy the control in its handler; obj is not touched
    // afterwards.
    CtlSelNotify(obj->frameId, CTL_TEXT_SEL_NOTIFY_RESOLVED, (void*)(uintptr_t)msg->tag);
}

// Paints by sending messages to its own frame, which come back through CtlSelOnMsg to
// CtlSelDrawText and CtlSelDrawHighlight. A handler may destroy the frame and obj with it, so
// frameId is held locally and checked after each text message.
void CtlSelDraw(CtlTextSelectable* obj, const FrameContentBuildMsg* msg) {
    uint32_t frameId = obj->frameId;
    if (msg->layers & CTL_SEL_TEXT_BIT) {
        const MathRect& r = msg->client;
        // The number gets the left part and the text the rest: a client from 0 to 200 with
        // numberWidth 30 splits at 30. A width of 300 is held at 200, which leaves the text an
        // empty rectangle instead of an inverted one.
        float split = std::min(r.x0 + obj->numberWidth, r.x1);
        if (obj->number != CTL_TEXT_SEL_NO_NUMBER) {
            char digits[24];
            // Printed as signed, at most 11 characters for -2147483648, so both buffers have room
            // for the terminator.
            snprintf(digits, sizeof digits, "%i", (int32_t)obj->number);
            char16_t text[24];
            size_t n = 0;
            for (; digits[n]; ++n) text[n] = (char16_t)digits[n];
            text[n] = 0;
            MathRect rect = {r.x0, r.y0, split, r.y1};
            FrameSendTextMsg(frameId, CTL_TEXT_SEL_MSG_DRAW_NUMBER, text, -1, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0,
                             nullptr, nullptr);
            if (!FrameIsValid(frameId)) return;
        }
        if (obj->HasDisplay()) {
            // The draw message may change the text: it draws from a copy.
            std::u16string display(obj->Display());
            MathRect rect = {split, r.y0, r.x1, r.y1};
            FrameSendTextMsg(frameId, CTL_TEXT_SEL_MSG_DRAW_TEXT, display.c_str(), -1, &rect, obj->layoutFlags,
                             FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr, nullptr);
            if (!FrameIsValid(frameId)) return;
        }
    }
    // Sent whichever layers are being built; the handler tests for its own layer.
    FrameSendMsg(frameId, CTL_TEXT_SEL_MSG_DRAW_HIGHLIGHT, (void*)msg, nullptr);
}

void CtlSelDrawText(uint32_t frameId, const FrameTextLayoutRecord* rec) {
    uint32_t color = FrameIsEnabled(frameId) ? 0 : CTL_SEL_DISABLED_COLOR;
    FrameContentAddText(frameId, rec->text, rec->charCount, &rec->rect, rec->layoutFlags, rec->style, rec->drawFlags,
                        color, nullptr, nullptr, FRAME_LAYER_TEXT);
}

void CtlSelDrawHighlight(const CtlTextSelectable* obj, const FrameContentBuildMsg* msg) {
    // The shift binds tighter than the mask, so this tests the highlight layer's bit.
    if (!(msg->layers & 1u << CTL_SEL_HIGHLIGHT_LAYER) || !obj->m_selectable) return;
    bool hover = FrameHasMouseFocus(obj->frameId);
    uint32_t color;
    // Selected and hovered is the lightest gray, selected alone is darker, hovered alone darkest.
    // With neither, no material is made.
    if (obj->m_selected) color = hover ? 0xFF969696 : 0xFF808080;
    else if (hover) color = 0xFF404040;
    else return;
    HGrMaterial material = GrMaterialCreateColorSimple(&color);
    FrameContentAddMaterial(obj->frameId, &msg->outer, material, {1.0f, 1.0f}, {0.0f, 0.0f}, CTL_SEL_HIGHLIGHT_LAYER,
                            nullptr);
    // The handle created above belongs to this function and would leak on each build if left open.
    HandleClose(HandleOf(material));
}

// The number widens the text and raises it to at least one font height, within the available
// space. Text of 80 x 12 with numberWidth 30, font height 16 and 100 x 50 available gives 100 x
// 16.
void CtlSelMeasure(const FrameMsgHdr* hdr, const CtlTextSelectable* obj, const FrameMeasureMsg* msg) {
    float font = FrameGetFontHeight(hdr->frameId);
    MathVec2 size = {0.0f, 0.0f};
    if (obj->HasDisplay()) {
        MathRect rect = {0.0f, 0.0f, msg->availW, msg->availH};
        FrameMeasureText(&size, hdr->frameId, obj->Display(), -1, &rect, obj->layoutFlags, FRAME_TEXT_STYLE_DEFAULT, 0,
                         nullptr);
    } else if (hdr->style & CTL_TEXT_SEL_STYLE_SINGLE_LINE) {
        // A single-line control keeps the height of one line while it has no display text, so it
        // does not collapse while waiting for an answer.
        size.y = std::min(font, msg->availH);
    }
    if (obj->number != CTL_TEXT_SEL_NO_NUMBER) {
        size.x = std::min(size.x + obj->numberWidth, msg->availW);
        size.y = std::min(std::max(size.y, font), msg->availH);
    }
    *msg->result = size;
}

// The parent is asked to select first and told of the activation second. Pressing an already
// selected control skips the first step.
void CtlSelOnMouseDown(const FrameMsgHdr* hdr, CtlTextSelectable* obj, FrameMouseMsg* msg) {
    if (!obj->m_selectable || msg->button != FRAME_BUTTON_LEFT) return;
    uint32_t frameId = hdr->frameId;
    if (!obj->m_selected) {
        CtlSelNotify(frameId, CTL_TEXT_SEL_NOTIFY_SELECT, nullptr);
        // The parent may have destroyed the frame while handling the selection.
        if (!FrameIsValid(frameId)) return;
    }
    if (!(hdr->style & CTL_TEXT_SEL_STYLE_ACTIVATE_ON_RELEASE)) CtlSelNotify(frameId, CTL_TEXT_SEL_NOTIFY_ACTIVATE, msg);
}

void CtlSelOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlTextSelectable* obj = CtlSelGet(hdr);
    uint32_t frameId = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: CtlSelDraw(obj, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_ENABLE:
            // The text color depends on the enabled state, so the text layer must be rebuilt.
            FrameInvalidateFlags(frameId, CTL_SEL_TEXT_BIT);
            // A null p1 means disabled. m_selected stays set until the parent sends the deselect
            // message.
            if (!p1 && obj->m_selected) CtlSelNotify(frameId, CTL_TEXT_SEL_NOTIFY_LOST, nullptr);
            break;
        case FRAME_MSG_GET_INSETS: {
            float* insets = CtlDefOut<float>(p2, "param");
            insets[0] = 1.0f, insets[1] = 0.0f, insets[2] = 1.0f, insets[3] = 2.0f;
            break;
        }
        case FRAME_MSG_MOUSE_DOWN: CtlSelOnMouseDown(hdr, obj, (FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_FOCUS:
            // The highlight depends on hover, but only a selectable control draws one.
            if (obj->m_selectable) FrameInvalidate(frameId);
            break;
        case FRAME_MSG_MOUSE_MOVE:
            // Repeats on further moves until the select message has set m_selected.
            if (obj->m_selectable && (hdr->style & CTL_TEXT_SEL_STYLE_SELECT_ON_HOVER) && !obj->m_selected)
                CtlSelNotify(frameId, CTL_TEXT_SEL_NOTIFY_SELECT, nullptr);
            break;
        case FRAME_MSG_MOUSE_UP: {
            FrameMouseMsg* msg = (FrameMouseMsg*)p1;
            if (obj->m_selectable && (hdr->style & CTL_TEXT_SEL_STYLE_ACTIVATE_ON_RELEASE) && msg->over &&
                msg->button == FRAME_BUTTON_LEFT)
                CtlSelNotify(frameId, CTL_TEXT_SEL_NOTIFY_ACTIVATE, msg);
            break;
        }
        case FRAME_MSG_MEASURE: CtlSelMeasure(hdr, obj, (const FrameMeasureMsg*)p1); break;
        case FRAME_MSG_TEXT_STYLE: obj->Changed(); break;
        case FRAME_MSG_TEXT_RESOLVED: CtlSelOnResolved(obj, (const FrameTextResolvedMsg*)p1); break;
        case FRAME_MSG_UI_SCALE:
            // Literals do not depend on the text service and are left as they are.
            if (obj->HasText() && obj->m_textResolvedOffset != CTL_SEL_LITERAL) {
                obj->DropDisplay();
                // Must follow the cut and precede the request: the old offset would now point just
                // past the stored text, and HasDisplay() would still accept it.
                obj->m_textResolvedOffset = CTL_SEL_UNRESOLVED;
                CtlSelResolve(obj, ((const FrameUiScaleMsg*)p1)->flag);
            }
            break;
        case CTL_TEXT_SEL_MSG_DESELECT:
            // Selectability is not required here, so a control that was just made unselectable can
            // still be deselected.
            ASSERT_TEXT(obj->m_selected, "m_selected");
            obj->m_selected = 0;
            FrameInvalidate(frameId);
            break;
        case CTL_TEXT_SEL_MSG_SELECT:
            // Selecting twice is a caller error, so the parent has to keep track of what is
            // selected.
            ASSERT_TEXT(!obj->m_selected, "!m_selected");
            ASSERT_TEXT(obj->m_selectable, "m_selectable");
            obj->m_selected = 1;
            FrameInvalidate(frameId);
            break;
        case CTL_TEXT_SEL_MSG_GET_NUMBER: *CtlDefOut<CtlTextSelNumber>(p2, "param") = {obj->number, obj->numberWidth}; break;
        case CTL_TEXT_SEL_MSG_GET_SELECTABLE: *CtlDefOut<uint32_t>(p2, "param") = obj->m_selectable; break;
        case CTL_TEXT_SEL_MSG_GET_SELECTED: *CtlDefOut<uint32_t>(p2, "param") = obj->m_selected; break;
        case CTL_TEXT_SEL_MSG_GET_TEXT: {
            Array<char16_t>* out = CtlDefOut<Array<char16_t>>(p2, "param");
            // A coded text without an answer reads as empty; the coded form is not handed out.
            const char16_t* display = obj->HasDisplay() ? obj->Display() : u"";
            out->Copy(display, (uint32_t)CtlSelLength(display) + 1);
            break;
        }
        case CTL_TEXT_SEL_MSG_SET_NUMBER: {
            const CtlTextSelNumber* n = (const CtlTextSelNumber*)p1;
            if (n->number == obj->number && n->width == obj->numberWidth) break;
            obj->number = n->number;
            obj->numberWidth = n->width;
            obj->Changed();
            break;
        }
        case CTL_TEXT_SEL_MSG_SET_SELECTABLE: {
            uint32_t selectable = p1 ? 1 : 0;
            if (selectable == obj->m_selectable) break;
            obj->m_selectable = selectable;
            FrameInvalidate(frameId);
            // The flag is already updated when the parent hears of it, and the parent is expected
            // to deselect.
            if (!selectable && obj->m_selected) CtlSelNotify(frameId, CTL_TEXT_SEL_NOTIFY_LOST, nullptr);
            break;
        }
        case CTL_TEXT_SEL_MSG_SET_CODED_TEXT: CtlSelSetCoded(obj, (const char16_t*)p1); break;
        case CTL_TEXT_SEL_MSG_SET_TEXT: CtlSelSetLiteral(obj, (const char16_t*)p1); break;
        case CTL_TEXT_SEL_MSG_DRAW_TEXT:
        case CTL_TEXT_SEL_MSG_DRAW_NUMBER: CtlSelDrawText(frameId, (const FrameTextLayoutRecord*)p1); break;
        case CTL_TEXT_SEL_MSG_DRAW_HIGHLIGHT: CtlSelDrawHighlight(obj, (const FrameContentBuildMsg*)p1); break;
        default: break;
    }
}

// The object goes into the param slot before the text is resolved, because an answer arriving at
// once is handled through CtlSelGet, which asserts that the slot is filled. The creation text is
// taken as coded, and null leaves the control without text.
void CtlSelCreate(const FrameMsgHdr* hdr, const char16_t* coded) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    CtlTextSelectable* obj = new CtlTextSelectable{hdr->frameId};
    *hdr->param = (uintptr_t)obj;
    if (coded) obj->Store(coded, CTL_SEL_UNRESOLVED);
    obj->layoutFlags = (hdr->style & CTL_TEXT_SEL_STYLE_SINGLE_LINE) ? FRAME_TEXT_SINGLE_LINE : 0;
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UI_SCALE);
    if (obj->HasText()) CtlSelResolve(obj, 0);
}

// The decimal value of a digit run as its digits without leading zeros: a longer run is
// the larger number, runs of one length compare digit by digit. Exact for runs of any
// length.
struct CtlDigitRun {
    // The default, an empty run, stands for no number read yet and compares equal to zero.
    const char16_t* digits = u"";
    size_t length = 0;
};

// Moves at past the run and returns a view into the text, so the text must outlive it. "007" gives
// "7" with length 1. The zero loop stops at the last digit, so "000" leaves one "0", which is then
// reduced to length 0.
CtlDigitRun CtlReadDigitRun(const char16_t*& at) {
    while (*at == u'0' && CtlSelIsDigit(at[1])) ++at;
    CtlDigitRun run = {at, 0};
    while (CtlSelIsDigit(*at)) ++at, ++run.length;
    if (run.length == 1 && run.digits[0] == u'0') run.length = 0;  // zero: no significant digits
    return run;
}

int CtlCompareRuns(const CtlDigitRun& a, const CtlDigitRun& b) {
    // Valid because leading zeros are gone: 10 has two digits and beats 9 with one.
    if (a.length != b.length) return a.length > b.length ? 1 : -1;
    for (size_t i = 0; i < a.length; ++i)
        if (a.digits[i] != b.digits[i]) return a.digits[i] > b.digits[i] ? 1 : -1;
    return 0;
}

}  // namespace

// Class messages, create and destroy are handled here because CtlSelOnMsg needs an existing
// object. Messages then go on to FrameDefProc, including those handled here.
void CtlTextSelectableProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CREATE: CtlSelCreate(hdr, *(const char16_t**)p1); break;
        case FRAME_MSG_DESTROY:
            delete CtlSelGet(hdr);
            *hdr->param = 0;
            break;
        default: CtlSelOnMsg(hdr, p1, p2); break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CtlTextSelectableGetText(uint32_t frameId, Array<char16_t>* unencodedText) {
    ASSERT_TEXT(unencodedText, "unencodedText");
    // Leaves the caller with a terminated empty string even if the frame does not answer.
    unencodedText->Copy(u"", 1);
    FrameSendMsg(frameId, CTL_TEXT_SEL_MSG_GET_TEXT, nullptr, unencodedText);
}

// CTL_TEXT_SEL_NO_NUMBER as the number takes the number away.
void CtlTextSelectableSetNumber(uint32_t frameId, uint32_t number, float numberWidth) {
    CtlTextSelNumber n = {number, numberWidth};
    FrameSendMsg(frameId, CTL_TEXT_SEL_MSG_SET_NUMBER, &n, nullptr);
}

uint32_t CtlTextSelectableIsSelectable(uint32_t frameId) {
    uint32_t value = 0;
    FrameSendMsg(frameId, CTL_TEXT_SEL_MSG_GET_SELECTABLE, nullptr, &value);
    return value;
}

uint32_t CtlTextSelectableIsSelected(uint32_t frameId) {
    uint32_t value = 0;
    FrameSendMsg(frameId, CTL_TEXT_SEL_MSG_GET_SELECTED, nullptr, &value);
    return value;
}

// Null clears the control; text already held in the same coded form is not resolved again.
void CtlTextSelectableSetCodedText(uint32_t frameId, const char16_t* codedText) {
    FrameSendMsg(frameId, CTL_TEXT_SEL_MSG_SET_CODED_TEXT, (void*)codedText, nullptr);
}

// Shown as it is, without the text service. Null clears the control, while an empty string is
// stored as a text.
void CtlTextSelectableSetText(uint32_t frameId, const char16_t* text) {
    FrameSendMsg(frameId, CTL_TEXT_SEL_MSG_SET_TEXT, (void*)text, nullptr);
}

// Walks both texts together and holds back the order of the last pair of numbers until the text
// behind them has been compared. "x2" sorts before "x10", but "x2b" sorts after "x10a" because b
// and a decide first. Different spellings can be equal: "a010" and "a10" give 0.
int CtlTextCompareNumeric(const char16_t* str1, const char16_t* str2) {
    ASSERT_TEXT(str1, "str1");
    ASSERT_TEXT(str2, "str2");
    CtlDigitRun lastA, lastB;
    const char16_t* a = str1;
    const char16_t* b = str2;
    for (;;) {
        if (CtlSelIsDigit(*a) && CtlSelIsDigit(*b)) {
            // The text between two pairs of numbers was equal, so the earlier pair decides: "1a2"
            // sorts before "2a1". On the first pair both runs are empty and compare equal.
            if (int runs = CtlCompareRuns(lastA, lastB)) return runs;
            // Always decimal: a leading zero is only a zero ("a010" is ten).
            lastA = CtlReadDigitRun(a);
            lastB = CtlReadDigitRun(b);
        }
        // The terminator is the lowest unit, so a text that ends first sorts first. A digit
        // against a non-digit is also decided here, by code unit.
        if (*a != *b) return (uint16_t)*a > (uint16_t)*b ? 1 : -1;
        if (!*a) return CtlCompareRuns(lastA, lastB);
        ++a, ++b;
    }
}

// Gives 1 only when A sorts after B, and 0 for both before and equal. A control whose text is
// still unresolved takes part as an empty string.
uint32_t CtlTextSelectableCompare(uint32_t frameIdA, uint32_t frameIdB) {
    Array<char16_t> a(100), b(100);
    CtlTextSelectableGetText(frameIdA, &a);
    CtlTextSelectableGetText(frameIdB, &b);
    return CtlTextCompareNumeric(a.Ptr(), b.Ptr()) > 0 ? 1 : 0;
}

// The single-line edit's look: what it shows, where the caret and selection go, the
// sideways scroll, hit tests and the colours of its content kinds.

#include <algorithm>
#include <cmath>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlEditInternal.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Gr/GrMat.h"

namespace ICtlEdit {

namespace {

constexpr float CTL_EDIT_SCROLL_STEP = 80.0f;  // the sideways scroll moves in steps this wide
// A width no typed text is expected to reach, so prefixes are measured at their full length
// instead of being held to the field's width.
constexpr float CTL_EDIT_UNBOUNDED = 1.0e9f;
constexpr uint32_t CTL_EDIT_TEXT_FLAGS = FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_VCENTER;
constexpr uint32_t CTL_EDIT_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t CTL_EDIT_LAYER_MARKS = 4;
constexpr uint32_t CTL_EDIT_LAYER_SELECTION = 8;
constexpr uint32_t CTL_EDIT_LAYER_INDICATOR = 9;

// Indexed by a clause's attribute, 0 to 6. OnComposition drops clauses with a higher attribute,
// and CtlEditKindColor checks the same bound of 7, so a change of the table's size has to reach
// both.
constexpr uint32_t CTL_EDIT_CLAUSE_COLORS[7] = {0x80C8C832, 0xFF64C864, 0x8064C864, 0xFF32C8C8,
                                                0x80FA3232, 0x4032C8C8, 0x40C8C832};

bool Rebuilding(const FrameContentBuildMsg* msg, uint32_t layer) { return (msg->layers >> layer) & 1; }

}  // namespace

void CCtlEdit::Refresh() {
    FrameInvalidate(m_frameId);
    FrameRequestLayout(m_frameId);
}

void CCtlEdit::Notify(uint32_t notifyId) { FrameNotifyParent(m_frameId, notifyId, nullptr, nullptr); }

// The text's count includes its terminator, so a count below 2 means an empty field. 0xFFFFFFFF
// marks a hint whose display text has not arrived; until OnHintResolved stores it, the field shows
// nothing in its place.
bool CCtlEdit::HintShown() const {
    return m_text.Count() < 2 && !m_composing && m_hintDecoded != 0xFFFFFFFF && m_hintDecoded < m_hint.Count();
}

// The returned pointer leads into one of the edit's own arrays, so it holds only until that array
// changes. The count leaves out the terminator.
const char16_t* CCtlEdit::DisplayText(uint32_t* chars) {
    if (Password()) {
        // The mask has the text's length and nothing else of it.
        m_display.SetCount(0);
        for (uint32_t i = 0; i + 1 < m_text.Count(); ++i) m_display.Add(u'*');
        m_display.Add(0);
        *chars = m_display.Count() - 1;
        return m_display.Ptr();
    }
    if (HintShown()) {
        // m_hint holds the coded hint, its terminator, then the resolved text and its terminator.
        // With 3 coded units the resolved text starts at 4; if it has 5 characters the array
        // counts 10, and 10 - 1 - 4 gives back 5.
        const char16_t* hint = m_hint.Ptr() + m_hintDecoded;
        *chars = m_hint.Count() - 1 - m_hintDecoded;
        return hint;
    }
    *chars = m_text.Count() - 1;
    return m_text.Ptr();
}

// Works out what the view must follow: primary carries the caret and has the last say in
// scrolling, secondary is the other place to keep in view, and cursor to selection is the
// highlighted range. The indices are not yet held to the displayed length; Build does that.
VisualFocus CCtlEdit::ComputeFocus(uint32_t displayChars) const {
    VisualFocus f = {m_cursorIndex, m_cursorIndex, m_cursorIndex, m_selectionTermIndex, false,
                     !m_readOnly && m_cursorIndex == m_selectionTermIndex};
    if (HintShown()) {
        // A focused hint is highlighted whole, with the caret in front of it, although the real
        // text is empty.
        if (FrameHasKeyFocus(m_frameId)) f = {0, 0, displayChars, 0, false, f.showCaret};
        else f = {0, 0, 0, 0, false, f.showCaret};
        return f;
    }
    if (!m_composing) return f;
    if (m_blockComposition) return {m_selectionTermIndex, m_cursorIndex, m_selectionTermIndex, m_cursorIndex, true, false};
    // The view follows the span from the first to the last clause with attribute 1 or 3. Clauses
    // 0-2 with attribute 2, 2-5 with 1 and 5-6 with 3 give 2 to 6. With no such clause the
    // ordinary cursor and selection stand.
    uint32_t lo = m_cursorIndex, hi = m_selectionTermIndex;
    bool found = false;
    for (uint32_t i = 0; i < m_clauses.Count(); ++i) {
        const ImeClause& c = m_clauses[i];
        if (c.attribute != 1 && c.attribute != 3) continue;
        if (!found) lo = c.start;
        hi = c.end;
        found = true;
    }
    return {lo, hi, lo, hi, false, f.showCaret};
}

// Blanks at the end of a prefix are laid out but not measured as drawn text, so they are
// measured in front of a character and that character taken off again.
float CCtlEdit::PrefixWidth(const char16_t* text, uint32_t chars, float height) const {
    if (!chars) return 0.0f;
    MathRect rect = {0.0f, 0.0f, CTL_EDIT_UNBOUNDED, height};
    MathVec2 size;
    if (!IsBlank(text[chars - 1])) {
        FrameMeasureText(&size, m_frameId, text, (int32_t)chars, &rect, CTL_EDIT_TEXT_FLAGS, FRAME_TEXT_STYLE_DEFAULT,
                         0, nullptr);
        return size.x;
    }
    Array<char16_t> probe(128);
    probe.AddN(text, chars);
    // Every blank becomes a plain space so that it has a width on this one line. For "ab " the
    // probe is "ab x", and the width of "x" alone is taken off its total.
    for (uint32_t i = 0; i < chars; ++i)
        if (IsBlank(probe[i])) probe[i] = u' ';
    probe.Add(u'x');
    MathVec2 tail;
    FrameMeasureText(&size, m_frameId, probe.Ptr(), (int32_t)probe.Count(), &rect, CTL_EDIT_TEXT_FLAGS,
                     FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    FrameMeasureText(&tail, m_frameId, u"x", 1, &rect, CTL_EDIT_TEXT_FLAGS, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    return std::max(0.0f, size.x - tail.x);
}

// The character boundary nearest to x along the text: the widest prefix that ends at or
// before x, or the one after it when x lies nearer to that.
uint32_t CCtlEdit::NearestBoundary(const char16_t* text, uint32_t chars, float x, float height) const {
    // Binary search that relies on widths not shrinking as the prefix grows. The prefix of lo
    // characters ends at or before x throughout. Rounding mid up is what ends the loop: with lo 3
    // and hi 4, rounding down would give 3 again and leave lo where it was.
    uint32_t lo = 0, hi = chars;
    while (lo < hi) {
        uint32_t mid = (lo + hi + 1) / 2;
        if (PrefixWidth(text, mid, height) <= x) lo = mid;
        else hi = mid - 1;
    }
    // With boundaries at 10 and 20, an x of 16 moves on, as 6 is more than 4; an x of 15 is a tie
    // and stays with the left one.
    if (lo < chars && x - PrefixWidth(text, lo, height) > PrefixWidth(text, lo + 1, height) - x) ++lo;
    return lo;
}

// Moves only the cursor and leaves the selection's other end alone, so the caller decides whether
// this is a click or a drag. The result says whether the cursor changed place.
bool CCtlEdit::HitTest(float x, float) {
    uint32_t old = m_cursorIndex;
    if (HintShown()) {
        m_cursorIndex = 0;
        return old != 0;
    }
    uint32_t chars;
    const char16_t* display = DisplayText(&chars);
    // The text is drawn at the scroll offset, which is negative once scrolled: at an offset of
    // -80, a point at 30 lies 110 into the text.
    float local = x - m_scrollOffset;
    if (local <= 0.0f) m_cursorIndex = 0;
    else if (x > m_textWidth) m_cursorIndex = m_text.Count() - 1;
    else m_cursorIndex = std::min(NearestBoundary(display, chars, local, FrameGetFontHeight(m_frameId)),
                                  m_text.Count() - 1);
    return old != m_cursorIndex;
}

// Settles the scroll offset first, since every rect requested below is placed by it, then asks for
// the content of those layers that are being rebuilt. The offset is kept in the edit for HitTest
// and for the next build, which starts from it.
void CCtlEdit::Build(const FrameContentBuildMsg* msg) {
    const float w = msg->clientW, h = msg->clientH;
    const float fontH = FrameGetFontHeight(m_frameId);
    const float unit = FrameGetPixelUnit();
    m_textWidth = w;
    uint32_t chars;
    const char16_t* display = DisplayText(&chars);
    VisualFocus f = ComputeFocus(chars);
    // These indices come from the text or the clauses, while the string on display may be the mask
    // or the hint; clamping keeps PrefixWidth inside that string.
    f.primary = std::min(f.primary, chars);
    f.secondary = std::min(f.secondary, chars);
    f.cursor = std::min(f.cursor, chars);
    f.selection = std::min(f.selection, chars);

    // While an input language is active, the left edge is kept free for the indicator.
    const float reserve = m_imeLanguage != IME_LANG_NONE ? 1.2f * fontH : 0.0f;
    const float textW = PrefixWidth(display, chars, h);
    const float xPrimary = PrefixWidth(display, f.primary, h), xSecondary = PrefixWidth(display, f.secondary, h);
    const float xCursor = PrefixWidth(display, f.cursor, h), xSelection = PrefixWidth(display, f.selection, h);

    float offset = m_scrollOffset;
    if (textW >= w - reserve) {
        // Shifts the offset by whole steps until x is in view. In a field 200 wide, a position of
        // 230 is 30 over, which rounds up to one step and lands at 150. With no reserve, a
        // position of -10 moves one step for the primary, but none for the secondary, whose
        // distance is rounded down.
        auto keep = [&](float x, bool primary) {
            float pos = offset + x;
            if (pos > w) offset -= std::ceil((pos - w) / CTL_EDIT_SCROLL_STEP) * CTL_EDIT_SCROLL_STEP;
            else if (pos < reserve)
                offset += (primary ? std::ceil((reserve - pos) / CTL_EDIT_SCROLL_STEP)
                                   : std::floor((reserve - pos) / CTL_EDIT_SCROLL_STEP)) *
                          CTL_EDIT_SCROLL_STEP;
        };
        // The primary goes last, so that it wins when the two places are too far apart to be in
        // view together.
        keep(xSecondary, false);
        keep(xPrimary, true);
        // Stops the scroll where the text's end meets the right edge: a text of 250 in a field of
        // 200 goes no lower than -50. The next line keeps the text's start from drifting right of
        // the reserve.
        offset = std::max(offset, w - textW);
        if (offset >= reserve) offset = reserve;
    } else {
        offset = reserve;
    }
    m_scrollOffset = offset;

    if (Rebuilding(msg, FRAME_LAYER_TEXT)) {
        MathRect rect = {offset, 0.0f, w, h};
        FrameSendTextMsg(m_frameId, CTL_EDIT_MSG_DRAW_TEXT, display, (int32_t)chars, &rect, CTL_EDIT_TEXT_FLAGS,
                         FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr, nullptr);
    }
    // A block composition's selection moves to the layer the caret otherwise uses; ComputeFocus
    // turns the caret off in that case, so the two do not share it.
    const uint32_t selLayer = f.blinkSelection ? FRAME_LAYER_FOCUS : CTL_EDIT_LAYER_SELECTION;
    if (f.cursor != f.selection && Rebuilding(msg, selLayer)) {
        // Cut to the field; a selection scrolled wholly out of view ends up with no width and is
        // not requested.
        MathRect sel = {std::max(0.0f, offset + std::min(xCursor, xSelection)), 0.0f,
                        std::min(w, offset + std::max(xCursor, xSelection)), h};
        if (sel.x1 > sel.x0) FrameContentRequest(m_frameId, CTL_EDIT_KIND_SELECTION, 0, &sel, selLayer, nullptr);
    }
    if (f.showCaret && Rebuilding(msg, FRAME_LAYER_FOCUS)) {
        // Two units wide, centred on the boundary. At either edge half of it would be cut off, so
        // it is moved inward by one unit: -1 to 1 becomes 0 to 2.
        MathRect caret = {offset + xPrimary - unit, 0.0f, offset + xPrimary + unit, h};
        if (caret.x0 < msg->client.x0) {
            caret.x0 += unit;
            caret.x1 += unit;
        } else if (caret.x1 > msg->client.x1) {
            caret.x0 -= unit;
            caret.x1 -= unit;
        }
        FrameContentRequest(m_frameId, CTL_EDIT_KIND_CARET, 0, &caret, FRAME_LAYER_FOCUS, nullptr);
    }
    if (m_imeLanguage != IME_LANG_NONE) {
        if (Rebuilding(msg, CTL_EDIT_LAYER_INDICATOR)) {
            float side = std::max(16.0f * unit, fontH);
            MathRect ind = {msg->outer.x0 + 1.0f, h / 2 - side / 2, msg->outer.x0 + side + 1.0f, h / 2 + side / 2};
            FrameContentRequest(m_frameId, CTL_EDIT_KIND_IME_INDICATOR, 0, &ind, CTL_EDIT_LAYER_INDICATOR, nullptr);
        }
        // Must be set before PlaceImeChildren, which puts the input method's windows at this
        // point.
        m_caretPoint = {offset + xPrimary, 0.0f};
        PlaceImeChildren();
    }
    if (Rebuilding(msg, CTL_EDIT_LAYER_MARKS) && (m_marks.Count() || m_clauses.Count())) {
        // One line: its rect spans the drawn text from the scroll offset.
        Array<FrameTextLine> lines(4);
        FrameTextLine line = {display, chars, chars, {offset, 0.0f, offset + textW, h}};
        lines.Add(line);
        AddMarksAndClauses(lines, display);
    }
}

// Each run of equal non-zero marks and each clause, over the lines it covers.
void CCtlEdit::AddMarksAndClauses(const Array<FrameTextLine>& lines, const char16_t*) {
    // Cuts the run to each line it touches. A run of 15-25 over lines holding 10-20 and 20-30
    // gives 15-20 on the first and 20-25 on the second. Offsets come from pointer differences, so
    // all lines must point into one buffer.
    auto addRun = [&](uint32_t start, uint32_t end, uint32_t kind, float inset) {
        for (uint32_t l = 0; l < lines.Count(); ++l) {
            const FrameTextLine& line = lines[l];
            uint32_t first = (uint32_t)(line.start - lines[0].start);
            uint32_t last = first + line.consumedCount;
            uint32_t a = std::max(start, first), b = std::min(end, last);
            if (a >= b) continue;
            float h = line.rect.y1 - line.rect.y0;
            const char16_t* base = line.start;
            float x0 = line.rect.x0 + PrefixWidth(base, a - first, h);
            float x1 = line.rect.x0 + PrefixWidth(base, b - first, h);
            // The inset at both ends leaves a gap between neighbouring clauses; marks pass 0 and
            // fill their run.
            MathRect r = {x0 + inset, line.rect.y0 - 1.0f, x1 - inset, line.rect.y1 + 1.0f};
            if (r.x1 > r.x0) FrameContentRequest(m_frameId, kind, 0, &r, CTL_EDIT_LAYER_MARKS, nullptr);
        }
    };
    // The marks may outnumber the characters; those past the text's end are ignored.
    const uint32_t n = std::min(m_marks.Count(), m_text.Count() - 1);
    // Equal neighbours become one request: marks 0, 1, 1, 2 give one run over 1-3 and another over
    // 3-4.
    for (uint32_t i = 0; i < n;) {
        uint32_t v = m_marks[i], j = i + 1;
        while (j < n && m_marks[j] == v) ++j;
        // A mark whose kind would reach the clause kinds is skipped, as it would be taken for a
        // clause.
        if (v && v + CTL_EDIT_KIND_MARK_BASE < CTL_EDIT_KIND_CLAUSE_BASE) addRun(i, j, v + CTL_EDIT_KIND_MARK_BASE, 0.0f);
        i = j;
    }
    for (uint32_t i = 0; i < m_clauses.Count(); ++i)
        addRun(m_clauses[i].start, m_clauses[i].end, m_clauses[i].attribute + CTL_EDIT_KIND_CLAUSE_BASE, 1.0f);
}

// An empty field asks for a square of the font's height so that it does not collapse. A shown hint
// counts as text here, so it sets the size.
void CCtlEdit::Measure(const FrameMeasureMsg* msg) {
    uint32_t chars;
    const char16_t* display = DisplayText(&chars);
    if (!chars) {
        float side = FrameGetFontHeight(m_frameId);
        *msg->result = {side, side};
        return;
    }
    MathRect rect = {0.0f, 0.0f, msg->availW, msg->availH};
    FrameMeasureText(msg->result, m_frameId, display, (int32_t)chars, &rect, FRAME_TEXT_SINGLE_LINE,
                     FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
}

// The colour of a content kind as the edit draws it by default; 0 draws nothing.
uint32_t CtlEditKindColor(uint32_t kind, bool focused) {
    switch (kind) {
        case CTL_EDIT_KIND_BACKGROUND: return focused ? 0xFF555555 : 0xFF464646;
        case CTL_EDIT_KIND_CARET: return 0xFFF0F0F0;
        case CTL_EDIT_KIND_MARK_BASE + 1: return 0x80FA3232;
        case CTL_EDIT_KIND_SELECTION: return 0x60A096DC;
        default:
            if (kind >= CTL_EDIT_KIND_CLAUSE_BASE && kind < CTL_EDIT_KIND_CLAUSE_BASE + 7)
                return CTL_EDIT_CLAUSE_COLORS[kind - CTL_EDIT_KIND_CLAUSE_BASE];
            return 0;
    }
}

// The default answer to the requests made by Build. Mark 0 means unmarked and is not requested,
// hence the assertion.
void CtlEditAnswerContent(const CCtlEdit* edit, const FrameContentRequestMsg* req) {
    ASSERT_TEXT(req->kind != CTL_EDIT_KIND_MARK_BASE, "kind != 2");
    bool focused = FrameHasKeyFocus(edit->m_frameId) && !edit->m_readOnly;
    uint32_t color = CtlEditKindColor(req->kind, focused);
    // Leaving here comes before the material is made; from there on its handle must reach
    // HandleClose.
    if (!color) return;
    MathRect rect = req->rect;
    if (req->kind == CTL_EDIT_KIND_BACKGROUND) rect = {rect.x0 + 1.0f, rect.y0 + 1.0f, rect.x1 - 1.0f, rect.y1 - 1.0f};
    HGrMaterial material = GrMaterialCreateColor(&color, CTL_EDIT_MATERIAL_FLAGS, 0);
    FrameContentAddMaterial(edit->m_frameId, &rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, req->layer, req->outModel);
    HandleClose(HandleOf(material));
}

}  // namespace ICtlEdit

// The multi-line edit: word-wrapped text with a vertical scroll bar, a shown range of
// lines, vertical cursor moves that keep a preferred x, paging and the wheel. Everything
// else is the single-line edit's.

#include <algorithm>
#include <vector>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlEditInternal.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlStep.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"

namespace ICtlEdit {

namespace {

// Lays the display text out into lines, chooses which of them are shown, and draws those with
// their selection, caret and marks. Layout fills m_lines and m_displayText, which the line helpers
// read, so it has to run before them. The view is kept in m_displayedChars as a character range;
// Build turns it back into a first line, corrects it, and stores the ranges one line or one page
// away. Keys, wheel and scroll bar mostly adopt one of those stored ranges and refresh, leaving
// the next Build to settle the final position. Keys that need no knowledge of lines go on to the
// single-line controller.
constexpr float CTL_EDIT_UNBOUNDED = 1.0e9f;
constexpr float CTL_EDIT_WHEEL_STEP = 120.0f;  // one notch
constexpr uint32_t CTL_EDIT_LAYER_MARKS = 4;
constexpr uint32_t CTL_EDIT_LAYER_SELECTION = 8;
constexpr uint32_t CTL_EDIT_LAYER_INDICATOR = 9;
constexpr uint32_t CTL_EDIT_GAMEPAD_FLAGS = 57;

// Half open: max is the index after the last character. The comparison lets Show recognise a view
// that would not change.
struct CharRange {
    uint32_t min, max;
    bool operator==(const CharRange&) const = default;
};

// A laid-out line by index into the display text; rect as laid out from the text rect's
// top (y grows upwards, y0 the bottom).
struct Line {
    uint32_t start;
    // Includes the character a line was broken at, so for a line that is not the last, start +
    // consumed is where the next one starts.
    uint32_t consumed;
    MathRect rect;
};

class CCtlEditMultiLine : public CCtlEdit {
public:
    CCtlEditMultiLine(uint32_t frameId, uint32_t style) : CCtlEdit(frameId, style) {
        CtlStepAccumInit(&m_wheel, CTL_EDIT_WHEEL_STEP, CTL_STEP_RESET_ON_REVERSE);
    }

    bool HitTest(float x, float y) override;
    void SetText(const char16_t* text) override;
    void Build(const FrameContentBuildMsg* msg) override;
    void Created() override;
    void KeyDown(const FrameKeyMsg* key) override;
    void MouseWheel(const FrameMouseMsg* msg) override;
    void ChildNotify(const FrameNotifyMsg* msg) override;

private:
    // Looked up at each use; the result is 0 when there is no bar, so Build tests it first.
    uint32_t ScrollBar() const { return FrameGetChild(m_frameId, CTL_EDIT_CHILD_SCROLL); }
    void Layout(float fontH);
    uint32_t LineOf(uint32_t index) const;
    uint32_t LastFitting(uint32_t first) const;
    CharRange RangeFrom(uint32_t first) const;
    void ComputeRanges(uint32_t first, uint32_t last);
    void Show(const CharRange& range);
    void FollowCursor(const CharRange& near);
    uint32_t HitLine(uint32_t line, float x) const;
    float LineHeight(uint32_t i) const { return m_lines[i].rect.y1 - m_lines[i].rect.y0; }
    uint32_t DisplayCount() const { return m_displayChars; }
    // Whether the shown lines hold the index; the end of the text belongs to the last line.
    bool Shows(uint32_t index) const {
        // With {10, 30} shown, index 30 belongs to the line below when the text has 50 characters,
        // but counts as shown when the text ends at 30.
        return index >= m_displayedChars.min &&
               (index < m_displayedChars.max || (index == m_displayedChars.max && index >= m_text.Count() - 1));
    }

    // Outlives a build. Being characters and not a line number, it still finds its place after a
    // new width has wrapped the text differently.
    CharRange m_displayedChars = {0, 0};
    // These ranges and the page ranges below are as of the last Build; where no move is possible
    // they equal m_displayedChars, which makes Show do nothing.
    CharRange m_lineBack = {0, 0}, m_lineForward = {0, 0};
    CharRange m_pageBack = {0, 0}, m_pageForward = {0, 0};
    CharRange m_cursorView = {0, 0};
    CharRange m_cursorLine = {0, 0}, m_prevLine = {0, 0}, m_nextLine = {0, 0};
    // A line asked for by the scroll bar, used up by the next Build; -1 means no request.
    int32_t m_requestedFirstLine = -1;
    // Measured from the text rect's left edge. Up and Down aim for it without changing it, so
    // passing a short line does not lose the column.
    float m_preferredX = 0.0f;
    // Set where the cursor moves sideways; Build then copies m_caretX, which is not known before
    // it has run.
    bool m_remeasurePreferredX = false;
    MathRect m_textRect = {0.0f, 0.0f, 0.0f, 0.0f};
    CtlStepAccum m_wheel;

    // Rebuilt by every Layout and not empty afterwards, which LineOf and Build depend on.
    std::vector<Line> m_lines;
    const char16_t* m_displayText = nullptr;
    uint32_t m_displayChars = 0;
    float m_caretX = 0.0f;
    // Tells Build whether the cursor moved since, as opposed to the view having been scrolled away
    // from it.
    uint32_t m_builtCursor = 0;  // the cursor at the last build
};

// --- Layout ----------------------------------------------------------------------------------

void CCtlEditMultiLine::Layout(float) {
    m_displayText = DisplayText(&m_displayChars);
    Array<FrameTextLine> lines(32);
    FrameTextLayoutParams params = {FRAME_TEXT_PARAM_LINES, nullptr, nullptr, &lines, nullptr};
    // The top stays at y1 and the bottom is pushed far down, so the width alone decides the
    // wrapping and lines below the visible area are laid out too.
    MathRect rect = {m_textRect.x0, m_textRect.y1 - CTL_EDIT_UNBOUNDED, m_textRect.x1, m_textRect.y1};
    MathVec2 size;
    if (m_displayChars)
        FrameMeasureText(&size, m_frameId, m_displayText, (int32_t)m_displayChars, &rect, 0, FRAME_TEXT_STYLE_DEFAULT,
                         0, &params);
    m_lines.clear();
    // The layout returns pointers into the text; they are stored as indices so that they compare
    // directly with the cursor.
    for (uint32_t i = 0; i < lines.Count(); ++i)
        m_lines.push_back({(uint32_t)(lines[i].start - m_displayText), lines[i].consumedCount, lines[i].rect});
    // A text that ends in a newline, or none at all, has an empty line for the cursor.
    if (m_lines.empty() || (m_displayChars && m_displayText[m_displayChars - 1] == 10 &&
                            m_lines.back().start + m_lines.back().consumed >= m_displayChars)) {
        // For "ab" and a newline the added line starts at 3, consumes 0 and lies directly under
        // the first; for an empty text it starts at 0 at the top of the rect.
        float h = FrameGetFontHeight(m_frameId);
        float top = m_lines.empty() ? m_textRect.y1 : m_lines.back().rect.y0;
        m_lines.push_back({m_displayChars, 0, {m_textRect.x0, top - h, m_textRect.x0, top}});
    }
}

uint32_t CCtlEditMultiLine::LineOf(uint32_t index) const {
    for (uint32_t i = 0; i + 1 < m_lines.size(); ++i)
        if (index < m_lines[i + 1].start) return i;
    return (uint32_t)m_lines.size() - 1;
}

// The last line that still fits entirely when the page starts at first (first itself at
// least).
uint32_t CCtlEditMultiLine::LastFitting(uint32_t first) const {
    const float page = m_textRect.y1 - m_textRect.y0;
    float used = 0.0f;
    uint32_t last = first;
    for (uint32_t i = first; i < m_lines.size(); ++i) {
        used += LineHeight(i);
        // The first line is taken even if it is taller than the page. With a page of 50 and lines
        // of 20, the third brings the sum to 60, so the page ends at first + 1.
        if (used > page && i > first) break;
        last = i;
    }
    return last;
}

// The characters of the page that starts at line first, which must be a valid index into m_lines.
CharRange CCtlEditMultiLine::RangeFrom(uint32_t first) const {
    uint32_t last = LastFitting(first);
    return {m_lines[first].start, std::min(m_lines[last].start + m_lines[last].consumed, DisplayCount())};
}

// Every page move shows the same number of rows as the page on screen holds, back or
// forward, so Page Down then Page Up comes back to the same line.
void CCtlEditMultiLine::ComputeRanges(uint32_t first, uint32_t last) {
    // m_displayedChars must already hold the new view, since it stands in for a move that is not
    // possible.
    const uint32_t lineCount = (uint32_t)m_lines.size();
    const uint32_t rows = last - first + 1;
    m_lineBack = first > 0 ? RangeFrom(first - 1) : m_displayedChars;
    m_lineForward = last + 1 < lineCount ? RangeFrom(first + 1) : m_displayedChars;
    m_pageBack = first > 0 ? RangeFrom(first > rows ? first - rows : 0) : m_displayedChars;
    // This may start below the last full page; Build pulls the view back when it is adopted.
    m_pageForward = last + 1 < lineCount ? RangeFrom(std::min(first + rows, lineCount - 1)) : m_displayedChars;
    m_cursorView = RangeFrom(LineOf(m_cursorIndex));
}

// The order matters: the text rect sets the wrapping, the wrapping the lines, and the lines the
// view, on which the stored ranges and all drawing depend.
void CCtlEditMultiLine::Build(const FrameContentBuildMsg* msg) {
    const float w = msg->clientW, h = msg->clientH;
    const float fontH = FrameGetFontHeight(m_frameId);
    const float unit = FrameGetPixelUnit();
    const float reserve = m_imeLanguage != IME_LANG_NONE ? 1.2f * fontH : 0.0f;
    // The left margin leaves room for the input method's indicator, cut to the client width in a
    // narrow frame.
    m_textRect = {std::min(w, reserve), 0.0f, w, h};
    const uint32_t bar = ScrollBar();
    if (bar && FrameIsShown(bar)) {
        MathVec2 size, unbounded = {0.0f, 0.0f};
        FrameGetDesiredSize(&size, bar, &unbounded);
        const float left = m_textRect.x0;
        // The bar's width and a gap of a quarter font height come off the right: a width of 200, a
        // bar of 16 and a font height of 16 leave x1 at 180. The two max calls keep x1 from
        // passing the left edge.
        m_textRect.x1 = std::max(left, std::max(left, m_textRect.x1 - size.x) - fontH / 4);
    }
    m_textWidth = m_textRect.x1 - m_textRect.x0;
    Layout(fontH);
    const uint32_t lineCount = (uint32_t)m_lines.size();
    const float textH = m_lines.front().rect.y1 - m_lines.back().rect.y0;

    uint32_t first = 0, last = lineCount - 1;
    // When everything fits there is nothing to scroll: all stored ranges become the whole text and
    // a pending request is dropped.
    if (textH <= h) {
        if (bar) {
            CtlScrollSetSize(bar, lineCount);
            CtlScrollSetRange(bar, 0, lineCount ? lineCount - 1 : 0);
            CtlScrollSetPos(bar, 0);
        }
        m_displayedChars = {0, DisplayCount()};
        m_lineBack = m_lineForward = m_pageBack = m_pageForward = m_cursorView = m_displayedChars;
        m_requestedFirstLine = -1;
    } else {
        // The last page: the lines that fit, counted back from the end.
        uint32_t lastPage = lineCount - 1;
        float used = LineHeight(lastPage);
        while (lastPage > 0 && used + LineHeight(lastPage - 1) <= h) used += LineHeight(--lastPage);
        // A request from the bar wins over the kept view, once.
        if (m_requestedFirstLine >= 0) {
            first = std::min((uint32_t)m_requestedFirstLine, lineCount - 1);
            m_requestedFirstLine = -1;
        } else {
            first = LineOf(m_displayedChars.min);
        }
        // Keeps the view from running past the last page and leaving empty rows under the text.
        first = std::min(first, lastPage);
        last = LastFitting(first);
        // Typing moves the cursor without a key of its own (a character, Enter's newline):
        // when that took it out of the shown lines, they follow it as far as needed.
        const uint32_t cl = LineOf(std::min(m_cursorIndex, DisplayCount()));
        // Comparing with the cursor of the last build lets the wheel or bar scroll the cursor out
        // of sight without the next build pulling it back.
        if (m_cursorIndex != m_builtCursor && (cl < first || cl > last)) {
            if (cl < first) first = cl;
            while (cl > LastFitting(first) && first < lastPage) ++first;
            last = LastFitting(first);
        }
        if (bar) {
            // The range counts possible first lines, so the bar's position is itself the index of
            // the top line, the same number its position notification is read as.
            CtlScrollSetSize(bar, 1);
            CtlScrollSetRange(bar, 0, lastPage);
            CtlScrollSetPos(bar, first);
        }
        // Must precede ComputeRanges, which falls back on it.
        m_displayedChars = RangeFrom(first);
        ComputeRanges(first, last);
    }

    // The lines around the cursor and the caret's x in its line.
    const uint32_t cursor = std::min(ComputeFocus(DisplayCount()).primary, DisplayCount());
    const uint32_t cl = LineOf(cursor);
    auto range = [&](uint32_t i) { return CharRange{m_lines[i].start, m_lines[i].start + m_lines[i].consumed}; };
    m_cursorLine = range(cl);
    m_prevLine = range(cl > 0 ? cl - 1 : cl);
    m_nextLine = range(cl + 1 < lineCount ? cl + 1 : cl);
    m_caretX = PrefixWidth(m_displayText + m_lines[cl].start, cursor - m_lines[cl].start, fontH);

    // Drawing: the lines from `first` moved up to the text rect's top.
    const float shift = m_textRect.y1 - m_lines[first].rect.y1;
    auto drawnRect = [&](uint32_t i) {
        MathRect r = m_lines[i].rect;
        return MathRect{r.x0, r.y0 + shift, r.x1, r.y1 + shift};
    };
    // A layer is produced when its bit is set in the message; the same test guards the selection,
    // caret, indicator and marks below.
    if ((msg->layers >> FRAME_LAYER_TEXT) & 1) {
        FrameSendTextMsg(m_frameId, CTL_EDIT_MSG_DRAW_TEXT, m_displayText + m_displayedChars.min,
                         (int32_t)(m_displayedChars.max - m_displayedChars.min), &m_textRect, 0,
                         FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr, nullptr);
    }
    VisualFocus f = ComputeFocus(DisplayCount());
    const uint32_t selLayer = f.blinkSelection ? FRAME_LAYER_FOCUS : CTL_EDIT_LAYER_SELECTION;
    if (f.cursor != f.selection && ((msg->layers >> selLayer) & 1)) {
        // The cursor may lie on either side of the anchor, so the two are put in order, and the
        // end is held to the display text.
        uint32_t lo = std::min(f.cursor, f.selection), hi = std::min(std::max(f.cursor, f.selection), DisplayCount());
        for (uint32_t i = first; i <= last; ++i) {
            // The part of the selection on this line: 4 to 15 against a line holding 10 to 20
            // gives 10 to 15.
            uint32_t a = std::max(lo, m_lines[i].start), b = std::min(hi, m_lines[i].start + m_lines[i].consumed);
            if (a >= b) continue;
            MathRect r = drawnRect(i);
            float x0 = m_textRect.x0 + PrefixWidth(m_displayText + m_lines[i].start, a - m_lines[i].start, fontH);
            float x1 = m_textRect.x0 + PrefixWidth(m_displayText + m_lines[i].start, b - m_lines[i].start, fontH);
            // At least one pixel unit wide, so a selected character without width, such as a
            // newline, can still be seen.
            MathRect sel = {x0, r.y0, std::max(x1, x0 + unit), r.y1};
            FrameContentRequest(m_frameId, CTL_EDIT_KIND_SELECTION, 0, &sel, selLayer, nullptr);
        }
    }
    const bool cursorShown = cl >= first && cl <= last;
    if (f.showCaret && cursorShown && ((msg->layers >> FRAME_LAYER_FOCUS) & 1)) {
        MathRect r = drawnRect(cl);
        float x = m_textRect.x0 + m_caretX;
        MathRect caret = {x - unit, r.y0, x + unit, r.y1};
        FrameContentRequest(m_frameId, CTL_EDIT_KIND_CARET, 0, &caret, FRAME_LAYER_FOCUS, nullptr);
    }
    if (m_imeLanguage != IME_LANG_NONE) {
        if ((msg->layers >> CTL_EDIT_LAYER_INDICATOR) & 1) {
            float side = std::max(16.0f * unit, fontH);
            MathRect ind = {msg->outer.x0, 0.0f, msg->outer.x0 + side, side};
            FrameContentRequest(m_frameId, CTL_EDIT_KIND_IME_INDICATOR, 0, &ind, CTL_EDIT_LAYER_INDICATOR, nullptr);
        }
        // Stored before the input method's children are placed; with the cursor's line out of
        // view, the bottom of the client area is used.
        m_caretPoint = {m_textRect.x0 + m_caretX, cursorShown ? drawnRect(cl).y0 : 0.0f};
        PlaceImeChildren();
    }
    if (((msg->layers >> CTL_EDIT_LAYER_MARKS) & 1) && (m_marks.Count() || m_clauses.Count())) {
        Array<FrameTextLine> shown(32);
        for (uint32_t i = first; i <= last; ++i) {
            // AddMarksAndClauses gets the lines as drawn, with the shift applied, but still
            // pointing into the full display text.
            FrameTextLine line = {m_displayText + m_lines[i].start, m_lines[i].consumed, m_lines[i].consumed,
                                  drawnRect(i)};
            line.rect.x0 = m_textRect.x0;
            shown.Add(line);
        }
        AddMarksAndClauses(shown, m_displayText);
    }
    m_builtCursor = m_cursorIndex;
    if (m_remeasurePreferredX) {
        m_preferredX = m_caretX;
        m_remeasurePreferredX = false;
    }
}

// --- Operations ------------------------------------------------------------------------------

void CCtlEditMultiLine::Created() {
    // The defaults go out with the message so the receiver can replace them; a null scroll entry
    // means no bar is created.
    CtlEditChildProcs procs = {CtlImeCandProc, CtlImeReadingProc, CtlScrollProc};
    FrameSendMsg(m_frameId, CTL_EDIT_MSG_GET_CHILD_PROCS, nullptr, &procs);
    if (procs.scroll) {
        uint32_t bar = FrameCreate(m_frameId, 0, CTL_EDIT_CHILD_SCROLL, procs.scroll, nullptr, nullptr);
        // The bar is hidden, not left out: Build still sets its range but takes no width for it.
        if (bar && FrameIsValid(bar) && (m_style & CTL_EDIT_STYLE_NO_SCROLLBAR)) FrameShow(bar, false);
    }
    // The message and the child's creation run other handlers, so the frame is checked before it
    // is set up further.
    if (!FrameIsValid(m_frameId)) return;
    FrameAddLayoutItem(m_frameId, CTL_EDIT_CHILD_SCROLL, FRAME_LAYOUT_AREA | FRAME_LAYOUT_ALIGN_RIGHT, -1);
    FrameSetMouseFlags(m_frameId, FRAME_MOUSE_WHEEL, 0);
    MathVec2 zero = {0.0f, 0.0f};
    FrameSetChildOffset(m_frameId, &zero);
    FrameSetGamepadFlags(m_frameId, CTL_EDIT_GAMEPAD_FLAGS, 0);
}

void CCtlEditMultiLine::SetText(const char16_t* text) {
    ASSERT_TEXT(text, "text");
    m_preferredX = 0.0f;
    // The old ranges index the old text, so they are cleared along with it and the view returns to
    // the top.
    m_displayedChars = m_lineBack = m_lineForward = m_pageBack = m_pageForward = m_cursorView = {0, 0};
    m_cursorLine = m_prevLine = m_nextLine = {0, 0};
    m_requestedFirstLine = -1;
    uint32_t chars = 0;
    while (text[chars]) ++chars;
    m_text.Assign(text, chars);
    m_cursorIndex = m_selectionTermIndex = 0;
    if (m_composing) CompleteComposition();
    LengthPass(false, true);
    Refresh();
}

// The index in a line nearest to x from the text rect's left edge; a wrapped or broken
// line ends before the first character of the next.
uint32_t CCtlEditMultiLine::HitLine(uint32_t line, float x) const {
    const Line& l = m_lines[line];
    uint32_t count = l.consumed;
    // A line with start 10 and consumed 6 has its last position at 15, because 16 is already the
    // start of the next line.
    if (line + 1 < m_lines.size() && count) --count;
    return l.start + NearestBoundary(m_displayText + l.start, count, x, FrameGetFontHeight(m_frameId));
}

bool CCtlEditMultiLine::HitTest(float x, float y) {
    const uint32_t old = m_cursorIndex;
    m_remeasurePreferredX = true;
    // The hint is not part of the text, so any point in it means index 0.
    if (HintShown()) {
        m_cursorIndex = 0;
        return old != 0;
    }
    // The text may have changed since the last Build, so the lines are made afresh; the text rect
    // is still that build's.
    Layout(FrameGetFontHeight(m_frameId));
    const uint32_t first = LineOf(m_displayedChars.min);
    const float shift = m_textRect.y1 - m_lines[first].rect.y1;
    const uint32_t lastShown = LastFitting(first);
    // A point below all shown lines falls to the last of them.
    uint32_t hit = lastShown;
    for (uint32_t i = first; i <= lastShown; ++i) {
        // Lines run downwards while y grows upwards, so the first line whose bottom is not above
        // the point is hit; a point above the text hits the first shown line.
        if (y >= m_lines[i].rect.y0 + shift) {
            hit = i;
            break;
        }
    }
    m_cursorIndex = std::min(HitLine(hit, x - m_textRect.x0), m_text.Count() - 1);
    return old != m_cursorIndex;
}

void CCtlEditMultiLine::Show(const CharRange& range) {
    // The cursor stays where it is, so scrolling alone does not change the selection.
    if (range == m_displayedChars) return;
    m_displayedChars = range;
    Refresh();
}

// After a move: a cursor that left the shown lines brings them along, by one line when
// that is enough, else to the page that starts with its line.
void CCtlEditMultiLine::FollowCursor(const CharRange& near) {
    // Changes the view without refreshing, which is left to the callers. Both candidate ranges
    // date from the last Build; if the one chosen misses the moved cursor, the next Build steps on
    // until its line is shown.
    if (Shows(m_cursorIndex)) return;
    if (m_cursorIndex >= near.min && m_cursorIndex < near.max) m_displayedChars = near;
    else m_displayedChars = m_cursorView;
}

// Handles the keys whose meaning depends on lines and passes the others, and anything with Alt, to
// the single-line handler.
void CCtlEditMultiLine::KeyDown(const FrameKeyMsg* key) {
    const uint32_t mods = key->modifiers;
    const bool ctrl = (mods & EVENT_MOD_CTRL) != 0, shift = (mods & EVENT_MOD_SHIFT) != 0;
    auto finish = [&]() {
        if (!shift) m_selectionTermIndex = m_cursorIndex;
        Refresh();
        ReportSelection();
    };
    const uint32_t last = m_text.Count() - 1;
    if (!(mods & EVENT_MOD_ALT)) {
        switch (key->key) {
            case OS_INPUT_KEY_RETURN:
            case OS_INPUT_KEY_PAD_ENTER: {
                // Typing the newline can reach the parent, which may destroy the controller before
                // the Enter notification is sent.
                CAlive alive(this);
                TypeChar(10, mods);
                if (alive.Ok()) Notify(CTL_EDIT_NOTIFY_ENTER);
                return;
            }
            case OS_INPUT_KEY_END:
            case OS_INPUT_KEY_HOME: {
                // With Ctrl the base handler takes over and goes to the start or end of the whole
                // text.
                if (ctrl) break;
                const bool end = key->key == OS_INPUT_KEY_END;
                Layout(FrameGetFontHeight(m_frameId));
                const uint32_t cl = LineOf(std::min(m_cursorIndex, DisplayCount()));
                const Line& l = m_lines[cl];
                // After End, Up and Down aim at the full width and so land on line ends; after
                // Home they keep to the line starts.
                m_preferredX = end ? m_textWidth : 0.0f;
                // A line that is not the last ends before the first character of the next.
                uint32_t lineEnd = l.start + (cl + 1 < m_lines.size() && l.consumed ? l.consumed - 1 : l.consumed);
                m_cursorIndex = std::min(end ? lineEnd : l.start, last);
                finish();
                return;
            }
            case OS_INPUT_KEY_PAGE_DOWN:
                // The cursor goes to the first character of the new page, so cursor and view move
                // together.
                m_cursorIndex = std::min(m_pageForward.min, last);
                m_displayedChars = m_pageForward;
                finish();
                return;
            case OS_INPUT_KEY_PAGE_UP:
                if (!m_cursorIndex) return;
                m_cursorIndex = std::min(m_pageBack.min, last);
                m_displayedChars = m_pageBack;
                finish();
                return;
            case OS_INPUT_KEY_DOWN:
            case OS_INPUT_KEY_UP: {
                const bool down = key->key == OS_INPUT_KEY_DOWN;
                Layout(FrameGetFontHeight(m_frameId));
                uint32_t cl = LineOf(std::min(m_cursorIndex, DisplayCount()));
                // On the first or last line the target is the line itself, so the index stays
                // valid.
                uint32_t target = down ? (cl + 1 < m_lines.size() ? cl + 1 : cl) : (cl > 0 ? cl - 1 : cl);
                m_cursorIndex = std::min(HitLine(target, m_preferredX), last);
                FollowCursor(down ? m_lineForward : m_lineBack);
                finish();
                return;
            }
            default: break;
        }
    }
    // The base handler sends notifications, so the cursor and view are looked at afterwards only
    // if the controller still exists.
    CAlive alive(this);
    CCtlEdit::KeyDown(key);
    if (!alive.Ok()) return;
    if (!Shows(m_cursorIndex)) {
        FollowCursor(m_lineForward);
        Refresh();
    } else {
        m_remeasurePreferredX = true;
    }
}

void CCtlEditMultiLine::MouseWheel(const FrameMouseMsg* msg) {
    // The sign picks the direction and the size is not used: a message moves the view by at most
    // one line, however many steps it adds up to.
    float steps = CtlStepAccumAdd(&m_wheel, msg->delta);
    if (steps < 0.0f) Show(m_lineForward);
    else if (steps > 0.0f) Show(m_lineBack);
}

void CCtlEditMultiLine::ChildNotify(const FrameNotifyMsg* msg) {
    if (msg->childCode != CTL_EDIT_CHILD_SCROLL) return;
    switch (msg->notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_INC: Show(m_lineForward); break;
        case CTL_SCROLL_NOTIFY_LINE_DEC: Show(m_lineBack); break;
        case CTL_SCROLL_NOTIFY_PAGE_INC: Show(m_pageForward); break;
        case CTL_SCROLL_NOTIFY_PAGE_DEC: Show(m_pageBack); break;
        case CTL_SCROLL_NOTIFY_POSITION: {
            // The position travels in the pointer-sized p1 and is converted back to a line number.
            const int32_t line = (int32_t)(intptr_t)msg->p1;
            ASSERT_TEXT(0 <= line, "0<=(int)msg.notifyData");
            // Kept as a line until the next Build, which has fresh lines to turn it into
            // characters and limits it to the last page.
            m_requestedFirstLine = line;
            Refresh();
            break;
        }
        default: break;
    }
}

}  // namespace

// The class is local to this file, so callers get it as a CCtlEdit and work through the virtual
// operations; the object is theirs to delete.
CCtlEdit* CtlEditNewMultiLine(uint32_t frameId, uint32_t style) { return new CCtlEditMultiLine(frameId, style); }

}  // namespace ICtlEdit

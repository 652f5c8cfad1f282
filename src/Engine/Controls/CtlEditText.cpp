// The edit's text: the wiping buffer, the character filter, typing, the length rule, words
// and the clipboard.

#include <algorithm>

#include "Base/Os/Win32/OsClipboard.h"
#include "Base/Rtl/Char.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/MemClear.h"
#include "Engine/Controls/CtlEditInternal.h"

namespace ICtlEdit {

namespace {
constexpr uint32_t CTL_EDIT_TEXT_STEP = 128;  // growth of the text, in characters
}

// --- The wiping buffer ------------------------------------------------------------------------

CText::CText() : m_data(new char16_t[CTL_EDIT_TEXT_STEP]), m_capacity(CTL_EDIT_TEXT_STEP) { m_data[0] = 0; }

CText::~CText() {
    MemClearBytes(m_data, m_capacity * sizeof(char16_t));
    delete[] m_data;
}

// Grows in whole steps of 128 and never shrinks: a count of 129 gives (129 + 127) / 128 * 128 =
// 256. The rounding runs in 64 bits so that a count near the top of the range cannot wrap to a
// small buffer.
void CText::Reserve(uint32_t count) {
    if (count <= m_capacity) return;
    uint64_t want = ((uint64_t)count + CTL_EDIT_TEXT_STEP - 1) / CTL_EDIT_TEXT_STEP * CTL_EDIT_TEXT_STEP;
    ASSERT_TEXT(want <= 0x7FFFFFFF, "count");
    char16_t* grown = new char16_t[want];
    std::copy(m_data, m_data + m_count, grown);
    // The text may be a password, so the old block is cleared before it goes back to the heap. Any
    // pointer into the old block is dead from here on.
    MemClearBytes(m_data, m_capacity * sizeof(char16_t));
    delete[] m_data;
    m_data = grown;
    m_capacity = (uint32_t)want;
}

// The old text is wiped before the new one is copied, so text must not point into this buffer.
void CText::Assign(const char16_t* text, uint32_t chars) {
    Wipe();
    Insert(0, text, chars);
}

// m_count includes the terminator, which has to stay last. The largest position accepted is
// therefore m_count - 1, which appends: with "abc" the count is 4 and position 3 inserts just
// before the terminator.
void CText::Insert(uint32_t at, const char16_t* text, uint32_t chars) {
    ASSERT_TEXT(at < m_count, "at < m_text.Count()");
    Reserve(m_count + chars);
    // Source and destination overlap with the text moving up, so the copy runs from the end. It
    // carries the terminator along.
    std::copy_backward(m_data + at, m_data + m_count, m_data + m_count + chars);
    std::copy(text, text + chars, m_data + at);
    m_count += chars;
}

void CText::Remove(uint32_t at, uint32_t chars) {
    // The strict comparison keeps the terminator out of the removed range.
    ASSERT_TEXT(at + chars < m_count, "selLength < m_text.Count()");
    std::copy(m_data + at + chars, m_data + m_count, m_data + at);
    // After the shift the last characters still stand behind the new end. Removing 2 at 1 from
    // "abcd" leaves "ad" and its terminator in slots 0 to 2, and slots 3 and 4 are cleared here.
    MemClearBytes(m_data + m_count - chars, chars * sizeof(char16_t));
    m_count -= chars;
}

// count includes the terminator: cutting "abc" to 3 leaves "ab", and 1 leaves an empty text. A
// count at or above the present one changes nothing.
void CText::Truncate(uint32_t count) {
    if (count >= m_count) return;
    ASSERT_TEXT(count >= 1, "charCount >= 1");
    MemClearBytes(m_data + count, (m_count - count) * sizeof(char16_t));
    m_data[count - 1] = 0;
    m_count = count;
}

void CText::Wipe() {
    // The whole capacity is cleared, which also leaves the terminator in slot 0 that the count of
    // 1 stands for.
    MemClearBytes(m_data, m_capacity * sizeof(char16_t));
    m_count = 1;
}

// --- Watching the controller's life -----------------------------------------------------------

CAlive::CAlive(CCtlEdit* edit) : m_edit(edit), m_next(edit->m_watchers) { edit->m_watchers = this; }

CAlive::~CAlive() {
    // Once m_ok is false, m_edit is not touched again, so a watcher can outlive its edit.
    if (!m_ok) return;
    // The walk follows the links themselves, so the head needs no special case and watchers can
    // leave in any order.
    for (CAlive** at = &m_edit->m_watchers; *at; at = &(*at)->m_next)
        if (*at == this) {
            *at = m_next;
            break;
        }
}

// --- The filter ---------------------------------------------------------------------------------

char16_t CCtlEdit::Filter(char16_t c, char16_t prev, char16_t next) const {
    // The result is the character to store, or 0 to refuse it. A prev of 0 means the start of the
    // text. The steps build on each other: control characters become blanks first, so the blank
    // rules below see them too.
    const uint32_t style = m_style;
    if ((c < 32 || c == 127) && !(c == 10 && (style & CTL_EDIT_STYLE_MULTILINE))) c = u' ';

    const uint32_t caseBits = style & (CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE);
    if (caseBits == CTL_EDIT_STYLE_LOWERCASE) {
        c = CharToLowerAscii(c);
    } else if (caseBits == CTL_EDIT_STYLE_UPPERCASE) {
        c = CharToUpperAscii(c);
    } else if (caseBits) {
        // Both case bits together capitalise words: a letter at the start or after a blank goes
        // up, the others go down.
        c = (prev == 0 || IsBlank(prev)) ? CharToUpperAscii(c) : CharToLowerAscii(c);
    }

    constexpr uint32_t CHECKED = CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_NO_NEWLINE |
                                 CTL_EDIT_STYLE_NO_WHITESPACE | CTL_EDIT_STYLE_NUMERIC;
    if (!(style & CHECKED)) return c;
    if ((style & CTL_EDIT_STYLE_NO_NEWLINE) && c == 10) return 0;
    if ((style & CTL_EDIT_STYLE_NO_WHITESPACE) && IsBlank(c)) return 0;
    if ((style & CTL_EDIT_STYLE_MULTIWORD) && IsBlank(c)) {
        // Refusing a blank that has a blank on either side reduces a run to one: in "a  b" the
        // first blank goes because of its right neighbour, and the second then stands between a
        // and b and stays.
        if (prev == 0 || IsBlank(prev) || IsBlank(next)) return 0;
        return u' ';
    }
    // ALPHA and NUMERIC widen each other: with both set, a character passes if either accepts it.
    // With neither set, whatever survived the blank rules passes.
    if (!(style & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC))) return c;
    if ((style & CTL_EDIT_STYLE_ALPHA) && CharIsNameLetter(c)) return c;
    if ((style & CTL_EDIT_STYLE_NUMERIC) && c >= u'0' && c <= u'9') return c;
    return 0;
}

// --- Changing the text --------------------------------------------------------------------------

uint32_t CCtlEdit::Room() const {
    uint32_t sel = m_cursorIndex > m_selectionTermIndex ? m_cursorIndex - m_selectionTermIndex
                                                         : m_selectionTermIndex - m_cursorIndex;
    // The limit and the count both include the terminator, so they cancel out. A selection counts
    // as free because new text replaces it: limit 11, count 9 and 3 selected give 5. The sum is
    // signed because the text can exceed the limit during a composition.
    int64_t room = (int64_t)sel + m_maxCharCount - m_text.Count();
    return room > 0 ? (uint32_t)room : 0;
}

void CCtlEdit::DeleteRange(uint32_t a, uint32_t b) {
    uint32_t lo = std::min(a, b), hi = std::max(a, b);
    m_text.Remove(lo, hi - lo);
    // Cursor and selection end meet at the lower index, whichever way round the range was given.
    m_cursorIndex = m_selectionTermIndex = lo;
}

bool CCtlEdit::DeleteSelection() {
    if (m_cursorIndex == m_selectionTermIndex) return false;
    DeleteRange(m_cursorIndex, m_selectionTermIndex);
    return true;
}

void CCtlEdit::TypeChar(char16_t c, uint32_t) {
    if (m_readOnly) return;
    if (Password()) FadeCapsWarning();
    if (!Room()) return;
    char16_t prev = m_cursorIndex ? m_text[m_cursorIndex - 1] : 0;
    char16_t next = m_text[m_cursorIndex];
    // Filtering comes before anything is changed, so a refused character leaves the selection and
    // a running composition alone.
    c = Filter(c, prev, next);
    if (!c) return;
    if (m_composing) CompleteComposition();
    if (DeleteSelection()) {
        LengthPass(true, true);
        Refresh();
    }
    m_text.Insert(m_cursorIndex, &c, 1);
    ++m_cursorIndex;
    m_selectionTermIndex = m_cursorIndex;
    LengthPass(true, true);
    Refresh();
    Notify(CTL_EDIT_NOTIFY_CHANGED);
}

void CCtlEdit::LengthPass(bool typed, bool report) {
    bool changed = false;
    constexpr uint32_t REFILTER = CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE;
    // A typed character has already passed the filter, so the text is walked again only for styles
    // whose result can depend on neighbours. A composition is left unfiltered until it is
    // complete.
    if ((!typed || (m_style & REFILTER)) && !m_composing) {
        char16_t prev = 0;
        for (uint32_t i = 0; i + 1 < m_text.Count();) {
            char16_t next = m_text[i + 1];
            char16_t got = Filter(m_text[i], prev, next);
            if (!got) {
                // The next character slides into slot i, so i stays and prev remains the last
                // character kept. Positions beyond i move back with the text.
                m_text.Remove(i, 1);
                if (m_cursorIndex > i) --m_cursorIndex;
                if (m_selectionTermIndex > i) --m_selectionTermIndex;
                changed = true;
                continue;
            }
            if (got != m_text[i]) {
                m_text.Remove(i, 1);
                m_text.Insert(i, &got, 1);
                changed = true;
            }
            prev = got;
            ++i;
        }
    }
    uint32_t effective = m_text.Count();
    if (m_composing) {
        uint32_t sel = m_cursorIndex > m_selectionTermIndex ? m_cursorIndex - m_selectionTermIndex
                                                             : m_selectionTermIndex - m_cursorIndex;
        // While composing, the selected part does not count against the limit: count 12 with 3
        // selected is 9 and fits a limit of 10. At least 1 remains for the terminator.
        effective -= std::min(sel, effective - 1);
    }
    if (m_maxCharCount < effective) {
        m_text.Truncate(m_maxCharCount);
        // The cut may have removed the place where the cursor stood; the last valid position is
        // the terminator's.
        m_cursorIndex = std::min(m_cursorIndex, m_text.Count() - 1);
        m_selectionTermIndex = std::min(m_selectionTermIndex, m_text.Count() - 1);
        changed = true;
    }
    ASSERT_TEXT(m_composing || m_text.Count() <= m_maxCharCount, "m_text.Count() <= m_maxCharCount");
    if (changed || report) {
        ReportText();
        ReportSelection();
    }
}

void CCtlEdit::SetText(const char16_t* text) {
    ASSERT_TEXT(text, "text");
    uint32_t chars = 0;
    while (text[chars]) ++chars;
    m_text.Assign(text, chars);
    m_cursorIndex = m_selectionTermIndex = m_text.Count() - 1;
    // LengthPass skips its filter while m_composing is set, so the composition is finished first.
    if (m_composing) CompleteComposition();
    LengthPass(false, true);
    Refresh();
}

void CCtlEdit::SetMaxChars(uint32_t count) {
    ASSERT_TEXT(count >= 1, "charCount >= 1");
    // The limit includes the terminator: 5 allows four characters. Raising it leaves the text as
    // it is, and a cut is reported only if something changed.
    m_maxCharCount = count;
    if (count < m_text.Count()) {
        LengthPass(false, false);
        Refresh();
    }
}

void CCtlEdit::SetSelection(uint32_t cursor, uint32_t term) {
    // The terminator's index is valid and means the end of the text. cursor may lie on either side
    // of term.
    ASSERT_TEXT(cursor < m_text.Count(), "selection.cursorIndex < m_text.Count()");
    ASSERT_TEXT(term < m_text.Count(), "selection.selectionTermIndex < m_text.Count()");
    m_cursorIndex = cursor;
    m_selectionTermIndex = term;
    Refresh();
    ReportSelection();
}

uint32_t CCtlEdit::ReadLength() const {
    uint32_t length = m_text.Count() - 1;
    // The filter reduces blanks to single ones, so dropping one is enough. The stored text keeps
    // it, since the user may be about to type the next word.
    if ((m_style & CTL_EDIT_STYLE_MULTIWORD) && length && IsBlank(m_text[length - 1])) --length;
    return length;
}

// --- Words ----------------------------------------------------------------------------------------

uint32_t CCtlEdit::NextWord(uint32_t i) const {
    // Leaves the current word, then the blanks behind it: in "ab  cd" 0 leads to 4, and 4 leads to
    // the end at 6.
    const uint32_t end = m_text.Count() - 1;
    while (i < end && !IsBlank(m_text[i])) ++i;
    while (i < end && IsBlank(m_text[i])) ++i;
    return i;
}

uint32_t CCtlEdit::PrevWord(uint32_t i) const {
    while (i > 0 && IsBlank(m_text[i])) --i;
    while (i > 0 && !IsBlank(m_text[i - 1])) --i;
    // In "ab  cd" 5 leads to 4 and 3 leads to 0. A start already on the first letter of a word is
    // returned unchanged.
    return i;
}

// --- The clipboard ------------------------------------------------------------------------------

void CCtlEdit::Copy() {
    if (Password()) return;
    if (HintShown()) {
        OsClipboardSetText(m_hint.Ptr() + m_hintDecoded);
        return;
    }
    if (m_cursorIndex == m_selectionTermIndex) return;
    uint32_t lo = std::min(m_cursorIndex, m_selectionTermIndex), hi = std::max(m_cursorIndex, m_selectionTermIndex);
    // The selection is not terminated inside the text, so it is copied out and given its own
    // terminator.
    Array<char16_t> part(CTL_EDIT_TEXT_STEP);
    part.AddN(m_text.Ptr() + lo, hi - lo);
    part.Add(0);
    OsClipboardSetText(part.Ptr());
}

// True when the text changed. An empty clipboard (or one that cannot be read) changes
// nothing and says so, so the parent hears of no change that did not happen.
bool CCtlEdit::Paste() {
    if (m_readOnly || (m_style & CTL_EDIT_STYLE_NO_PASTE)) return false;
    if (m_composing) CompleteComposition();
    // Room is taken after the composition is completed, since that may change the text and the
    // selection.
    uint32_t room = Room();
    if (!room) return false;
    Array<char16_t> clip;
    OsClipboardGetText(room + 1, &clip);
    // The terminator is part of the count, hence room + 1 above and the 1 taken off here. This
    // relies on clip holding at least the terminator even when nothing was read.
    uint32_t chars = clip.Count() - 1;
    bool pasted = chars != 0;
    if (pasted) {
        DeleteSelection();
        m_text.Insert(m_cursorIndex, clip.Ptr(), chars);
        m_cursorIndex += chars;
        m_selectionTermIndex = m_cursorIndex;
        LengthPass(false, true);
        Refresh();
    }
    // What came from the clipboard may be a password the user is pasting.
    MemClearBytes(clip.Ptr(), clip.Bytes());
    return pasted;
}

}  // namespace ICtlEdit

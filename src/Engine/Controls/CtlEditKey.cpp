// The edit's keys and pointer.

#include <algorithm>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Engine/Controls/CtlEditInternal.h"
#include "Engine/Event/EventInput.h"

namespace ICtlEdit {

// Turns key presses, button presses and drags into cursor moves, selection changes and edits. The
// selection lies between m_cursorIndex, the end that moves, and m_selectionTermIndex, its anchor;
// equal values mean nothing is selected. Moves refresh the frame and then report the selection,
// while edits by key delete, run the length rule and notify the parent. Since a notification can
// destroy the controller, a CAlive is asked before members are touched again. A drag relies on the
// anchor and press point that MouseDown left behind.
void CCtlEdit::KeyDown(const FrameKeyMsg* key) {
    const uint32_t mods = key->modifiers;
    if (mods & EVENT_MOD_ALT) return;
    const bool ctrl = (mods & EVENT_MOD_CTRL) != 0, shift = (mods & EVENT_MOD_SHIFT) != 0;
    const uint32_t last = m_text.Count() - 1;
    CAlive alive(this);

    // Moves the cursor; the anchor follows unless Shift holds it.
    auto moveTo = [&](uint32_t index) {
        m_cursorIndex = index;
        if (!shift) m_selectionTermIndex = index;
        Refresh();
        ReportSelection();
    };
    // A change by a key: the length rule, then the parent hears of it (it may destroy us).
    auto changed = [&]() {
        LengthPass(true, true);
        Notify(CTL_EDIT_NOTIFY_CHANGED);
        if (alive.Ok()) Refresh();
    };

    switch (key->key) {
        case OS_INPUT_KEY_CAPS_LOCK:
            EvaluateCapsWarning();
            Refresh();
            break;
        case OS_INPUT_KEY_ESCAPE: Notify(CTL_EDIT_NOTIFY_ESCAPE); break;
        case OS_INPUT_KEY_BACKSPACE:
            if (m_readOnly) break;
            // A selection is deleted in place of the single character; the test for 0 keeps the
            // unsigned index from wrapping.
            if (!DeleteSelection() && m_cursorIndex > 0) DeleteRange(m_cursorIndex - 1, m_cursorIndex);
            changed();
            break;
        case OS_INPUT_KEY_DELETE:
            if (m_readOnly) break;
            if (!DeleteSelection() && m_cursorIndex < last) DeleteRange(m_cursorIndex, m_cursorIndex + 1);
            changed();
            break;
        case OS_INPUT_KEY_RETURN:
        case OS_INPUT_KEY_PAD_ENTER: Notify(CTL_EDIT_NOTIFY_ENTER); break;
        case OS_INPUT_KEY_TAB: Notify(CTL_EDIT_NOTIFY_TAB); break;
        case OS_INPUT_KEY_END: moveTo(last); break;
        case OS_INPUT_KEY_HOME: moveTo(0); break;
        case OS_INPUT_KEY_LEFT:
            if (ctrl) {
                // The search starts one character back, and at 0 the move to the same place still
                // drops the selection unless Shift is held.
                if (m_cursorIndex > 0) moveTo(PrevWord(m_cursorIndex - 1));
                else moveTo(m_cursorIndex);
            } else if (m_cursorIndex != m_selectionTermIndex && !shift) {
                // Without Shift a selection collapses to its near edge and no step is taken: with
                // the anchor at 3 and the cursor at 7, Left gives 3 and Right gives 7.
                moveTo(std::min(m_cursorIndex, m_selectionTermIndex));
            } else {
                moveTo(m_cursorIndex > 0 ? m_cursorIndex - 1 : 0);
            }
            break;
        case OS_INPUT_KEY_RIGHT:
            if (ctrl) {
                if (m_cursorIndex < last) moveTo(NextWord(m_cursorIndex + 1));
                else moveTo(m_cursorIndex);
            } else if (m_cursorIndex != m_selectionTermIndex && !shift) {
                moveTo(std::max(m_cursorIndex, m_selectionTermIndex));
            } else {
                moveTo(m_cursorIndex < last ? m_cursorIndex + 1 : last);
            }
            break;
        case OS_INPUT_KEY_A:
            if (ctrl) {
                m_cursorIndex = last;
                m_selectionTermIndex = 0;
                Refresh();
                ReportSelection();
            } else {
                Refresh();
            }
            break;
        case OS_INPUT_KEY_A + 2:  // C
            if (ctrl) Copy();
            break;
        case OS_INPUT_KEY_A + 21:  // V
            if (!ctrl) {
                Refresh();
            } else if (Paste()) {
                Notify(CTL_EDIT_NOTIFY_CHANGED);
                if (alive.Ok()) Refresh();
            }
            break;
        case OS_INPUT_KEY_A + 23:  // X
            if (!ctrl) {
                Refresh();
                break;
            }
            if (m_readOnly || Password() || (m_cursorIndex == m_selectionTermIndex && !HintShown())) break;
            // The copy has to come first, because DeleteSelection removes the text it reads.
            Copy();
            DeleteSelection();
            changed();
            break;
        default: break;
    }
}

void CCtlEdit::MouseDown(const FrameMouseMsg* msg) {
    // During a composition a press of any button leaves the cursor alone and at most completes the
    // composition.
    if (m_composing) {
        if (IsImeFocus() && m_imeEnabled) CompleteComposition();
        return;
    }
    if (msg->button != FRAME_BUTTON_LEFT) return;
    m_pressPoint = {msg->x, msg->y};
    if (msg->source & FRAME_POINTER_DOUBLE_CLICK) {
        // The anchor is worked out first, since the next line overwrites the cursor both searches
        // start from.
        m_selectionTermIndex = PrevWord(m_cursorIndex);
        m_cursorIndex = NextWord(m_cursorIndex);
    } else {
        HitTest(msg->x, msg->y);
        // With Shift the old anchor stays, so the click extends the selection to the hit point.
        if (!(msg->modifiers & EVENT_MOD_SHIFT)) m_selectionTermIndex = m_cursorIndex;
        if (FrameHasKeyFocus(m_frameId)) AskKeyboard();
    }
    Refresh();
    ReportSelection();
}

void CtlEditMouseMove(CCtlEdit* edit, const FrameMouseMsg* msg) {
    if (!(msg->buttonState & (1u << FRAME_BUTTON_LEFT)) || edit->m_composing) return;
    float dx = msg->x - edit->m_pressPoint.x, dy = msg->y - edit->m_pressPoint.y;
    // A move event at the press point itself is ignored; otherwise it would hit-test again and
    // replace the word a double click has just selected.
    if (dx * dx + dy * dy <= 1.1920929e-07f) return;
    // The anchor is not touched, so moving the cursor stretches the selection.
    edit->HitTest(msg->x, msg->y);
    edit->Refresh();
    edit->ReportSelection();
}

}  // namespace ICtlEdit

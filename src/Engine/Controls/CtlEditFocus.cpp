// The edit's focus, its side of the input method, the Caps Lock warning, the on-screen
// keyboard and the hint.

#include <algorithm>
#include <cmath>
#include <string>

#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlEditInternal.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/Controls/CtlImeInternal.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Event/EvtRec.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"

namespace ICtlEdit {

// Frame id of the edit that last gained the focus, 0 once it loses it. IsImeFocus compares against
// it, so that other edits do not report their text to the input method.
uint32_t s_imeFocusEdit;
bool s_keyboardEnabled;

namespace {

constexpr float CTL_EDIT_WARNING_FADE = 0.15f;  // seconds
constexpr float CTL_EDIT_WARNING_MAX_W = 200.0f;
constexpr float CTL_EDIT_WARNING_GAP = 16.0f;
constexpr uint32_t CTL_EDIT_POPUP_STYLE = 0x120;  // a popup that queues the edit when its size changes

// A rect of the edit's client space in whole screen pixels, y counted from the top.
OsInputRect ScreenPixels(uint32_t frameId, MathRect rect) {
    // Client y grows upward while the result counts from the top, so the upper edge comes from
    // rootHi and the lower from rootLo. With a unit of 1 and a screen 600 high, y from 100 to 120
    // becomes top 480 and bottom 500.
    MathVec2 lo = {rect.x0, rect.y0}, hi = {rect.x1, rect.y1}, rootLo, rootHi, screen;
    FrameMapPoint(&rootLo, frameId, &lo, 0);
    FrameMapPoint(&rootHi, frameId, &hi, 0);
    FrameGetScreenSize(&screen);
    float unit = FrameGetPixelUnit();
    return {std::floor(rootLo.x / unit), std::floor((screen.y - rootHi.y) / unit), std::floor(rootHi.x / unit),
            std::floor((screen.y - rootLo.y) / unit + 0.5f)};
}

}  // namespace

// --- The input method -------------------------------------------------------------------------

bool CCtlEdit::IsImeFocus() const { return s_imeFocusEdit == m_frameId && (m_style & CTL_EDIT_STYLE_ENABLE_IME); }

// The count passed on includes the terminator.
void CCtlEdit::ReportText() {
    if (IsImeFocus()) OsInputImeSetText(m_text.Ptr(), m_text.Count());
}

void CCtlEdit::ReportSelection() {
    if (IsImeFocus()) OsInputImeSetSelection(m_cursorIndex, m_cursorIndex, m_selectionTermIndex);
}

void CCtlEdit::ImeCommand(uint32_t command) { ICtlIme::ImeCommand(command, 0); }

void CCtlEdit::CompleteComposition() {
    if (IsImeFocus() && m_imeEnabled && m_composing) ImeCommand(IME_CMD_COMPLETE);
}

// Leaves the input method in order: the composition is cancelled, its windows are closed, then it
// is disabled. A second call returns at once, as m_imeEnabled is already false. With notify the
// owner is told, so a caller must be ready for the edit to be gone afterwards, as OnFocus is.
void CCtlEdit::StopIme(bool notify) {
    if (!m_imeEnabled) return;
    if (m_composing) {
        m_composing = false;
        m_clauses.SetCount(0);
        ImeCommand(IME_CMD_CANCEL);
    }
    if (uint32_t cand = FrameGetChild(m_frameId, CTL_EDIT_CHILD_CANDIDATES)) {
        FrameDestroy(cand);
        ImeCommand(IME_CMD_CLOSE_CANDIDATES);
    }
    if (uint32_t reading = FrameGetChild(m_frameId, CTL_EDIT_CHILD_READING)) FrameDestroy(reading);
    m_imeEnabled = false;
    ImeCommand(IME_CMD_DISABLE);
    // From here OnComposition ignores compositions that still arrive, and Build no longer keeps
    // room for the indicator.
    m_imeLanguage = IME_LANG_NONE;
    EventSetInputPair(m_imeIndicator, IME_LANG_NONE);
    if (!notify) return;
    Refresh();
    Notify(CTL_EDIT_NOTIFY_CHANGED);
}

// Replaces the whole text, cursor, selection and clauses with the record's, rather than inserting
// at the cursor. A read-only edit, or one without an active language, takes nothing.
void CCtlEdit::OnComposition(const FrameImeCompositionMsg* msg) {
    if (m_readOnly || m_imeLanguage == IME_LANG_NONE) return;
    // The record comes from the input method through the event queue (and from recordings):
    // its indices and clauses are checked against its own text before they are used.
    uint32_t chars = 0;
    while (chars < msg->textUnits && msg->text[chars]) ++chars;
    m_text.Assign(msg->text, chars);
    // Of the header, entry 0 is the cursor, 1 the selection's other end, 3 whether a composition
    // is going on and 4 whether it is a block composition.
    m_cursorIndex = std::min(msg->header[0], chars);
    m_selectionTermIndex = std::min(msg->header[1], chars);
    m_composing = msg->header[3] != 0;
    m_blockComposition = msg->header[4] != 0;
    m_clauses.SetCount(0);
    if (msg->clauses) {
        for (uint32_t i = 0; i < msg->clauseCount; ++i) {
            const uint8_t* b = msg->clauses + i * IME_CLAUSE_BYTES;
            // Reads a 32-bit value byte by byte, lowest first, so the record may lie at any
            // alignment: bytes 5, 1, 0, 0 give 261.
            auto word = [b](int i) {
                return (uint32_t)b[i * 4] | (uint32_t)b[i * 4 + 1] << 8 | (uint32_t)b[i * 4 + 2] << 16 |
                       (uint32_t)b[i * 4 + 3] << 24;
            };
            ImeClause clause = {std::min(word(0), chars), std::min(word(1), chars), word(2)};
            // A higher attribute has no colour in the clause table, and a reversed range covers
            // nothing.
            if (clause.attribute > 6 || clause.start > clause.end) continue;
            m_clauses.Add(clause);
        }
    }
    LengthPass(true, false);
    Refresh();
    Notify(CTL_EDIT_NOTIFY_CHANGED);
}

void CCtlEdit::OnImeState(const FrameImeStateMsg* msg) {
    if (msg->indicator == m_imeIndicator && msg->language == m_imeLanguage) return;
    m_imeIndicator = msg->indicator;
    m_imeLanguage = msg->language;
    Refresh();
}

void CCtlEdit::OnImeSelection(const FrameImeSelectionMsg* msg) {
    const uint32_t last = m_text.Count() - 1;
    m_cursorIndex = std::min(msg->active, last);
    // The selection's other end is whichever end is not active. For 2 to 6 with 6 active the
    // cursor is 6 and the other end 2; with 2 active they swap.
    m_selectionTermIndex = std::min(msg->end == msg->active ? msg->start : msg->end, last);
    Refresh();
}

// Serves both the reading and the candidate window, each made on its first message and then handed
// the message in p1. A close without a window does nothing.
void CCtlEdit::OnImeChild(uint32_t msgId, void* p1) {
    const bool reading = msgId == FRAME_MSG_IME_READING || msgId == FRAME_MSG_IME_READING_CLOSE;
    const uint32_t code = reading ? CTL_EDIT_CHILD_READING : CTL_EDIT_CHILD_CANDIDATES;
    uint32_t child = FrameGetChild(m_frameId, code);
    if (msgId == FRAME_MSG_IME_CAND_CLOSE || msgId == FRAME_MSG_IME_READING_CLOSE) {
        if (child) FrameDestroy(child);
        return;
    }
    // A candidate change only updates a window that is there; it does not open one.
    if (!child && msgId != FRAME_MSG_IME_CAND_CHANGE) {
        CtlEditChildProcs procs = {CtlImeCandProc, CtlImeReadingProc, CtlScrollProc};
        // Sent to the edit itself with the defaults filled in, so a subclass can replace a class
        // or clear it.
        FrameSendMsg(m_frameId, CTL_EDIT_MSG_GET_CHILD_PROCS, nullptr, &procs);
        FrameProc proc = reading ? procs.reading : procs.candidates;
        // A subclass that takes the window class away shows no such window.
        if (!proc) return;
        child = FrameCreate(m_frameId, CTL_EDIT_POPUP_STYLE, code, proc, nullptr, nullptr);
    }
    if (child && FrameIsValid(child)) FrameSendMsg(child, FRAME_MSG_EX, p1, nullptr);
}

void CCtlEdit::PlaceImeChildren() {
    // Running offset that puts the candidates to the right of the reading window when both are
    // open.
    float x = 0.0f;
    for (uint32_t code : {CTL_EDIT_CHILD_READING, CTL_EDIT_CHILD_CANDIDATES}) {
        uint32_t child = FrameGetChild(m_frameId, code);
        if (!child) continue;
        MathVec2 size, unbounded = {0.0f, 0.0f};
        FrameGetDesiredSize(&size, child, &unbounded);
        // Held inside the field where it fits: in a field 200 wide, a window of 60 at a caret of
        // 180 goes to 140. One wider than the field starts at 0. Subtracting the height hangs it
        // below the line, since y grows upward.
        MathVec2 pos = {std::max(0.0f, std::min(m_caretPoint.x, m_textWidth - size.x)) + x,
                        m_caretPoint.y - size.y};
        FrameSetRect(child, &pos, &size);
        x += size.x;
    }
    if (!IsImeFocus()) return;
    float unit = FrameGetPixelUnit(), h = FrameGetFontHeight(m_frameId);
    OsInputRect r = ScreenPixels(m_frameId, {m_caretPoint.x - unit, m_caretPoint.y, m_caretPoint.x + unit,
                                             m_caretPoint.y + h});
    OsInputImeSetCaretRect((int32_t)r.left, (int32_t)r.top, (int32_t)r.right, (int32_t)r.bottom);
}

// --- Focus --------------------------------------------------------------------------------------

void CCtlEdit::OnFocus(bool gained) {
    // The owner's answer to a notification may destroy this edit. After each one that is followed
    // by more work, alive is checked before any member is touched.
    CAlive alive(this);
    const uint32_t frameId = m_frameId;
    if (gained) {
        s_imeFocusEdit = frameId;
        // m_secretEntry pairs each begin with one end. Losing the focus goes by this flag and not
        // by Password(), so the pair still closes if the edit stops being a password field in
        // between.
        if (Password() && !m_secretEntry) {
            m_secretEntry = true;
            EvtRecSecretEntryBegin();
        }
        EvaluateCapsWarning();
        if (!m_readOnly && !(m_style & CTL_EDIT_STYLE_KEEP_SELECTION)) {
            // Selects the whole text with the cursor at its end, so typing replaces it. This has
            // to come before ReportSelection, which passes on these indices.
            m_cursorIndex = m_text.Count() - 1;
            m_selectionTermIndex = 0;
        }
        Refresh();
        Notify(CTL_EDIT_NOTIFY_FOCUS_GAINED);
        if (!alive.Ok()) return;
        if (m_style & CTL_EDIT_STYLE_ENABLE_IME) {
            if (!m_imeEnabled) {
                m_imeEnabled = true;
                ImeCommand(IME_CMD_ENABLE);
                EventSetInputPair(m_imeIndicator, IME_LANG_ENABLED);
            }
            ReportText();
            ReportSelection();
        }
        AskKeyboard();
        return;
    }
    // Cleared only while it still names this edit; if another edit has already taken the focus,
    // its claim stays.
    if (s_imeFocusEdit == frameId) s_imeFocusEdit = 0;
    if (Password()) FadeCapsWarning();
    StopIme(true);
    if (!alive.Ok()) return;
    if (m_keyboardShown) {
        m_keyboardShown = false;
        OsInputOskHide();
    }
    // The selection collapses to the cursor, which stays where it was.
    if (!(m_style & CTL_EDIT_STYLE_KEEP_SELECTION)) m_selectionTermIndex = m_cursorIndex;
    if (m_secretEntry) {
        m_secretEntry = false;
        EvtRecSecretEntryEnd();
    }
    Refresh();
    Notify(CTL_EDIT_NOTIFY_FOCUS_LOST);
}

// --- The Caps Lock warning -----------------------------------------------------------------------

void CCtlEdit::EvaluateCapsWarning() {
    if (!Password()) return;
    if (!FrameIsKeyToggled(OS_INPUT_KEY_CAPS_LOCK)) {
        FadeCapsWarning();
        return;
    }
    uint32_t child = FrameGetChild(m_frameId, CTL_EDIT_CHILD_CAPS_WARNING);
    if (!child) {
        CtlEditCapsWarning warning = {nullptr, nullptr};
        FrameSendMsg(m_frameId, CTL_EDIT_MSG_GET_CAPS_WARNING, nullptr, &warning);
        // Without a text from the class stack there is no warning at all.
        if (!warning.codedText || !warning.codedText[0]) return;
        child = FrameCreate(m_frameId, CTL_EDIT_POPUP_STYLE, CTL_EDIT_CHILD_CAPS_WARNING, CtlTextProc,
                            (void*)warning.codedText, nullptr);
        if (!child || !FrameIsValid(child)) return;
        if (warning.proc) FramePushClass(child, warning.proc, 0);
        // Starts invisible, so that the new window does not flash up before the fade.
        FrameSetOpacity(child, 0.0f);
    }
    FrameFadeOpacity(child, 0.0f, 1.0f, CTL_EDIT_WARNING_FADE, 0);
}

void CCtlEdit::FadeCapsWarning() {
    if (uint32_t child = FrameGetChild(m_frameId, CTL_EDIT_CHILD_CAPS_WARNING))
        FrameFadeOpacity(child, 1.0f, 0.0f, CTL_EDIT_WARNING_FADE, FRAME_FADE_DESTROY);
}

// --- Layout and the on-screen keyboard ------------------------------------------------------------

void CCtlEdit::OnSized(const FrameSizedMsg* msg) {
    if (uint32_t child = FrameGetChild(m_frameId, CTL_EDIT_CHILD_CAPS_WARNING)) {
        MathVec2 size, max = {CTL_EDIT_WARNING_MAX_W, 0.0f};
        FrameGetDesiredSize(&size, child, &max);
        // Left of the field with the tops level: a field starting at 300 and a warning 120 wide
        // put it at 164, after the gap of 16.
        MathVec2 pos = {msg->outer.x0 - size.x - CTL_EDIT_WARNING_GAP, msg->outer.y1 - size.y};
        FrameSetRect(child, &pos, &size);
    }
    m_textWidth = msg->clientW;
    PlaceImeChildren();
    // From now on the field has a real rect. A keyboard request that came too early was put off by
    // AskKeyboard and is made here.
    m_laidOut = true;
    if (m_keyboardPending) {
        m_keyboardPending = false;
        AskKeyboard();
    }
}

// The keyboard is given the field's rect, which does not exist before the first layout; until then
// the request is only remembered.
void CCtlEdit::AskKeyboard() {
    if (!s_keyboardEnabled) return;
    if (!m_laidOut) {
        m_keyboardPending = true;
        return;
    }
    MathRect outer;
    FrameGetRect(&outer, m_frameId);
    MathVec2 lo = {outer.x0, outer.y0}, hi = {outer.x1, outer.y1}, screen;
    FrameGetScreenSize(&screen);
    float unit = FrameGetPixelUnit();
    // The clip rect is in root space already.
    OsInputRect r = {std::floor(lo.x / unit), std::floor((screen.y - hi.y) / unit), std::floor(hi.x / unit),
                     std::floor((screen.y - lo.y) / unit + 0.5f)};
    // Set only when the keyboard really came up, so that losing the focus does not hide one this
    // edit did not show.
    if (OsInputOskShow(&r)) m_keyboardShown = true;
}

// --- The hint ------------------------------------------------------------------------------------

void CCtlEdit::SetHint(const char16_t* coded) {
    if (!coded || !coded[0]) {
        m_hint.Free();
        m_hintDecoded = 0xFFFFFFFF;
        Refresh();
        return;
    }
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UI_SCALE);
    uint32_t chars = 0;
    while (coded[chars]) ++chars;
    m_hint.Copy(coded, chars + 1);
    // Has to precede the request: an answer that arrives within the call sets this index, and
    // resetting it afterwards would lose the hint.
    m_hintDecoded = 0xFFFFFFFF;
    // The text part may answer at once, appending to the very array it would read.
    std::u16string copy(coded, chars);
    FrameTextSetString(m_frameId, copy.c_str(), 0);
}

void CCtlEdit::OnHintResolved(const FrameTextResolvedMsg* msg) {
    if (!m_hint.Count() || !msg->text) return;
    uint32_t codedCount = 0;
    while (m_hint[codedCount]) ++codedCount;
    // Cuts off any text resolved earlier, so a repeated answer replaces it instead of piling up
    // behind it. For 3 coded units the count becomes 4, and the new text starts at 4.
    m_hint.SetCount(codedCount + 1);
    m_hintDecoded = m_hint.Count();
    uint32_t chars = 0;
    while (msg->text[chars]) ++chars;
    m_hint.AddN(msg->text, chars + 1);
    // With text in the field the hint is not on show, so nothing needs redrawing.
    if (m_text.Count() < 2) Refresh();
}

// Drops the resolved text and resolves the coded hint, kept at the front of the array, once more.
// The hint stays hidden until the new answer arrives.
void CCtlEdit::OnUiScale() {
    if (!m_hint.Count()) return;
    uint32_t codedCount = 0;
    while (m_hint[codedCount]) ++codedCount;
    m_hint.SetCount(codedCount + 1);
    m_hintDecoded = 0xFFFFFFFF;
    std::u16string copy(m_hint.Ptr(), codedCount);
    FrameTextSetString(m_frameId, copy.c_str(), 0);
}

}  // namespace ICtlEdit

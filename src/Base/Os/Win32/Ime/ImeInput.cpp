#include "Base/Os/Win32/Ime/ImeInput.h"

#include "Base/Os/Win32/Ime/Ctf.h"
#include "Base/Os/Win32/Ime/ImeInputInternal.h"
#include "Base/Os/Win32/Ime/ImeInputTestHooks.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowIme.h"

// The layer's life, the device commands and what the edit reports. With text services
// present (Ctf.h) everything goes to their client; otherwise the daemon behind SDL's text
// input composes only while a window's compositions are switched on (command 1 with a
// language that has an input method), and what it commits otherwise arrives as plain
// characters.

using namespace IIme;

namespace {
Layer s_layer;
int32_t s_caret[4];
}  // namespace

Layer& IIme::Get() { return s_layer; }

void IIme::Queue(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (s_layer.queue) {
        s_layer.queue(s_layer.window, message, wParam, lParam);
        return;
    }
    ImeInputDiscard(message, lParam);
}

void IIme::QueueRecord(uint32_t kind, uint32_t a, uint32_t b, uint32_t c) {
    Queue(IME_MSG_RECORD, (uintptr_t)((uint64_t)kind << 32 | a), (intptr_t)((uint64_t)c << 32 | b));
}

void IIme::QueueState(bool open) { QueueRecord(IME_KIND_STATE, 0, open ? 1 : 0, s_layer.language); }

// --- Life of the device window ------------------------------------------------------------

void ImeInputStart(ImeInputQueueProc queue, uint32_t language) {
    s_layer.queue = queue;
    s_layer.language = language <= IME_LANG_JAPANESE ? language : IME_LANG_NONE;
    s_layer.started = true;
    s_layer.enabled = false;
    s_layer.ownUi = true;
    ResetState(&s_layer.comp);
    s_layer.tsf = CtfStart();
}

void ImeInputAttachWindow(HWindow window) {
    s_layer.window = window;
    WindowImeSetComposing(window, false);
    if (s_layer.tsf && !CtfAttachWindow(window)) {
        // Half-attached text services are no use: the SDL path takes over.
        CtfShutdown();
        s_layer.tsf = false;
    }
}

void ImeInputShutdown(HWindow window) {
    WindowImeSetComposing(window, false);
    if (window != s_layer.window) return;
    if (s_layer.tsf) CtfShutdown();
    s_layer.tsf = false;
    s_layer.window = nullptr;
    s_layer.enabled = false;
    s_layer.started = false;
    ResetState(&s_layer.comp);
    // The arrays' storage goes too: nothing of the edit's text outlives the window.
    s_layer.comp.text.SetCapacity(0, 0);
    s_layer.comp.clauses.SetCapacity(0, 0);
}

void ImeInputSetOwnUi(bool uiLess) {
    if (s_layer.tsf) CtfSetOwnUi(uiLess);
    s_layer.ownUi = !uiLess;
}

bool ImeInputPeekMessage(WindowMsg* msg) { return s_layer.tsf ? CtfPeekMessage(msg) : WindowPeekMessage(msg); }

int32_t ImeInputGetMessage(WindowMsg* msg, bool* consumed) {
    if (s_layer.tsf) return CtfGetMessage(msg, consumed);
    // The daemon takes the keys it composes with before SDL reports them: none to eat here.
    *consumed = false;
    return WindowGetMessage(msg);
}

void ImeInputSetFocus(HWindow) {
    if (s_layer.tsf) CtfSetFocus();
}
void ImeInputKillFocus(HWindow) {
    if (s_layer.tsf) CtfSetFocus();
}

// --- Device commands ------------------------------------------------------------------------

void ImeInputDisable(HWindow window) {
    s_layer.enabled = false;
    if (s_layer.tsf) {
        CtfDisable();
        return;
    }
    WindowImeSetComposing(window, false);
}

void ImeInputEnable(HWindow window) {
    s_layer.enabled = true;
    if (s_layer.tsf) {
        CtfEnable();
        return;
    }
    WindowImeSetComposing(window, s_layer.started && s_layer.language != IME_LANG_NONE);
    WindowImeSetRect(window, s_caret[0], s_caret[1], s_caret[2], s_caret[3]);
    QueueState(true);
}

// The daemon's candidate list is its own window: nothing to close or choose in it from here.
// Text services page their lists by the page keys, so choosing a page does nothing there.
void ImeInputCloseCandidates(HWindow, uint32_t) {
    if (s_layer.tsf) CtfCloseCandidates();
}
void ImeInputSelectCandidate(HWindow, uint32_t, uint32_t candidate) {
    if (s_layer.tsf) CtfSelectCandidate(candidate);
}
void ImeInputSelectCandidatePage(HWindow, uint32_t, uint32_t) {}

namespace {

// Ends the running composition: text services end theirs; over SDL the daemon forgets its
// pre-edit, which the layer drops (cancel) or keeps as typed text (complete, since SDL cannot
// ask the daemon to commit it), telling the edit through a composition record.
void EndComposition(HWindow window, bool keepText) {
    if (s_layer.tsf) {
        CtfTerminateComposition();
        return;
    }
    CompositionState& state = s_layer.comp;
    WindowImeReset(window);
    if (!state.composing) return;
    if (!keepText) state.replaceEnd = Replace(&state, nullptr, 0);
    state.replaceStart = state.cursor = state.replaceEnd;
    state.composing = state.block = 0;
    state.clauses.SetCount(0);
    Queue(IME_MSG_COMPOSITION, 0, (intptr_t)BuildComposition(state));
}

}  // namespace

void ImeInputCancelComposition(HWindow window) { EndComposition(window, false); }
void ImeInputCompleteComposition(HWindow window) { EndComposition(window, true); }

// --- From the edit ---------------------------------------------------------------------------

// No key can be pressed for the daemon's own candidate window from here; text services
// take the key press directly.
void ImeInputPressPageDown() {
    if (s_layer.tsf) CtfPressKey(VK_NEXT);
}
void ImeInputPressPageUp() {
    if (s_layer.tsf) CtfPressKey(VK_PRIOR);
}

void ImeInputSetText(const char16_t* text, uint32_t chars) {
    ASSERT_TEXT(text && chars, "text");
    CompositionState& state = s_layer.comp;
    state.text.Copy(text, chars);
    state.text[chars - 1] = 0;
    if (s_layer.tsf) CtfSetText(text, chars);
}

void ImeInputSetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    s_caret[0] = left;
    s_caret[1] = top;
    s_caret[2] = right;
    s_caret[3] = bottom;
    if (s_layer.tsf) CtfSetCaretRect(left, top, right, bottom);
    if (s_layer.enabled && s_layer.window) WindowImeSetRect(s_layer.window, left, top, right, bottom);
}

void ImeInputSetSelection(uint32_t active, uint32_t a, uint32_t b) {
    CompositionState& state = s_layer.comp;
    state.cursor = active;
    state.replaceStart = a < b ? a : b;
    state.replaceEnd = a < b ? b : a;
    if (s_layer.tsf) CtfSetSelection(active, a, b);
}

// --- Tests ------------------------------------------------------------------------------------

const char16_t* ImeInputTestGetText() { return s_layer.comp.text.Count() ? s_layer.comp.text.Ptr() : u""; }

void ImeInputTestGetSelection(uint32_t* cursor, uint32_t* start, uint32_t* end) {
    *cursor = s_layer.comp.cursor;
    *start = s_layer.comp.replaceStart;
    *end = s_layer.comp.replaceEnd;
}

void ImeInputTestGetCaretRect(int32_t rect[4]) {
    for (int i = 0; i < 4; ++i) rect[i] = s_caret[i];
}

void ImeInputTestReset() {
    s_layer.comp.text.SetCapacity(0, 0);
    s_layer.comp.clauses.SetCapacity(0, 0);
    s_layer.comp.replaceStart = s_layer.comp.replaceEnd = s_layer.comp.cursor = 0;
    for (int i = 0; i < 4; ++i) s_caret[i] = 0;
}

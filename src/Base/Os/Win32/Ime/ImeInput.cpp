#include "Base/Os/Win32/Ime/ImeInput.h"

#include "Base/Os/Win32/Ime/ImeInputInternal.h"
#include "Base/Os/Win32/Ime/ImeInputTestHooks.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowIme.h"

// The layer's life, the device commands and what the edit reports. The daemon behind SDL's
// text input composes only while a window's compositions are switched on (command 1 with a
// language that has an input method); otherwise what it commits arrives as plain characters.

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
}

void ImeInputAttachWindow(HWindow window) {
    s_layer.window = window;
    WindowImeSetComposing(window, false);
}

void ImeInputShutdown(HWindow window) {
    WindowImeSetComposing(window, false);
    if (window != s_layer.window) return;
    s_layer.window = nullptr;
    s_layer.enabled = false;
    s_layer.started = false;
    ResetState(&s_layer.comp);
    // The arrays' storage goes too: nothing of the edit's text outlives the window.
    s_layer.comp.text.SetCapacity(0, 0);
    s_layer.comp.clauses.SetCapacity(0, 0);
}

void ImeInputSetOwnUi(bool uiLess) { s_layer.ownUi = !uiLess; }

bool ImeInputPeekMessage(WindowMsg* msg) { return WindowPeekMessage(msg); }

int32_t ImeInputGetMessage(WindowMsg* msg, bool* consumed) {
    // The daemon takes the keys it composes with before SDL reports them: none to eat here.
    *consumed = false;
    return WindowGetMessage(msg);
}

void ImeInputSetFocus(HWindow) {}
void ImeInputKillFocus(HWindow) {}

// --- Device commands ------------------------------------------------------------------------

void ImeInputDisable(HWindow window) {
    s_layer.enabled = false;
    WindowImeSetComposing(window, false);
}

void ImeInputEnable(HWindow window) {
    s_layer.enabled = true;
    WindowImeSetComposing(window, s_layer.started && s_layer.language != IME_LANG_NONE);
    WindowImeSetRect(window, s_caret[0], s_caret[1], s_caret[2], s_caret[3]);
    QueueState(true);
}

// The daemon's candidate list is its own window: nothing to close or choose in it from here.
void ImeInputCloseCandidates(HWindow, uint32_t) {}
void ImeInputSelectCandidate(HWindow, uint32_t, uint32_t) {}
void ImeInputSelectCandidatePage(HWindow, uint32_t, uint32_t) {}

void ImeInputCancelComposition(HWindow window) {
    CompositionState& state = s_layer.comp;
    WindowImeReset(window);
    if (!state.composing) return;
    // The pre-edit goes; the edit learns it through a composition record.
    state.replaceEnd = Replace(&state, nullptr, 0);
    state.replaceStart = state.cursor = state.replaceEnd;
    state.composing = state.block = 0;
    state.clauses.SetCount(0);
    Queue(IME_MSG_COMPOSITION, 0, (intptr_t)BuildComposition(state));
}

void ImeInputCompleteComposition(HWindow window) {
    CompositionState& state = s_layer.comp;
    WindowImeReset(window);
    if (!state.composing) return;
    // The pre-edit stays as typed text: SDL cannot ask the daemon to commit it.
    state.replaceStart = state.cursor = state.replaceEnd;
    state.composing = state.block = 0;
    state.clauses.SetCount(0);
    Queue(IME_MSG_COMPOSITION, 0, (intptr_t)BuildComposition(state));
}

// --- From the edit ---------------------------------------------------------------------------

// No key can be pressed for the daemon's own candidate window from here.
void ImeInputPressPageDown() {}
void ImeInputPressPageUp() {}

void ImeInputSetText(const char16_t* text, uint32_t chars) {
    ASSERT_TEXT(text && chars, "text");
    CompositionState& state = s_layer.comp;
    state.text.Copy(text, chars);
    state.text[chars - 1] = 0;
}

void ImeInputSetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    s_caret[0] = left;
    s_caret[1] = top;
    s_caret[2] = right;
    s_caret[3] = bottom;
    if (s_layer.enabled && s_layer.window) WindowImeSetRect(s_layer.window, left, top, right, bottom);
}

void ImeInputSetSelection(uint32_t active, uint32_t a, uint32_t b) {
    CompositionState& state = s_layer.comp;
    state.cursor = active;
    state.replaceStart = a < b ? a : b;
    state.replaceEnd = a < b ? b : a;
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

#include "Platform/Window/WindowIme.h"

#include "Platform/Utf8/Utf8.h"
#include "Platform/Window/WindowImeInternal.h"
#include "Platform/Window/WindowInternal.h"

namespace {

// The one composition SDL's text input carries. Window thread only.
struct Composition {
    HWindow window;  // the window compositions are on for, null when off
    bool composing;  // a pre-edit is showing
    char16_t comp[WINDOW_IME_MAX_CHARS + 1];  // terminated
    uint32_t compChars;
    uint32_t cursor;
    char16_t result[WINDOW_IME_MAX_CHARS + 1];
    uint32_t resultChars;
};
Composition s_comp;

// The units the first points code points of a UTF-16 text take.
uint32_t UnitsOfPoints(const char16_t* text, uint32_t units, uint32_t points) {
    uint32_t u = 0;
    for (uint32_t p = 0; p < points && u < units; ++p)
        u += text[u] >= 0xD800 && text[u] < 0xDC00 && u + 1 < units ? 2 : 1;
    return u;
}

// Stopping and starting SDL's text input is its only way to make the daemon drop a pre-edit.
void ResetDaemon() {
    if (!SDL_IsTextInputActive()) return;
    SDL_StopTextInput();
    SDL_StartTextInput();
}

}  // namespace

void IWindow::ImeTranslateEditing(HWindow window, const char* text, int32_t start) {
    if (!window || window != s_comp.window) return;
    s_comp.compChars = Utf8ToUtf16(s_comp.comp, WINDOW_IME_MAX_CHARS + 1, text);
    s_comp.cursor = UnitsOfPoints(s_comp.comp, s_comp.compChars, start > 0 ? (uint32_t)start : 0);
    if (!s_comp.composing) {
        // The daemon clears an empty pre-edit it never showed: nothing to report.
        if (!s_comp.compChars) return;
        s_comp.composing = true;
        Post(window, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    Post(window, WM_IME_COMPOSITION, 0, WINDOW_IME_COMP_STRING | WINDOW_IME_CURSOR_POS);
    if (s_comp.compChars) return;
    s_comp.composing = false;
    Post(window, WM_IME_ENDCOMPOSITION, 0, 0);
}

bool IWindow::ImeTranslateText(HWindow window, const char* text) {
    if (!window || window != s_comp.window || !s_comp.composing) return false;
    // Committed while a pre-edit shows: the text takes the pre-edit's place.
    s_comp.resultChars = Utf8ToUtf16(s_comp.result, WINDOW_IME_MAX_CHARS + 1, text);
    s_comp.compChars = s_comp.cursor = 0;
    s_comp.composing = false;
    Post(window, WM_IME_COMPOSITION, 0, WINDOW_IME_RESULT_STRING);
    Post(window, WM_IME_ENDCOMPOSITION, 0, 0);
    return true;
}

void WindowImeSetComposing(HWindow window, bool composing) {
    HWindow target = composing ? window : nullptr;
    if (!composing && window != s_comp.window) return;
    if (target == s_comp.window) return;
    if (s_comp.composing) ResetDaemon();
    s_comp = {};
    s_comp.window = target;
}

void WindowImeSetRect(HWindow window, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!IWindow::SdlWindow(window) || IWindow::DisplayLost()) return;
    SDL_Rect rect = {left, top, right > left ? right - left : 1, bottom > top ? bottom - top : 1};
    SDL_SetTextInputRect(&rect);
}

void WindowImeReset(HWindow window) {
    if (window != s_comp.window) return;
    if (s_comp.composing) ResetDaemon();
    s_comp.composing = false;
    s_comp.compChars = s_comp.cursor = s_comp.resultChars = 0;
}

uint32_t WindowImeGetString(HWindow window, intptr_t which, char16_t* dst, uint32_t max) {
    if (!window || window != s_comp.window) return 0;
    const char16_t* src = which == WINDOW_IME_COMP_STRING     ? s_comp.comp
                          : which == WINDOW_IME_RESULT_STRING ? s_comp.result
                                                              : nullptr;
    if (!src) return 0;
    uint32_t chars = which == WINDOW_IME_COMP_STRING ? s_comp.compChars : s_comp.resultChars;
    if (chars > max) chars = max;
    for (uint32_t i = 0; i < chars; ++i) dst[i] = src[i];
    return chars;
}

uint32_t WindowImeGetCursor(HWindow window) { return window && window == s_comp.window ? s_comp.cursor : 0; }

bool WindowImeIsComposing(HWindow window) { return window && window == s_comp.window && s_comp.composing; }

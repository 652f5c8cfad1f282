#include "Base/Os/Win32/Ime/ImeInput.h"

#include "Base/Os/Win32/Ime/ImeInputTestHooks.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Platform/Window/Window.h"

// Without an input method: no message is filtered or taken and the input method's
// messages give no events. The focused edit's text and selection are kept, as the copy a
// composition would be applied to.

uint32_t ImeInputFilterMessage(const OsInputMsg*) { return 0; }

bool ImeInputPeekMessage(WindowMsg* msg) { return WindowPeekMessage(msg); }

int32_t ImeInputGetMessage(WindowMsg* msg, bool* consumed) {
    *consumed = false;
    return WindowGetMessage(msg);
}

bool ImeInputTranslateMessage(const OsInputMsg* osMsg, OsInputEvent*) {
    ASSERT(osMsg);
    return false;
}

bool ImeInputTranslateAppMessage(const OsInputMsg* osMsg, OsInputEvent*) {
    ASSERT(osMsg);
    return false;
}

void ImeInputInit() {}
void ImeInputAttach(HWindow) {}
void ImeInputDetach(HWindow) {}
void ImeInputSetFullScreen(bool) {}
void ImeInputDisable(HWindow) {}
void ImeInputEnable(HWindow) {}
void ImeInputCloseCandidates(HWindow, uint32_t) {}
void ImeInputSelectCandidate(HWindow, uint32_t, uint32_t) {}
void ImeInputSelectCandidatePage(HWindow, uint32_t, uint32_t) {}
void ImeInputCancelComposition(HWindow) {}
void ImeInputCompleteComposition(HWindow) {}

void ImeInputSetFocus(HWindow) {}
void ImeInputKillFocus(HWindow) {}
void ImeInputPressPageDown() {}
void ImeInputPressPageUp() {}

namespace {
// The composition state's text and replaced range. Game thread only.
Array<char16_t> s_imeText(256);
uint32_t s_imeCursor, s_imeReplaceStart, s_imeReplaceEnd;
int32_t s_imeCaret[4];
}  // namespace

void ImeInputSetText(const char16_t* text, uint32_t chars) {
    ASSERT_TEXT(text && chars, "text");
    s_imeText.Copy(text, chars);
    s_imeText[chars - 1] = 0;
}

void ImeInputSetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    s_imeCaret[0] = left;
    s_imeCaret[1] = top;
    s_imeCaret[2] = right;
    s_imeCaret[3] = bottom;
}

uint32_t ImeInputSetTextRect(int32_t, int32_t, int32_t, int32_t) { return 0; }

uint32_t ImeInputSetSelection(uint32_t a, uint32_t anchor, uint32_t caret) {
    s_imeCursor = a;
    s_imeReplaceStart = anchor < caret ? anchor : caret;
    s_imeReplaceEnd = anchor < caret ? caret : anchor;
    return 0;
}

const char16_t* ImeInputTestGetText() { return s_imeText.Count() ? s_imeText.Ptr() : u""; }

void ImeInputTestGetSelection(uint32_t* cursor, uint32_t* start, uint32_t* end) {
    *cursor = s_imeCursor;
    *start = s_imeReplaceStart;
    *end = s_imeReplaceEnd;
}

void ImeInputTestGetCaretRect(int32_t rect[4]) {
    for (int i = 0; i < 4; ++i) rect[i] = s_imeCaret[i];
}

void ImeInputTestReset() {
    s_imeText.SetCount(0);
    s_imeCursor = s_imeReplaceStart = s_imeReplaceEnd = 0;
    for (int32_t& v : s_imeCaret) v = 0;
}

#include "Base/Os/Win32/Ime/ImeInput.h"

#include "Base/Rtl/Err.h"
#include "Platform/Window/Window.h"

// Without an input method: no message is filtered or taken, the input method's messages
// give no events, and the edit controls' text has nowhere to go.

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
void ImeInputSetText(const char16_t*, uint32_t) {}
uint32_t ImeInputSetTextRect(int32_t, int32_t, int32_t, int32_t) { return 0; }
uint32_t ImeInputSetSelection(uint32_t, uint32_t, uint32_t) { return 0; }

#include "Base/Rtl/Mem.h"
#include "Game/Ui/Ui.h"

// The start record as the game start filled it. Its password is a secret: it lives here only
// until it has been handed on, and never longer than the UI.

namespace {

UiStartRecord s_start;

}  // namespace

void UiStartKeepRecord(const UiStartRecord* record) { s_start = *record; }

const UiStartRecord* UiGetStartRecord() { return &s_start; }

void UiStartWipePassword() { MemZero(s_start.password, sizeof(s_start.password)); }

// A knob in place of the interface's language rule (Game/Ui/UiLanguage.h) for windows that
// only ask whether the current text language may be used and put the alternate one in force:
// the answer and its reason are the knob's, and the switches go to the call log
// (support/CallLog.h) as "LanguageAlternate" and "LanguageRestore".
#pragma once

#include <cstdint>

struct FakeUiLanguageKnobs {
    uint32_t current = 0;  // UiLanguageGetCurrent, any use
    bool allowed = true;   // UiLanguageIsAllowed
    uint32_t reason = 0;   // its reason when not
};

extern FakeUiLanguageKnobs g_fakeUiLanguage;

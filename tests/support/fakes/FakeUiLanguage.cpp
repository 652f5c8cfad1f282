#include "support/fakes/FakeUiLanguage.h"

#include "Game/Ui/UiLanguage.h"
#include "support/CallLog.h"

FakeUiLanguageKnobs g_fakeUiLanguage;

uint32_t UiLanguageGetCurrent(uint32_t) { return g_fakeUiLanguage.current; }

bool UiLanguageIsAllowed(uint32_t, uint32_t, uint32_t* reason) {
    if (reason) *reason = g_fakeUiLanguage.allowed ? UI_LANGUAGE_REASON_NONE : g_fakeUiLanguage.reason;
    return g_fakeUiLanguage.allowed;
}

void UiLanguageUseAlternate() { CallLogAdd("LanguageAlternate"); }
void UiLanguageReleaseOverrides() { CallLogAdd("LanguageRestore"); }

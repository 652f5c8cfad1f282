// The two languages of the interface: text (use 0), in which coded text is resolved, and
// audio (use 1) of spoken dialogue. Each has a primary language kept in the preferences and
// a temporary override the alternate-language key shows while held. One rule decides which
// languages may be used, by use, UI state, the installation's and the account's territory.
// Interactive thread only.
#pragma once

#include <cstdint>

constexpr uint32_t LANGUAGE_USES = 2;
constexpr uint32_t LANGUAGE_USE_TEXT = 0;
constexpr uint32_t LANGUAGE_USE_AUDIO = 1;
constexpr uint32_t UI_LANGUAGES = 18;              // LANGUAGES of the game's tables
constexpr uint32_t UI_LANGUAGE_NONE = 0xFFFFFFFF;  // no primary or override set

// Why a language was refused.
enum UiLanguageReason : uint32_t {
    UI_LANGUAGE_REASON_NONE = 0,
    UI_LANGUAGE_REASON_TERRITORY = 1,    // language 7 outside account territories 5 and 6
    UI_LANGUAGE_REASON_NOT_OFFERED = 2,  // not offered for the use
    UI_LANGUAGE_REASON_STORE = 3,        // not offered in the store
    UI_LANGUAGE_REASON_ACCOUNT = 4,      // refused in account territories 5 and 6
};

// Fatal for a use past 1 ("(unsigned)use < LANGUAGE_USES").
uint32_t UiLanguageGet(uint32_t use);
uint32_t UiLanguageGetCurrent(uint32_t use);  // the override when set, else the primary
// Whether the language may be used now; a language of 18 or more (or none) may not, with
// reason "not offered". reason may be null.
bool UiLanguageIsAllowed(uint32_t language, uint32_t use, uint32_t* reason);
// The same, and when allowed it becomes the use's primary language.
bool UiLanguageTrySet(uint32_t language, uint32_t use, uint32_t* reason);
// Fatal for a language of 18 or more ("ValidateLanguage(language)"). The override of the
// use is dropped; text goes to the preference, the text engine, the network, URL and
// mission clients and the frame system; audio to the mission client and the preference.
void UiLanguageSet(uint32_t language, uint32_t use);
uint32_t UiLanguageGetAlternate();
void UiLanguageApplyAlternate();
void UiLanguageShowAlternate();     // the alternate-language key pressed
void UiLanguageReleaseOverrides();  // and released
void UiLanguageSetOverride(uint32_t language, uint32_t otherLanguage, uint32_t use);
void UiLanguageUseAlternate();
bool UiLanguageIsSpecial(uint32_t language);
// The start-up's choice: the stored text language when allowed, else the first allowed of
// 0 to 10; the audio language likewise (the text language when the preference asks for it).
// A stored language out of range counts as refused. A use nothing passes for keeps none.
void UiLanguageStart();
// Forgets both uses (UI stop; tests).
void UiLanguageReset();
// Gives the text engine its download hook and the string files of the twelve text languages.
void UiLanguageRegisterTextFiles();

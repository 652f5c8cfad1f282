/*
 * Keeps a primary and an override language for text and for audio, and passes changes on to the
 * text engine, frame system, clients and preferences. UiLanguageIsAllowed weighs use, UI state and
 * territory, while UiLanguageSet checks only the ranges, so a caller that wants the rule applied
 * goes through UiLanguageTrySet. An override changes what UiLanguageGetCurrent returns without
 * touching the stored preference, and releasing it brings the primary back. UiLanguageStart fills
 * the two static arrays, text before audio, since audio may follow text.
 */
#include "Game/Ui/UiLanguage.h"

#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Err.h"
#include "Base/Services/Url.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Text/Text.h"
#include "Game/Lang/Lang.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"

// The rule first, then the primary languages and the overrides the key shows.

namespace {

constexpr uint32_t UI_LANGUAGE_ENGLISH = 0;
constexpr uint32_t UI_LANGUAGE_SPECIAL = 7;  // offered for audio only, in its own territories
constexpr uint32_t UI_LANGUAGE_MENU_LAST = 10;
// The frame system's language notice: flag 2 keeps the font family, 1 more for English.
constexpr uint32_t UI_NOTICE_KEEP_FONT = 2;

uint32_t s_primary[LANGUAGE_USES] = {UI_LANGUAGE_NONE, UI_LANGUAGE_NONE};
uint32_t s_override[LANGUAGE_USES] = {UI_LANGUAGE_NONE, UI_LANGUAGE_NONE};

void CheckUse(uint32_t use) { ASSERT_TEXT(use < LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES"); }

// The comparison is unsigned, so UI_LANGUAGE_NONE (0xFFFFFFFF) is out of range too and needs no
// test of its own.
bool Valid(uint32_t language) { return language < UI_LANGUAGES; }

bool Refuse(uint32_t* reason, uint32_t why) {
    if (reason) *reason = why;
    return false;
}

// Territories 5 and 6 allow only the special language and English, and those only for audio.
bool RestrictedTerritory(int32_t territory) { return territory == 5 || territory == 6; }
// For text this leaves nothing: UiLanguageIsAllowed has already refused language 7 for text when
// it asks here, so in territories 5 and 6 each text language is refused.
bool RestrictedAllows(uint32_t language, uint32_t use) {
    if (use == LANGUAGE_USE_AUDIO) return language == UI_LANGUAGE_SPECIAL || language == UI_LANGUAGE_ENGLISH;
    return language == UI_LANGUAGE_SPECIAL;
}

void Notice(uint32_t language) {
    FrameSetUiScale(language, UI_NOTICE_KEEP_FONT | (language == UI_LANGUAGE_ENGLISH ? 1u : 0u));
}

void SetTextOverride(uint32_t language) {
    s_override[LANGUAGE_USE_TEXT] = language;
    TextSetLanguage(language);
    Notice(language);
}

// The first language of 0 to 10 the rule lets the use have, else none.
uint32_t FirstAllowed(uint32_t use) {
    for (uint32_t language = 0; language <= UI_LANGUAGE_MENU_LAST; ++language)
        if (UiLanguageIsAllowed(language, use, nullptr)) return language;
    return UI_LANGUAGE_NONE;
}

void StartUse(uint32_t stored, uint32_t use) {
    // A stored language out of range is no language: it falls back like a refused one.
    if (UiLanguageTrySet(stored, use, nullptr)) return;
    uint32_t fallback = FirstAllowed(use);
    if (fallback != UI_LANGUAGE_NONE) UiLanguageSet(fallback, use);
}

}  // namespace

uint32_t UiLanguageGet(uint32_t use) {
    CheckUse(use);
    return s_primary[use];
}

uint32_t UiLanguageGetCurrent(uint32_t use) {
    CheckUse(use);
    return s_override[use] != UI_LANGUAGE_NONE ? s_override[use] : s_primary[use];
}

bool UiLanguageIsAllowed(uint32_t language, uint32_t use, uint32_t* reason) {
    CheckUse(use);
    if (reason) *reason = UI_LANGUAGE_REASON_NONE;
    // Offered for the use at all.
    if (!Valid(language)) return Refuse(reason, UI_LANGUAGE_REASON_NOT_OFFERED);
    // Text may have any valid language but 7; audio has 0 to 5 and 7. Language 8, for example,
    // passes for text and is refused for audio.
    if (use == LANGUAGE_USE_TEXT ? language == UI_LANGUAGE_SPECIAL : !(language < 6 || language == UI_LANGUAGE_SPECIAL))
        return Refuse(reason, UI_LANGUAGE_REASON_NOT_OFFERED);
    uint32_t state = UiGetState();
    // In these two states the installation's territory decides, and a refusal keeps the reason
    // NONE; in the others the account's territory does.
    if (state == UI_STATE_LOGIN || state == UI_STATE_NONE) {
        if (RestrictedTerritory(InGetTerritory()) && !RestrictedAllows(language, use))
            return Refuse(reason, UI_LANGUAGE_REASON_NONE);
        return true;
    }
    if (MissionCliIsGameMaster()) return true;
    // This leaves 0 to 5 and 7 to 10 in the store. It precedes the account test, so the store
    // reason wins when both would refuse.
    if (state == UI_STATE_STORE && (language >= 11 || language == 6)) return Refuse(reason, UI_LANGUAGE_REASON_STORE);
    int32_t account = (int32_t)NetGameClientGetAccountTerritory();
    if (RestrictedTerritory(account))
        return RestrictedAllows(language, use) || Refuse(reason, UI_LANGUAGE_REASON_ACCOUNT);
    if (language == UI_LANGUAGE_SPECIAL) return Refuse(reason, UI_LANGUAGE_REASON_TERRITORY);
    return true;
}

bool UiLanguageTrySet(uint32_t language, uint32_t use, uint32_t* reason) {
    if (!UiLanguageIsAllowed(language, use, reason)) return false;
    UiLanguageSet(language, use);
    return true;
}

void UiLanguageSet(uint32_t language, uint32_t use) {
    ASSERT_TEXT(Valid(language), "ValidateLanguage(language)");
    CheckUse(use);
    // An unchanged primary ends here: nothing is stored or sent again, and an override in place
    // stays.
    if (s_primary[use] == language) return;
    s_primary[use] = language;
    s_override[use] = UI_LANGUAGE_NONE;
    if (use == LANGUAGE_USE_TEXT) {
        PrSetValue(PREF_VALUE_LANGUAGE, language);
        TextSetLanguage(language);
        if (language <= UI_LANGUAGE_MENU_LAST) NetGameClientSetLanguage(language);
        UrlSetLanguage((int32_t)language);
        MissionCliSetLanguage(language);
        FrameSetUiScale(language, 0);
    } else {
        MissionCliSetSecondLanguage(language);
        PrSetValue(PREF_VALUE_LANGUAGE_AUDIO, language);
    }
}

// The system's language when text may use it, else the first allowed. If none is allowed the
// system's comes back all the same, so callers must test the result.
uint32_t UiLanguageGetAlternate() {
    uint32_t os = OsGetUserLanguage();
    if (UiLanguageIsAllowed(os, LANGUAGE_USE_TEXT, nullptr)) return os;
    uint32_t first = FirstAllowed(LANGUAGE_USE_TEXT);
    return first != UI_LANGUAGE_NONE ? first : os;
}

void UiLanguageApplyAlternate() {
    uint32_t text = UiLanguageGetAlternate();
    ASSERT_TEXT(Valid(text), "ValidateLanguage(language)");
    UiLanguageSet(text, LANGUAGE_USE_TEXT);
    uint32_t audio = LangIsAvailable(text) ? text : LangGetValidated(text);
    ASSERT_TEXT(Valid(audio), "ValidateLanguage(language)");
    UiLanguageSet(audio, LANGUAGE_USE_AUDIO);
}

void UiLanguageShowAlternate() {
    uint32_t current = UiLanguageGetCurrent(LANGUAGE_USE_TEXT);
    // English and the alternate swap: with English current the alternate is tried, with any other
    // language English. When the alternate is itself English, nothing changes.
    uint32_t candidate = current == UI_LANGUAGE_ENGLISH ? UiLanguageGetAlternate() : UI_LANGUAGE_ENGLISH;
    if (candidate == current || !UiLanguageIsAllowed(candidate, LANGUAGE_USE_TEXT, nullptr)) return;
    SetTextOverride(candidate);
}

void UiLanguageReleaseOverrides() {
    for (uint32_t use = 0; use < LANGUAGE_USES; ++use) {
        // An override stays while its primary is refused or NONE, so a use is not returned to a
        // language it may not have now.
        if (s_override[use] == UI_LANGUAGE_NONE || !UiLanguageIsAllowed(s_primary[use], use, nullptr)) continue;
        s_override[use] = UI_LANGUAGE_NONE;
        if (use == LANGUAGE_USE_TEXT) {
            TextSetLanguage(s_primary[use]);
            FrameSetUiScale(s_primary[use], UI_NOTICE_KEEP_FONT);
        }
    }
}

void UiLanguageSetOverride(uint32_t language, uint32_t otherLanguage, uint32_t use) {
    ASSERT_TEXT(Valid(language), "ValidateLanguage(primaryLanguage)");
    ASSERT_TEXT(Valid(otherLanguage), "ValidateLanguage(alternateLanguage)");
    uint32_t current = UiLanguageGetCurrent(use);
    // Toggles between the two: given 2 and 0 with 2 current, 0 is wanted; with anything else
    // current, 2 is.
    uint32_t wanted = current == language ? otherLanguage : language;
    if (wanted == current || !UiLanguageIsAllowed(wanted, use, nullptr)) return;
    if (use == LANGUAGE_USE_TEXT) SetTextOverride(wanted);
    else s_override[use] = wanted;
}

void UiLanguageUseAlternate() {
    uint32_t alternate = UiLanguageGetAlternate();
    // The same language given twice makes this a one-way switch: once it is current, wanted equals
    // current and the call does nothing.
    UiLanguageSetOverride(alternate, alternate, LANGUAGE_USE_TEXT);
}

bool UiLanguageIsSpecial(uint32_t language) { return language == UI_LANGUAGE_SPECIAL; }

void UiLanguageStart() {
    // Text goes first because audio may copy its result. With text 8 and the match flag set, audio
    // refuses 8 and takes the answer of FirstAllowed, 0.
    StartUse(PrGetValue(PREF_VALUE_LANGUAGE), LANGUAGE_USE_TEXT);
    if (PrGetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT) && s_primary[LANGUAGE_USE_TEXT] != UI_LANGUAGE_NONE)
        StartUse(s_primary[LANGUAGE_USE_TEXT], LANGUAGE_USE_AUDIO);
    else StartUse(PrGetValue(PREF_VALUE_LANGUAGE_AUDIO), LANGUAGE_USE_AUDIO);
}

void UiLanguageReset() {
    // With NONE in both arrays the next UiLanguageSet cannot take its early return for an
    // unchanged language, so it passes its language on again.
    for (uint32_t use = 0; use < LANGUAGE_USES; ++use) s_primary[use] = s_override[use] = UI_LANGUAGE_NONE;
}

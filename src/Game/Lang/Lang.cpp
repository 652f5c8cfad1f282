/*
 * Checks a language id against the audio set: 6 falls back to the locale's language, else 0.
 */
#include "Game/Lang/Lang.h"

#include "Base/Os/Win32/OsSysInfo.h"

bool LangIsAvailable(uint32_t language) { return language < 6 || language == 7; }

uint32_t LangGetValidated(uint32_t language) {
    if (LangIsAvailable(language)) return language;
    uint32_t user = OsGetUserLanguage();
    return LangIsAvailable(user) ? user : 0;
}

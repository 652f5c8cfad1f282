// The user's language, code-page class and country group from the POSIX locale
// variables. A Windows system answers these from its locale settings; here the locale
// name ("zh_TW.UTF-8@radical": language zh, territory TW) stands in for them. The
// character set in the name does not matter: text is UTF-8 towards the system always.
#include <cstdlib>

#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// Both parts terminated; an empty language stands for the C locale, an unset locale and
// a name that is no locale.
struct OsLocaleParts {
    char language[4];   // two or three lower-case letters
    char territory[4];  // two upper-case letters or three digits
};

// The locale of one category, in the order the C library resolves it; "" when unset.
static const char* OsLocaleName(const char* categoryVariable) {
    const char* variables[] = {"LC_ALL", categoryVariable, "LANG"};
    for (const char* variable : variables) {
        const char* value = getenv(variable);
        if (value && *value) return value;
    }
    return "";
}

static bool OsLocaleEndsPart(char ch) { return !ch || ch == '.' || ch == '@'; }

static void OsLocaleSplit(const char* name, OsLocaleParts* out) {
    MemZero(out, sizeof(*out));
    uint32_t n = 0;
    while (n < 3 && name[n] >= 'a' && name[n] <= 'z') ++n;
    if (n < 2 || !(OsLocaleEndsPart(name[n]) || name[n] == '_')) return;
    MemCopy(out->language, name, n);
    if (name[n] != '_') return;
    const char* territory = name + n + 1;
    n = 0;
    while (n < 3 && ((territory[n] >= 'A' && territory[n] <= 'Z') || (territory[n] >= '0' && territory[n] <= '9'))) ++n;
    if (n >= 2 && OsLocaleEndsPart(territory[n])) MemCopy(out->territory, territory, n);
}

static void OsGetLocale(const char* categoryVariable, OsLocaleParts* out) {
    OsLocaleSplit(OsLocaleName(categoryVariable), out);
}

static bool OsIsOneOf(const char* text, const char* const* list, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (!StrCmpA(text, list[i])) return true;
    return false;
}

// Chinese is told apart by territory: the traditional script's regions, the simplified
// script's, and none for the rest.
static const char* const OS_TRADITIONAL_CHINESE[] = {"TW", "HK", "MO"};
static const char* const OS_SIMPLIFIED_CHINESE[] = {"CN", "SG"};

uint32_t OsGetUserLanguage() {
    struct LanguageId {
        const char* language;
        uint32_t id;
    };
    // The languages with texts of their own; Spanish covers Spain's other languages.
    static const LanguageId LANGUAGES[] = {
        {"ko", 1}, {"fr", 2}, {"de", 3}, {"it", 4}, {"es", 5},  {"ca", 5},
        {"eu", 5}, {"gl", 5}, {"ja", 8}, {"pl", 9}, {"ru", 10},
    };
    OsLocaleParts locale;
    OsGetLocale("LC_MESSAGES", &locale);
    if (!StrCmpA(locale.language, "zh")) {
        if (OsIsOneOf(locale.territory, OS_TRADITIONAL_CHINESE, arrsize(OS_TRADITIONAL_CHINESE))) return 6;
        if (OsIsOneOf(locale.territory, OS_SIMPLIFIED_CHINESE, arrsize(OS_SIMPLIFIED_CHINESE))) return 7;
        return 0;
    }
    for (const LanguageId& l : LANGUAGES)
        if (!StrCmpA(locale.language, l.language)) return l.id;
    return 0;
}

uint32_t OsGetCodePageClass() {
    struct CodePageClass {
        const char* language;
        uint32_t codePageClass;
    };
    // The languages whose Windows locales use these code pages: 1252 (class 1), 949 (2),
    // 932 (5), 1250 (6) and 1251 (7). Chinese goes by territory below.
    static const CodePageClass CLASSES[] = {
        {"af", 1}, {"ca", 1}, {"cy", 1}, {"da", 1}, {"de", 1}, {"en", 1}, {"es", 1}, {"eu", 1}, {"fi", 1},
        {"fo", 1}, {"fr", 1}, {"ga", 1}, {"gl", 1}, {"id", 1}, {"is", 1}, {"it", 1}, {"ms", 1}, {"nb", 1},
        {"nl", 1}, {"nn", 1}, {"no", 1}, {"pt", 1}, {"sv", 1}, {"sw", 1}, {"ko", 2}, {"ja", 5}, {"bs", 6},
        {"cs", 6}, {"hr", 6}, {"hu", 6}, {"pl", 6}, {"ro", 6}, {"sk", 6}, {"sl", 6}, {"sq", 6}, {"be", 7},
        {"bg", 7}, {"kk", 7}, {"ky", 7}, {"mk", 7}, {"mn", 7}, {"ru", 7}, {"sr", 7}, {"tt", 7}, {"uk", 7},
    };
    OsLocaleParts locale;
    OsGetLocale("LC_CTYPE", &locale);
    // The C locale counts as an English system's.
    if (!locale.language[0]) return 1;
    if (!StrCmpA(locale.language, "zh")) {
        if (OsIsOneOf(locale.territory, OS_TRADITIONAL_CHINESE, arrsize(OS_TRADITIONAL_CHINESE))) return 3;
        if (OsIsOneOf(locale.territory, OS_SIMPLIFIED_CHINESE, arrsize(OS_SIMPLIFIED_CHINESE))) return 4;
        return 0;
    }
    for (const CodePageClass& c : CLASSES)
        if (!StrCmpA(locale.language, c.language)) return c.codePageClass;
    return 0;
}

int32_t OsGetCountryGroup() {
    // The United States, Canada and the other regions of calling code 1.
    static const char* const NORTH_AMERICA[] = {
        "US", "CA", "AG", "AI", "AS", "BB", "BM", "BS", "DM", "DO", "GD", "GU", "JM",
        "KN", "KY", "LC", "MP", "MS", "PR", "SX", "TC", "TT", "UM", "VC", "VG", "VI",
    };
    OsLocaleParts locale;
    OsGetLocale("LC_MESSAGES", &locale);
    if (OsIsOneOf(locale.territory, NORTH_AMERICA, arrsize(NORTH_AMERICA))) return 0;
    if (!StrCmpA(locale.territory, "KR")) return 1;
    return -1;
}

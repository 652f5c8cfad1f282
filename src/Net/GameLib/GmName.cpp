/*
 * Tidies typed names and holds the length limits and rule flags for character names, guild names
 * and tags. The three validators share GmNameValidateKind, which picks the settings for the kind
 * and leaves the checking to IGmName::GmNameValidateMode. The getters read the same tables, so
 * callers see the limits that validation applies. An unknown name mode is fatal in validation, but
 * the limit getters answer it with zeros.
 */
#include "Net/GameLib/GmName.h"

#include "Base/Rtl/Char.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Net/GameLib/GmNameInternal.h"

namespace {

struct CharLimits {
    uint32_t minChars;
    uint32_t maxChars;
};

// By name mode: Chinese simplified, Chinese traditional, English, Japanese, Korean.
constexpr uint32_t NAME_RULE_FLAGS[NAME_MODES] = {0x77, 0x77, 0x3B, 0x77, 0x17};
constexpr uint32_t TAG_RULE_FLAGS = 0x73;
constexpr CharLimits NAME_LIMITS[NAME_MODES] = {{4, 16}, {3, 16}, {3, 19}, {4, 16}, {3, 19}};
// Differs from the character limits only for English and Korean, where the maximum is 31 instead
// of 19.
constexpr CharLimits GUILD_LIMITS[NAME_MODES] = {{4, 16}, {3, 16}, {3, 31}, {4, 16}, {3, 31}};
constexpr CharLimits TAG_LIMITS = {2, 4};

// Name modes by territory, preferred first; the second list leaves out the English fallback.
constexpr uint32_t TERRITORIES = 7;
// Only the first count entries of modes are meaningful; the rest are zero-filled.
struct ModeList {
    uint32_t count;
    uint32_t modes[2];
};
// English must stay last in the rows of two, because GmNameGetModes2 drops it simply by cutting
// the list to one entry.
constexpr ModeList NAME_MODES_BY_TERRITORY[TERRITORIES] = {
    {1, {NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_KOREAN, NAME_MODE_ENGLISH}},
    {1, {NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_CHINESE_TRADITIONAL, NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_JAPANESE, NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_CHINESE_SIMPLIFIED, NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_CHINESE_SIMPLIFIED, NAME_MODE_ENGLISH}},
};

// Covers the space and the ASCII controls from tab to carriage return. Other Unicode spaces, such
// as U+3000, count as ordinary characters.
bool GmNameIsBlank(char16_t ch) { return ch == ' ' || (ch >= 9 && ch <= 13); }

enum NameKind { NAME_KIND_CHARACTER, NAME_KIND_GUILD, NAME_KIND_TAG };

// Tags use one set of limits and flags for all modes, but nameMode must still be valid, as it is
// also passed on to the check.
void GmNameValidateKind(NameKind kind, char16_t* dst, const char16_t* src, uint32_t cchMaxDst, uint32_t nameMode,
                        uint32_t* failedRuleFlags, uint32_t* vacantEnglishCount) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(cchMaxDst);
    ASSERT(failedRuleFlags);
    ASSERT(vacantEnglishCount);
    ASSERT((unsigned)nameMode < NAME_MODES);
    CharLimits limits;
    uint32_t ruleFlags;
    uint32_t options = IGmName::NAME_OPTIONS_NAME;
    switch (kind) {
        case NAME_KIND_CHARACTER:
            limits = NAME_LIMITS[nameMode];
            ruleFlags = NAME_RULE_FLAGS[nameMode];
            break;
        case NAME_KIND_GUILD:
            limits = GUILD_LIMITS[nameMode];
            ruleFlags = NAME_RULE_FLAGS[nameMode];
            break;
        case NAME_KIND_TAG:
            limits = TAG_LIMITS;
            ruleFlags = TAG_RULE_FLAGS;
            options = IGmName::NAME_OPTIONS_TAG;
            break;
        default: FATAL_SWITCH(kind);
    }
    *failedRuleFlags = IGmName::GmNameValidateMode(nameMode, dst, src, cchMaxDst, limits.minChars, limits.maxChars,
                                                   ruleFlags, options, vacantEnglishCount);
}

void GmNameGetLimits(const CharLimits* table, uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax) {
    ASSERT(cchMin);
    ASSERT(cchMax);
    CharLimits limits = nameMode < NAME_MODES ? table[nameMode] : CharLimits{0, 0};
    *cchMin = limits.minChars;
    *cchMax = limits.maxChars;
}

const uint32_t* GmNameModesOf(int32_t territory, uint32_t maxCount, uint32_t* nameModeCount) {
    ASSERT(nameModeCount);
    // The cast turns a negative territory into a large number, so -1 falls back to row 0 just as 7
    // does. The returned pointer refers to the constant table and must not be freed.
    const ModeList& list = NAME_MODES_BY_TERRITORY[(uint32_t)territory < TERRITORIES ? territory : 0];
    *nameModeCount = list.count < maxCount ? list.count : maxCount;
    return list.modes;
}

}  // namespace

// Rewrites the name in place, even when it then reports it as incomplete. "  jOHN   sMITH "
// becomes "John Smith". The count takes in every character that is not blank, digits included, so
// "a" is incomplete and "a b" is not.
uint32_t GmNameNormalize(char16_t* name) {
    ASSERT(name);
    uint32_t out = 0;
    uint32_t letters = 0;
    bool wordStart = true;
    bool pendingSpace = false;
    for (const char16_t* in = name; *in; ++in) {
        if (GmNameIsBlank(*in)) {
            // A space is only noted here and written before the next word. Leading blanks never
            // set it, a run of blanks sets it once, and trailing ones leave it unwritten.
            if (!wordStart) pendingSpace = true;
            wordStart = true;
            continue;
        }
        // The write position never passes the read position, so this works in place.
        if (pendingSpace) name[out++] = ' ';
        pendingSpace = false;
        name[out++] = wordStart ? CharToUpperAscii(*in) : CharToLowerAscii(*in);
        wordStart = false;
        ++letters;
    }
    name[out] = 0;
    return letters < 2 ? GM_RESULT_INCOMPLETE : 0;
}

void GmNameValidateCharacter(char16_t* dst, const char16_t* src, uint32_t cchMaxDst, uint32_t nameMode,
                             uint32_t* failedRuleFlags, uint32_t* vacantEnglishCount) {
    GmNameValidateKind(NAME_KIND_CHARACTER, dst, src, cchMaxDst, nameMode, failedRuleFlags, vacantEnglishCount);
}

void GmNameValidateGuild(char16_t* dst, const char16_t* src, uint32_t cchMaxDst, uint32_t nameMode,
                         uint32_t* failedRuleFlags, uint32_t* vacantEnglishCount) {
    GmNameValidateKind(NAME_KIND_GUILD, dst, src, cchMaxDst, nameMode, failedRuleFlags, vacantEnglishCount);
}

void GmNameValidateTag(char16_t* dst, const char16_t* src, uint32_t cchMaxDst, uint32_t nameMode,
                       uint32_t* failedRuleFlags, uint32_t* vacantEnglishCount) {
    GmNameValidateKind(NAME_KIND_TAG, dst, src, cchMaxDst, nameMode, failedRuleFlags, vacantEnglishCount);
}

uint32_t GmNameGetRuleFlags(uint32_t nameMode) { return nameMode < NAME_MODES ? NAME_RULE_FLAGS[nameMode] : 0; }

// Ignores the mode, so unlike GmNameGetRuleFlags it returns the flags for an unknown one too.
uint32_t GmTagGetRuleFlags(uint32_t) { return TAG_RULE_FLAGS; }

void GmNameGetCharLimits(uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax) {
    GmNameGetLimits(NAME_LIMITS, nameMode, cchMin, cchMax);
}

void GmGuildNameGetCharLimits(uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax) {
    GmNameGetLimits(GUILD_LIMITS, nameMode, cchMin, cchMax);
}

void GmTagGetCharLimits(uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax) {
    ASSERT(cchMin);
    ASSERT(cchMax);
    // The mode only decides between the common tag limits and 0.
    bool known = nameMode < NAME_MODES;
    *cchMin = known ? TAG_LIMITS.minChars : 0;
    *cchMax = known ? TAG_LIMITS.maxChars : 0;
}

const uint32_t* GmNameGetModes(int32_t territory, uint32_t* nameModeCount) {
    // 2 is the capacity of a row, so the list comes back whole.
    return GmNameModesOf(territory, 2, nameModeCount);
}

const uint32_t* GmNameGetModes2(int32_t territory, uint32_t* nameModeCount) {
    return GmNameModesOf(territory, 1, nameModeCount);
}

// At least 7 characters: a text of 6 is refused.
bool GmPasswordIsLongEnough(const char16_t* text) { return StrLen(text) > 6; }

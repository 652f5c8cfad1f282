#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/TokenTable.h"
#include "Game/Ui/Account/ActMotd.h"

// The message-of-the-day file: every section but "ChatFilter" is a candidate announcement
// whose "exact" tokens must all match and of whose "partial" tokens one must (none: always).

namespace {

const TokenItem MOTD_FLAGS[] = {
    {u"LangEnglish", 0x1},      {u"LangKorean", 0x2},     {u"LangFrench", 0x4},   {u"LangGerman", 0x8},
    {u"LangItalian", 0x10},     {u"LangSpanish", 0x20},   {u"LangCHT", 0x40},     {u"LangCHS", 0x80},
    {u"LangJPN", 0x100},        {u"LangPolish", 0x200},   {u"LangRussian", 0x400}, {u"LocAmerica", 0x10000},
    {u"LocKorea", 0x20000},     {u"LocEurope", 0x40000},  {u"LocCHT", 0x80000},   {u"LocJPN", 0x100000},
    {u"LocCHS", 0x200000},      {u"LocCHN", 0x400000},
};

// Longer than any token: a longer word is unknown whatever its start.
constexpr uint32_t MOTD_TOKEN_CHARS = 64;

// Built on first use: the program reads the file on the interactive thread only.
const TokenTable& MotdTokens() {
    static TokenTable s_table;
    if (!s_table.m_mask) TokenTableBuild(&s_table, (uint32_t)arrsize(MOTD_FLAGS), MOTD_FLAGS);
    return s_table;
}

}  // namespace

bool ActMotdParseFlags(const char16_t* text, uint32_t* flags) {
    ASSERT_TEXT(flags, "flags");
    *flags = 0;
    if (!text) return true;
    const char16_t* cursor = text;
    char16_t token[MOTD_TOKEN_CHARS + 1];
    while (StrTokenize(&cursor, token, (uint32_t)arrsize(token), u" \t\"")) {
        uint32_t value = 0;
        // A token that filled the buffer was cut: never take its start for a known one.
        if (StrLen(token) >= MOTD_TOKEN_CHARS || !TokenTableFind(&MotdTokens(), token, &value)) {
            LogMsg(LOG_ERROR, u"Unknown flag token '%s' in MotD file", token);
            return false;
        }
        *flags |= value;
    }
    return true;
}

uint32_t ActMotdMask(int32_t region, uint32_t language) {
    // A region or language past the bits the tokens use matches no token of its kind.
    const uint32_t regionBits = region >= 0 && region < 16 ? ACT_MOTD_REGION_BIT << region : 0;
    const uint32_t languageBits = language < 16 ? ACT_MOTD_LANG_BIT << language : 0;
    return (region == -1 ? ACT_MOTD_REGION_BIT : regionBits) | languageBits;
}

void ActMotdReadProfile(HProfile profile, uint32_t mask, ActMotdAddFunc add, void* param) {
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const char16_t* section = ProfileSectionEnumNext(sections)) {
        if (StrCmpI(section, u"ChatFilter") == 0) continue;
        uint32_t exact = 0, partial = 0;
        if (!ActMotdParseFlags(ProfileGetString(profile, section, u"exact", u"", 0), &exact)) continue;
        if (!ActMotdParseFlags(ProfileGetString(profile, section, u"partial", u"", 0), &partial)) continue;
        if ((exact & mask) != exact || (partial && !(partial & mask))) continue;
        ActMotdEntry entry = {ProfileGetString(profile, section, u"header", u"", 0),
                              ProfileGetString(profile, section, u"text", u"", 0), ACT_MOTD_TEXT_LITERAL,
                              ACT_MOTD_TEXT_LITERAL, 0};
        add(param, entry);
    }
    HandleClose(HandleOf(sections));
}

/*
 * Keeps the command line's switches in three static arrays, for flags, strings and numbers, which
 * share one id space. Parsing runs once, walks the switch table and files each value under its id
 * minus the first id of its kind. The getters and setters do the same subtraction and treat an id
 * outside their range as fatal. There is no locking, so the order of parsing, setting and reading
 * is up to the callers.
 */
#include "Game/Param/Param.h"
#include "Game/Param/ParamTestHooks.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Cmd.h"

namespace {

constexpr uint32_t F = CMD_TYPE_FLAG;
constexpr uint32_t S = CMD_TYPE_STRING;
constexpr uint32_t V = CMD_TYPE_UNSIGNED;

// The type of a row must fit the range of its id, because ParamParse picks the array by type. A
// flag row with string id 45 would fail the check against 44 flags. Ids without a row are
// untouched by parsing.
const CmdDef PARAM_SWITCHES[] = {
    {S, u"authsrv", PARAM_STRING_AUTHSRV},
    {F, u"autologin", PARAM_FLAG_AUTOLOGIN},
    {F, u"bmp", PARAM_FLAG_BMP},
    {S, u"character", PARAM_STRING_CHARACTER},
    {F, u"diag", PARAM_FLAG_DIAG},
    {F, u"dsound", PARAM_FLAG_DSOUND},
    {S, u"email", PARAM_STRING_EMAIL},
    {F, u"exit", PARAM_FLAG_EXIT},
    {V, u"fps", PARAM_VALUE_FPS},
    {F, u"fqdn", PARAM_FLAG_FQDN},
    {F, u"lodfull", PARAM_FLAG_LODFULL},
    {F, u"image", PARAM_FLAG_IMAGE},
    {F, u"log", PARAM_FLAG_LOG},
    {S, u"map", PARAM_STRING_MAP},
    {F, u"mce", PARAM_FLAG_MCE},
    {S, u"mock", PARAM_STRING_MOCK},
    {F, u"mute", PARAM_FLAG_MUTE},
    {F, u"nofqdn", PARAM_FLAG_NOFQDN},
    {F, u"nopatchui", PARAM_FLAG_NOPATCHUI},
    {F, u"noshaders", PARAM_FLAG_NOSHADERS},
    {F, u"nosound", PARAM_FLAG_NOSOUND},
    {F, u"noui", PARAM_FLAG_NOUI},
    {F, u"oldfov", PARAM_FLAG_OLDFOV},
    {F, u"qmix", PARAM_FLAG_QMIX},
    {S, u"password", PARAM_STRING_PASSWORD},
    {F, u"perf", PARAM_FLAG_PERF},
    {V, u"port", PARAM_VALUE_PORT},
    {S, u"portal", PARAM_STRING_PORTAL},
    {S, u"portaldll", PARAM_STRING_PORTALDLL},
    {F, u"prefresetlocal", PARAM_FLAG_PREFRESETLOCAL},
    {F, u"repair", PARAM_FLAG_REPAIR},
    {F, u"resetmap", PARAM_FLAG_RESETMAP},
    {F, u"sndasio", PARAM_FLAG_SNDASIO},
    {F, u"sndfastbuf", PARAM_FLAG_SNDFASTBUF},
    {F, u"sndwinmm", PARAM_FLAG_SNDWINMM},
    {V, u"sai", PARAM_VALUE_SAI},
    {V, u"stress", PARAM_VALUE_STRESS},
    {F, u"uisizenormal", PARAM_FLAG_UISIZENORMAL},
    {F, u"uninstall", PARAM_FLAG_UNINSTALL},
    {F, u"update", PARAM_FLAG_UPDATE},
    {F, u"windowed", PARAM_FLAG_WINDOWED},
};
static_assert(arrsize(PARAM_SWITCHES) == 41);

int32_t s_flags[PARAM_FLAGS];
char16_t s_strings[PARAM_STRINGS][PARAM_STRING_CHARS];
uint32_t s_values[PARAM_VALUES];
bool s_parsed;

// Words the table does not know are passed over, so a switch the player typed after an
// unknown one is still read.
int ParamSkipWord(const char16_t*, void*) { return 1; }

}  // namespace

void ParamParse() {
    if (s_parsed) return;
    // Set before the work and never cleared, so a later call cannot overwrite what the setters
    // have changed since.
    s_parsed = true;
    HCmdParser parser = CmdParserCreate(PARAM_SWITCHES, arrsize(PARAM_SWITCHES));
    ASSERT(parser);
    CmdParse(parser, ParamSkipWord, nullptr, nullptr, nullptr);
    // Walks the whole table, not just the switches that were typed, so a value set before parsing
    // is overwritten if its id has a row.
    for (const CmdDef& def : PARAM_SWITCHES) {
        const CmdDef* ptr = &def;
        CmdValue value = CmdGetValue(parser, ptr->id);
        switch (ptr->flags & CMD_TYPE_MASK) {
            case CMD_TYPE_FLAG:
                ASSERT(ptr->id - PARAM_FLAG_FIRST < arrsize(s_flags));
                s_flags[ptr->id - PARAM_FLAG_FIRST] = (int32_t)value.u;
                break;
            case CMD_TYPE_STRING:
                // The subtraction is unsigned, so one comparison covers both ends: id 43 wraps to
                // 4294967295 and id 57 gives 13, and both fail against 13 strings.
                ASSERT(ptr->id - PARAM_STRING_FIRST < arrsize(s_strings));
                // Copied so that the store does not depend on the parser, which is closed below.
                // The capacity of 260 includes the terminator.
                StrCopy(s_strings[ptr->id - PARAM_STRING_FIRST], value.s, PARAM_STRING_CHARS);
                break;
            case CMD_TYPE_UNSIGNED:
                ASSERT(ptr->id - PARAM_VALUE_FIRST < arrsize(s_values));
                s_values[ptr->id - PARAM_VALUE_FIRST] = value.u;
                break;
            default: FATAL_SWITCH(ptr->flags & CMD_TYPE_MASK);
        }
    }
    HandleClose(HandleOf(parser));
}

uint32_t ParamGetFlag(uint32_t flag) {
    ASSERT_TEXT(flag - PARAM_FLAG_FIRST < arrsize(s_flags),
                "flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0]))");
    return (uint32_t)s_flags[flag - PARAM_FLAG_FIRST];
}

// Returns the stored text itself, not a copy: id 47 gives s_strings[3]. A later ParamSetString for
// the same id changes what an earlier caller's pointer shows.
const char16_t* ParamGetString(uint32_t string) {
    ASSERT_TEXT(string - PARAM_STRING_FIRST < arrsize(s_strings),
                "string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0]))");
    return s_strings[string - PARAM_STRING_FIRST];
}

// Id 59, for example, reads s_values[2].
uint32_t ParamGetValue(uint32_t value) {
    ASSERT_TEXT(value - PARAM_VALUE_FIRST < arrsize(s_values),
                "value - PARAM_VALUE_FIRST < (sizeof(s_values) / sizeof((s_values)[0]))");
    return s_values[value - PARAM_VALUE_FIRST];
}

// The result is always true, as a bad id is fatal instead. The value is kept as given, not reduced
// to 0 or 1: a flag set to 5 reads back as 5.
bool ParamSetFlag(uint32_t flag, uint32_t value) {
    ASSERT_TEXT(flag - PARAM_FLAG_FIRST < arrsize(s_flags),
                "flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0]))");
    s_flags[flag - PARAM_FLAG_FIRST] = (int32_t)value;
    return true;
}

// For an id with a row in the switch table, call this after ParamParse, which would otherwise
// replace the number.
void ParamTestSetValue(uint32_t value, uint32_t number) {
    ASSERT(value - PARAM_VALUE_FIRST < arrsize(s_values));
    s_values[value - PARAM_VALUE_FIRST] = number;
}

bool ParamSetString(uint32_t string, const char16_t* text) {
    ASSERT_TEXT(string - PARAM_STRING_FIRST < arrsize(s_strings),
                "string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0]))");
    // Overwrites the slot in place, so text longer than the slot is cut and nothing has to be
    // freed.
    StrCopy(s_strings[string - PARAM_STRING_FIRST], text, PARAM_STRING_CHARS);
    return true;
}

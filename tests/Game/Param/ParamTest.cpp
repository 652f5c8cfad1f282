/*
 * Tests the store of command-line parameters: ParseLine supplies a command line and fills the
 * store, and the flag, value and string getters read it back. The parsing tests each use a child
 * process, because a store that is already filled ignores any later parse. The death tests need no
 * command line, since they only pass ids that the getters must reject.
 */
#include "Game/Param/Param.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Os/Win32/OsTestHooks.h"
#include "Base/Rtl/Str.h"
#include "support/CallLog.h"
#include "support/InChild.h"

namespace {

// Parses a command line in a child process (the store is filled once per process).
void ParseLine(const char16_t* line) {
    // The line has to be in place first, because ParamParse takes no argument and fetches it from
    // the system layer.
    OsTestSetCommandLine(line);
    ParamParse();
}

// Covers both prefixes, a name in capitals, and values joined by an equals sign or given as the
// next word. Switches that are not on the line read as 0 or as empty text.
TEST(Param, ReadsEveryKindOfSwitch) {
    EXPECT_IN_CHILD({
        ParseLine(u"Tv.exe -windowed /LOG -fps=75 -email=ann@example.com -authsrv 10.0.0.1:6112 -exit");
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_WINDOWED), 1u);
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_LOG), 1u);
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_EXIT), 1u);
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_DIAG), 0u);
        EXPECT_EQ(ParamGetValue(PARAM_VALUE_FPS), 75u);
        EXPECT_EQ(CallLogUtf8(ParamGetString(PARAM_STRING_EMAIL)), "ann@example.com");
        EXPECT_EQ(CallLogUtf8(ParamGetString(PARAM_STRING_AUTHSRV)), "10.0.0.1:6112");
        EXPECT_EQ(CallLogUtf8(ParamGetString(PARAM_STRING_PORTAL)), "");
    });
}

// Neither the unknown switch nor the stray word may swallow the -mute that follows. A value that
// is not a number reads as 0, and parsing goes on to -log.
TEST(Param, UnknownSwitchBetweenKnownOnesLosesNothing) {
    EXPECT_IN_CHILD({
        ParseLine(u"Tv -windowed -nosuchswitch stray -mute -fps=bad -log");
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_WINDOWED), 1u);
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_MUTE), 1u);
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_LOG), 1u);
        EXPECT_EQ(ParamGetValue(PARAM_VALUE_FPS), 0u);
    });
}

// The 300 characters are cut to PARAM_STRING_CHARS - 1, which leaves the last place for the
// terminator.
TEST(Param, LongStringIsTruncated) {
    EXPECT_IN_CHILD({
        std::u16string line = u"Tv -character=" + std::u16string(300, u'x');
        ParseLine(line.c_str());
        EXPECT_EQ(StrLen(ParamGetString(PARAM_STRING_CHARACTER)), PARAM_STRING_CHARS - 1);
    });
}

// The text stored by ParamSetString must survive, and the new -windowed must not appear either, so
// the second parse is skipped as a whole.
TEST(Param, SecondParseChangesNothing) {
    EXPECT_IN_CHILD({
        ParseLine(u"Tv -map=one");
        ParamSetString(PARAM_STRING_MAP, u"two");
        OsTestSetCommandLine(u"Tv -map=three -windowed");
        ParamParse();
        EXPECT_EQ(CallLogUtf8(ParamGetString(PARAM_STRING_MAP)), "two");
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_WINDOWED), 0u);
    });
}

// The first two calls pass an id from another group; the third passes the id just past the last
// value.
TEST(ParamDeathTest, IdsOutsideTheirRangeAreFatal) {
    EXPECT_DEATH(ParamGetFlag(PARAM_STRING_FIRST), "flag - PARAM_FLAG_FIRST < ");
    EXPECT_DEATH(ParamGetString(PARAM_VALUE_FIRST), "string - PARAM_STRING_FIRST < ");
    EXPECT_DEATH(ParamGetValue(PARAM_VALUE_FIRST + PARAM_VALUES), "value - PARAM_VALUE_FIRST < ");
}

}  // namespace

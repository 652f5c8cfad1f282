/*
 * Checks the command-line parser by feeding it texts and comparing one printed summary of the
 * outcome. Parse builds a parser over TABLE, runs it with RecordError as the error callback, then
 * prints the values that left their defaults, the errors, and a failure mark. The CmdFile fixture
 * and CmdFiles extend this to "@path" words, whose files hold UTF-16LE arguments behind a
 * byte-order mark. The remaining tests call the parser directly, for the extra-word callback,
 * required entries and fatal misuse.
 */
#include "Base/Services/Cmd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "support/CallLog.h"
#include "support/TempDir.h"

namespace {

enum : uint32_t { WINDOWED = 1, SOUND, FPS, CHARACTER, OFFSET, SCALE, SNDASIO, SNDWINMM, LOG, POSITIONAL };

// Covers each value type, and has a single unnamed entry, so a second plain word has no slot left.
// The two "snd" names share a prefix on purpose: after -sndasio, the rest "winmm" is completed to
// sndwinmm.
const CmdDef TABLE[] = {
    {CMD_TYPE_FLAG, u"windowed", WINDOWED},
    {CMD_TYPE_FLAG | CMD_FLAG_DEFAULT_ON, u"sound", SOUND},
    {CMD_TYPE_UNSIGNED, u"fps", FPS},
    {CMD_TYPE_STRING, u"character", CHARACTER},
    {CMD_TYPE_INT, u"offset", OFFSET},
    {CMD_TYPE_FLOAT, u"scale", SCALE},
    {CMD_TYPE_FLAG, u"sndasio", SNDASIO},
    {CMD_TYPE_FLAG, u"sndwinmm", SNDWINMM},
    {CMD_TYPE_FLAG | CMD_FLAG_CASE_SENSITIVE, u"Log", LOG},
    {CMD_KIND_OPTIONAL | CMD_TYPE_STRING, nullptr, POSITIONAL},
};

// Receives the string that was handed to CmdParse as user. The code number is kept beside the
// message because tests tell failures apart by it: 0 unknown switch, 1 file, 2 bad value, 3 too
// few words, 4 too many.
void RecordError(const char16_t* message, uint32_t code, const char16_t*, const char16_t*, void* user) {
    std::string* errors = (std::string*)user;
    *errors += " e" + std::to_string(code) + "(" + CallLogUtf8(message) + ")";
}

// Parses text over TABLE and describes the values that differ from the defaults, the
// errors reported and the result.
std::string Parse(const char16_t* text) {
    HCmdParser parser = CmdParserCreate(TABLE, arrsize(TABLE));
    std::string errors;
    // With no extra-word callback, a word beyond the positional slot is reported as e4 and fails
    // the parse.
    int result = CmdParse(parser, nullptr, RecordError, text, &errors);
    std::string out;
    // Takes the default by hand, since sound starts at 1: an untouched sound prints nothing, while
    // "-sound" prints " sound=0".
    auto flag = [&](uint32_t id, const char* name, uint32_t defaultValue) {
        uint32_t v = CmdGetValue(parser, id).u;
        if (v != defaultValue) out += std::string(" ") + name + "=" + std::to_string(v);
    };
    flag(WINDOWED, "windowed", 0);
    flag(SOUND, "sound", 1);
    flag(SNDASIO, "sndasio", 0);
    flag(SNDWINMM, "sndwinmm", 0);
    flag(LOG, "Log", 0);
    // Zero counts as not given from here on, so a case such as "-fps=0" could not be told from an
    // empty text.
    if (uint32_t fps = CmdGetValue(parser, FPS).u) out += " fps=" + std::to_string(fps);
    if (int32_t offset = CmdGetValue(parser, OFFSET).i) out += " offset=" + std::to_string(offset);
    // std::to_string gives six decimals; four characters turn 1.500000 into 1.50.
    if (float scale = CmdGetValue(parser, SCALE).f) out += " scale=" + std::to_string(scale).substr(0, 4);
    // Reads s[0] without a null check, so an argument that was not given must still yield an empty
    // string.
    if (const char16_t* s = CmdGetValue(parser, CHARACTER).s; s[0]) out += " character=" + CallLogUtf8(s);
    if (const char16_t* s = CmdGetValue(parser, POSITIONAL).s; s[0]) out += " positional=" + CallLogUtf8(s);
    HandleClose(HandleOf(parser));
    // The result is separate from the errors: e0 and e2 can be printed by a parse that still
    // succeeds.
    return out + errors + (result ? "" : " FAILED");
}

struct ParseCase {
    const char16_t* text;
    const char* want;
};

// Expected values stand in the order Parse prints them, not in the order of the text. In "-bogus
// -other -windowed" the first unknown switch is reported and takes the positional slot; the second
// is reported too, finds the slot full and ends the parse, so windowed stays 0.
const ParseCase PARSE_CASES[] = {
    {u"", ""},
    {u"-windowed", " windowed=1"},
    {u"/windowed", " windowed=1"},
    {u"-windowed+", " windowed=1"},
    {u"-windowed-", ""},
    {u"-WINDOWED", " windowed=1"},  // only case-sensitive entries compare exactly
    {u"-sound", " sound=0"},        // giving a default-on flag turns it off
    {u"-sound+", ""},
    {u"-fps=60", " fps=60"},
    {u"-fps:60", " fps=60"},
    {u"-fps60", " fps=60"},
    {u"-fps 60", " fps=60"},
    {u"-fps=0x20", " fps=32"},
    {u"-fps=010", " fps=8"},
    {u"-fps=6x", " fps=6 e2(Argument fps invalid value: 6x)"},  // keeps the number it read
    {u"-fps", ""},                                              // waits for a value that never comes
    {u"-offset=-5 -scale=1.5", " offset=-5 scale=1.50"},
    {u"-character= \"John Smith\"", " character=John Smith"},
    {u"\"-character=John Smith\"", " character=John Smith"},
    {u"-character \"John Smith\" -windowed", " windowed=1 character=John Smith"},
    {u"-windowed=x", " e2(Argument windowed invalid value: x)"},  // the value stays
    {u"-sndasiowinmm", " sndasio=1 sndwinmm=1"},                  // the second leaves out the shared "snd"
    {u"-windowedfps60", " windowed=1 fps=60"},
    {u"-windowed/sound", " windowed=1 sound=0"},
    {u"-Log", " Log=1"},
    {u"-log", " positional=-log e0(Invalid argument: log)"},
    {u"-bogus", " positional=-bogus e0(Invalid argument: bogus)"},
    {u"-bogus -windowed", " windowed=1 positional=-bogus e0(Invalid argument: bogus)"},
    {u"-bogus -other -windowed",
     " positional=-bogus e0(Invalid argument: bogus) e0(Invalid argument: other) e4(Too many arguments: "
     "-other) FAILED"},
    {u"word1 word2", " positional=word1 e4(Too many arguments: word2) FAILED"},
};

TEST(Cmd, ParsesSwitchesValuesAndErrors) {
    for (const ParseCase& c : PARSE_CASES) {
        SCOPED_TRACE(CallLogUtf8(c.text));
        EXPECT_EQ(Parse(c.text), c.want);
    }
}

// Returning 1 lets the parse go on. Words are joined without a separator, hence "twothree" below.
int Accept(const char16_t* word, void* user) {
    ((std::string*)user)->append(CallLogUtf8(word));
    return 1;
}

// The first plain word fills the positional entry and later ones go to Accept, while the switch
// between them is still parsed as a switch.
TEST(Cmd, ExtraWordsGoToTheCallback) {
    HCmdParser parser = CmdParserCreate(TABLE, arrsize(TABLE));
    std::string extra;
    EXPECT_EQ(CmdParse(parser, Accept, nullptr, u"one two -windowed three", &extra), 1);
    EXPECT_EQ(extra, "twothree");
    EXPECT_EQ(CmdGetValue(parser, WINDOWED).u, 1u);
    EXPECT_EQ(CallLogUtf8(CmdGetValue(parser, POSITIONAL).s), "one");
    HandleClose(HandleOf(parser));
}

// The optional entry comes first in this table, yet "75" must land in FPS and "Ann" in CHARACTER.
// The same parser is used again after its failed run, so a failure must not spoil the next parse.
TEST(Cmd, MissingRequiredArgumentFails) {
    const CmdDef table[] = {
        {CMD_KIND_OPTIONAL | CMD_TYPE_STRING, nullptr, CHARACTER},
        {CMD_KIND_REQUIRED | CMD_TYPE_UNSIGNED, nullptr, FPS},
    };
    HCmdParser parser = CmdParserCreate(table, arrsize(table));
    std::string errors;
    EXPECT_EQ(CmdParse(parser, nullptr, RecordError, u"", &errors), 0);
    EXPECT_EQ(errors, " e3(Too few arguments)");
    // RecordError appends, so the first run's error has to go before the second is checked.
    errors.clear();
    // Required entries are filled first, whatever their place in the table.
    EXPECT_EQ(CmdParse(parser, nullptr, RecordError, u"75 Ann", &errors), 1);
    EXPECT_EQ(CmdGetValue(parser, FPS).u, 75u);
    EXPECT_EQ(CallLogUtf8(CmdGetValue(parser, CHARACTER).s), "Ann");
    EXPECT_EQ(errors, "");
    HandleClose(HandleOf(parser));
}

// Removes the written file after each test. It remembers one path, so a test that called Write
// twice would leave its first file behind.
class CmdFile : public testing::Test {
protected:
    void TearDown() override { unlink(m_path.c_str()); }
    // Writes bytes to a file of its own and returns the "@path" word.
    std::u16string Write(const std::string& bytes) {
        // mkstemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char name[] = "/tmp/cmdargsXXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
        close(fd);
        m_path = name;
        // Widening char by char is enough because the path is plain ASCII.
        return u"@" + std::u16string(m_path.begin(), m_path.end());
    }
    // Each character becomes itself plus a zero byte, so '-' is 2D 00. The zero is added as a
    // char, since a "\0" literal would append nothing.
    static std::string Utf16le(const std::string& ascii, bool bom = true) {
        std::string out = bom ? "\xFF\xFE" : "";
        for (char c : ascii) out += std::string(1, c) + '\0';
        return out;
    }
    std::string m_path;
};

// The quoted argument shows that files follow the same quoting rules as the command line, and
// -sound that parsing resumes after the file.
TEST_F(CmdFile, ArgumentFileIsParsedInPlace) {
    std::u16string word = Write(Utf16le("-fps=30 \"-character=Ann Lee\""));
    std::u16string text = u"-windowed " + word + u" -sound";
    EXPECT_EQ(Parse(text.c_str()), " windowed=1 sound=0 fps=30 character=Ann Lee");
}

// The missing " sound=0" in both results proves that nothing after the bad file is parsed.
TEST_F(CmdFile, UnreadableArgumentFileEndsTheParse) {
    std::u16string noBom = Write(Utf16le("-windowed", false));  // outside input: no mark, no text
    EXPECT_EQ(Parse((noBom + u" -sound").c_str()), " e1(Invalid file: " + m_path + ") FAILED");
    EXPECT_EQ(Parse(u"@/nonexistent/args -sound"), " e1(Invalid file: /nonexistent/args) FAILED");
}

// Argument files that name each other in a loop, or nest past the bound, end the parse
// with the code of a file that cannot be read, instead of recursing until the stack is gone.
TEST(CmdFiles, LoopsAndDeepNestingAreRefused) {
    CTempDir dir;
    // ASSERT_NE needs a function returning void, and on failure leaves this lambda alone, not the
    // test.
    auto write = [&](const std::string& name, const std::string& ascii) {
        std::string bytes = "\xFF\xFE";
        for (char c : ascii) bytes += std::string(1, c) + '\0';
        FILE* f = fopen(dir.Path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    };
    auto at = [&](const std::string& name) { return u"@" + dir.Path16(name); };
    // The extra "/./" spells the same file differently, so comparing path texts would miss the
    // loop. The printed windowed=1 shows that the file was read once before it was refused.
    write("self", "-windowed @" + dir.Path() + "/./self");
    EXPECT_EQ(Parse(at("self").c_str()), " windowed=1 e1(Invalid file: " + dir.Path() + "/./self) FAILED");
    // Here the loop closes through a second file: a opens b, b sets windowed and then names a,
    // which is still open.
    write("a", "@" + dir.Path("b"));
    write("b", "-windowed @" + dir.Path("a"));
    EXPECT_EQ(Parse(at("a").c_str()), " windowed=1 e1(Invalid file: " + dir.Path("a") + ") FAILED");
    // Sixteen files deep is allowed; the seventeenth is refused.
    for (int i = 0; i < 17; ++i) write("n" + std::to_string(i), "@" + dir.Path("n" + std::to_string(i + 1)));
    // Overwrites the link to n17 that the loop left, ending the chain. From n1 to n16 is sixteen
    // files; starting at n0 makes n16 the seventeenth.
    write("n16", "-windowed");
    EXPECT_EQ(Parse(at("n1").c_str()), " windowed=1");
    EXPECT_EQ(Parse(at("n0").c_str()), " e1(Invalid file: " + dir.Path("n16") + ") FAILED");
}

// Each EXPECT_DEATH statement runs in a child process, so the parser here survives the failed
// lookup and is still closed. The patterns are regular expressions, which is why bars and brackets
// are escaped.
TEST(CmdDeathTest, TableAndLookupErrorsAreFatal) {
    const CmdDef namedPositional[] = {{CMD_KIND_OPTIONAL | CMD_TYPE_STRING, u"name", 1}};
    EXPECT_DEATH(CmdParserCreate(namedPositional, 1), "flagged \\|\\| !def\\[loop\\].name");
    const CmdDef badType[] = {{0x900, u"name", 1}};
    EXPECT_DEATH(CmdParserCreate(badType, 1), "No valid case for switch variable 'argType'");
    HCmdParser parser = CmdParserCreate(TABLE, arrsize(TABLE));
    EXPECT_DEATH(CmdGetValue(parser, 999), "Assertion: arg");
    HandleClose(HandleOf(parser));
}

}  // namespace

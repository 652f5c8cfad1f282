/*
 * Checks the profile store: sections of keys, each key holding an indexed list of values. Text
 * reaches it through ProfileParseText, single values through the setters, and files through
 * ProfileAddFile, which leaves parsing to the first query. Dump walks sections and keys with the
 * enumerators and flattens everything into one string, so a test can compare a whole profile at
 * once. The file tests compare exact UTF-16 bytes, and must wait for the I/O workers before
 * reading a written file.
 */
#include "Base/Services/Profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/ExeFileTestHooks.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// ProfileParseText refuses text that does not begin with this mark, so the tests put it in front
// of their own text.
const char16_t BOM[] = u"\xFEFF";

// The whole profile as text: "[section]key=v1|v2|...;" per key, sections and keys in
// order, a value that reads as the default (missing or empty) as "".
std::string Dump(HProfile profile) {
    std::string out;
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const char16_t* section = ProfileSectionEnumNext(sections)) {
        out += "[" + CallLogUtf8(section) + "]";
        HProfKeyEnum keys = ProfileKeyEnumCreate(profile, section);
        // The section pointer must stay valid through this inner loop, since it is passed to each
        // count and string lookup.
        while (const char16_t* key = ProfileKeyEnumNext(keys)) {
            out += CallLogUtf8(key) + "=";
            uint32_t count = ProfileGetValueCount(profile, section, key);
            for (uint32_t i = 0; i < count; ++i) {
                if (i) out += "|";
                // The default is empty, so a gap prints as nothing between two bars: values at 0
                // and 2 give "a||c".
                out += CallLogUtf8(ProfileGetString(profile, section, key, u"", i));
            }
            out += ";";
        }
        // A new key enumerator is made for each section, so it is closed inside the loop.
        HandleClose(HandleOf(keys));
    }
    HandleClose(HandleOf(sections));
    return out;
}

std::string Parse(const std::u16string& text) {
    HProfile profile = ProfileCreate();
    // The length counts the mark but not the terminator.
    ProfileParseText(profile, text.c_str(), (uint32_t)text.size());
    std::string dump = Dump(profile);
    HandleClose(HandleOf(profile));
    return dump;
}

struct ParseCase {
    const char16_t* text;  // after the byte-order mark
    const char* want;
};
// Some rows differ by one character. "key=x;y" keeps the semicolon, but a blank before it starts a
// comment. A comma between values leaves an empty one, while a comma at the end adds none. In
// "[S]\nK=x" the names match the earlier s and k, whose spelling stays, and x replaces index 0
// alone, leaving b and c.
const ParseCase PARSE_CASES[] = {
    {u"key = a , b ,c", "[]key=a|b|c;"},
    {u"key=a,,c", "[]key=a||c;"},
    {u"key=a,", "[]key=a;"},
    {u"key=\r\nother", "[]key=;other=;"},
    {u"key=x;y", "[]key=x;y;"},
    {u"key=x ;y", "[]key=x;"},
    {u";comment\nk=v", "[]k=v;"},
    {u"k;x=v", "[]k;x=v;"},              // a ';' after a non-white unit is text
    {u"k ;x=v\nj=w", "[]k=;j=w;"},       // a comment ends the key
    {u"k=\"a, b ;c\"", "[]k=a, b ;c;"},  // quotes keep commas, blanks and semicolons
    {u"k=\"a\r\nb\"", "[]k=a\nb;"},      // a quoted value runs over the line end, less the CR
    {u"k=\" a \"  ", "[]k= a ;"},        // quoted blanks stay, trailing unquoted ones go
    {u"k=a\t \"b \"  ,c", "[]k=a\t b |c;"},
    {u"top=1\n[Sec]\nk=v", "[]top=1;[Sec]k=v;"},
    {u"[Sec] k=v", "[Sec]k=v;"},
    {u"[ Sec ]\nk=1\n[Sec]\nk=2", "[ Sec ]k=1;[Sec]k=2;"},
    {u"[abc", ""},                               // an unfinished section name is dropped
    {u"[s]\nk=a,b,c\n[S]\nK=x", "[s]k=x|b|c;"},  // repeats merge index by index
    {u"[s]\nk=a,b\nk", "[s]k=a|b;"},             // a key without '=' keeps its values
    {u"=v\n]x=y", "[]=v=;]x=y;"},                // '=' and ']' start key names
    {u"a = 1 2 \t", "[]a=1 2;"},
    {u"; comment\n\n", ""},                   // no key: no section, not even the empty one
    {u"[s]\nk=1\n[]\nj=2", "[s]k=1;[]j=2;"},  // an empty section line makes it where it stands
};

}  // namespace

TEST(Profile, ParsesByTheGrammar) {
    for (const ParseCase& c : PARSE_CASES) {
        SCOPED_TRACE(CallLogUtf8(c.text));
        // The text is made a string first, because two character pointers cannot be added.
        EXPECT_EQ(Parse(BOM + std::u16string(c.text)), c.want);
    }
}

// "sec" finds SEC, but U+00E4 does not find U+00C4 although they are the two cases of one letter,
// so that lookup returns the default -1.
TEST(Profile, FoldsAsciiCaseOnly) {
    HProfile profile = ProfileCreate();
    std::u16string text = std::u16string(BOM) + u"[SEC]\nKEY=1\n\u00C4=2";
    ProfileParseText(profile, text.c_str(), (uint32_t)text.size());
    EXPECT_EQ(ProfileGetInt(profile, u"sec", u"key", -1, 0), 1);
    EXPECT_EQ(ProfileGetInt(profile, u"sec", u"\u00C4", -1, 0), 2);
    EXPECT_EQ(ProfileGetInt(profile, u"sec", u"\u00E4", -1, 0), -1);
    HandleClose(HandleOf(profile));
}

namespace {

// The default passed in the test is 99, so 99 here means that the text gave no number.
struct NumberCase {
    const char16_t* text;
    int32_t want;
    const char* logged;  // null: nothing
};
// Blanks around a number are accepted silently. Other trailing text is logged but the number read
// is kept, as in "12abc", while text without a number is logged and gives the default.
const NumberCase NUMBER_CASES[] = {
    {u"0x10", 16, nullptr},
    {u"010", 8, nullptr},
    {u" -5 ", -5, nullptr},
    {u"12abc", 12, "1 The profile string [s]:k:'12abc' contains trailing non-whitespace characters."},
    {u"abc", 99, "2 The profile string [s]:k:'abc' is not a valid integer."},
};

}  // namespace

// One capture serves the whole test: each row expects just its own message, so Take must also
// empty the log.
TEST(Profile, ConvertsNumbersAndReportsBadText) {
    CLogCapture log;
    for (const NumberCase& c : NUMBER_CASES) {
        SCOPED_TRACE(CallLogUtf8(c.text));
        HProfile profile = ProfileCreate();
        ProfileSetString(profile, u"s", u"k", c.text, 0);
        EXPECT_EQ(ProfileGetInt(profile, u"s", u"k", 99, 0), c.want);
        if (c.logged) EXPECT_EQ(log.Take(), std::vector<std::string>{c.logged});
        else EXPECT_TRUE(log.Take().empty());
        HandleClose(HandleOf(profile));
    }
    HProfile profile = ProfileCreate();
    ProfileSetString(profile, u"s", u"f", u"2.5", 0);
    ProfileSetString(profile, u"s", u"u", u"4294967295", 0);
    EXPECT_EQ(ProfileGetFloat(profile, u"s", u"f", 0.0f, 0), 2.5f);
    // The largest 32-bit unsigned value must come back whole, which a signed conversion could not
    // give.
    EXPECT_EQ(ProfileGetUnsigned(profile, u"s", u"u", 0, 0), 4294967295u);
    // Missing values give the default without a word.
    EXPECT_EQ(ProfileGetInt(profile, u"s", u"none", 7, 0), 7);
    // The key exists but holds a single value, so index 3 counts as missing and is not logged.
    EXPECT_EQ(ProfileGetInt(profile, u"s", u"f", 7, 3), 7);
    EXPECT_EQ(ProfileGetFloat(profile, u"none", u"f", 1.5f, 0), 1.5f);
    ProfileSetString(profile, u"s", u"x", u"pi", 0);
    EXPECT_EQ(ProfileGetFloat(profile, u"s", u"x", 1.5f, 0), 1.5f);
    EXPECT_EQ(ProfileGetUnsigned(profile, u"s", u"x", 3, 0), 3u);
    // One log line for each failed conversion, in call order; the earlier lookups of missing
    // values must have added none.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"2 The profile string [s]:x:'pi' is not a valid float.",
                                                    "2 The profile string [s]:x:'pi' is not a valid unsigned integer."}));
    HandleClose(HandleOf(profile));
}

// Both the unmarked and the empty text are logged, and the dump shows that not even an empty-named
// section was made.
TEST(Profile, TextWithoutTheMarkAddsNothing) {
    CLogCapture log;
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, u"k=v", 3);
    ProfileParseText(profile, u"", 0);
    EXPECT_EQ(Dump(profile), "");
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"2 Profile: Invalid unicode file", "2 Profile: Invalid unicode file"}));
    HandleClose(HandleOf(profile));
}

TEST(Profile, EmptyValuesCountButReadAsTheDefault) {
    HProfile profile = ProfileCreate();
    // Setting index 3 on a new key fills 0 to 2 with empty values, so the count becomes 4.
    ProfileSetString(profile, u"s", u"k", u"v", 3);
    EXPECT_EQ(ProfileGetValueCount(profile, u"s", u"k"), 4u);
    EXPECT_EQ(std::u16string(ProfileGetString(profile, u"s", u"k", u"def", 1)), u"def");
    // An empty value stored on purpose cannot be told from a gap by reading it; both give the
    // default.
    ProfileSetString(profile, u"s", u"k", u"", 1);
    EXPECT_EQ(std::u16string(ProfileGetString(profile, u"s", u"k", u"def", 1)), u"def");
    EXPECT_EQ(ProfileGetValueCount(profile, u"s", u"missing"), 0u);
    EXPECT_EQ(ProfileGetValueCount(profile, u"missing", u"k"), 0u);
    HandleClose(HandleOf(profile));
}

// The enumerators are used after the profile's own handle is closed. A missing section still
// yields an enumerator, one that ends at once, so callers need no null check for that case.
TEST(Profile, EnumeratorKeepsTheProfileAlive) {
    HProfile profile = ProfileCreate();
    ProfileSetUnsigned(profile, u"a", u"k", 1, 0);
    ProfileSetUnsigned(profile, u"b", u"k", 2, 0);
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    HProfKeyEnum keys = ProfileKeyEnumCreate(profile, u"B");
    HProfKeyEnum none = ProfileKeyEnumCreate(profile, u"c");
    // From here on the enumerators alone hold the profile, and each of the three still has to be
    // closed.
    HandleClose(HandleOf(profile));
    EXPECT_EQ(CallLogUtf8(ProfileSectionEnumNext(sections)), "a");
    EXPECT_EQ(CallLogUtf8(ProfileSectionEnumNext(sections)), "b");
    EXPECT_EQ(ProfileSectionEnumNext(sections), nullptr);
    EXPECT_EQ(CallLogUtf8(ProfileKeyEnumNext(keys)), "k");
    EXPECT_EQ(ProfileKeyEnumNext(keys), nullptr);
    EXPECT_EQ(ProfileKeyEnumNext(none), nullptr);
    HandleClose(HandleOf(sections));
    HandleClose(HandleOf(keys));
    HandleClose(HandleOf(none));
}

// The messages quote the checked expressions, so renaming a parameter such as sectionStr or
// valuestr in the implementation breaks these patterns. ProfileWrite is tried with each argument
// null in turn.
TEST(Profile, NullArgumentsAreFatal) {
    HProfile profile = ProfileCreate();
    EXPECT_DEATH(ProfileGetString(nullptr, u"s", u"k", u"", 0), "Assertion: profile\n");
    EXPECT_DEATH(ProfileGetInt(profile, nullptr, u"k", 0, 0), "Assertion: sectionStr\n");
    EXPECT_DEATH(ProfileGetInt(profile, u"s", nullptr, 0, 0), "Assertion: keyStr\n");
    EXPECT_DEATH(ProfileSetString(profile, u"s", u"k", nullptr, 0), "Assertion: valuestr\n");
    EXPECT_DEATH(ProfileWrite(profile, nullptr), "Assertion: path\n");
    EXPECT_DEATH(ProfileWrite(nullptr, u"x"), "Assertion: prof\n");
    EXPECT_DEATH(ProfileSectionEnumCreate(nullptr), "Assertion: prof\n");
    EXPECT_DEATH(ProfileKeyEnumNext(nullptr), "Assertion: enumerator\n");
    HandleClose(HandleOf(profile));
}

// --- Files ---------------------------------------------------------------------------------

namespace {

// The test's folder, with the file helpers these tests use.
struct TempDir : CTempDir {
    // The base's Path is named in full because the UTF-16 Path below hides it. The base is
    // constructed before this member, so its folder path is ready to copy.
    std::string dir = CTempDir::Path();
    std::u16string Path(const std::string& name) const {
        std::string path = dir + "/" + name;
        return std::u16string(path.begin(), path.end());
    }
    // Binary mode keeps CR, LF and zero bytes as they are, and istreambuf_iterator does not skip
    // white space. A file that cannot be opened reads as an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is destroyed at the end of the statement, so the bytes are flushed
        // and the file closed before Write returns.
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
};

// Low byte first, so the mark U+FEFF becomes FF FE. It also produces the expected bytes for
// written profiles.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (char16_t ch : text) {
        bytes += (char)(ch & 0xFF);
        bytes += (char)(ch >> 8);
    }
    return bytes;
}

// High byte first, giving the mark as FE FF, by which a reader can tell the two orders apart.
std::string Utf16Be(const std::u16string& text) {
    std::string bytes;
    for (char16_t ch : text) {
        bytes += (char)(ch >> 8);
        bytes += (char)(ch & 0xFF);
    }
    return bytes;
}

}  // namespace

// The value at index 3 is written behind three commas to keep its position, and n shows that a
// number and a string can share a key. Lines end in CR LF, and a blank line follows each section.
// A path in a missing folder makes ProfileWrite return false.
TEST(Profile, WritesTheFileFormat) {
    EXPECT_IN_CHILD({
        TempDir temp;
        HProfile profile = ProfileCreate();
        ProfileSetString(profile, u"", u"top", u"1", 0);
        ProfileSetString(profile, u"Sec", u"k", u"v", 3);
        ProfileSetUnsigned(profile, u"Sec", u"n", 42, 0);
        ProfileSetString(profile, u"Sec", u"n", u"b", 1);
        ASSERT_TRUE(ProfileWrite(profile, temp.Path("out.ini").c_str()));
        ExeFileTestWaitAllClosed();  // the rewrite finishes on the I/O workers
        EXPECT_EQ(temp.Read("out.ini"),
                  Utf16Le(std::u16string(BOM) + u"[]\r\ntop=1\r\n\r\n[Sec]\r\nk=,,,v\r\nn=42,b\r\n\r\n"));
        EXPECT_FALSE(ProfileWrite(profile, temp.Path("no/such/dir/out.ini").c_str()));
        HandleClose(HandleOf(profile));
    });
}

// Texts parsed and written back (both after the byte-order mark): the empty-named section
// is written only when the text gave it a key or a section line of its own.
struct WriteBackCase {
    const char16_t* text;
    const char16_t* written;
};
// Comments and blank lines are not kept. A bare "[]" comes back as a section without keys, and
// "[]" in the middle keeps its place after [Net]. Empty text leaves a file that holds the mark
// alone.
const WriteBackCase WRITE_BACK_CASES[] = {
    {u"[Net]\nPort=6112\n", u"[Net]\r\nPort=6112\r\n\r\n"},
    {u"; settings\r\n\r\n[Net]\r\nPort=6112", u"[Net]\r\nPort=6112\r\n\r\n"},
    {u"top=1\n[Net]\nPort=6112", u"[]\r\ntop=1\r\n\r\n[Net]\r\nPort=6112\r\n\r\n"},
    {u"[]\n[Net]\nPort=6112", u"[]\r\n\r\n[Net]\r\nPort=6112\r\n\r\n"},
    {u"[Net]\nA=1\n[]\nB=2", u"[Net]\r\nA=1\r\n\r\n[]\r\nB=2\r\n\r\n"},
    {u"", u""},
};

// Each text is written, read into a second profile and written again. Comparing both files with
// the same bytes shows that the output is stable after one pass.
TEST(Profile, TextsWriteBackWithTheirOwnSectionsOnly) {
    EXPECT_IN_CHILD({
        TempDir temp;
        for (const WriteBackCase& c : WRITE_BACK_CASES) {
            SCOPED_TRACE(CallLogUtf8(c.text));
            std::u16string text = std::u16string(BOM) + c.text;
            HProfile profile = ProfileCreate();
            ProfileParseText(profile, text.c_str(), (uint32_t)text.size());
            ASSERT_TRUE(ProfileWrite(profile, temp.Path("once.ini").c_str()));
            HandleClose(HandleOf(profile));
            // What was written reads and writes back the same.
            HProfile again = ProfileCreate();
            ASSERT_TRUE(ProfileAddFile(again, temp.Path("once.ini").c_str()));
            ASSERT_TRUE(ProfileWrite(again, temp.Path("twice.ini").c_str()));
            HandleClose(HandleOf(again));
            // Must come before the reads below, which could otherwise see files whose contents are
            // not complete.
            ExeFileTestWaitAllClosed();  // the rewrites finish on the I/O workers
            std::string want = Utf16Le(std::u16string(BOM) + c.written);
            EXPECT_EQ(temp.Read("once.ini"), want);
            EXPECT_EQ(temp.Read("twice.ini"), want);
        }
    });
}

// A piece includes the comma in front of it. Of two values with 5000 units each, the first keeps
// 4095, while the second keeps 4094 because its comma takes one unit of the limit.
TEST(Profile, CutsEachWrittenPieceTo4095Units) {
    EXPECT_IN_CHILD({
        TempDir temp;
        HProfile profile = ProfileCreate();
        std::u16string longValue(5000, u'x');
        ProfileSetString(profile, u"s", u"k", longValue.c_str(), 0);
        ProfileSetString(profile, u"s", u"k", longValue.c_str(), 1);
        ASSERT_TRUE(ProfileWrite(profile, temp.Path("out.ini").c_str()));
        std::u16string want = std::u16string(BOM) + u"[s]\r\nk=" + std::u16string(4095, u'x') + u"," +
                              std::u16string(4094, u'x') + u"\r\n\r\n";
        ExeFileTestWaitAllClosed();  // the rewrite finishes on the I/O workers
        EXPECT_EQ(temp.Read("out.ini"), Utf16Le(want));
        HandleClose(HandleOf(profile));
    });
}

// Compares dumps and not bytes, so the layout may change while the contents may not. The text
// brings together the harder cases: a key before any section, blanks inside a section name, an
// empty first value and names beyond ASCII. Sparse is set at index 2 and must still count three
// values after reading back.
TEST(Profile, WrittenProfileReadsBackTheSame) {
    EXPECT_IN_CHILD({
        TempDir temp;
        HProfile profile = ProfileCreate();
        std::u16string text = std::u16string(BOM) +
                              u"before = 1\n[Net]\nClientPort = 6112\nHosts = a.b, c.d ,e\n"
                              u"[Sound]\nVolume=75\nEmpty=,x\n[ Odd Name ]\n\u00C4\u00D6=\u4E2D\u6587\n";
        ProfileParseText(profile, text.c_str(), (uint32_t)text.size());
        ProfileSetString(profile, u"Net", u"Sparse", u"z", 2);
        std::string before = Dump(profile);
        ASSERT_TRUE(ProfileWrite(profile, temp.Path("p.ini").c_str()));
        HandleClose(HandleOf(profile));

        HProfile again = ProfileCreate();
        ASSERT_TRUE(ProfileAddFile(again, temp.Path("p.ini").c_str()));
        EXPECT_EQ(Dump(again), before);
        EXPECT_EQ(ProfileGetValueCount(again, u"Net", u"Sparse"), 3u);
        HandleClose(HandleOf(again));
    });
}

// The setters run first, yet the file's "file" and "2" replace indexes 0 and 1, while "kept" at
// index 5 survives behind three empty values. The second file has the other byte order and adds
// its key to the same section. A missing file is refused by ProfileAddFile itself, before any
// query.
TEST(Profile, FilesParseOnTheFirstQueryAndOverrideEarlierValues) {
    EXPECT_IN_CHILD({
        TempDir temp;
        temp.Write("le.ini", Utf16Le(std::u16string(BOM) + u"[s]\nk=file,2\n"));
        temp.Write("be.ini", Utf16Be(std::u16string(BOM) + u"[s]\nbig=endian\n"));
        HProfile profile = ProfileCreate();
        ProfileSetString(profile, u"s", u"k", u"set", 0);
        ProfileSetString(profile, u"s", u"k", u"kept", 5);
        EXPECT_FALSE(ProfileAddFile(profile, temp.Path("missing.ini").c_str()));
        ASSERT_TRUE(ProfileAddFile(profile, temp.Path("le.ini").c_str()));
        ASSERT_TRUE(ProfileAddFile(profile, temp.Path("be.ini").c_str()));
        // Parsed only now, so the file's values win.
        EXPECT_EQ(Dump(profile), "[s]k=file|2||||kept;big=endian;");
        HandleClose(HandleOf(profile));

        // Pending files are closed unparsed with the profile.
        HProfile unread = ProfileCreate();
        ASSERT_TRUE(ProfileAddFile(unread, temp.Path("le.ini").c_str()));
        HandleClose(HandleOf(unread));
    });
}

/*
 * Runs the text engine over string files held in memory and checks what it delivers, when, and at
 * what cost in file opens. A decoding test makes a Scope first, then fills g_files through AddFile
 * or FileOf, and either calls Decode for an immediate result or hands Record and a Results to
 * TextDecode and moves time on with TextUpdate. Clearing g_files.ready keeps a load waiting, and
 * the counters in g_files show whether the cache opened, tried or polled a file. The writer tests
 * need no Scope, since they only compare the bytes and messages that the string file writer
 * produces.
 */
#include "Engine/Text/Text.h"

#include <gtest/gtest.h>

#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Text/TextTestHooks.h"
#include "TextTestSupport.h"
#include "TvStrWriter.h"

using TextTest::AddFile;
using TextTest::Decode;
using TextTest::FileId;
using TextTest::PENDING;
using TextTest::Record;
using TextTest::Results;
using TextTest::Scope;

namespace {

constexpr uint32_t ENTRIES = 1024;
// The first two bytes are the size of the whole entry, header included, so 6 means no text
// follows. The base sits at offset 2 and the bits per character at offset 4; base 0 with 16 bits
// marks raw text.
const std::vector<uint8_t> EMPTY_ENTRY = {6, 0, 0, 0, 16, 0};

// A string file of hand-made entries; the rest of the 1024 are empty.
std::vector<uint8_t> FileOf(const std::vector<std::vector<uint8_t>>& entries) {
    // Entries lie end to end with no table of offsets, so a reader finds one only by stepping over
    // the sizes before it. That is why one damaged size costs every entry after it.
    std::vector<uint8_t> file;
    for (uint32_t i = 0; i < ENTRIES; ++i) {
        const std::vector<uint8_t>& entry = i < entries.size() ? entries[i] : EMPTY_ENTRY;
        file.insert(file.end(), entry.begin(), entry.end());
    }
    return file;
}

// Callers write the index as 0 because at(0) picks the entry. Where the entry ends up in a file is
// decided by its place in the list given to FileOf.
std::vector<uint8_t> Entry(const std::string& line) {
    TvStrSource source;
    std::string error;
    EXPECT_TRUE(TvStrParse(line, &source, &error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(TvStrEncodeEntry(source.entries.at(0), &bytes, &error)) << error;
    return bytes;
}

// Hangul packed at 12 bits over base U+AC00: the values 40, 27, 41, 0 (U+AC08, a space,
// U+AC09, the end), least significant bit first.
const std::vector<uint8_t> HANGUL_ENTRY = {12, 0, 0x00, 0xAC, 12, 0, 0x28, 0xB0, 0x01, 0x29, 0x00, 0x00};
// Raw text has no end mark: the size 10 is 6 bytes of header plus two characters of 2 bytes.
const std::vector<uint8_t> RAW_ENTRY = {10, 0, 0, 0, 16, 0, 'H', 0, 'i', 0};

TEST(TextStringFile, WriterPinsTheEntryBytes) {
    EXPECT_EQ(Entry("0 = Hi"), RAW_ENTRY);
    EXPECT_EQ(Entry("0 base:0xAC00 bits:12 = \\uAC08 \\uAC09"), HANGUL_ENTRY);
    EXPECT_EQ(Entry("0 ="), EMPTY_ENTRY);
    // Only fixed-table characters: 5 bits, base 0. "sun" is 8, 12, 11, then the end.
    EXPECT_EQ(Entry("0 packed = sun"), (std::vector<uint8_t>{9, 0, 0, 0, 5, 0, 0x88, 0x2D, 0x00}));
}

struct RefusedSource {
    const char* source;
    const char* error;
};

TEST(TextStringFile, WriterRefusesWhatCannotBeRead) {
    // Packed characters outside the fixed table are stored as their distance from the base plus
    // 32, as U+AC08 over U+AC00 gives 40. Five bits reach only 31, so they leave room for
    // fixed-table characters alone, and U+00E9 is refused.
    const RefusedSource cases[] = {
        {"0 base:0 bits:16 = x", "entry 0: base 0 with 16 bits would read as raw text"},
        {"0 bits:5 = \\u00E9", "entry 0: a character does not fit the bits per character"},
        {"0 base:0x100 bits:8 = A", "entry 0: a character lies below the base"},
        {"0 bits:17 = x", "line 1: unknown option 'bits:17'"},
        {"0 = a\n0 = b", "line 2: entry 0 given twice"},
        {"count 2\n5 = a", "entry 5 lies beyond the file's 2 entries"},
        {"x = a", "line 1: bad entry index"},
        {"0 = \\u12", "line 1: \\u needs four hexadecimal digits"},
    };
    for (const RefusedSource& c : cases) {
        SCOPED_TRACE(c.source);
        TvStrSource source;
        std::vector<uint8_t> file;
        std::string error;
        // Either stage may be the one that refuses. The write runs only after a parse that
        // succeeded, so error holds the message of the first refusal.
        EXPECT_FALSE(TvStrParse(c.source, &source, &error) && TvStrWrite(source, &file, &error));
        EXPECT_EQ(error, c.error);
    }
}

struct EntryCase {
    const char* name;
    std::vector<uint8_t> entry;  // entry 1 of file 0
    uint64_t key;                // carried by the coded string
    std::u16string want;
};

TEST(TextStringFile, RawPackedAndEncipheredEntriesDecode) {
    const EntryCase cases[] = {
        {"raw", RAW_ENTRY, 0, u"Hi"},
        {"packed, Hangul base", HANGUL_ENTRY, 0, u"\uAC08 \uAC09"},
        {"packed, base chosen", Entry("0 packed = Grüße, 3 Äpfel!"), 0, u"Grüße, 3 Äpfel!"},
        {"packed, ending in a line feed", Entry("0 packed = ab\\n"), 0, u"ab\n"},
        {"enciphered raw", Entry("0 key:0x1122334455667788 = secret"), 0x1122334455667788, u"secret"},
        {"enciphered packed", Entry("0 packed key:0x99 = secret"), 0x99, u"secret"},
        {"empty", EMPTY_ENTRY, 0, u""},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scope scope;
        g_files.files[FileId(0, 0)] = FileOf({EMPTY_ENTRY, c.entry});
        // Key 0 in the table stands for an entry that needs no key, and picks the plain coded
        // string.
        std::u16string coded = c.key ? TextTest::CodedWithKey(1, c.key) : std::u16string(TextCode(1), 2);
        EXPECT_EQ(Decode(coded.c_str()), c.want);
    }
}

// Both a missing key and one that differs in its last digit are tried. The test asks only that the
// result is not the plain text, because what a wrong key yields is not fixed.
TEST(TextStringFile, EncipheredEntryWithoutItsKeyIsNotItsText) {
    Scope scope;
    AddFile(0, 0, "1 key:0x1122334455667788 = secret");
    EXPECT_NE(Decode(TextCode(1)), u"secret");
    EXPECT_NE(Decode(TextTest::CodedWithKey(1, 0x1122334455667789).c_str()), u"secret");
}

TEST(TextStringFile, AnIdIsReadFromItsFileAndEntry) {
    Scope scope;
    // With 1024 entries per file, text 1500 is entry 476 of file 1: 1024 + 476.
    AddFile(0, 1, "476 = fifteen hundred");
    EXPECT_EQ(Decode(TextCode(1500)), u"fifteen hundred");
    EXPECT_EQ(g_files.openOrder, std::vector<uint32_t>{FileId(0, 1)});
    // The download function is told of the file although it is already there and opens at the
    // first try.
    EXPECT_EQ(scope.downloads, std::vector<uint32_t>{FileId(0, 1)});
}

struct DamageCase {
    const char* name;
    uint32_t offset;  // into entry 3's header, from the entry's start
    uint8_t value;
    bool truncate;  // the file ends there instead
};

TEST(TextStringFile, AnInvalidEntryStopsItsFile) {
    // A size of 0 would never move the reader on, and 5 would put the next entry inside this
    // header. Setting the high byte to 0xFF turns the size 16 of "three" into 0xFF10, or 65296,
    // far past the end of a file of about 6 KB.
    const DamageCase cases[] = {
        {"17 bits per character", 4, 17, false},  {"0 bits per character", 4, 0, false},
        {"size below the header", 0, 5, false},   {"size 0", 0, 0, false},
        {"size beyond the file", 1, 0xFF, false}, {"file ends inside the header", 3, 0, true},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scope scope;
        TextTest::LogCapture log;
        std::vector<uint8_t> file = FileOf({EMPTY_ENTRY, Entry("0 = one"), Entry("0 = two"), Entry("0 = three"),
                                            Entry("0 packed = four"), Entry("0 = five")});
        // Entry 0 is empty and takes 6 bytes; "one" and "two" take 6 + 3 * 2 = 12 each, so entry 3
        // starts at byte 30. The truncated case ends the file at byte 33.
        uint32_t entry3 = 6 + 12 + 12;
        if (c.truncate) file.resize(entry3 + c.offset);
        else file[entry3 + c.offset] = c.value;
        g_files.files[FileId(0, 0)] = file;
        Results results;
        // Text 5 is sound in itself but lies behind the damaged entry 3, so it can't be reached
        // and its request stays open.
        TextDecode(TextCode(5), Record, &results);
        TextUpdate(1000);
        EXPECT_TRUE(results.texts.empty());
        EXPECT_TRUE(log.Has("Invalid text string file data at language 0 string 3"));
        // The strings before it were kept, and show at once.
        EXPECT_EQ(Decode(TextCode(2)), u"two");
        EXPECT_EQ(g_files.opens, 1u);
        // The request for text 5 still points at results, which goes away at the end of this pass,
        // so it has to be withdrawn first.
        TextDecodeCancel(Record, &results);
    }
}

TEST(TextCache, DeliversAtOnceWhatIsInMemory) {
    Scope scope;
    AddFile(0, 0, "1 = one\n2 = two");
    EXPECT_EQ(Decode(TextCode(1)), u"one");  // the file is ready: loaded inside TextDecode
    EXPECT_EQ(Decode(TextConcat(TextCode(2), 1)), u"twoone");
    EXPECT_EQ(g_files.opens, 1u);
}

TEST(TextCache, PollsEvery32MsForAQuarterSecondThenEvery128) {
    Scope scope;
    AddFile(0, 0, "1 = one");
    g_files.ready = false;
    Results results;
    TextDecode(TextCode(1), Record, &results);
    EXPECT_EQ(g_files.readyPolls, 1u);
    std::vector<uint32_t> polledAt;
    // TextDecode made the first poll itself, so the loop records only later ones. Steps of 16 ms
    // are half the short interval, which would expose a poll that came too early; after 256 ms the
    // gaps grow from 32 to 128.
    for (uint32_t now = 16; now <= 1024; now += 16) {
        uint32_t before = g_files.readyPolls;
        TextUpdate(16);
        if (g_files.readyPolls != before) polledAt.push_back(now);
    }
    EXPECT_EQ(polledAt,
              (std::vector<uint32_t>{16, 32, 64, 96, 128, 160, 192, 224, 256, 384, 512, 640, 768, 896, 1024}));
    EXPECT_TRUE(results.texts.empty());
    g_files.ready = true;
    // The last poll was at 1024 ms and the next is due at 1152. 127 ms stop one short of it
    // although the file is now ready, and the last millisecond brings the text.
    TextUpdate(127);
    EXPECT_TRUE(results.texts.empty());
    TextUpdate(1);
    EXPECT_EQ(results.texts, std::vector<std::u16string>{u"one"});
    EXPECT_EQ(g_files.opens, 1u);
}

TEST(TextCache, AMissingFileIsAskedForOnceAndLoadedWhenItArrives) {
    Scope scope;
    Results results;
    TextDecode(TextCode(2000), Record, &results);
    // Five intervals pass with the file still missing. The cache keeps trying, yet the download
    // list must hold a single request.
    for (int i = 0; i < 5; ++i) TextUpdate(32);
    EXPECT_TRUE(results.texts.empty());
    EXPECT_EQ(scope.downloads, std::vector<uint32_t>{FileId(0, 1)});
    AddFile(0, 1, "976 = arrived");
    TextUpdate(32);
    EXPECT_EQ(results.texts, std::vector<std::u16string>{u"arrived"});
    EXPECT_EQ(scope.downloads.size(), 1u);
}

// Only the game view runs TextUpdate: before it, every decode runs the cache with 0 ms.
// A text whose file is loaded opens nothing, even while another file is missing, and the
// missing file is tried again once per interval of the process clock, not once per decode.
TEST(TextCache, WhileTheClockStandsStillAMissingFileIsTriedOncePerInterval) {
    // The clock is frozen before the Scope is made and handed back after it is gone, so the whole
    // life of the cache runs on chosen times.
    TimeTestSetProcessMs(true, 50000);
    {
        Scope scope;
        AddFile(0, 0, "1 = one");
        Results results;
        TextDecode(TextCode(2000), Record, &results);
        EXPECT_EQ(g_files.tries, 1u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(Decode(TextCode(1)), u"one");
        EXPECT_EQ(g_files.tries, 2u);  // file 0, opened once for the first of them
        EXPECT_EQ(g_files.opens, 1u);
        // 31 ms after the first try is still inside the interval, so ten decodes cause no further
        // try. At 50032 the interval is full, and ten decodes cause exactly one.
        TimeTestSetProcessMs(true, 50031);
        for (int i = 0; i < 10; ++i) Decode(TextCode(1));
        EXPECT_EQ(g_files.tries, 2u);
        TimeTestSetProcessMs(true, 50032);
        for (int i = 0; i < 10; ++i) Decode(TextCode(1));
        EXPECT_EQ(g_files.tries, 3u);
        // The late file arrives: the next interval's try loads it, still without TextUpdate.
        AddFile(0, 1, "976 = arrived");
        // The file is there now, but the try for 50032 is already spent, so the waiting text has
        // to hold on until 50064.
        Decode(TextCode(1));
        EXPECT_TRUE(results.texts.empty());
        TimeTestSetProcessMs(true, 50064);
        Decode(TextCode(1));
        EXPECT_EQ(results.texts, std::vector<std::u16string>{u"arrived"});
        EXPECT_EQ(g_files.tries, 4u);
        EXPECT_EQ(scope.downloads, (std::vector<uint32_t>{FileId(0, 1), FileId(0, 0)}));  // each asked for once
    }
    TimeTestSetProcessMs(false, 0);
}

struct EvictCase {
    std::vector<uint32_t> updates;  // ms given to TextUpdate after the string was used
    bool freed;
};

TEST(TextCache, AStringUnusedForMoreThanAMinuteIsFreed) {
    // The limit is passed only above 60000 ms in total, however the time is split: 30000 + 30000
    // keeps the string, while 59999 + 1 + 1 = 60001 frees it.
    const EvictCase cases[] = {
        {{60000}, false}, {{60000, 1}, true}, {{60001}, true}, {{30000, 30000}, false}, {{59999, 1, 1}, true},
    };
    for (const EvictCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.updates));
        Scope scope;
        AddFile(0, 0, "1 = one");
        EXPECT_EQ(Decode(TextCode(1)), u"one");
        for (uint32_t ms : c.updates) TextUpdate(ms);
        EXPECT_EQ(Decode(TextCode(1)), u"one");
        // The text reads the same either way, so the open count is what tells: a freed string
        // needs its file opened a second time.
        EXPECT_EQ(g_files.opens, c.freed ? 2u : 1u);
    }
}

TEST(TextCache, AContextFreedWhileLoadingClosesItsFiles) {
    {
        // The inner block ends the Scope while the file is open and its load unfinished. The count
        // is read after that, when nothing else could still close the file.
        Scope scope;
        AddFile(0, 0, "1 = one");
        g_files.ready = false;
        Results results;
        TextDecode(TextCode(1), Record, &results);
        EXPECT_EQ(g_files.openFiles, 1u);
    }
    EXPECT_EQ(g_files.openFiles, 0u);
}

TEST(TextCache, ACancelledPairDeliversNothing) {
    Scope scope;
    AddFile(0, 0, "1 = one\n2 = two");
    g_files.ready = false;
    Results cancelled, kept;
    TextDecode(TextCode(1), Record, &cancelled);
    TextDecode(TextCode(2), Record, &cancelled);
    TextDecode(TextCode(1), Record, &kept);
    // A cancel matches callback and parameter together. It stops both requests made with
    // &cancelled, whatever text they name, and spares the one for the same text 1 that uses the
    // same callback with &kept.
    TextDecodeCancel(Record, &cancelled);
    g_files.ready = true;
    TextUpdate(32);
    EXPECT_TRUE(cancelled.texts.empty());
    EXPECT_EQ(kept.texts, std::vector<std::u16string>{u"one"});
}

// A text whose string file never comes stays waiting for good; what a cancel has stopped must
// not stay where the next cancel looks, or every renamed row of a long list walks all the rows
// renamed before it.
TEST(TextCache, ACancelLeavesOnlyLiveRequestsToSearch) {
    Scope scope;
    AddFile(0, 0, "1 = one");
    g_files.ready = false;
    Results results[64];
    // Counts are compared with this starting value, so requests left from elsewhere do not disturb
    // the test.
    const uint32_t before = TextTestGetCancellableCount();
    for (uint32_t round = 0; round < 4; ++round) {
        for (Results& r : results) TextDecode(TextCode(1), Record, &r);
        EXPECT_EQ(TextTestGetCancellableCount(), before + 64);
        for (Results& r : results) TextDecodeCancel(Record, &r);
        EXPECT_EQ(TextTestGetCancellableCount(), before);
    }
    // One live request among the cancelled ones shows that a delivery also takes a request off the
    // searchable list, and that the file's arrival does not revive the other 63.
    TextDecode(TextCode(1), Record, &results[0]);
    g_files.ready = true;
    TextUpdate(32);
    EXPECT_EQ(results[0].texts, std::vector<std::u16string>{u"one"});
    for (uint32_t i = 1; i < 64; ++i) EXPECT_TRUE(results[i].texts.empty());
    EXPECT_EQ(TextTestGetCancellableCount(), before);
}

TEST(TextCache, TheLanguageIsTakenWhenTheRequestStarts) {
    Scope scope(3);
    AddFile(0, 0, "1 = one");
    AddFile(2, 0, "1 = un");
    TextSetLanguage(2);
    EXPECT_EQ(Decode(TextCode(1)), u"un");
    TextSetLanguage(0);
    // Only language 2's text has been loaded so far, so this request must wait for language 0's
    // file. The language changes during that wait, and the answer must still be "one".
    g_files.ready = false;
    Results results;
    TextDecode(TextCode(1), Record, &results);
    TextSetLanguage(2);
    g_files.ready = true;
    TextUpdate(32);
    EXPECT_EQ(results.texts, std::vector<std::u16string>{u"one"});
}

TEST(TextCache, ALanguageWithoutStringFilesIsFatal) {
    Scope scope;
    // Choosing the language passes; the decode is what fails. With no files the product in the
    // assertion is 0, and no index lies below it.
    TextSetLanguage(11);
    EXPECT_DEATH(Decode(TextCode(1)),
                 "Assertion: index < m_stringsPerFile \\* m_fileArray\\[language\\]\\.Count\\(\\)");
}

struct ParamCase {
    const char* templateText;
    std::u16string want;
};

TEST(TextDecode, PlaceholdersTakeTheSegmentsParameters) {
    // A placeholder whose parameter was not given, or whose name is unknown, becomes nothing, and
    // one without its closing % swallows the rest of the text. [s] follows the number before it:
    // dropped for 1, kept for 0. Brackets and backslashes that arrive inside a parameter are shown
    // as they are.
    const ParamCase cases[] = {
        {"%num1% %str1%%%", u"1,234 Ann%"},
        {"%NUM1%", u"1,234"},
        {"%num5%", u"1,234,567"},
        {"%num2% thing[s], %num3% thing[s]", u"1 thing, 0 things"},
        {"<%num4%|%bogus%|%num6>", u"<||"},
        {"x%num1", u"x"},
        {"%str2% and %str3%", u"Bob and [x]\\"},
        {"100%%", u"100%"},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.templateText);
        Scope scope;
        AddFile(0, 0, std::string("1 = ") + c.templateText + "\n2 = Bob");
        const char16_t* coded = TextCodeFormat(1, TEXT_PARAM_NUM1, 1234u, TEXT_PARAM_NUM2, 1u, TEXT_PARAM_NUM3, 0u,
                                               TEXT_PARAM_NUM5, 1234567u, TEXT_PARAM_STR1, u"Ann", TEXT_PARAM_CODED2,
                                               TextCode(2), TEXT_PARAM_STR3, u"[x]\\", TEXT_PARAM_END);
        EXPECT_EQ(Decode(coded), c.want);
    }
}

TEST(TextDecode, AnOuterTextIsFetchedAgainOnceItsNestedTextIsIn) {
    Scope scope;
    AddFile(0, 0, "10 = Hello %str1%!");
    Results results;
    // Text 1100 is entry 76 of file 1, while the outer text 10 is in file 0.
    TextDecode(TextCodeFormat(10, TEXT_PARAM_CODED1, TextCode(1100), TEXT_PARAM_END), Record, &results);
    // Only the innermost text is asked for.
    EXPECT_TRUE(g_files.openOrder.empty());
    EXPECT_EQ(scope.downloads, std::vector<uint32_t>{FileId(0, 1)});
    AddFile(0, 1, "76 = world");
    // Two updates leave room for two loads in a row, since file 0 is opened only after file 1 has
    // given the nested text.
    TextUpdate(32);
    TextUpdate(32);
    EXPECT_EQ(results.texts, std::vector<std::u16string>{u"Hello world!"});
    EXPECT_EQ(g_files.openOrder, (std::vector<uint32_t>{FileId(0, 1), FileId(0, 0)}));
}

TEST(TextDecode, AnOuterTextAskedForWhileItsFileIsDeliveredWaitsForTheNextRead) {
    Scope scope;
    AddFile(0, 0, "1 = inner\n7 = <%str1%>");
    // Text 5 is empty: the file's read keeps no string for it until it is asked for.
    Results results;
    // Texts 1 and 5 share file 0. The first open serves the nested text 1, and the request for 5
    // arises while that file's strings are being handed out, so a second open has to serve it.
    TextDecode(TextCodeFormat(5, TEXT_PARAM_CODED1, TextCode(1), TEXT_PARAM_END), Record, &results);
    TextUpdate(0);
    EXPECT_EQ(results.texts, std::vector<std::u16string>{u""});
    EXPECT_EQ(g_files.opens, 2u);
    EXPECT_EQ(Decode(TextCodeFormat(7, TEXT_PARAM_CODED1, TextCode(1), TEXT_PARAM_END)), u"<inner>");
}

TEST(TextDecode, OfTwoSegmentsNamingOneTextTheFirstKeyIsUsed) {
    Scope scope;
    AddFile(0, 0, "7 key:0x5151 = secret");
    std::u16string right = TextTest::CodedWithKey(7, 0x5151), wrong = TextTest::CodedWithKey(7, 0x5152);
    // The first string loses its last unit so that the joined string runs on into the second. Both
    // segments name text 7, which is deciphered once with the first key met, so a wrong key in
    // second place does no harm.
    std::u16string rightFirst = right.substr(0, right.size() - 1) + CONCAT_CODED + wrong;
    std::u16string wrongFirst = wrong.substr(0, wrong.size() - 1) + CONCAT_CODED + right;
    EXPECT_EQ(Decode(rightFirst.c_str()), u"secretsecret");
    EXPECT_NE(Decode(wrongFirst.c_str()), u"secretsecret");
}

TEST(TextDecode, ACallbackMayDecodeAgain) {
    Scope scope;
    AddFile(0, 0, "1 = one\n2 = two");
    struct Nested {
        Results inner;
        std::u16string outer;
    } nested;
    // A lambda without captures converts to the plain function pointer TextDecode takes, so its
    // state has to travel through param.
    auto callback = [](void* param, const char16_t* text) {
        Nested* n = (Nested*)param;
        n->outer = text;
        TextDecode(TextCode(2), Record, &n->inner);
    };
    // No TextUpdate follows: text 2 came in with the same file, so the inner request is delivered
    // before this call returns.
    TextDecode(TextCode(1), callback, &nested);
    EXPECT_EQ(nested.outer, u"one");
    EXPECT_EQ(nested.inner.texts, std::vector<std::u16string>{u"two"});
}

// The log field holds the refused character as four hexadecimal digits, which must turn up in some
// logged line.
struct RefusedCase {
    const char* name;
    std::string templateText;
    std::string log;
};

TEST(TextDecode, ControlCharactersInAFinishedTextShowItEmpty) {
    const RefusedCase cases[] = {
        {"unit separator", "a\\u001Fb", "001f"},
        {"tab", "a\\u0009b", "0009"},
        {"the literal end word", "a\\u0001b", "0001"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scope scope;
        TextTest::LogCapture log;
        AddFile(0, 0, "1 = " + c.templateText + "\n2 = fine");
        // Text 2 is harmless and joined on behind, which shows that one bad character empties the
        // whole result and not just its own segment.
        EXPECT_EQ(Decode(TextConcat(TextCode(1), 2)), u"");
        EXPECT_TRUE(log.Has("Invalid string:"));
        bool dumped = false;
        for (const std::string& line : log.Lines()) dumped |= line.find(c.log) != std::string::npos;
        EXPECT_TRUE(dumped);
    }
}

TEST(TextDecode, CodedStringsFromOutsideFailQuietly) {
    Scope scope;
    AddFile(0, 0, "1 = one");
    TextTest::LogCapture log;
    const char16_t tab[] = {0x0101, 0x0107, 9, 1, 0};
    const char16_t concatFirst[] = {2, 0x0101, 0};
    // The opening pair is repeated 17 times and matched by 17 closing words, so the string is
    // balanced and its depth is what remains to refuse.
    std::u16string deep;
    for (int i = 0; i < 17; ++i) deep += u"\x0101\x010A";
    deep += u"\x0101" + std::u16string(17, u'\x0001') + u'\0';
    EXPECT_EQ(Decode(tab), u"");
    EXPECT_EQ(Decode(concatFirst), u"");
    EXPECT_EQ(Decode(deep.c_str()), u"");
    EXPECT_EQ(Decode(TextCode(4096)), u"");  // four files of 1024
    EXPECT_TRUE(log.Has("Text: Coded string names text 4096 beyond the string files; it shows as empty text"));
    // An ordinary text still decodes after the four refusals, so none of them left the engine in a
    // broken state.
    EXPECT_EQ(Decode(TextCode(1)), u"one");
}

}  // namespace

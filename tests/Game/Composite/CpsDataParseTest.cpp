// The composite data file's parser and index, over files written byte by byte.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Composite/Composite.h"
#include "Game/Composite/Data/CpsDataTestHooks.h"
#include "CpsDataBytes.h"

namespace {

// The tests build a small data file in memory, parse it into one shared index and check what the
// queries return. A file is a race count byte, then for each race 11 professions by 20 types of
// lists (16-bit count, 16-bit ids), then records of a 32-bit flags word and a 32-bit id per set
// file bit. A query answers for the latest parse, so the fixture frees the index after each test.
// The list helper also checks that the pointer is null exactly when the count is zero.
std::vector<uint16_t> Ids(uint32_t type, uint32_t race, uint32_t profession) {
    uint32_t count = 99;
    const uint16_t* ids = CpsDataGetIds(type, race, profession, &count);
    EXPECT_EQ(ids == nullptr, count == 0);
    return ids ? std::vector<uint16_t>(ids, ids + count) : std::vector<uint16_t>{};
}

// Tests pass a temporary vector here and query after it has died, so the parser must copy what it
// needs instead of pointing into the bytes.
bool Parse(const std::vector<uint8_t>& bytes) { return CpsDataTestParseIndex(bytes.data(), (uint32_t)bytes.size()); }

class CpsDataParse : public testing::Test {
protected:
    void TearDown() override { CpsDataTestFree(); }
};

TEST_F(CpsDataParse, ARaceCountOfZeroAloneIsAFileWithoutListsOrRecords) {
    ASSERT_TRUE(Parse({0}));
    EXPECT_EQ(CpsDataGetRecordCount(), 0u);
    EXPECT_EQ(Ids(CPS_TYPE_SKELETON, 0, 1), std::vector<uint16_t>{});
    EXPECT_EQ(CpsGetClass(1), CPS_DATA_CLASSES);
}

TEST_F(CpsDataParse, FilesCutShortFail) {
    CpsDataBytes file;
    file.races = 2;
    file.lists[{1, 10, 19}] = {7, 8};  // the very last list
    file.Record(0).Record(1 | 1u << 22, {0x1234});
    const std::vector<uint8_t> whole = file.Bytes();
    // This parse leaves a filled index behind, so the zero record count in the first case shows
    // that a failed parse drops the previous index too.
    ASSERT_TRUE(Parse(whole));
    // One race count byte, 2 races of 220 two-byte counts and the two ids of the last list: 1 +
    // 880 + 4 = 885. Cutting at 881 leaves the last count without ids; cutting at 880 splits that
    // count.
    const size_t listsEnd = 1 + 2 * 220 * 2 + 4;
    struct Case {
        size_t bytes;
        const char* what;
    } cases[] = {
        {0, "nothing"},
        {1 + 2 * 220, "after the first race's lists"},
        {listsEnd - 1, "inside the last list's ids"},
        {listsEnd - 5, "inside the last list's count"},
        {listsEnd - 4, "before the last list's ids"},
        {whole.size() - 1, "inside a record's file id"},
        {whole.size() - 4, "before a record's file id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Parse(std::vector<uint8_t>(whole.begin(), whole.begin() + (long)c.bytes)));
        EXPECT_EQ(CpsDataGetRecordCount(), 0u) << "a failed parse leaves no index";
    }
}

TEST_F(CpsDataParse, RecordsTakeOneFileIdPerBitAndTrailingBytesAreIgnored) {
    CpsDataBytes file;
    file.races = 1;
    file.Record(0);
    // File bits are 0 to 10; the profession starts at bit 18 and the class at bit 22. The ids
    // follow in bit order, so the second id, 0x105, belongs to bit 5 and lands in slot 5, and
    // slots whose bit is clear read 0.
    file.Record(1u << 0 | 1u << 5 | 1u << 10 | CPS_RECORD_OVERLAY | 3u << 18 | 15u << 22, {0x101, 0x105, 0x10A});
    file.Record(17u << 22);  // no files: the next record follows at once
    file.Record(1u << 1, {500});
    std::vector<uint8_t> bytes = file.Bytes();
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(Parse(bytes));

    ASSERT_EQ(CpsDataGetRecordCount(), 4u);
    const CpsDataRecord* record = CpsDataGetRecord(1);
    const uint32_t expected[CPS_DATA_FILES] = {0x101, 0, 0, 0, 0, 0x105, 0, 0, 0, 0, 0x10A};
    EXPECT_EQ(std::vector<uint32_t>(record->file, record->file + CPS_DATA_FILES),
              std::vector<uint32_t>(expected, expected + CPS_DATA_FILES));
    EXPECT_EQ(CpsDataRecordClass(*record), 15u);
    EXPECT_EQ(CpsDataRecordProfession(*record), 3u);
    EXPECT_TRUE(CpsIsItem(1));
    EXPECT_TRUE(CpsMatchesClass(1, 3, 15));
    EXPECT_FALSE(CpsMatchesClass(1, 2, 15));
    EXPECT_EQ(CpsGetClass(2), 17u);
    EXPECT_EQ(CpsDataGetRecord(3)->file[1], 500u);
    // Id 0 and ids past the last are no composites.
    EXPECT_EQ(CpsGetClass(0), CPS_DATA_CLASSES);
    EXPECT_EQ(CpsGetClass(4), CPS_DATA_CLASSES);
    EXPECT_FALSE(CpsIsItem(0));
    EXPECT_FALSE(CpsMatchesClass(4, 0, 0));
}

// A lookup tries the requested race first. If that list is empty it takes the race tied to the
// profession: here 2 for profession 9, 1 for profession 7 and 0 for profession 1. The list keys
// run race, profession, type, while the cases run type, race, profession.
TEST_F(CpsDataParse, ListsKeepFileOrderAndFallBackToTheRaceOfTheProfessionsChapter) {
    CpsDataBytes file;
    file.races = 3;
    file.lists[{0, 1, CPS_TYPE_FACE_SEX0}] = {7, 15, 3};
    file.lists[{2, 9, CPS_TYPE_EMBLEM}] = {13};       // profession 9: chapter 3
    file.lists[{1, 7, CPS_TYPE_SKELETON}] = {11};     // profession 7: chapter 2
    file.lists[{0, 1, CPS_TYPE_SKELETON}] = {1};      // profession 1: chapter 0
    ASSERT_TRUE(Parse(file.Bytes()));
    struct Case {
        uint32_t type, race, profession;
        std::vector<uint16_t> ids;
    } cases[] = {
        {CPS_TYPE_FACE_SEX0, 0, 1, {7, 15, 3}},
        {CPS_TYPE_EMBLEM, 0, 9, {13}},    // race 0 lacks it: race 2's
        {CPS_TYPE_EMBLEM, 1, 9, {13}},
        {CPS_TYPE_EMBLEM, 2, 9, {13}},
        {CPS_TYPE_SKELETON, 2, 7, {11}},  // race 1's
        {CPS_TYPE_SKELETON, 2, 1, {1}},   // race 0's
        {CPS_TYPE_FACE_SEX1, 0, 1, {}},   // nowhere
        {CPS_TYPE_SKELETON, 3, 1, {}},    // a race past the file's is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " race " << c.race << " profession " << c.profession);
        EXPECT_EQ(Ids(c.type, c.race, c.profession), c.ids);
    }
}

TEST_F(CpsDataParse, AChapterRaceBeyondTheFileFallsBackToRaceZero) {
    CpsDataBytes file;
    file.races = 1;
    file.lists[{0, 0, CPS_TYPE_EMBLEM}] = {4};
    file.lists[{0, 10, CPS_TYPE_SKELETON}] = {5};
    ASSERT_TRUE(Parse(file.Bytes()));
    EXPECT_EQ(Ids(CPS_TYPE_SKELETON, 0, 10), std::vector<uint16_t>{5});
    // The only emblem list belongs to profession 0. The fallback changes the race and keeps the
    // profession, so 4 must not come back.
    EXPECT_EQ(Ids(CPS_TYPE_EMBLEM, 0, 10), std::vector<uint16_t>{});
}

TEST_F(CpsDataParse, ManifestsListFilesInIndexOrderLeavingDevAndUnknownIdsOut) {
    CpsDataBytes file;
    file.races = 0;
    file.Record(0);
    file.Record(1u << 0 | 1u << 1 | 1u << 10 | 15u << 22, {0x300, 500, 0x30A});       // 1
    file.Record(1u << 0 | 1u << 6 | CPS_RECORD_DEV | 16u << 22, {0x400, 0x402});       // 2: DEV
    file.Record(1u << 5 | 1u << 9 | 3u << 22, {0x500, 0x502});                          // 3: a base part
    file.Record(1u << 0 | 1u << 2 | 19u << 22, {0x600, 0x80000000});                    // 4: an impossible id
    ASSERT_TRUE(Parse(file.Bytes()));

    Array<uint32_t> files;
    // A half-resolution copy has the next file id, so texture 500 is listed as 501 and 0x502 as
    // 0x503.
    CpsAddAllManifestFiles(&files);
    // Geometries as they are, textures by their half-resolution copy.
    EXPECT_EQ(std::vector<uint32_t>(files.Ptr(), files.Term()),
              (std::vector<uint32_t>{0x300, 501, 0x30A, 0x500, 0x503, 0x600}));

    Array<uint32_t> some;
    // Listing by composite id keeps the caller's order and repeats, and gives textures at full
    // resolution: two files from id 3, none from DEV id 2, three for each mention of id 1, none
    // from 0 or 99, eight in all.
    const uint32_t ids[] = {3, 2, 1, 1, 0, 99};
    CpsAddManifestFiles(arrsize(ids), ids, &some);
    EXPECT_EQ(std::vector<uint32_t>(some.Ptr(), some.Term()),
              (std::vector<uint32_t>{0x500, 0x502, 0x300, 500, 0x30A, 0x300, 500, 0x30A}));
    CpsAddManifestFiles(0, nullptr, &some);
    EXPECT_EQ(some.Count(), 8u);
}

TEST_F(CpsDataParse, TextureFilesAndPaths) {
    std::vector<uint32_t> textures;
    for (uint32_t file = 0; file < CPS_DATA_FILES; ++file)
        if (CpsDataIsTextureFile(file)) textures.push_back(file);
    EXPECT_EQ(textures, (std::vector<uint32_t>{1, 2, 3, 4, 6, 7, 8, 9}));
    // Filled with ones so that a missing terminator would show: the string below is read up to the
    // first zero.
    char16_t path[4] = {1, 1, 1, 1};
    CpsDataFilePath(0xFF01, path, 4);
    EXPECT_EQ(std::u16string(path), (std::u16string{0x100, 0x101}));
}

// Each statement runs in a child process, and its pattern is matched as a regular expression
// against the error output, hence the escaped brackets and bars. Type 20 and profession 11 are the
// first values past their tables.
TEST(CpsDataParseDeath, QueriesOutsideTheTablesAreTheCallersFault) {
    EXPECT_DEATH(CpsDataGetRecord(0), "id != 0");
    EXPECT_DEATH(CpsDataIsTextureFile(11), "file < arrsize\\(s_fileFlags\\)");
    uint32_t count;
    EXPECT_DEATH(CpsDataGetIds(20, 0, 0, &count), "type < arrsize");
    EXPECT_DEATH(CpsDataGetIds(1, 0, 11, &count), "profession < arrsize");
    char16_t path[3];
    EXPECT_DEATH(CpsDataFilePath(5, path, 3), "pathLength >= FILE_ID_MAX_PATH");
    EXPECT_DEATH(CpsAddManifestFiles(1, nullptr, nullptr), "!idCount \\|\\| ids");
}

}  // namespace

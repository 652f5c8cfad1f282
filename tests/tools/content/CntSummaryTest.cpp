/*
 * Checks the summary streams of the built archive, found by file id and then either decoded or
 * compared as raw bytes. A failed lookup or decode is recorded without ending the test, so later
 * expectations still run on whatever record results. The last test reads no archive and feeds
 * source text straight to the writer.
 */
#include "CntSummary.h"

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "Game/Mission/CharSummary.h"

// The archive's character summaries: the codec's bytes of each chapter and of a PvP
// character, the two short forms, and one longer than a character entry holds.

namespace {

const std::vector<uint8_t>& Summary(uint32_t fileId) {
    for (const CntStream& s : ContentFixture().streams)
        if (s.fileId == fileId) return s.bytes;
    // Static, so the returned reference stays valid after the call.
    static const std::vector<uint8_t> none;
    ADD_FAILURE() << "no file " << fileId;
    return none;
}

CharSummary Decoded(uint32_t fileId) {
    const std::vector<uint8_t>& bytes = Summary(fileId);
    CharSummary record = {};
    uint32_t upgraded = 0;
    EXPECT_TRUE(CharSummaryDecode((uint32_t)bytes.size(), bytes.data(), &record, &upgraded)) << fileId;
    return record;
}

}  // namespace

TEST(CntSummary, EachChapterAndAPvpCharacterDecode) {
    for (uint32_t chapter = 0; chapter < 6; ++chapter) {
        SCOPED_TRACE(chapter);
        const CharSummary s = Decoded(0x1800 + chapter);
        EXPECT_EQ(s.slot[CHAR_SUMMARY_CHAPTER], chapter);
        // The mission slot runs one ahead of the chapter: chapter 0 gives 1, chapter 5 gives 6.
        EXPECT_EQ(s.slot[CHAR_SUMMARY_MISSION], chapter + 1);
        EXPECT_EQ(s.slot[CHAR_SUMMARY_PVP], 0u);
    }
    EXPECT_EQ(Decoded(0x1801).slot[CHAR_SUMMARY_ITEM_COUNT], 1u);
    EXPECT_EQ(Decoded(0x1801).slot[CHAR_SUMMARY_ITEM_ID], 27u);
    const CharSummary pvp = Decoded(0x1806);
    EXPECT_EQ(pvp.slot[CHAR_SUMMARY_PVP], 1u);
    EXPECT_EQ(pvp.slot[CHAR_SUMMARY_CHAPTER], 1u);
}

TEST(CntSummary, ShortFormsAndAnOverlongOne) {
    EXPECT_EQ(Summary(0x1807), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}));
    EXPECT_EQ(Summary(0x1808), (std::vector<uint8_t>{0}));
    EXPECT_EQ(Summary(0x1809).size(), CHAR_SUMMARY_BYTES_MAX + 1);
}

TEST(CntSummary, SourcesThatCannotBeWrittenAreRefused) {
    // Parsing happens inside the expectation too, so a CntSourceError from either step passes.
    for (const char* text : {"form other\n", "pad 2\n", "item 1 2 3\nitem 1 2 3\nitem 1 2 3\nitem 1 2 3\nitem 1 2 3\nitem 1 2 3\n"})
        EXPECT_THROW(CntSummaryFromSource(CntSourceParse(text, "test")), CntSourceError) << text;
}

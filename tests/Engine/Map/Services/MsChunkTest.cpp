/*
 * Checks the tagged records that map chunks are made of, and the progress counter used alongside
 * them. A stripped record starts with a one-byte tag alone, while raw and bloated ones add a
 * four-byte little-endian payload size. The readers move the caller's cursor past the header, and
 * the writer leaves a size to be patched once the payload is appended. Progress tasks nest, each
 * taking a share of its parent.
 */
#include "Engine/Map/Services/MsChunk.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Map/Services/MsMap.h"
#include "Engine/Map/Services/MsProgress.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct ReadCase {
    const char* name;
    uint32_t stage;
    Bytes data;
    uint32_t want;  // the tag asked for
    bool ok;
    ptrdiff_t advance;  // cursor moved by
    uint32_t bytes;     // payload size reported (Raw and Bloated, when ok)
};

// A complete header is consumed even when the read is refused, whether for its tag or its size; an
// incomplete one leaves the cursor alone. In "bloated payload past the end" the size says 3 and
// only 2 bytes remain, so the read fails with the cursor at 5.
const ReadCase READ_CASES[] = {
    {"stripped match", MAP_STAGE_STRIP, {3, 9}, 3, true, 1, 0},
    {"stripped other tag moves on", MAP_STAGE_STRIP, {4, 9}, 3, false, 1, 0},
    {"stripped empty", MAP_STAGE_STRIP, {}, 3, false, 0, 0},
    {"bloated match", MAP_STAGE_BLOAT, {3, 2, 0, 0, 0, 7, 8}, 3, true, 5, 2},
    {"bloated other tag moves on", MAP_STAGE_BLOAT, {4, 2, 0, 0, 0, 7, 8}, 3, false, 5, 0},
    {"bloated payload past the end", MAP_STAGE_BLOAT, {3, 3, 0, 0, 0, 7, 8}, 3, false, 5, 0},
    {"bloated short header", MAP_STAGE_BLOAT, {3, 0, 0, 0}, 3, false, 0, 0},
    {"raw huge count", MAP_STAGE_RAW, {3, 0xFF, 0xFF, 0xFF, 0xFF}, 3, false, 5, 0},
};

TEST(MsChunk, ReadTagChecksTagAndPayload) {
    for (const ReadCase& c : READ_CASES) {
        SCOPED_TRACE(c.name);
        const uint8_t* cursor = c.data.data();
        uint32_t bytes = 0;
        // Stripped records store no size, so there is nothing to report.
        bool ok = MsChunkReadTag(c.stage, cursor, c.data.data() + c.data.size(), c.want,
                                 c.stage == MAP_STAGE_STRIP ? nullptr : &bytes);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(cursor - c.data.data(), c.advance);
        if (ok && c.stage != MAP_STAGE_STRIP) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

TEST(MsChunk, ReadNextReportsWhateverTag) {
    const Bytes data = {200, 1, 0, 0, 0, 5, 17};
    const uint8_t* cursor = data.data();
    uint32_t tag = 0, bytes = 0;
    ASSERT_TRUE(MsChunkReadNext(MAP_STAGE_BLOAT, cursor, data.data() + data.size(), &tag, &bytes));
    EXPECT_EQ(tag, 200u);
    EXPECT_EQ(bytes, 1u);
    // Past the 5-byte header and the 1-byte payload, where the 17 is read as a stripped tag.
    cursor = data.data() + 6;
    ASSERT_TRUE(MsChunkReadNext(MAP_STAGE_STRIP, cursor, data.data() + data.size(), &tag, nullptr));
    EXPECT_EQ(tag, 17u);
}

TEST(MsChunk, SkipStopsAtTheEnd) {
    const Bytes data = {1, 2, 0, 0, 0, 9, 9, 2, 9, 0, 0, 0};
    const uint8_t* cursor = data.data();
    const uint8_t* end = data.data() + data.size();
    EXPECT_TRUE(MsChunkSkip(MAP_STAGE_RAW, cursor, end));
    // The 5-byte header plus 2 bytes of payload.
    EXPECT_EQ(cursor - data.data(), 7);
    EXPECT_FALSE(MsChunkSkip(MAP_STAGE_RAW, cursor, end));  // 9 bytes of payload, 0 left
    EXPECT_LE(cursor, end);
}

TEST(MsChunk, WriteAndPatchGiveTheHeaderBytes) {
    Array<uint8_t> out;
    uint32_t sizeOffset = 0;
    // The size goes in as 0 and its offset is kept, because the payload length is not known yet.
    MsChunkWriteTag(MAP_STAGE_BLOAT, 7, 0, &sizeOffset, &out);
    EXPECT_EQ(sizeOffset, 1u);
    const uint8_t payload[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    out.Append(payload, sizeof(payload));
    // The size is whatever follows the size field: 15 bytes in all, less 1 for the tag and 4 for
    // the size, gives 0x0A.
    MsChunkPatchSize(MAP_STAGE_BLOAT, sizeOffset, &out);
    const Bytes want = {7, 0x0A, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(Bytes(out.Ptr(), out.Ptr() + out.Count()), want);

    Array<uint8_t> stripped;
    MsChunkWriteTag(MAP_STAGE_STRIP, 255, 0, nullptr, &stripped);
    ASSERT_EQ(stripped.Count(), 1u);
    EXPECT_EQ(stripped[0], 255);
}

TEST(MsChunkDeathTest, TagsAboveAByteAreFatal) {
    const uint8_t data[6] = {};
    const uint8_t* cursor = data;
    Array<uint8_t> out;
    EXPECT_DEATH(MsChunkReadTag(MAP_STAGE_BLOAT, cursor, data + 6, 256, nullptr), "tag < 256");
    EXPECT_DEATH(MsChunkWriteTag(MAP_STAGE_BLOAT, 256, 0, nullptr, &out), "tag < 256");
    // Without a stored size there is no way to tell how far to skip.
    EXPECT_DEATH(MsChunkSkip(MAP_STAGE_STRIP, cursor, data + 6), "stage != MAP_STAGE_STRIP");
}

void RecordProgress(void* user, float fraction) { static_cast<std::vector<float>*>(user)->push_back(fraction); }

TEST(MsProgress, NestedTasksReportTheirEnds) {
    std::vector<float> seen;
    MsProgress progress;
    MsProgressInit(&progress, RecordProgress, &seen);
    MsProgressBegin(&progress, 0.5f);
    MsProgressBegin(&progress, 0.5f);  // a quarter of the whole
    MsProgressEnd(&progress);
    MsProgressEnd(&progress);
    MsProgressBegin(&progress, 0.5f);
    MsProgressEnd(&progress);
    // Only the ends report: the inner task reaches 0.5 x 0.5 = 0.25, its parent 0.5, and the last
    // task the remaining half.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 1.0f}));
}

TEST(MsProgressDeathTest, UnbalancedEndIsFatal) {
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    // One task is left in place by the init, so an end without a begin would remove it. The
    // parentheses are escaped because the expected text is a regular expression.
    EXPECT_DEATH(MsProgressEnd(&progress), "m_tasks.Count\\(\\) > 1");
    EXPECT_DEATH(MsProgressBegin(&progress, 1.5f), "cost <= 1.0f");
}

}  // namespace

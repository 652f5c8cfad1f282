/*
 * Feeds hand-made stripped Path chunks to PathDataBloat and compares the bloated output byte by
 * byte. Bloat passes no terrain, props or zones, so no planes are built and the output follows
 * from the chunk and the map rectangle alone. The output is then imported to see that a matching
 * checksum counts as current and a differing one as stale. Truncated input and a wrong signature
 * must be refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Crc.h"
#include "CntCodes.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathData.h"

namespace {

// A stripped Path chunk as the map editor stores it.
std::vector<uint8_t> Stripped(uint32_t checksum, uint32_t signature = 0xEEFE704C) {
    CntBytes out;
    out.U32(signature);
    out.U8(12);
    out.U32(7);  // sequence
    CntSubChunkBegin(CNT_STAGE_STRIP, 7, &out);
    out.U16(1);
    out.F32(-2000);
    out.F32(2000);
    CntSubChunkBegin(CNT_STAGE_STRIP, 14, &out);
    out.U32(checksum);
    out.U8(0);
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, &out);
    return out.Data();
}

const uint8_t s_gridPayload[] = {2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // 2 x 1 cells, no circles

// Covers the payloads of the map list and the grid without their tag headers, each hashed from 0
// and joined by XOR. The four zero bytes are the map count.
uint32_t Checksum() {
    const uint8_t maps[4] = {};
    return Crc32(0, maps, 4) ^ Crc32(0, s_gridPayload, sizeof(s_gridPayload));
}

std::vector<uint8_t> Bloat(const std::vector<uint8_t>& stripped, bool* ok) {
    MapParams params{};
    // This rectangle yields the 2 x 1 cells of s_gridPayload, so change the two together.
    params.rect = {0, 0, 2048, 1000};
    Array<uint8_t> out;
    *ok = PathDataBloat(0, &params, 0, (uint32_t)stripped.size(), stripped.data(), nullptr, nullptr, nullptr, nullptr,
                        nullptr, &out);
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

TEST(PathBloat, WritesTheBloatedFormWithoutPlanes) {
    bool ok = false;
    std::vector<uint8_t> b = Bloat(Stripped(Checksum()), &ok);
    ASSERT_TRUE(ok);
    // Values are little-endian: 0, 0, 0xFA, 0xC4 is the float -2000. Tag 7 has size 10, a 2-byte
    // count plus two 4-byte floats. The version, one byte in the stripped form, takes four here.
    std::vector<uint8_t> expected = {0x4C, 0x70, 0xFE, 0xEE, 12, 0, 0, 0, 7, 0, 0, 0,  // header
                                     7, 10, 0, 0, 0, 1, 0, 0, 0, 0xFA, 0xC4, 0, 0, 0xFA, 0x44,  // start points
                                     8, 4, 0, 0, 0, 0, 0, 0, 0,                                  // no planes
                                     12, 2, 0, 0, 0, 0, 0,                                       // no props
                                     13, 12, 0, 0, 0};
    expected.insert(expected.end(), std::begin(s_gridPayload), std::end(s_gridPayload));
    const uint32_t sum = Checksum();
    const uint8_t tail[] = {14, 5, 0, 0, 0, (uint8_t)sum, (uint8_t)(sum >> 8), (uint8_t)(sum >> 16), (uint8_t)(sum >> 24),
                            0, 255, 0, 0, 0, 0};
    expected.insert(expected.end(), std::begin(tail), std::end(tail));
    EXPECT_EQ(b, expected);

    const uint32_t guid[4] = {};
    PathState* path = PathDataImport(guid, (uint32_t)b.size(), b.data(), nullptr);
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->staticData->map.empty());
    EXPECT_EQ(path->staticData->obstacles.cells.size(), 2u);
    EXPECT_TRUE(PathDataIsCurrent(path));
    PathFree(path);

    // A stored checksum that differs marks the data as stale.
    b = Bloat(Stripped(Checksum() ^ 1), &ok);
    // A differing checksum fails neither the bloat nor the import; it shows only through
    // PathDataIsCurrent.
    ASSERT_TRUE(ok);
    path = PathDataImport(guid, (uint32_t)b.size(), b.data(), nullptr);
    ASSERT_TRUE(path);
    EXPECT_FALSE(PathDataIsCurrent(path));
    PathFree(path);
}

TEST(PathBloat, RefusesBrokenStrippedChunks) {
    std::vector<uint8_t> whole = Stripped(0);
    // Tries each proper prefix, from no bytes at all to a chunk that lacks just its last byte.
    for (size_t size = 0; size < whole.size(); ++size) {
        bool ok = true;
        Bloat(std::vector<uint8_t>(whole.begin(), whole.begin() + size), &ok);
        EXPECT_FALSE(ok) << size;
    }
    bool ok = true;
    Bloat(Stripped(0, 0x12345678), &ok);
    EXPECT_FALSE(ok);
}

}  // namespace

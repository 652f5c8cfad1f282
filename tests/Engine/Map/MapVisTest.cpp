#include "Engine/Map/MapVis.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "Engine/Map/MapData.h"
#include "Engine/Map/MapVisData.h"
#include "Engine/Map/MapVisTestHooks.h"
#include "MapWorldKit.h"
#include "support/ByteWriter.h"

using namespace MapTest;

namespace {

constexpr float SIDE = 16 * 3072.0f;  // a map of 16 x 16 chunks, 512 cells a side
constexpr uint32_t WORDS[5] = {5200, 1400, 400, 100, 25};

bool Bit(const uint32_t* words, uint32_t rowWords, int32_t c, int32_t r) {
    return (words[r * rowWords + c / 32] >> (c % 32)) & 1;
}
bool RayBit(uint32_t type, int32_t c, int32_t r) { return Bit(MapVisTestRayBits(type), 13, c, r); }
const MapVisBlock& Block(int32_t c, int32_t r) { return MapVisTestGrid()[r * 416 + c]; }

void AllSpans() {
    static GrGridSpan spans[400];
    for (GrGridSpan& s : spans) s = {-1000000, 1000000};
    MapVisTestSetSpans(spans);
}

struct Frame {
    uint32_t changed = 0;
    uint32_t water = 0;
};
Frame Update(float x, float y, float z, float waterZ = 1.0e6f) {
    Frame f;
    MapVisUpdate(x, y, z, waterZ, &f.changed, &f.water);
    return f;
}

class MapVisTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_map = MakeCurrentMap(SIDE);
        AllSpans();
    }
    void TearDown() override {
        MapVisTestSetSpans(nullptr);
        DropCurrentMap();
    }
    MapData* m_map = nullptr;
};

// --- VisData -----------------------------------------------------------------------------

// A VisData chunk for a map of one chunk: the offset table, then one record.
std::vector<uint8_t> Chunk(const std::vector<uint8_t>& code, float base, float scale, float heightOffset = 300.0f) {
    CByteWriter blob;
    blob.U32(4).F32(base).F32(scale);
    for (uint8_t c : code) blob.U8(c);
    CByteWriter w;
    w.U32(VISDATA_SIGNATURE).U32(0).F32(heightOffset).U32((uint32_t)blob.Vec().size());
    w.Bytes(blob.Vec().data(), blob.Vec().size());
    return w.Vec();
}

MapParams OneChunk() { return {{0, 0, 3072, 3072}, 0, {}}; }

TEST(MapVisDataTest, RunsSetTopsAndZeroCodesSkip) {
    // 7, 7, 3: five blocks of code 7; 0, 0, 10: twelve blocks skipped; 1, 1, 237: the rest.
    auto bytes = Chunk({7, 7, 3, 0, 0, 10, 1, 1, 237}, 0.0f, -10.0f);
    MapParams params = OneChunk();
    MapVisData* vis = VisDataLoad(&params, (uint32_t)bytes.size(), bytes.data());
    ASSERT_NE(vis, nullptr);
    MapVisBlock blocks[256];
    for (MapVisBlock& b : blocks) b = {-5.0f, 20.0f};
    VisDataGetHeights(vis, 0, 0, blocks);
    for (uint32_t q = 0; q < 256; ++q) {
        float expected = q < 5 ? -70.0f : q < 17 ? -5.0f : -10.0f;
        EXPECT_EQ(blocks[q].top, expected) << q;
        EXPECT_EQ(blocks[q].bottom, 20.0f) << q;
    }
    // A chunk outside the table changes nothing.
    VisDataGetHeights(vis, 1, 0, blocks);
    EXPECT_EQ(blocks[0].top, -70.0f);
    VisDataFree(vis);
}

TEST(MapVisDataTest, BrokenChunksLoadAsNone) {
    MapParams params = OneChunk();
    auto good = Chunk({1, 1, 254}, 0.0f, 1.0f);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto withWord = [&](size_t offset, uint32_t value) {
        auto b = good;
        for (int i = 0; i < 4; ++i) b[offset + i] = (uint8_t)(value >> (8 * i));
        return b;
    };
    auto truncated = good;
    truncated.pop_back();
    const Case cases[] = {
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
        {"signature", withWord(0, 0x44534957)},
        {"version", withWord(4, 1)},
        {"blob past the end", withWord(12, (uint32_t)good.size())},
        {"runs pass block 256", Chunk({1, 1, 255}, 0, 1)},
        {"runs end short", Chunk({1, 1, 200}, 0, 1)},
        {"count byte missing", Chunk({1, 1}, 0, 1)},
        {"offset past the blob", withWord(16, 4096)},
        {"record header cut", withWord(16, 10)},
        {"blob shorter than the table",
         [&] {
             CByteWriter w;
             w.U32(VISDATA_SIGNATURE).U32(0).F32(0).U32(2).U16(0);
             return w.Vec();
         }()},
        {"blob cut inside a run", truncated},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisDataLoad(&params, (uint32_t)c.bytes.size(), c.bytes.data()), nullptr) << c.name;
    MapVisData* vis = VisDataLoad(&params, (uint32_t)good.size(), good.data());
    EXPECT_NE(vis, nullptr);
    VisDataFree(vis);
}

// --- The height grid ------------------------------------------------------------------------

TEST_F(MapVisTest, GridTakesTerrainRangesWallsAndRing) {
    // Sample (100, 60) high up; sample (101, 61) below sea level counts as 0.
    SetHeight(m_map, 100, 60, -1000.0f);
    SetHeight(m_map, 103, 63, 50.0f);
    Update(0.0f, 0.0f, -900.0f);
    int32_t camera[2], origin[2];
    MapVisTestCamera(camera, origin);
    EXPECT_EQ(origin[0], -128);
    EXPECT_EQ(origin[1], -128);
    // Window block of sample (x, y): ((x - C) / 2, (y - D) / 2); a corner sample is in four.
    int32_t c = (100 + 128) / 2, r = (60 + 128) / 2;
    for (int32_t dc : {-1, 0})
        for (int32_t dr : {-1, 0}) EXPECT_EQ(Block(c + dc, r + dr).top, -1000.0f - 240.0f);
    EXPECT_EQ(Block(c, r).bottom, -100.0f);
    EXPECT_EQ(Block(c + 1, r).top, -100.0f - 240.0f);
    EXPECT_EQ(Block((103 + 128) / 2, (63 + 128) / 2).bottom, 0.0f);
    // West of the map (block columns below 64) walls, then the ring.
    EXPECT_EQ(Block(63, 200).top, -FLT_MAX);
    EXPECT_EQ(Block(64, 200).top, -340.0f);
    EXPECT_EQ(Block(0, 200).top, -INFINITY);
    EXPECT_EQ(Block(200, 399).bottom, -INFINITY);
}

TEST_F(MapVisTest, VisDataRaisesTopsWithItsOffset) {
    // A VisData chunk for the 16 x 16 chunk map: chunk (8, 8) only, every block code 1 at -3000.
    CByteWriter blob;
    for (uint32_t i = 0; i < 256; ++i) blob.U32(i == 8 * 16 + 8 ? 1024 : VISDATA_NO_CHUNK);
    blob.F32(-2999.0f).F32(-1.0f).U8(1).U8(1).U8(254);
    CByteWriter w;
    w.U32(VISDATA_SIGNATURE).U32(0).F32(100.0f).U32((uint32_t)blob.Vec().size());
    w.Bytes(blob.Vec().data(), blob.Vec().size());
    MapVisReset();
    m_map->visData = VisDataLoad(&m_map->params, (uint32_t)w.Vec().size(), w.Vec().data());
    ASSERT_NE(m_map->visData, nullptr);
    Update(0.0f, 0.0f, -900.0f);
    // Chunk (8, 8) starts at cell 256: window block (256 + 128) / 2.
    EXPECT_EQ(Block(192, 192).top, -3000.0f);
    EXPECT_EQ(Block(191, 192).top, -200.0f);  // the chunk's height offset, 100
    // The switch off, the terrain alone answers and the offset is back at 240.
    MapVisToggleVisData();
    Update(0.0f, 0.0f, -900.0f);
    EXPECT_EQ(Block(192, 192).top, -340.0f);
    MapVisToggleVisData();
}

// --- Rays -----------------------------------------------------------------------------------

// Seeded hills with a high ridge east of the camera.
float Hills(uint32_t x, uint32_t y) {
    float fx = (float)x, fy = (float)y;
    float z = -300.0f - 250.0f * sinf(fx * 0.05f + 1.3f) * cosf(fy * 0.04f + 0.4f) - 120.0f * sinf(fy * 0.11f + 2.1f);
    if (x >= 300 && x <= 302) z = -2500.0f;
    return std::min(z, -1.0f);
}

// Brute force: the ground of a block stands at least as high as its bottom (its lowest
// sample) and what is on it reaches its top, so a block is seen when no bottom between the
// eye and the block's top rises above the straight sight line.
bool SeenByOracle(int32_t cx, int32_t cy, float eyeZ, int32_t bx, int32_t by) {
    const float ex = (float)cx + 0.5f, ey = (float)cy + 0.5f;
    const float tx = (float)bx + 0.5f, ty = (float)by + 0.5f;
    const float tz = Block(bx, by).top;
    int32_t steps = 8 * std::max(std::abs(bx - cx), std::abs(by - cy));
    for (int32_t i = 1; i < steps; ++i) {
        float t = (float)i / (float)steps;
        int32_t x = (int32_t)std::floor(ex + (tx - ex) * t), y = (int32_t)std::floor(ey + (ty - ey) * t);
        if ((x == cx && y == cy) || (x == bx && y == by)) continue;
        if (Block(x, y).bottom < eyeZ + (tz - eyeZ) * t - 1.0f) return false;
    }
    return true;
}

TEST_F(MapVisTest, RaysAgreeWithLineOfSight) {
    SetHeights(m_map, Hills);
    Update(0.0f, 0.0f, -900.0f);
    int32_t camera[2], origin[2];
    MapVisTestCamera(camera, origin);
    uint32_t agree = 0, total = 0;
    for (int32_t r = 80; r < 300; ++r) {
        for (int32_t c = 80; c < 300; ++c) {
            if (std::abs(c - camera[0]) + std::abs(r - camera[1]) < 3) continue;
            ++total;
            agree += RayBit(0, c, r) == SeenByOracle(camera[0], camera[1], -950.0f, c, r);
        }
    }
    EXPECT_GT((double)agree / total, 0.9) << agree << " of " << total;
    // The ridge (cells 300-302, block column 214-215) hides the low ground right behind it.
    for (int32_t r = camera[1] - 5; r <= camera[1] + 5; ++r) {
        EXPECT_TRUE(RayBit(0, 212, r)) << r;
        EXPECT_FALSE(RayBit(0, 220, r)) << r;
    }
}

TEST_F(MapVisTest, RecastsOnlyWhenTheViewCanChange) {
    struct Step {
        const char* name;
        float x, y, z, water;
        bool cast, build;
    };
    // Block 192 units; the camera starts in the middle of a block.
    const Step steps[] = {
        {"first update after a reset", 100, 100, -900, 5, true, true},
        {"same camera", 100, 100, -900, 5, false, false},
        {"rise of 50", 100, 100, -950, 5, false, false},
        {"rise of more than 50", 100, 100, -951, 5, true, false},
        {"descent", 100, 100, -500, 5, false, false},
        {"move within the block", 150, 50, -951, 5, false, false},
        {"next block", 300, 50, -951, 5, true, false},
        {"water change", 300, 50, -951, 6, true, false},
        {"window moves a chunk", 3400, 50, -951, 6, true, true},
    };
    for (const Step& s : steps) {
        uint32_t casts = MapVisTestCasts(), builds = MapVisTestBuilds();
        Frame f = Update(s.x, s.y, s.z, s.water);
        EXPECT_EQ(MapVisTestCasts() - casts, s.cast ? 1u : 0u) << s.name;
        EXPECT_EQ(MapVisTestBuilds() - builds, s.build ? 1u : 0u) << s.name;
        EXPECT_EQ(f.changed, s.cast || s.build ? 1u : 0u) << s.name;
    }
    MapVisReset();
    uint32_t casts = MapVisTestCasts();
    Update(3400, 50, -951, 6);
    EXPECT_EQ(MapVisTestCasts() - casts, 1u) << "after a reset";
}

// --- Levels and the frustum clip -------------------------------------------------------------

TEST_F(MapVisTest, CoarseLevelsAreTheOrOfFinerOnes) {
    SetHeights(m_map, Hills);
    Update(0.0f, 0.0f, -900.0f);
    for (uint32_t type = 0; type < 2; ++type) {
        for (uint32_t level = 1; level < 5; ++level) {
            const uint32_t* end = nullptr;
            const uint32_t* fine = MapVisGetLevel(type, level - 1, nullptr);
            const uint32_t* coarse = MapVisGetLevel(type, level, &end);
            ASSERT_EQ(end - coarse, WORDS[level]);
            uint32_t n = 400 >> level, fineWords = ((400 >> (level - 1)) + 31) / 32, words = (n + 31) / 32;
            for (uint32_t r = 0; r < n; ++r) {
                for (uint32_t c = 0; c < words * 32; ++c) {
                    bool expected =
                        c < n && (Bit(fine, fineWords, 2 * c, 2 * r) || Bit(fine, fineWords, 2 * c + 1, 2 * r) ||
                                  Bit(fine, fineWords, 2 * c, 2 * r + 1) || Bit(fine, fineWords, 2 * c + 1, 2 * r + 1));
                    ASSERT_EQ(Bit(coarse, words, c, r), expected) << type << " " << level << " " << c << " " << r;
                }
            }
        }
    }
    // The camera's chunk is seen, at level 4 bit (12, 12).
    EXPECT_TRUE(Bit(MapVisGetLevel(0, 4, nullptr), 1, 12, 12));
    MapVisSetAll();
    for (uint32_t type = 0; type < 2; ++type)
        for (uint32_t level = 0; level < 5; ++level) {
            const uint32_t* end = nullptr;
            for (const uint32_t* w = MapVisGetLevel(type, level, &end); w < end; ++w) ASSERT_EQ(*w, 0xFFFFFFFFu);
        }
}

TEST_F(MapVisTest, FrustumSpansClipLevelZero) {
    // Water high above everything (z -100000): every seen block is seen in the water pass too.
    Frame all = Update(0.0f, 0.0f, -900.0f, -100000.0f);
    EXPECT_EQ(all.water, 1u);
    // Global block columns: the window's west edge is x0 + 96 C = -24576 - 12288.
    int32_t q = (int32_t)std::lround((-24576.0f - 12288.0f) / 192.0f);
    static GrGridSpan spans[400];
    for (GrGridSpan& s : spans) s = {q + 190, q + 195};
    MapVisTestSetSpans(spans);
    Frame clipped = Update(0.0f, 0.0f, -900.0f, -100000.0f);
    EXPECT_EQ(clipped.changed, 0u);
    const uint32_t* level0 = MapVisGetLevel(0, 0, nullptr);
    for (int32_t r = 0; r < 400; ++r)
        for (int32_t c = 0; c < 416; ++c)
            ASSERT_EQ(Bit(level0, 13, c, r), c >= 190 && c < 195 && RayBit(0, c, r)) << c << " " << r;
    // Nothing of the water pass survives a clip away from every block.
    for (GrGridSpan& s : spans) s = {0, 0};
    MapVisTestSetSpans(spans);
    EXPECT_EQ(Update(0.0f, 0.0f, -900.0f, -100000.0f).water, 0u);
}

TEST_F(MapVisTest, EyeOffTheMapIsClampedToItsEdge) {
    Update(SIDE, -SIDE, -900.0f);
    int32_t camera[2], origin[2];
    MapVisTestCamera(camera, origin);
    // Clamped to (x1, y0): cell (512, 512), chunk 16; the window puts it at chunk 12.
    EXPECT_EQ(origin[0], 32 * (16 - 12));
    EXPECT_EQ(origin[1], 32 * (16 - 12));
    EXPECT_EQ(camera[0], 192);
    EXPECT_EQ(camera[1], 192);
    // A position that is no number lands on the west edge.
    Update(NAN, NAN, -900.0f);
    MapVisTestCamera(camera, origin);
    EXPECT_EQ(origin[0], -32 * 12);
    EXPECT_EQ(camera[0], 192);
}

TEST_F(MapVisTest, MapEdgeWallsEndRays) {
    // The camera over the west edge, high: its rays west meet the walls at once.
    Update(-SIDE / 2 + 100.0f, 0.0f, -3000.0f);
    int32_t camera[2], origin[2];
    MapVisTestCamera(camera, origin);
    int32_t firstWall = (0 - origin[0]) / 2 - 1;  // the map's west edge is cell 0
    ASSERT_EQ(Block(firstWall, camera[1]).top, -FLT_MAX);
    ASSERT_GT(Block(firstWall + 1, camera[1]).top, -FLT_MAX);
    uint32_t wallMarks = 0;
    for (int32_t r = 0; r < 400; ++r)
        for (int32_t c = 0; c <= firstWall; ++c) EXPECT_FALSE(RayBit(0, c, r)) << c << " " << r;
    // Within the map's rows a ray reaches the walls through their first column and ends.
    int32_t north = (0 - origin[1]) / 2, south = (512 - origin[1]) / 2;
    for (int32_t r = north + 2; r < south - 2; ++r) {
        for (int32_t c = 0; c < firstWall; ++c) EXPECT_FALSE(RayBit(1, c, r)) << c << " " << r;
        wallMarks += RayBit(1, firstWall, r);
    }
    // Rays still going down when they met the wall mark it for the water pass.
    EXPECT_GT(wallMarks, 0u);
}

}  // namespace

namespace {

TEST(GrCullFootprintTest, RowSpansOfAViewTriangle) {
    // An eye at the origin looking north, its far corners 1000 units on, 200 wide.
    const MathVec3 points[5] = {{0, 0, 0}, {-100, 1000, 0}, {100, 1000, 0}, {100, 1000, 50}, {-100, 1000, 50}};
    GrGridSpan spans[4];
    GrGridBounds bounds;
    GrCullGridFootprintOf(points, 5, {10.0f, 10.0f}, 0, 1, spans, &bounds);
    EXPECT_EQ(spans[0].start, -1);
    EXPECT_EQ(spans[0].end, 1);
    GrCullGridFootprintOf(points, 5, {10.0f, 10.0f}, 98, 102, spans, nullptr);
    EXPECT_EQ(spans[0].start, -10);  // row 98: y 980-990, x within +-99
    EXPECT_EQ(spans[0].end, 10);
    EXPECT_EQ(spans[1].start, -10);
    EXPECT_EQ(spans[3].start, 0);  // row 101: beyond the far plane
    EXPECT_EQ(spans[3].end, 0);
    EXPECT_EQ(bounds.x0, -10);
    EXPECT_EQ(bounds.y1, 100);
}

}  // namespace

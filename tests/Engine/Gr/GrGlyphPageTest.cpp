#include "Engine/Gr/GrGlyphPage.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/LogCapture.h"

namespace {

constexpr float NO_CLIP[4] = {-1e6f, -1e6f, 1e6f, 1e6f};

void ExpectRect(const int32_t* r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    EXPECT_EQ(r[0], x0);
    EXPECT_EQ(r[1], y0);
    EXPECT_EQ(r[2], x1);
    EXPECT_EQ(r[3], y1);
}

struct WindowCase {
    const char* what;
    float origin[2];
    float clip[4];
    uint32_t left, top, right, bottom;
};
// A text of 100 x 20 pixels drawn 20 units high: a pixel is a unit.
constexpr WindowCase WINDOWS[] = {
    {"none", {0, 0}, {-1, -1, 200, 200}, 0, 0, 100, 20},
    {"left", {0, 0}, {10.5f, -1, 200, 200}, 10, 0, 100, 20},
    {"right", {0, 0}, {-1, -1, 50.2f, 200}, 0, 0, 51, 20},
    {"bottom", {0, 0}, {-1, 5.5f, 200, 200}, 0, 0, 100, 15},
    {"top", {0, 0}, {-1, -1, 200, 12.3f}, 0, 7, 100, 20},
    {"all gone", {0, 0}, {200, -1, 300, 200}, 0, 0, 0, 0},
    {"below", {0, 0}, {-1, 30, 200, 200}, 0, 0, 0, 0},
};

uint32_t Identity(uint32_t, uint32_t argb) { return argb; }

// A ramp whose entries are their own indices: a converter's output shows which entry it took.
std::vector<uint32_t> IndexRamp() {
    std::vector<uint32_t> ramp(FONT_RAMP_ENTRIES);
    for (uint32_t i = 0; i < FONT_RAMP_ENTRIES; ++i) ramp[i] = i;
    return ramp;
}

struct EffectCase {
    uint32_t effects, bytes;
    uint32_t x, y;  // a pixel of the 3 x 3 band whose centre is 200
    uint32_t want;  // the ramp index it took
};
constexpr EffectCase EFFECTS[] = {
    {0, 4, 1, 1, 200},
    {FNT_EFFECT_HOTKEY, 2, 1, 1, 200},                // not a converter bit
    {FNT_EFFECT_INVERT, 1, 0, 0, 255},                // low byte of the entry
    {FNT_EFFECT_INVERT, 4, 1, 1, 55},
    {FNT_EFFECT_BOLD, 2, 2, 1, 200},                  // takes its left neighbour
    {FNT_EFFECT_OUTLINE, 2, 1, 1, 200 + 7 * 256},     // sum 200: block 200 / 32 + 1
    {FNT_EFFECT_OUTLINE, 2, 0, 0, 7 * 256},
    {FNT_EFFECT_SHADOW, 4, 2, 2, 13 * 256},           // upper left 200: block 200 / 16 + 1
    {FNT_EFFECT_SHADOW, 4, 1, 1, 200},
    {FNT_EFFECT_SHADOW_UP, 2, 0, 0, 13 * 256},        // lower right
    {FNT_EFFECT_GLOW, 2, 0, 0, 2 * 256},              // 5 x 5 sum 200: block 200 / 192 + 1
    {FNT_EFFECT_BOLD | FNT_EFFECT_INVERT, 2, 1, 1, 200},  // no converter: plain
};

}  // namespace

TEST(GrGlyphPage, LaysA300By20TextIntoTwoBandsOnOnePage) {
    FntBand band;
    const float origin[2] = {0, 0};
    FntBandInit(&band, 20, origin, NO_CLIP, {300, 20});
    EXPECT_EQ(band.m_bandDims.x, 256u);
    EXPECT_EQ(band.m_bandDims.y, 32u);  // 21 raised to a power of two
    EXPECT_EQ(band.m_levels, 9u);
    Coord2u dims;
    int32_t rect[4], next;
    ASSERT_TRUE(FntBandGetRect(&band, 0, &dims, rect, &next));
    ExpectRect(rect, -1, 0, 255, 20);
    EXPECT_EQ(dims.x, 256u);
    EXPECT_EQ(next, 254);
    ASSERT_TRUE(FntBandGetRect(&band, 1, &dims, rect, nullptr));
    ExpectRect(rect, 254, 0, 301, 20);
    EXPECT_EQ(dims.x, 64u);
    EXPECT_FALSE(FntBandGetRect(&band, 2, &dims, nullptr, nullptr));
    uint32_t page;
    Coord2u pos;
    FntBandGetPagePos(&band, 1, &page, &pos);
    EXPECT_EQ(page, 0u);
    EXPECT_EQ(pos.y, 32u);  // 8 bands per page
    uint32_t pages, fullLevels, lastLevels;
    Coord2u full, last;
    EXPECT_EQ(FntBandGetPageLayout(&band, &pages, &full, &last, &fullLevels, &lastLevels), 9u);
    EXPECT_EQ(pages, 1u);
    EXPECT_EQ(last.x, 256u);
    EXPECT_EQ(last.y, 64u);
    EXPECT_EQ(full.x, 256u);  // one page: the full page is the last
    EXPECT_EQ(full.y, 64u);
    EXPECT_EQ(fullLevels, 9u);
}

TEST(GrGlyphPage, BandsStackByTheirHeight) {
    FntBand band;
    const float origin[2] = {0, 0};
    FntBandInit(&band, 3, origin, NO_CLIP, {2000, 3});  // 4 rows a band
    EXPECT_EQ(band.m_bandDims.y, 4u);
    uint32_t page;
    Coord2u pos;
    FntBandGetPagePos(&band, 63, &page, &pos);
    EXPECT_EQ(page, 0u);
    EXPECT_EQ(pos.y, 252u);
    FntBandGetPagePos(&band, 64, &page, &pos);
    EXPECT_EQ(page, 1u);
    EXPECT_EQ(pos.y, 0u);
    // 66 bands, two of them on page 1: 256 x 8 made at most 8:1 becomes 256 x 32.
    FntBandInit(&band, 3, origin, NO_CLIP, {255 * 65, 3});
    uint32_t pages;
    Coord2u full, last;
    FntBandGetPageLayout(&band, &pages, &full, &last, nullptr, nullptr);
    EXPECT_EQ(pages, 2u);
    EXPECT_EQ(full.x, 256u);
    EXPECT_EQ(full.y, 256u);
    EXPECT_EQ(last.x, 256u);
    EXPECT_EQ(last.y, 32u);
}

TEST(GrGlyphPage, ClipsTheVisibleWindow) {
    for (const WindowCase& c : WINDOWS) {
        SCOPED_TRACE(c.what);
        FntBand band;
        FntBandInit(&band, 20, c.origin, c.clip, {100, 20});
        EXPECT_EQ(band.m_clipLeft, c.left);
        EXPECT_EQ(band.m_clipTop, c.top);
        EXPECT_EQ(band.m_clipRight, c.right);
        EXPECT_EQ(band.m_clipBottom, c.bottom);
        Coord2u dims;
        EXPECT_EQ(FntBandGetRect(&band, 0, &dims, nullptr, nullptr), c.right != 0);
    }
}

TEST(GrGlyphPage, RampsMapCoverageToColourAndAreShared) {
    FntColorSetEncoder(Identity);
    FntColorAge(true);
    const uint8_t alpha[2] = {0, 255}, color[2] = {255, 255};
    const uint32_t* ramp = FntColorGetRamp(0, 0xFF204080, alpha, color);
    EXPECT_EQ(ramp[0], 0x00204080u);
    EXPECT_EQ(ramp[128], 0x80204080u);
    EXPECT_EQ(ramp[255], 0xFF204080u);
    // Over a black layer of coverage 240: the colour fades towards black under it.
    EXPECT_EQ(ramp[16 * 256 + 0], 0xF0000000u);
    EXPECT_EQ(ramp[16 * 256 + 255], 0xFF204080u);
    EXPECT_EQ(FntColorGetRamp(0, 0xFF204080, alpha, color), ramp);
    // Thresholds one apart: the alpha jumps from none to full in one step.
    const uint8_t step[2] = {100, 101};
    const uint32_t* sharp = FntColorGetRamp(0, 0xFF204080, step, color);
    EXPECT_EQ(sharp[100] >> 24, 0u);
    EXPECT_EQ(sharp[101] >> 24, 0xFFu);
    // Dark below the colour thresholds, bright above them.
    const uint8_t colorSteps[2] = {100, 200};
    const uint32_t* shaded = FntColorGetRamp(0, 0xFF204080, alpha, colorSteps);
    EXPECT_EQ(shaded[255] & 0xFF, (5 * 0x80 + 0x40) / 3);
    EXPECT_EQ(shaded[100] & 0xFF, 0x80u);
    EXPECT_EQ(FntColorCount(), 3u);
    for (int i = 0; i < 6000; ++i) FntColorAge(false);
    EXPECT_EQ(FntColorCount(), 3u);
    FntColorGetRamp(0, 0xFF204080, alpha, color);  // used: young again
    FntColorAge(false);
    EXPECT_EQ(FntColorCount(), 1u);
    FntColorAge(true);
    EXPECT_EQ(FntColorCount(), 0u);
    FntColorSetEncoder(nullptr);
}

TEST(GrGlyphPage, ConvertersPickTheirRampEntries) {
    std::vector<uint32_t> ramp = IndexRamp();
    uint8_t band[9] = {};
    band[4] = 200;
    const uint8_t* bandLevels[1] = {band};
    for (const EffectCase& c : EFFECTS) {
        SCOPED_TRACE(testing::Message() << "effects " << c.effects << " bytes " << c.bytes);
        CLogCapture log;
        std::vector<uint8_t> dest(9 * 4, 0xEE);
        uint8_t* destLevels[1] = {dest.data()};
        FontConvert(destLevels, {0, 0}, 3, bandLevels, {3, 3}, 1, c.effects, ramp.data(), c.bytes);
        uint32_t got = 0;
        for (uint32_t b = 0; b < c.bytes; ++b) got |= (uint32_t)dest[(c.y * 3 + c.x) * c.bytes + b] << (8 * b);
        EXPECT_EQ(got, c.want & (c.bytes == 4 ? 0xFFFFFFFF : (1u << (8 * c.bytes)) - 1));
        bool logged = log.Lines().size() == 1 && log.Lines()[0].find("No converter available for effects 0x5") !=
                                                    std::string::npos;
        EXPECT_EQ(logged, c.effects == (FNT_EFFECT_BOLD | FNT_EFFECT_INVERT));
    }
}

TEST(GrGlyphPage, ConvertsEachLevelAtItsPosition) {
    std::vector<uint32_t> ramp = IndexRamp();
    uint8_t level0[16], level1[4] = {9, 8, 7, 6};
    for (int i = 0; i < 16; ++i) level0[i] = (uint8_t)(i + 1);
    const uint8_t* bandLevels[2] = {level0, level1};
    std::vector<uint8_t> dest0(8 * 8, 0), dest1(4 * 4, 0);
    uint8_t* destLevels[2] = {dest0.data(), dest1.data()};
    FontConvert(destLevels, {4, 2}, 8, bandLevels, {4, 4}, 2, 0, ramp.data(), 1);
    EXPECT_EQ(dest0[2 * 8 + 4], 1);
    EXPECT_EQ(dest0[5 * 8 + 7], 16);
    EXPECT_EQ(dest0[2 * 8 + 3], 0);
    EXPECT_EQ(dest1[1 * 4 + 2], 9);  // level 1: half the position and width
    EXPECT_EQ(dest1[2 * 4 + 3], 6);
}

// A text without width (only glyphs the font lacks) has bands without a rect: they get no
// quad, and every page end stays inside the vertices that were built.
TEST(GrGlyphPage, BandsWithoutARectGetNoQuad) {
    const float origin[3] = {10, 5, 0.5f};
    for (uint32_t width : {0u, 300u}) {
        SCOPED_TRACE(width);
        FntBand band;
        FntBandInit(&band, 20, origin, NO_CLIP, {width, 20});
        Array<FntVertex> vertices;
        Array<uint16_t> indices;
        Array<uint32_t> pageEnds;
        // Two bands more than the text has: those never have a rect.
        FntGeoBuild(20, origin, NO_CLIP, {width, 20}, &band, FntBandCount(&band) + 2, &vertices, &indices, &pageEnds);
        EXPECT_EQ(vertices.Count(), width ? 8u : 0u);
        EXPECT_EQ(indices.Count(), width ? 12u : 0u);
        for (uint32_t p = 0; p < pageEnds.Count(); ++p) EXPECT_LE(pageEnds[p], vertices.Count());
    }
}

TEST(GrGlyphPage, BuildsOneQuadPerBand) {
    FntBand band;
    const float origin[3] = {10, 5, 0.5f};
    FntBandInit(&band, 20, origin, NO_CLIP, {300, 20});
    Array<FntVertex> vertices;
    Array<uint16_t> indices;
    Array<uint32_t> pageEnds;
    FntGeoBuild(20, origin, NO_CLIP, {300, 20}, &band, FntBandCount(&band), &vertices, &indices, &pageEnds);
    ASSERT_EQ(vertices.Count(), 8u);
    struct Want {
        float x, y, u, v;
    };
    // Page 256 x 64; the second band (47 columns) is the page's second row of bands.
    const Want WANT[8] = {
        {10, 25, 0, 0},      {265, 25, 1, 0},      {10, 5, 0, 20 / 64.f},    {265, 5, 1, 20 / 64.f},
        {265, 25, 0, 0.5f}, {311, 25, 47 / 256.f, 0.5f}, {265, 5, 0, 52 / 64.f}, {311, 5, 47 / 256.f, 52 / 64.f},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(vertices[i].x, WANT[i].x);
        EXPECT_FLOAT_EQ(vertices[i].y, WANT[i].y);
        EXPECT_FLOAT_EQ(vertices[i].z, 0.5f);
        EXPECT_FLOAT_EQ(vertices[i].u, WANT[i].u);
        EXPECT_FLOAT_EQ(vertices[i].v, WANT[i].v);
    }
    const uint16_t INDICES[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], INDICES[i]);
    ASSERT_EQ(pageEnds.Count(), 2u);
    EXPECT_EQ(pageEnds[1], 8u);
}

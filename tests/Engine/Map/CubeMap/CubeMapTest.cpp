#include "Engine/Map/CubeMap/CubeMap.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Prop.h"
#include "CntCubeMap.h"
#include "Engine/Gr/GrTexQuery.h"
#include "support/LogCapture.h"

// The map's cube-map samples: reading the chunk (bounded by its bytes), the nearest sample
// with its grey stand-in, and the first sample's texture for the composite models.

namespace {

using Bytes = std::vector<uint8_t>;

void BeInteractive() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
}

CntCubeSample Sample(float x, float y, float z, uint32_t flags, uint32_t colour) {
    return {x, y, z, flags, CntDdsCube(4, std::vector<uint32_t>(6, colour))};
}

// Face 0's first texel of a cube texture, as a back end reads it.
uint32_t Texel(HHandle cube) {
    uint32_t pixels[16] = {};
    DdiTextureCubeBlt(IGrTextureGetId(IGrTextureFromHandle(cube)), 0, pixels, GR_FORMAT_ARGB8888, 16, 0);
    return pixels[0];
}

class CubeMapTest : public ::testing::Test {
protected:
    void SetUp() override { BeInteractive(); }
    void TearDown() override { CubeMapDestroy(m_set); }
    CubeMapSet* Import(const Bytes& chunk) {
        CubeMapDestroy(m_set);
        m_set = CubeMapImport((uint32_t)chunk.size(), chunk.data(), nullptr);
        return m_set;
    }
    CubeMapSet* m_set = nullptr;
};

TEST_F(CubeMapTest, TheNearestSampleGivesItsTexture) {
    ASSERT_TRUE(Import(CntCubeMapChunk({Sample(0, 0, -200, 1, 0xFF0000FF), Sample(3000, 0, 0, 0, 0xFF00FF00)})));
    ASSERT_EQ(m_set->samples.Count(), 2u);
    EXPECT_EQ(m_set->samples[1].x, 3000.0f);
    EXPECT_EQ(m_set->samples[1].flags, 0u);
    const float nearFirst[3] = {1000, 0, 0}, nearSecond[3] = {2000, 0, 0};
    EXPECT_EQ(Texel(CubeMapFindNearest(m_set, nearFirst)), 0xFF0000FFu);
    EXPECT_EQ(Texel(CubeMapFindNearest(m_set, nearSecond)), 0xFF00FF00u);
    EXPECT_EQ(m_set->fallback, nullptr);
}

TEST_F(CubeMapTest, OfTwoEquallyNearSamplesTheFirstStoredWins) {
    ASSERT_TRUE(Import(CntCubeMapChunk({Sample(-500, 0, 0, 0, 0xFF0000FF), Sample(500, 0, 0, 0, 0xFF00FF00)})));
    const float middle[3] = {0, 700, 0};
    EXPECT_EQ(CubeMapFindNearest(m_set, middle), HandleOf(m_set->samples[0].texture));
}

TEST_F(CubeMapTest, WithoutSamplesEveryPointGetsTheSameGreyCube) {
    // The stored layout by hand: signature, version 2, tag 0, no samples, tag 255.
    const Bytes chunk = {0x43, 0x55, 0x42, 0x45, 2, 0, 0, 0, 0, 0, 0, 0xFF};
    ASSERT_TRUE(Import(chunk));
    const float a[3] = {0, 0, 0}, b[3] = {-90000, 12, 5};
    HHandle grey = CubeMapFindNearest(m_set, a);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(CubeMapFindNearest(m_set, b), grey);
    // Grey through a one-colour block: RGB 565 keeps each channel within a step of 0x80.
    const uint32_t texel = Texel(grey);
    EXPECT_EQ(texel >> 24, 0xFFu);
    for (uint32_t shift : {0u, 8u, 16u}) EXPECT_NEAR((double)(texel >> shift & 0xFF), 128.0, 8.0) << shift;
    EXPECT_EQ(CubeMapGetTexture(m_set, 1), nullptr);
}

TEST_F(CubeMapTest, OnlySelectorOneOfAFlaggedFirstSampleGivesAHandle) {
    ASSERT_TRUE(Import(CntCubeMapChunk({Sample(0, 0, 0, 1, 0xFF0000FF)})));
    for (uint32_t selector : {0u, 2u}) EXPECT_EQ(CubeMapGetTexture(m_set, selector), nullptr) << selector;
    HHandle first = CubeMapGetTexture(m_set, 1);
    ASSERT_NE(first, nullptr);
    // A handle of its own on the sample's texture: closing it leaves the set's.
    EXPECT_NE(first, HandleOf(m_set->samples[0].texture));
    EXPECT_EQ(IGrTextureFromHandle(first), IGrTextureFromHandle(m_set->samples[0].texture));
    HandleClose(first);
    EXPECT_EQ(Texel(HandleOf(m_set->samples[0].texture)), 0xFF0000FFu);

    ASSERT_TRUE(Import(CntCubeMapChunk({Sample(0, 0, 0, 2, 0xFF0000FF), Sample(9, 9, 9, 1, 0xFF0000FF)})));
    EXPECT_EQ(CubeMapGetTexture(m_set, 1), nullptr);  // only the first sample's flag counts
    EXPECT_EQ(CubeMapGetTexture(nullptr, 1), nullptr);
}

TEST_F(CubeMapTest, ATextureThatDoesNotDecodeKeepsItsSampleWhite) {
    CntCubeSample odd = Sample(0, 0, 0, 1, 0xFF0000FF);
    odd.texture = CntDdsCube(6, std::vector<uint32_t>(6, 0xFF0000FF));  // faces of 6 x 6
    CntCubeSample flat = Sample(0, 0, 0, 1, 0xFF0000FF);
    flat.texture[113] = 0;  // cube bits cleared: a plain 2-D DDS
    const struct {
        const char* what;
        Bytes texture;
    } cases[] = {{"not a DDS file", {'n', 'o', 'p', 'e'}}, {"no bytes", {}}, {"faces not a power of two", odd.texture},
                 {"no cube", flat.texture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        CntCubeSample sample = Sample(7, 8, 9, 1, 0);
        sample.texture = c.texture;
        ASSERT_TRUE(Import(CntCubeMapChunk({sample})));
        ASSERT_EQ(m_set->samples.Count(), 1u);
        EXPECT_EQ(m_set->samples[0].z, 9.0f);
        EXPECT_EQ(Texel(HandleOf(m_set->samples[0].texture)), 0xFFFFFFFFu);
        EXPECT_TRUE(log.Contains("Failed to load cubeMap sample cube texture data."));
    }
}

TEST_F(CubeMapTest, MalformedChunksGiveNull) {
    const Bytes good = CntCubeMapChunk({Sample(1, 2, 3, 1, 0xFF0000FF), Sample(4, 5, 6, 0, 0xFF00FF00)});
    ASSERT_TRUE(Import(good));
    // Every cut of a good chunk fails, wherever it falls.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_EQ(Import(Bytes(good.begin(), good.begin() + n)), nullptr) << n;
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {{"signature", 0, 'X'}, {"version", 4, 1}, {"samples tag", 8, 1},
                          {"sample count past the end", 9, 3}, {"texture length past the end", 12, 0xFF},
                          {"end tag", good.size() - 1, 0}};
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        EXPECT_EQ(Import(bad), nullptr) << c.what;
    }
}

}  // namespace

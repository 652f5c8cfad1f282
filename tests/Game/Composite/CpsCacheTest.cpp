// The composite texture cache over a copy of the test archive: full and half-resolution
// requests, the scaled-up stand-in for a full file that has not arrived and its upgrade, and
// missing art.
#include <gtest/gtest.h>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexQuery.h"
#include "CpsTestKit.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/CpsMonsterInt.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t BODY = 0x1620;  // 64 x 64, half 32 x 32
constexpr uint32_t FACE = 0x1640;  // 32 x 32, half 16 x 16

using Shape = CpsShape;

Shape ShapeOf(HGrTexture texture) { return CpsShapeOf(texture); }

void Close(HGrTexture texture) { HandleClose(HandleOf(texture)); }

class CpsCache : public testing::Test {
protected:
    static void SetUpTestSuite() { CpsBeInteractive(); }
    void TearDown() override { CpsCacheDestroy(); }
    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
};

TEST_F(CpsCache, RequestsLoadTheFileOfTheirResolutionAndShareIt) {
    struct Case {
        uint32_t flags;
        Shape shape;
    } cases[] = {
        {0, {64, 64, 7}},
        {CPS_CACHE_UPSCALE, {64, 64, 7}},
        {CPS_CACHE_HALF, {32, 32, 6}},                     // file N + 1
        {CPS_CACHE_HALF | CPS_CACHE_UPSCALE, {32, 32, 6}},  // file N less its top level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CpsCacheDestroy();
        bool temporary = true;
        HGrTexture texture = CpsCacheGetTexture(BODY, c.flags, &temporary);
        EXPECT_FALSE(temporary);
        EXPECT_EQ(ShapeOf(texture), c.shape);
        HGrTexture again = CpsCacheGetTexture(BODY, c.flags, nullptr);
        EXPECT_EQ(IGrTextureFromHandle(again), IGrTextureFromHandle(texture));
        Close(again);
        Close(texture);
    }
}

TEST_F(CpsCache, HalfResolutionRequestsAreKeptApartFromFullOnes) {
    HGrTexture full = CpsCacheGetTexture(BODY, CPS_CACHE_UPSCALE, nullptr);
    HGrTexture half = CpsCacheGetTexture(BODY, CPS_CACHE_HALF, nullptr);
    EXPECT_NE(IGrTextureFromHandle(full), IGrTextureFromHandle(half));
    Close(full);
    Close(half);
}

TEST_F(CpsCache, AFullFileNotYetArrivedShowsItsHalfCopyScaledUpUntilItComes) {
    std::vector<uint8_t> face = m_archive.Read(FACE, 0);
    ASSERT_FALSE(face.empty());
    ASSERT_TRUE(FileDelete(nullptr, FACE));

    bool temporary = false;
    // Half-resolution requests are no stand-ins: the file less its top level is the
    // half-resolution file.
    for (uint32_t flags : {CPS_CACHE_HALF, CPS_CACHE_HALF | CPS_CACHE_UPSCALE}) {
        CpsCacheDestroy();  // both are kept under one key
        HGrTexture half = CpsCacheGetTexture(FACE, flags, &temporary);
        EXPECT_FALSE(temporary);
        EXPECT_EQ(ShapeOf(half), (Shape{16, 16, 5})) << flags;
        Close(half);
    }

    HGrTexture standIn = CpsCacheGetTexture(FACE, CPS_CACHE_UPSCALE, &temporary);
    EXPECT_TRUE(temporary);
    EXPECT_EQ(ShapeOf(standIn), (Shape{32, 32, 6}));  // twice 16 x 16, one level more
    // Asked again while the file is still missing: the same stand-in.
    HGrTexture again = CpsCacheGetTexture(FACE, 0, &temporary);
    EXPECT_TRUE(temporary);
    EXPECT_EQ(IGrTextureFromHandle(again), IGrTextureFromHandle(standIn));
    Close(again);

    m_archive.Write(FACE, 0, face);
    HGrTexture full = CpsCacheGetTexture(FACE, 0, &temporary);
    EXPECT_FALSE(temporary);
    EXPECT_NE(IGrTextureFromHandle(full), IGrTextureFromHandle(standIn));
    EXPECT_EQ(ShapeOf(full), (Shape{32, 32, 6}));
    HGrTexture kept = CpsCacheGetTexture(FACE, CPS_CACHE_UPSCALE, &temporary);
    EXPECT_FALSE(temporary);
    EXPECT_EQ(IGrTextureFromHandle(kept), IGrTextureFromHandle(full));
    // The holder of the stand-in keeps it until it lets it go.
    EXPECT_EQ(ShapeOf(standIn), (Shape{32, 32, 6}));
    for (HGrTexture t : {standIn, full, kept}) Close(t);
}

TEST_F(CpsCache, MissingArtIsAWhiteTextureLogged) {
    ASSERT_TRUE(FileDelete(nullptr, FACE));
    ASSERT_TRUE(FileDelete(nullptr, FACE + 1));
    for (uint32_t flags : {0u, CPS_CACHE_UPSCALE, CPS_CACHE_HALF, CPS_CACHE_HALF | CPS_CACHE_UPSCALE}) {
        SCOPED_TRACE(flags);
        CLogCapture log;
        bool temporary = true;
        HGrTexture texture = CpsCacheGetTexture(FACE, flags, &temporary);
        EXPECT_FALSE(temporary);
        EXPECT_EQ(ShapeOf(texture).width, 4u);
        EXPECT_TRUE(log.Contains("is missing; shown white"));
        Close(texture);
    }
}

// The first pixel of a texture, as a back end reads it.
uint32_t FirstPixel(HGrTexture texture) {
    const Shape shape = ShapeOf(texture);
    std::vector<uint32_t> pixels(shape.width * shape.height);
    DdiTextureBlt(IGrTextureGetId(IGrTextureFromHandle(texture)), pixels.data(), GR_FORMAT_ARGB8888, shape.width * 4,
                  0);
    return pixels[0];
}

TEST_F(CpsCache, ACreatureClassShiftsItsSkinOnceForAllItsMonsters) {
    HGrTexture plain = CpsCacheGetTexture(BODY, 0, nullptr);
    const uint32_t plainPixel = FirstPixel(plain);
    constexpr uint32_t CLASS = 5, HUE = 0x64000040;

    HGrTexture first = ICpsMonster::ClassSkin(CLASS, BODY, HUE);
    ASSERT_NE(first, nullptr);
    const uint32_t shifted = FirstPixel(first);
    EXPECT_NE(shifted, plainPixel);
    // The second monster of the class shares the skin, not shifted again (its own tint
    // changes nothing).
    HGrTexture second = ICpsMonster::ClassSkin(CLASS, BODY, 0x64000020);
    EXPECT_EQ(IGrTextureFromHandle(second), IGrTextureFromHandle(first));
    EXPECT_EQ(FirstPixel(second), shifted);
    EXPECT_EQ(ICpsMonster::ClassSkin(CLASS + 1, 0, HUE), nullptr);  // a class without a skin

    CpsCacheDestroy();
    HGrTexture unshifted = ICpsMonster::ClassSkin(CLASS, BODY, 0x64000000);
    EXPECT_NE(IGrTextureFromHandle(unshifted), IGrTextureFromHandle(first));
    EXPECT_EQ(FirstPixel(unshifted), plainPixel);
    for (HGrTexture t : {plain, first, second, unshifted}) Close(t);
}

TEST_F(CpsCache, AHalfResolutionFileThatCannotDoubleIntoATextureIsNoStandIn) {
    // A 6 x 8 image: doubled, its sides are no powers of two.
    uint8_t** bits = GrImageAlloc(GR_FORMAT_ARGB8888, {6, 8}, 1, nullptr);
    Array<uint8_t> file;
    ASSERT_TRUE(GrImageWriteMemory(&file, u"t.dds", bits, nullptr, GR_FORMAT_ARGB8888, {6, 8}, 1));
    GrImageFree(bits);
    ASSERT_TRUE(FileDelete(nullptr, FACE));
    m_archive.Write(FACE + 1, 0, std::vector<uint8_t>(file.Ptr(), file.Term()));

    CLogCapture log;
    bool temporary = true;
    HGrTexture texture = CpsCacheGetTexture(FACE, CPS_CACHE_UPSCALE, &temporary);
    EXPECT_FALSE(temporary);
    EXPECT_EQ(ShapeOf(texture).width, 4u);
    EXPECT_TRUE(log.Contains("is 6x8: not scaled up"));
    EXPECT_TRUE(log.Contains("is missing; shown white"));
    Close(texture);
}

}  // namespace

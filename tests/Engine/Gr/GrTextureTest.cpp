/*
 * Drives texture objects through the public handle calls and checks the result from the back end's
 * side. A typical case builds an image in memory or registers a fake file, creates a texture from
 * it, turns the handle into an id and asks the query slots for size, levels, format and pixels.
 * Those queries can change state: asking for the info of a texture whose file is pending finishes
 * the read, so readiness has to be checked before it. The last part adds a device and looks at the
 * command records that texture changes put into its stream. Tests share constant tables but no
 * textures; each closes the handles it opened.
 */
#include "Engine/Gr/GrTexture.h"

#include <gtest/gtest.h>

#include "GrTexTest.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeFile.h"

// Texture objects and 2-D and cube data: creation rules, what the back ends are told,
// aliasing with copy on write, one-colour textures and the format fallbacks.

namespace {

using namespace GrTexTest;

// The fake files are reset before each test, so a test has to register the files it reads and can
// count opens from zero.
class GrTextureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BeInteractive();
        FakeFileReset();
    }
};

// --- Creation ----------------------------------------------------------------------------------

struct FlagCase {
    // `in` goes to the constructor of the data object, `want` is the complete mask it must report
    // afterwards, so an extra bit fails as well as a missing one.
    uint32_t in, want;
};
// The single-level row yields 0x30, and the cursor and render-target rows contain the same two
// bits: 0x34 is 0x30 plus 0x4, and 0x10030 is 0x30 plus 0x10000.
constexpr FlagCase FLAG_CASES[] = {
    {GR_TEXTURE_TRANSFER_OWNERSHIP, 0},  // never stored
    {GR_TEXTURE_CURSOR, 0x34},           // cursor: single level, no detail reduction
    {DDI_TEXTURE_RENDER_TARGET, 0x10030},
    {GR_TEXTURE_SINGLE_LEVEL, 0x30},
    {GR_TEXTURE_ENABLE_MODIFICATION, 0x42},  // modifiable implies blit source
    {0x8 | 0x80 | 0x200, 0x288},             // back-end bits pass untouched
};

TEST_F(GrTextureFixture, FlagsAreNormalisedOnEveryDataKind) {
    for (const FlagCase& c : FLAG_CASES) {
        SCOPED_TRACE(c.in);
        // The data objects are built directly as temporaries, with no image and no handle, because
        // the mask is settled from the constructor argument alone.
        EXPECT_EQ(CIGrTexture2dData(c.in).GetFlags(), c.want);
        // The cursor row is checked on 2-D data only.
        if (!(c.in & GR_TEXTURE_CURSOR)) {
            EXPECT_EQ(CIGrTextureCubeData(c.in).GetFlags(), c.want);
        }
    }
}

struct LevelCase {
    // `provided` is the level count the caller claims for its block, `want` the count the texture
    // must report.
    uint32_t provided, flags, want;
};
// A 16x16 chain has the sides 16, 8, 4, 2 and 1, hence 5 levels. With no flag the caller's count
// does not limit the texture: 1 provided still ends as 5.
constexpr LevelCase LEVEL_CASES[] = {
    {1, 0, 5},                            // the full chain of 16x16, levels 1 to 4 generated
    {5, 0, 5},                            //
    {2, GR_TEXTURE_FORCE_MIP_LEVELS, 2},  // the caller's count is kept only when forced
    {3, GR_TEXTURE_SINGLE_LEVEL, 1},      //
};

TEST_F(GrTextureFixture, LevelCountsFollowTheFlagsAndMissingLevelsAreGenerated) {
    for (const LevelCase& c : LEVEL_CASES) {
        SCOPED_TRACE(c.provided);
        uint8_t** bits = SolidImage({16, 16}, 0xFF336699);
        HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {16, 16}, c.provided, c.flags);
        // Without the ownership flag the texture works from its own copy, so the caller frees the
        // block at once and the reads below must not depend on it.
        GrImageFree(bits);
        Info info = InfoOf(IdOf(texture));
        EXPECT_EQ(info.levels, c.want);
        EXPECT_EQ(info.dims.x, 16u);
        // The last level is the one furthest from what was provided. For the first row that is
        // level 4, a single pixel, and filtering an image of one colour down must give that colour
        // again.
        EXPECT_EQ(ReadLevel(texture, c.want - 1)[0], 0xFF336699u);
        Close(texture);
    }
}

TEST_F(GrTextureFixture, HandedOverBlocksAreAdoptedOrCopiedAndFreed) {
    // A block of exactly the texture's image becomes its copy; any other is copied and
    // freed (LeakSanitizer watches that nothing is lost either way).
    uint8_t** exact = SolidImage({8, 8}, 0xFF0000FF);
    // An 8x8 chain is 8, 4, 2, 1, so 4 levels make the block exactly the texture's image. The
    // pointer check below shows adoption without a copy, and the test must not free the block
    // itself.
    HGrTexture adopted = GrTextureCreate(exact, GR_FORMAT_ARGB8888, {8, 8}, 4, GR_TEXTURE_TRANSFER_OWNERSHIP);
    EXPECT_EQ(Data2d(adopted)->m_bits, exact);
    uint8_t** full = SolidImage({8, 8}, 0xFF00FF00);
    // The single-level flag makes the texture's image one level while the block holds four, so the
    // block does not fit and cannot be adopted.
    HGrTexture copied =
        GrTextureCreate(full, GR_FORMAT_ARGB8888, {8, 8}, 4, GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_SINGLE_LEVEL);
    // The block is already freed here: its address may be compared, but it must not be read.
    EXPECT_NE(Data2d(copied)->m_bits, full);
    // Index 63 is the last pixel of 8x8, so the copy has to reach the end of the level.
    EXPECT_EQ(ReadLevel(copied)[63], 0xFF00FF00u);
    Close(adopted);
    Close(copied);
}

TEST_F(GrTextureFixture, ACursorOfAnotherSizeIsLoggedAndNeverReady) {
    CLogCapture log;
    uint8_t** bits = SolidImage({16, 16}, 0xFFFFFFFF);
    HGrTexture cursor = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {16, 16}, 1, GR_TEXTURE_CURSOR);
    GrImageFree(bits);
    EXPECT_TRUE(log.Contains("Cursor dimensions must be 32x32"));
    EXPECT_FALSE(IGrTextureIsReady(Object(cursor)));
    // The refused cursor still has a valid handle and id, and describes itself as the 4x4 DXT1
    // placeholder instead of the 16x16 image it was given.
    Info info = InfoOf(IdOf(cursor));
    EXPECT_EQ(info.dims.x, 4u);
    EXPECT_EQ(info.format, (uint32_t)GR_FORMAT_DXT1);
    // A handed-over block of the wrong size is freed, not lost.
    HGrTexture handed = GrTextureCreate(SolidImage({16, 16}, 0), GR_FORMAT_ARGB8888, {16, 16}, 5,
                                        GR_TEXTURE_CURSOR | GR_TEXTURE_TRANSFER_OWNERSHIP);
    EXPECT_FALSE(IGrTextureIsReady(Object(handed)));
    Close(cursor);
    Close(handed);
}

TEST_F(GrTextureFixture, AnEmptyTextureDescribesItselfAsTheTransparentPlaceholder) {
    HGrTexture empty = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, {64, 64}, 0, 0);
    EXPECT_TRUE(IGrTextureIsReady(Object(empty)));
    // The flags argument was 0: an empty texture is made modifiable by its creation, since its
    // pixels can only arrive through later changes.
    EXPECT_TRUE(IGrTextureGetFlags(Object(empty)) & GR_TEXTURE_ENABLE_MODIFICATION);
    Info info = InfoOf(IdOf(empty));
    EXPECT_EQ(info.dims.x, 4u);
    EXPECT_EQ(info.dims.y, 4u);
    EXPECT_EQ(info.levels, 1u);
    EXPECT_EQ(info.format, (uint32_t)GR_FORMAT_DXT1);
    // It starts as zeros so that the 0xFF bytes can only come from the blit. In DXT1 eight such
    // bytes mean two equal end colours and selector 3 for all 16 pixels, which decodes as
    // transparent black.
    uint8_t block[8] = {};
    EXPECT_EQ(DdiTextureBlt(IdOf(empty), block, GR_FORMAT_DXT1, 8, 0), 1u);
    for (uint8_t b : block) EXPECT_EQ(b, 0xFF);
    Close(empty);
}

TEST_F(GrTextureFixture, RenderTargetsKeepTheirSizeWithoutPixels) {
    HGrTexture target = GrTextureCreateRenderTarget({640, 480}, false);
    Info info = InfoOf(IdOf(target));
    EXPECT_EQ(info.dims.x, 640u);
    EXPECT_EQ(info.levels, 1u);
    EXPECT_EQ(info.format, (uint32_t)GR_FORMAT_XRGB8888);
    // This is the 0x10030 of the flag table plus 0x100.
    EXPECT_EQ(info.flags, 0x10130u);
    // The resize replaces size and format under the same handle, so holders of the target need no
    // new one.
    GrTextureResizeRenderTarget(target, {320, 240}, GR_FORMAT_ARGB8888);
    info = InfoOf(IdOf(target));
    EXPECT_EQ(info.dims.x, 320u);
    EXPECT_EQ(info.format, (uint32_t)GR_FORMAT_ARGB8888);
    HGrTexture ex = GrTextureCreateRenderTargetEx({64, 64}, GR_FORMAT_RGB565, true);
    // The mask is that of the first target plus 0x200, here with true as the last argument.
    EXPECT_EQ(InfoOf(IdOf(ex)).flags, 0x10330u);
    Close(target);
    Close(ex);
}

TEST_F(GrTextureFixture, SamplingAlphaClampsTheLevel) {
    // Level 2 of a 3-level 16x16 (forced) ARGB 8888 texture has alpha 0x40; level 9 reads it.
    uint8_t** bits = SolidImage({16, 16}, 0xFF000000);
    // Level 2 of 16x16 is 4x4, so 16 pixels of 4 bytes give the bound of 64. Levels 0 and 1 keep
    // alpha 0xFF, which makes a sample from the wrong level visible.
    for (uint32_t i = 0; i < 64; i += 4) ByteStoreLe32(bits[2] + i, 0x40000000);
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {16, 16}, 3, GR_TEXTURE_FORCE_MIP_LEVELS);
    GrImageFree(bits);
    EXPECT_EQ(GrTextureSampleAlpha(texture, 0.5f, 0.5f, 9), 0x40u);
    // A coordinate of exactly 1.0 is the edge case: 1.0 times 16 is column 16, one past the last,
    // and it must still give a pixel of the texture.
    EXPECT_EQ(GrTextureSampleAlpha(texture, 1.0f, 0.0f, 0), 0xFFu);
    Close(texture);
}

TEST_F(GrTextureFixture, ABackEndCopiesARectangleOutOfTheLevels) {
    uint8_t** bits = SolidImage({8, 8}, 0xFF000000);
    // Only the lower right quarter gets the marker colour, so a copy that ignored the rectangle's
    // origin would bring back black.
    for (uint32_t y = 4; y < 8; ++y)
        for (uint32_t x = 4; x < 8; ++x) ByteStoreLe32(bits[0] + (y * 8 + x) * 4, 0xFFC0FFEE);
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {8, 8}, 1, GR_TEXTURE_SINGLE_LEVEL);
    GrImageFree(bits);
    uint8_t** dest = SolidImage({4, 4}, 0);
    // The source rectangle holds edges, not a size: {4, 4, 8, 8} covers columns and rows 4 to 7,
    // the 4x4 pixels that fill the destination's level 0.
    DdiTexture2dBltRect(IdOf(texture), dest, GR_FORMAT_ARGB8888, {0, 0}, {4, 4}, nullptr, {4, 4, 8, 8}, 1);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ByteLoadLe32(dest[0] + i * 4), 0xFFC0FFEEu) << i;
    // Nothing is asserted after this call; the point is that an unknown id returns normally.
    DdiTexture2dBltRect(0x7FFFFF, dest, GR_FORMAT_ARGB8888, {0, 0}, {4, 4}, nullptr, {0, 0, 4, 4}, 1);  // no object
    GrImageFree(dest);
    Close(texture);
}

// --- Format fallbacks --------------------------------------------------------------------------

constexpr uint32_t END = GR_FORMATS;
// The values double as row numbers of the table below and are compared with the format numbers the
// query returns, so their order must be that of the engine's formats. A format inserted in one
// place only would shift all rows after it.
enum : uint32_t {
    F_ARGB8888,
    F_XRGB8888,
    F_ARGB4444,
    F_ARGB1555,
    F_RGB888,
    F_RGB565,
    F_RGB555,
    F_R32F,
    F_AL88,
    F_AL44,
    F_AL8,
    F_L8,
    F_A8,
    F_P8,
    F_VU88,
    F_DXT1,
    F_DXT2,
    F_DXT3,
    F_DXT4,
    F_DXT5,
    F_DXTA,
    F_DXTL,
    F_DXTN,
    F_INTZ,
    F_ABGR8888,
    F_BGR888,
    F_UV88
};
// The candidates after the format itself, as the back ends' table gives them.
constexpr uint32_t FALLBACKS[GR_FORMATS][11] = {
    {F_ARGB4444, F_ABGR8888, END},
    {F_RGB565, F_RGB555, F_ARGB1555, F_ARGB4444, F_RGB888, F_ARGB8888, F_BGR888, F_ABGR8888, END},
    {F_ARGB8888, F_ABGR8888, END},
    {F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_ARGB8888, F_RGB565, F_RGB555, F_ARGB1555, F_ARGB4444, F_BGR888, F_ABGR8888, END},
    {F_RGB555, F_ARGB1555, F_ARGB4444, F_RGB888, F_XRGB8888, F_ARGB8888, F_BGR888, F_ABGR8888, END},
    {F_ARGB1555, F_RGB565, F_ARGB4444, F_RGB888, F_XRGB8888, F_ARGB8888, F_BGR888, F_ABGR8888, END},
    {F_RGB565, F_RGB555, F_ARGB1555, F_ARGB4444, F_RGB888, F_XRGB8888, F_ARGB8888, F_BGR888, F_ABGR8888, END},
    {F_AL88, F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_AL88, F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_AL88, F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_AL88, F_RGB565, F_RGB555, F_ARGB1555, F_ARGB4444, F_RGB888, F_XRGB8888, F_ARGB8888, F_BGR888, F_ABGR8888, END},
    {F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_ARGB1555, F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_UV88, END},
    {F_DXT3, F_ARGB1555, F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_DXT5, F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_RGB565, F_RGB555, F_ARGB1555, F_ARGB4444, F_RGB888, F_XRGB8888, F_ARGB8888, F_BGR888, F_ABGR8888, END},
    {F_RGB565, F_RGB555, F_ARGB1555, F_ARGB4444, F_RGB888, F_XRGB8888, F_ARGB8888, F_ABGR8888, END},
    {F_RGB565, F_RGB555, F_ARGB1555, F_ARGB4444, F_RGB888, F_XRGB8888, F_ARGB8888, F_BGR888, F_ABGR8888, END},
    {F_ARGB4444, F_ARGB8888, F_ABGR8888, END},
    {F_RGB565, F_RGB555, F_ARGB1555, F_ARGB4444, F_RGB888, F_XRGB8888, F_ARGB8888, F_BGR888, F_ABGR8888, END},
    {END},
};

// Index 0 answers the texture's own format and the higher indices walk its row. ARGB 4444, for
// example, gives itself at 0, ARGB 8888 at 1, ABGR 8888 at 2, and at 3 the list is over.
TEST_F(GrTextureFixture, FormatCandidatesFollowTheRuleForAllFormats) {
    for (uint32_t format = 0; format < GR_FORMATS; ++format) {
        SCOPED_TRACE(format);
        // A render target answers with its own format even without pixels.
        HGrTexture texture = GrTextureCreateRenderTargetEx({4, 4}, format, false);
        uint32_t id = IdOf(texture), got, bits;
        ASSERT_EQ(DdiTextureGetFormat(id, 0, &got, &bits), 1u);
        EXPECT_EQ(got, format);
        uint32_t index = 1;
        // The index is one ahead of the table column because the table leaves out the format
        // itself. Each row needs its END: unused columns are zero, which is the number of ARGB
        // 8888 and would pass for a candidate.
        for (; FALLBACKS[format][index - 1] != END; ++index) {
            ASSERT_EQ(DdiTextureGetFormat(id, index, &got, &bits), 1u) << index;
            EXPECT_EQ(got, FALLBACKS[format][index - 1]) << index;
            EXPECT_EQ(bits, ImgFmtGetBitCount(got));
        }
        // After the loop the index is one past the last candidate. The query then returns 0 but
        // still writes both outputs, the format count as format and 0 bits.
        EXPECT_EQ(DdiTextureGetFormat(id, index, &got, &bits), 0u);
        EXPECT_EQ(got, END);
        EXPECT_EQ(bits, 0u);
        Close(texture);
    }
}

// --- One colour ----------------------------------------------------------------------------------

struct ColorCase {
    uint32_t color, format;
    // Compared only in the DXT5 row; the DXT1 rows leave it empty.
    uint8_t alphaHalf[8];  // the first 8 bytes for DXT5
};
// Alpha picks the format: 0 and 0xFF fit DXT1, a value between needs DXT5. Its alpha half is two
// end values of 0x80 and six index bytes of 0, so each pixel selects the first end value.
constexpr ColorCase COLOR_CASES[] = {
    {0x00123456, GR_FORMAT_DXT1, {}},
    {0xFFFF0000, GR_FORMAT_DXT1, {}},
    {0x80FF0000, GR_FORMAT_DXT5, {0x80, 0x80, 0, 0, 0, 0, 0, 0}},
};

TEST_F(GrTextureFixture, OneColourTexturesAreOneBlockInEveryLevel) {
    for (const ColorCase& c : COLOR_CASES) {
        SCOPED_TRACE(c.color);
        HGrTexture texture = GrTextureCreateColor(&c.color);
        Info info = InfoOf(IdOf(texture));
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.levels, 3u);
        EXPECT_EQ(info.dims.x, 4u);
        // Sixteen bytes hold a DXT5 block; a DXT1 block fills only the first eight, which is as
        // far as the loop below looks.
        uint8_t block[16] = {};
        // Level 2 of 4x4 is a single pixel, yet a block format still stores a whole block for it.
        DdiTextureBlt(IdOf(texture), block, c.format, 16, 2);
        for (int i = 0; i < 8; ++i) {
            if (c.color >> 24 == 0) {
                EXPECT_EQ(block[i], 0xFF);
            }
            if (c.format == GR_FORMAT_DXT5) {
                EXPECT_EQ(block[i], c.alphaHalf[i]);
            }
        }
        // Pure red survives RGB 565 exactly; alpha 0 leaves nothing to see.
        for (uint32_t pixel : ReadLevel(texture, 0)) {
            // With red at full, the 5-bit channel holds 31 and expands to 255 again, so equality
            // is exact. For alpha 0 the colour bits are left unchecked, since the block does not
            // keep 0x123456.
            if (c.color >> 24) {
                EXPECT_EQ(pixel, c.color);
            } else {
                EXPECT_EQ(pixel >> 24, 0u);
            }
        }
        Close(texture);
    }
}

// --- Texture objects ---------------------------------------------------------------------------

TEST_F(GrTextureFixture, AnAliasOfAFixedTextureSharesItsObject) {
    HGrTexture first = SolidTexture({8, 8}, 0xFF102030, 0);
    HGrTexture alias = GrTextureCreateAlias(first);
    EXPECT_EQ(Object(alias), Object(first));
    Close(first);
    // The alias holds a reference of its own, so the shared object outlives the first handle.
    EXPECT_EQ(ReadLevel(alias)[0], 0xFF102030u);
    Close(alias);
}

TEST_F(GrTextureFixture, AnAliasOfAModifiableTextureCopiesOnItsFirstChangeOnly) {
    HGrTexture first = SolidTexture({8, 8}, 0xFF808080, GR_TEXTURE_ENABLE_MODIFICATION);
    HGrTexture alias = GrTextureCreateAlias(first);
    // A modifiable texture gets a second object on the same data: the objects must differ so that
    // one of them can later move to data of its own.
    EXPECT_NE(Object(alias), Object(first));
    EXPECT_EQ(Data(alias), Data(first));
    // The counter runs on across tests, so only its growth is compared.
    uint32_t copies = IGrTextureGetCopyCount();
    GrTextureAdjustColor(alias, 0.2f, 1, 0, 1, 1);
    EXPECT_EQ(IGrTextureGetCopyCount(), copies + 1);
    EXPECT_NE(Data(alias), Data(first));
    EXPECT_NE(IdOf(alias), IdOf(first));
    EXPECT_EQ(ReadLevel(first)[0], 0xFF808080u);
    EXPECT_NE(ReadLevel(alias)[0], 0xFF808080u);
    // The alias is now the sole owner of its data, so this change works in place and the count
    // stays at one copy.
    GrTextureAdjustColor(alias, 0.2f, 1, 0, 1, 1);
    EXPECT_EQ(IGrTextureGetCopyCount(), copies + 1);
    Close(first);
    Close(alias);
}

TEST_F(GrTextureFixture, TheDestroyCallbackRunsWhileTheDataStillHasItsOwner) {
    HGrTexture texture = SolidTexture({4, 4}, 0xFF000000, 0);
    // A static can be used by the lambda without a capture. It is cleared first because it would
    // keep its value if the test ran again in the same process.
    static uint32_t s_ownersSeen;
    s_ownersSeen = 0;
    IGrTextureSetDestroyCallback(
        Object(texture),
        [](CIGrTexture* t, uintptr_t user) { s_ownersSeen = t->m_data->m_ownerCount + (uint32_t)user; }, 100);
    Close(texture);
    // 101 is one owner plus the user value of 100, so the sum proves both that the value was
    // passed on and that the data was still owned.
    EXPECT_EQ(s_ownersSeen, 101u);
}

TEST_F(GrTextureFixture, QueriesTellTypesAndExistenceWithoutFailingOnUnknownIds) {
    uint32_t white = 0xFFFFFFFF;
    HGrTexture flat = GrTextureCreateColor(&white);
    HGrTextureCube cube = GrTextureCubeCreateColor(&white, 0);
    uint32_t flatId = IdOf(flat), cubeId = IGrTextureGetId(IGrTextureFromHandle(cube));
    EXPECT_EQ(DdiTextureGetType(flatId), DDI_TEXTURE_2D);
    EXPECT_EQ(DdiTextureGetType(cubeId), DDI_TEXTURE_CUBE);
    EXPECT_TRUE(DdiTextureExists(cubeId));
    EXPECT_FALSE(DdiTextureExists(0x7FFFFF));
    Close(cube);
    // The id stops existing with the last handle, while the query still answers instead of
    // failing.
    EXPECT_FALSE(DdiTextureExists(cubeId));
    Close(flat);
}

// --- Cube textures -------------------------------------------------------------------------------

TEST_F(GrTextureFixture, CubesFromBitsGetTheirLevelsAndEveryFace) {
    struct {
        uint32_t provided, flags, want;
    } cases[] = {{1, 0, 5}, {2, GR_TEXTURE_FORCE_MIP_LEVELS, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        uint8_t** faces[6];
        // Each face carries its own index in the blue byte, so faces that were swapped or copied
        // twice show up in the comparison below.
        for (int f = 0; f < 6; ++f) faces[f] = SolidImage({16, 16}, 0xFF000000 | (uint32_t)f);
        HGrTextureCube cube = GrTextureCubeCreate(faces, GR_FORMAT_ARGB8888, {16, 16}, c.provided, c.flags);
        for (uint8_t** face : faces) GrImageFree(face);
        uint32_t id = IGrTextureGetId(IGrTextureFromHandle(cube));
        Info info = InfoOf(id);
        EXPECT_EQ(info.levels, c.want);
        for (uint32_t f = 0; f < 6; ++f) {
            std::vector<uint32_t> pixels(256);
            // The row pitch follows the level read: with 5 levels it is level 4, one pixel and 4
            // bytes; with 2 it is level 1, 8 pixels and 32 bytes. The buffer of 256 pixels would
            // hold even level 0.
            DdiTextureCubeBlt(id, f, pixels.data(), GR_FORMAT_ARGB8888, (16 >> (c.want - 1)) * 4, c.want - 1);
            EXPECT_EQ(pixels[0], 0xFF000000 | f);
        }
        Close(cube);
    }
}

TEST_F(GrTextureFixture, CubeFilesAreSharedAndMissingOnesShowThePlaceholder) {
    CLogCapture log;
    HGrTextureCube missing = GrTextureCubeCreateFromFile(u"sky/none.dds", 0);
    EXPECT_TRUE(log.Contains("Cube texture 'sky/none.dds' file not found"));
    uint32_t id = IGrTextureGetId(IGrTextureFromHandle(missing));
    Info info = InfoOf(id);
    EXPECT_EQ(info.dims.x, 4u);
    EXPECT_EQ(info.levels, 3u);
    EXPECT_EQ(info.format, (uint32_t)GR_FORMAT_DXT1);
    // The start value has a nonzero alpha, so the zero found afterwards must have been written by
    // the blit.
    uint32_t pixel = 0x12345678;
    DdiTextureCubeBlt(id, 5, &pixel, GR_FORMAT_ARGB8888, 4, 2);
    EXPECT_EQ(pixel >> 24, 0u);

    FakeFileSet(u"sky/day.dds", DdsCubeFile(8, 0xFF0080FF));
    HGrTextureCube a = GrTextureCubeCreateFromFile(u"sky/day.dds", 0);
    // The second request differs by a flag and still gets the same object. Its bit is added to the
    // shared one, which is why the next check reads it through the first handle.
    HGrTextureCube b = GrTextureCubeCreateFromFile(u"sky/day.dds", 0x8);
    EXPECT_EQ(IGrTextureFromHandle(a), IGrTextureFromHandle(b));
    EXPECT_EQ(IGrTextureGetFlags(IGrTextureFromHandle(a)) & 0x8, 0x8u);
    EXPECT_EQ(FakeFileOpenCount(u"sky/day.dds"), 1u);
    info = InfoOf(IGrTextureGetId(IGrTextureFromHandle(a)));
    EXPECT_EQ(info.dims.x, 8u);
    // The file has one level; the other three of the 8x8 chain were generated.
    EXPECT_EQ(info.levels, 4u);
    for (HGrTextureCube cube : {missing, a, b}) Close(cube);
}

TEST_F(GrTextureFixture, CubeFilesOfBadSizesAreLogged) {
    struct {
        const char16_t* path;
        uint32_t side;
        const char* message;
    } cases[] = {
        {u"c/2.dds", 2, "Cube texture 'c/2.dds' dimensions too small"},
        {u"c/12.dds", 12, "Cube texture 'c/12.dds' dimensions not a power of two"},
    };
    // Side 2 is a power of two and fails on size alone; side 12 is large enough and fails on the
    // other rule. Both end as the placeholder, cut to one level by the flag.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CLogCapture log;
        FakeFileSet(c.path, DdsCubeFile(c.side, 0xFFFFFFFF));
        HGrTextureCube cube = GrTextureCubeCreateFromFile(c.path, GR_TEXTURE_SINGLE_LEVEL);
        EXPECT_TRUE(log.Contains(c.message));
        Info info = InfoOf(IGrTextureGetId(IGrTextureFromHandle(cube)));
        EXPECT_EQ(info.dims.x, 4u);
        EXPECT_EQ(info.levels, 1u);
        Close(cube);
    }
}

TEST_F(GrTextureFixture, APendingCubeReadIsFinishedWhenABackEndAsks) {
    // The last argument keeps the file from being ready, so the read stays pending after creation.
    FakeFileSet(u"sky/slow.dds", DdsCubeFile(4, 0xFF00FF00), false);
    // Single-level: the reader's full chain is copied into one level.
    HGrTextureCube cube = GrTextureCubeCreateFromFile(u"sky/slow.dds", GR_TEXTURE_SINGLE_LEVEL);
    uint32_t id = IGrTextureGetId(IGrTextureFromHandle(cube));
    EXPECT_FALSE(IGrTextureIsReady(IGrTextureFromHandle(cube)));
    uint32_t pixel = 0x12345678;
    // The order matters: this blit does not wait for the file, whereas the info query below does
    // and would remove the state being tested. Level 3 of a 4x4 image stays at 1x1, so one pixel
    // is enough room.
    DdiTextureCubeBlt(id, 0, &pixel, GR_FORMAT_ARGB8888, 4, 3);  // a 1x1 corner of the placeholder
    EXPECT_EQ(pixel >> 24, 0u);
    Info info = InfoOf(id);  // waits for the read: the file is still not marked ready
    EXPECT_TRUE(IGrTextureIsReady(IGrTextureFromHandle(cube)));
    EXPECT_EQ(info.dims.x, 4u);
    EXPECT_EQ(info.levels, 1u);
    EXPECT_EQ(info.format, (uint32_t)GR_FORMAT_ARGB8888);
    Close(cube);
}

// --- The device side -------------------------------------------------------------------------------

std::vector<GrTest::Bytes> RecordsOf(HGrDevice device, uint32_t command) {
    GrTest::Flush(device);
    std::vector<GrTest::Bytes> out;
    for (GrTest::Bytes& record : GrTest::TakeRecords())
        if (GrTest::CommandOf(record) == command) out.push_back(record);
    return out;
}

TEST_F(GrTextureFixture, ChangesReachTheDevicesHoldingATexture) {
    HGrDevice device = GrTest::NewDevice();
    uint32_t deviceId = GrDeviceResolve(device)->m_id;
    HGrTexture texture = SolidTexture({16, 16}, 0xFF404040, GR_TEXTURE_ENABLE_MODIFICATION);
    uint32_t id = IdOf(texture);
    // Marking the id as pending for the device and then asking for its info is what makes the
    // device a holder. Without that, the blit below would have no device to report to.
    g_fakeDdiQuery->DdiIdSetPending(deviceId, DDI_ID_TEXTURE, id);
    InfoOf(id);  // the device has its copy now

    // A change of pixels travels as the changed rectangle, once per flush.
    uint8_t** bits = SolidImage({4, 4}, 0xFFFFFFFF);
    HGrTexture small = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {4, 4}, 3, 0);
    GrImageFree(bits);
    GrTextureBlt(texture, {8, 4}, small, 0);
    std::vector<GrTest::Bytes> changed = RecordsOf(device, DDI_CMD_TEXTURE_OP);
    ASSERT_EQ(changed.size(), 1u);
    DdiCmdTextureOp op = DdiRecordLoad<DdiCmdTextureOp>(changed[0].data());
    // The rectangle is the blit's position plus the source size: left 8 and top 4, with 4x4
    // pixels, give right 12 and bottom 8. The rest of the 16x16 texture is not sent.
    EXPECT_EQ(op.textureId, id);
    EXPECT_EQ(op.left, 8u);
    EXPECT_EQ(op.top, 4u);
    EXPECT_EQ(op.right, 12u);
    EXPECT_EQ(op.bottom, 8u);
    EXPECT_TRUE(RecordsOf(device, DDI_CMD_TEXTURE_OP).empty());

    // A change of size drops the device's copy instead, and later changes wait for the
    // device's next upload.
    GrTextureRemoveLevel(texture, true);
    GrTextureAdjustColor(texture, 0.1f, 1, 0, 1, 1);
    GrTest::Flush(device);
    // Both kinds are counted from a single flush: one release for this texture, and no change
    // record for the colour adjust, because the device holds no copy by then.
    uint32_t releases = 0, ops = 0;
    for (GrTest::Bytes& record : GrTest::TakeRecords()) {
        if (GrTest::CommandOf(record) == DDI_CMD_TEXTURE_OP) ++ops;
        if (GrTest::CommandOf(record) != DDI_CMD_RELEASE) continue;
        DdiCmdRelease release = DdiRecordLoad<DdiCmdRelease>(record.data());
        releases += release.type == DDI_ID_TEXTURE && release.id == id;
    }
    EXPECT_EQ(releases, 1u);
    EXPECT_EQ(ops, 0u);
    Close(texture);
    Close(small);
    GrTest::CloseDevice(device);
}

}  // namespace

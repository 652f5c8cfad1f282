#include "Engine/Gr/GrTexture.h"

#include <gtest/gtest.h>

#include "GrTexTest.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeFile.h"

// Modifications of 2-D textures: applied at once or queued in order on every texture they
// touch, the per-frame budget, and the blit, remove-level and colour steps.

namespace {

using namespace GrTexTest;

class GrTexModFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BeInteractive();
        FakeFileReset();
        GrTextureSetModificationBudget(true);
        GrTextureFrameReset();
    }
    void TearDown() override { GrTextureSetModificationBudget(true); }
};

constexpr uint32_t MOD = GR_TEXTURE_ENABLE_MODIFICATION;

TEST_F(GrTexModFixture, AWholeSourceBlitIntoAnEmptyTextureZeroFillsTheRest) {
    HGrTexture dest = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, {64, 64}, 0, 0);
    HGrTexture source = SolidTexture({32, 32}, 0xFFA0B0C0, 0);
    GrTextureBlt(dest, {16, 8}, source, 0);
    EXPECT_TRUE(IGrTextureIsReady(Object(dest)));
    std::vector<uint32_t> pixels = ReadLevel(dest);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            bool inside = x >= 16 && x < 48 && y >= 8 && y < 40;
            ASSERT_EQ(pixels[y * 64 + x], inside ? 0xFFA0B0C0u : 0u) << x << "," << y;
        }
    Close(dest);
    Close(source);
}

TEST_F(GrTexModFixture, BlitsOutsideTheDataAreLoggedAndDropped) {
    HGrTexture dest = SolidTexture({16, 16}, 0xFF000000, MOD);
    HGrTexture source = SolidTexture({16, 16}, 0xFFFFFFFF, 0);
    struct {
        Coord2u pos;
        ImgRect rect;
        uint32_t level;
        const char* message;
    } cases[] = {
        {{0, 0}, {0, 0, 16, 16}, 5, "ProcessBlt(): Level offset beyond available level data"},
        {{16, 0}, {0, 0, 16, 16}, 0, "ProcessBlt(): Rectangle entirely outside bounds"},
        {{0, 0}, {8, 8, 8, 16}, 0, "ProcessBlt(): Rectangle entirely outside bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CLogCapture log;
        GrTextureBltRect(dest, c.pos, source, c.rect, c.level, 0);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(ReadLevel(dest)[0], 0xFF000000u);
    }
    Close(dest);
    Close(source);
}

TEST_F(GrTexModFixture, OpsOnALoadingSourceWaitAndKeepTheirOrder) {
    // The first blit waits for its source's file; a later blit into the same place, from a
    // ready texture, must land after it.
    FakeFileSet(u"mod/late.dds", DdsFile({8, 8}, 0xFF0000FF), false);
    HGrTexture late = GrTextureCreateFromFile(u"mod/late.dds", GR_TEXTURE_BLIT_SOURCE);
    HGrTexture ready = SolidTexture({8, 8}, 0xFF00FF00, 0);
    HGrTexture dest = SolidTexture({8, 8}, 0xFF000000, MOD);
    GrTextureBlt(dest, {0, 0}, late, 0);
    GrTextureBlt(dest, {0, 0}, ready, 0);
    EXPECT_FALSE(IGrTextureIsReady(Object(dest)));
    EXPECT_FALSE(IGrTextureIsReady(Object(late)));

    FakeFileSetReady(u"mod/late.dds", true);
    for (int frame = 0; frame < 10; ++frame) {
        GrTextureFrameReset();
        GrTextureFrameUpdate();
    }
    EXPECT_TRUE(IGrTextureIsReady(Object(late)));
    EXPECT_TRUE(IGrTextureIsReady(Object(dest)));
    EXPECT_EQ(ReadLevel(dest)[0], 0xFF00FF00u);
    Close(dest);
    Close(late);
    Close(ready);
}

TEST_F(GrTexModFixture, AReaderOfFinalPixelsForcesTheQueueAndTheFileThrough) {
    FakeFileSet(u"mod/forced.dds", DdsFile({8, 8}, 0xFF0000FF), false);
    HGrTexture late = GrTextureCreateFromFile(u"mod/forced.dds", GR_TEXTURE_BLIT_SOURCE);
    HGrTexture dest = SolidTexture({8, 8}, 0xFF000000, MOD);
    GrTextureBltRect(dest, {4, 4}, late, {0, 0, 4, 4}, 0, 0);
    std::vector<uint32_t> pixels = ReadLevel(dest);  // the source's file is still not marked ready
    EXPECT_TRUE(IGrTextureIsReady(Object(late)));
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[5 * 8 + 5], 0xFF0000FFu);
    EXPECT_TRUE(IGrTextureIsReady(Object(dest)));
    Close(dest);
    Close(late);
}

TEST_F(GrTexModFixture, RemovingTheLastBlockLevelIsRefused) {
    uint32_t red = 0xFFFF0000;
    HGrTexture dxt = GrTextureCreateColorEx(&red, MOD);
    CLogCapture log;
    GrTextureRemoveLevel(dxt, true);
    EXPECT_TRUE(log.Contains("ProcessRemoveLevel(): Attempted to remove last level"));
    EXPECT_EQ(InfoOf(IdOf(dxt)).levels, 3u);

    HGrTexture big = SolidTexture({16, 8}, 0xFF336699, MOD);
    GrTextureRemoveLevel(big, true);
    Info info = InfoOf(IdOf(big));
    EXPECT_EQ(info.dims.x, 8u);
    EXPECT_EQ(info.dims.y, 4u);
    EXPECT_EQ(info.levels, 4u);
    EXPECT_EQ(ReadLevel(big, 3)[0], 0xFF336699u);
    Close(dxt);
    Close(big);
}

// How many of a run of the same op apply at once in one frame, and what they cost.
struct BudgetCase {
    const char* name;
    Coord2u sourceDims;  // a blit source; 0 x 0: a colour adjust
    uint32_t bltFlags;
    uint32_t appliedAtOnce;  // of 100
};
const BudgetCase BUDGET_CASES[] = {
    {"colour adjust, one unit", {0, 0}, 0, 60},
    {"blending blit from 64x64, one unit", {64, 64}, GR_BLT_BLEND, 60},
    {"blending blit from 128x64, ten units", {128, 64}, GR_BLT_BLEND, 6},
    {"plain blit, free", {128, 64}, 0, 100},
};

TEST_F(GrTexModFixture, TheFrameBudgetCountsUnits) {
    for (const BudgetCase& c : BUDGET_CASES) {
        SCOPED_TRACE(c.name);
        GrTextureFrameReset();
        HGrTexture dest = SolidTexture({128, 128}, 0xFF000000, MOD);
        HGrTexture source = c.sourceDims.x ? SolidTexture(c.sourceDims, 0x80FFFFFF, 0) : nullptr;
        uint32_t applied = 0;
        for (int i = 0; i < 100; ++i) {
            if (source) GrTextureBlt(dest, {0, 0}, source, c.bltFlags);
            else GrTextureAdjustColor(dest, 0, 1, 0, 1, 1);
            if (IGrTextureIsReady(Object(dest))) applied = i + 1;
        }
        EXPECT_EQ(applied, c.appliedAtOnce);
        // The next frame goes on where this one stopped; without a budget all goes at once.
        GrTextureSetModificationBudget(false);
        GrTextureFrameReset();
        GrTextureFrameUpdate();
        EXPECT_TRUE(IGrTextureIsReady(Object(dest)));
        GrTextureSetModificationBudget(true);
        Close(dest);
        if (source) Close(source);
    }
}

TEST_F(GrTexModFixture, AQueuedRunIsSpreadOverFrames) {
    HGrTexture dest = SolidTexture({128, 128}, 0xFF000000, MOD);
    HGrTexture source = SolidTexture({128, 128}, 0x80FFFFFF, 0);
    for (int i = 0; i < 14; ++i) GrTextureBlt(dest, {0, 0}, source, GR_BLT_BLEND);  // 6 now, 8 queued
    GrTextureFrameReset();
    GrTextureFrameUpdate();  // 6 more
    EXPECT_FALSE(IGrTextureIsReady(Object(dest)));
    GrTextureFrameReset();
    GrTextureFrameUpdate();  // the last 2
    EXPECT_TRUE(IGrTextureIsReady(Object(dest)));
    Close(dest);
    Close(source);
}

TEST_F(GrTexModFixture, AnIdentityColourAdjustStillChangesNothingButCounts) {
    HGrTexture dest = SolidTexture({8, 8}, 0xFF406080, MOD);
    GrTextureAdjustColor(dest, 0, 1, 0, 1, 1);
    EXPECT_EQ(ReadLevel(dest)[0], 0xFF406080u);
    GrTextureAdjustColor(dest, 0.5f, 1, 0, 1, 1);
    uint32_t brighter = ReadLevel(dest)[0];
    EXPECT_GT(brighter & 0xFF, 0x80u);
    EXPECT_EQ(brighter >> 24, 0xFFu);
    Close(dest);
}

// Changes to a texture whose format came from a file: a step with no code for that format
// (no adjustment, no alpha to unpack, no conversion into it, a rectangle off its blocks,
// no mip filter to rebuild its lower levels) is refused with a log line and leaves the
// pixels; the others run. A second modifiable handle on the same file makes the change
// copy the data first, whatever its format.
enum FileOp { ADJUST, UNPACK, BLEND_BLIT, RECT_BLIT };
struct FileModCase {
    uint32_t format;
    uint32_t levels;  // of the file; 0 the whole chain
    FileOp op;
    Coord2u at;           // where a rectangle blit lands
    const char* refusal;  // null: the step runs
};
const FileModCase FILE_MOD_CASES[] = {
    {GR_FORMAT_DXT5, 0, ADJUST, {}, nullptr},
    {GR_FORMAT_A8, 0, ADJUST, {}, "ProcessColorAdjust(): No adjustment for format A 8"},
    {GR_FORMAT_DXTA, 0, ADJUST, {}, "ProcessColorAdjust(): No adjustment for format DXTA"},
    {GR_FORMAT_DXTN, 1, ADJUST, {}, "ProcessColorAdjust(): No adjustment for format DXTN"},
    {GR_FORMAT_VU88, 1, ADJUST, {}, "ProcessColorAdjust(): No adjustment for format VU 88"},
    {GR_FORMAT_DXT5, 0, UNPACK, {}, nullptr},
    {GR_FORMAT_DXT1, 0, UNPACK, {}, "ProcessUnpack(): No alpha unpacking for format DXT1"},
    {GR_FORMAT_ARGB8888, 0, BLEND_BLIT, {}, nullptr},
    {GR_FORMAT_VU88, 0, BLEND_BLIT, {}, "ProcessBlt(): No conversion from ARGB 8888 to VU 88"},
    {GR_FORMAT_DXT1, 0, RECT_BLIT, {4, 4}, nullptr},
    {GR_FORMAT_DXT5, 0, RECT_BLIT, {2, 2}, "ProcessBlt(): Rectangle not on the blocks of DXT5 and ARGB 8888"},
    {GR_FORMAT_DXTN, 0, RECT_BLIT, {4, 4}, "ProcessBlt(): No mip filter for DXTN"},
};

TEST_F(GrTexModFixture, ChangesToFileTexturesRunOrAreRefused) {
    GrTextureSetModificationBudget(false);
    HGrTexture source = SolidTexture({16, 8}, 0x80FF0000, 0);
    uint32_t n = 0;
    for (const FileModCase& c : FILE_MOD_CASES) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " op " << c.op);
        const std::string name = "mod/file" + std::to_string(n++) + ".dds";
        const std::u16string path(name.begin(), name.end());
        FakeFileSet(path, FormatFile(u"f.dds", c.format, {16, 8}, c.levels));
        HGrTexture texture = GrTextureCreateFromFile(path.c_str(), MOD);
        HGrTexture other = GrTextureCreateFromFile(path.c_str(), MOD);
        ASSERT_EQ(Data(other), Data(texture));
        const std::vector<uint32_t> before = ReadLevel(texture);
        CLogCapture log;
        switch (c.op) {
        case ADJUST: GrTextureAdjustColor(texture, 0.5f, 1.5f, 0.5f, 0.5f, 1); break;
        case UNPACK: GrTextureUnpack(texture, 1); break;
        case BLEND_BLIT: GrTextureBlt(texture, {0, 0}, source, GR_BLT_BLEND); break;
        case RECT_BLIT: GrTextureBltRect(texture, c.at, source, {0, 0, 4, 4}, 0, 0); break;
        }
        EXPECT_NE(Data(other), Data(texture));  // the change took a copy of its own
        EXPECT_TRUE(IGrTextureIsReady(Object(texture)));
        if (c.refusal) {
            EXPECT_TRUE(log.Contains(c.refusal));
            EXPECT_EQ(ReadLevel(texture), before);
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
        Close(texture);
        Close(other);
    }
    Close(source);
}

TEST_F(GrTexModFixture, ClosingTheLastHandleDropsItsQueuedOps) {
    // Ops nobody can see any more are dropped with their references (LeakSanitizer checks),
    // while the source of an op another texture still waits for keeps it.
    FakeFileSet(u"mod/drop.dds", DdsFile({8, 8}, 0xFF0000FF), false);
    HGrTexture late = GrTextureCreateFromFile(u"mod/drop.dds", GR_TEXTURE_BLIT_SOURCE);
    HGrTexture dest = SolidTexture({8, 8}, 0xFF000000, MOD);
    HGrTexture other = SolidTexture({8, 8}, 0xFF000000, MOD);
    GrTextureBlt(dest, {0, 0}, late, 0);
    GrTextureBlt(other, {0, 0}, late, 0);
    uint32_t before = IGrTexture2dGetCount();
    Close(dest);
    EXPECT_EQ(IGrTexture2dGetCount(), before - 1);
    Close(late);  // still the source of other's op: its data stays
    EXPECT_EQ(IGrTexture2dGetCount(), before - 1);
    FakeFileSetReady(u"mod/drop.dds", true);
    EXPECT_EQ(ReadLevel(other)[0], 0xFF0000FFu);
    Close(other);
    EXPECT_EQ(IGrTexture2dGetCount(), before - 3);
}

TEST_F(GrTexModFixture, AQueuedCopyOfAPlaceholderBecomesReady) {
    // The file is missing: the texture holds the placeholder and is invalid. A blit waiting
    // on it makes the copy on write of its alias a queued copy, which must still finish.
    HGrTexture broken = GrTextureCreateFromFile(u"mod/missing.dds", MOD);
    FakeFileSet(u"mod/slow.dds", DdsFile({8, 8}, 0xFF0000FF), false);
    HGrTexture late = GrTextureCreateFromFile(u"mod/slow.dds", GR_TEXTURE_BLIT_SOURCE);
    GrTextureBlt(broken, {0, 0}, late, 0);
    HGrTexture alias = GrTextureCreateAlias(broken);
    GrTextureAdjustColor(alias, 0.5f, 1, 0, 1, 1);
    EXPECT_FALSE(IGrTextureIsReady(Object(alias)));
    FakeFileSetReady(u"mod/slow.dds", true);
    for (int frame = 0; frame < 10; ++frame) {
        GrTextureFrameReset();
        GrTextureFrameUpdate();
    }
    EXPECT_TRUE(IGrTextureIsReady(Object(broken)));
    EXPECT_TRUE(IGrTextureIsReady(Object(alias)));
    EXPECT_EQ(InfoOf(IdOf(alias)).format, (uint32_t)GR_FORMAT_DXT1);
    for (HGrTexture t : {broken, late, alias}) Close(t);
}

}  // namespace

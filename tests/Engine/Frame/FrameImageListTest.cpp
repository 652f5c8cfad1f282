/*
 * Checks how an image list hands out indexes, maps them to cells on pages and turns the cells into
 * texture coordinates and materials. Lists come in two kinds: one over existing art with a given
 * page size and image count, and an empty one that picks its own page size and gives out indexes
 * through FrameImageListAllocImage. In an empty list an index must be allocated, and not freed,
 * before its image is asked for. Lists, materials and textures are handles that the tests close
 * themselves.
 */
#include "Engine/Frame/FrameImageList.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

constexpr uint32_t ARGB = 0;  // the format value lists pass through to the engine

struct CellCase {
    Coord2u imgDims;
    Coord2u pageDims;  // {0, 0}: an empty list
    uint32_t index;
    FrameImageCell want;
};

}  // namespace

TEST(FrameImageList, PlacesImagesRowByRowOnPages) {
    // Only whole cells count: 100 x 50 holds two columns and three rows of 48 x 16, so index 5 is
    // column 1 of row 2, at 48, 32. On the 256 pages index 64 is the first past a full page.
    const CellCase cases[] = {
        {{32, 32}, {256, 256}, 9, {0, {32, 32}}},  // 8 a row, 64 a page
        {{32, 32}, {256, 256}, 63, {0, {224, 224}}},
        {{32, 32}, {256, 256}, 64, {1, {0, 0}}},
        {{40, 20}, {0, 0}, 3, {3, {0, 0}}},  // pages of 64 x 32, one image each
        {{48, 16}, {100, 50}, 5, {0, {48, 32}}},  // art sizes need not be powers of two
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.index);
        // The art list has 100 images, so the tested indexes up to 64 are within it.
        HFrameImageList list = c.pageDims.x
                                   ? FrameImageListCreate(ARGB, 0, 0, c.imgDims, c.pageDims, u"Art/Icons.tex", 100)
                                   : FrameImageListCreateEmpty(ARGB, 0, 0, c.imgDims);
        // The condition does the work: a new list returns 0, 1, 2, 3, and the loop stops once the
        // tested index is allocated, without which FrameImageListGetCell would abort.
        while (!c.pageDims.x && FrameImageListAllocImage(list) < c.index) {
        }
        FrameImageCell cell = FrameImageListGetCell(list, c.index);
        EXPECT_EQ(cell.page, c.want.page);
        EXPECT_EQ(cell.pos.x, c.want.pos.x);
        EXPECT_EQ(cell.pos.y, c.want.pos.y);
        HandleClose(HandleOf(list));
    }
}

TEST(FrameImageList, EmptyListPagesAreRoundedUpToPowersOfTwo) {
    HFrameImageList list = FrameImageListCreateEmpty(ARGB, 0, 0, {40, 20});
    Coord2u page;
    FrameImageListGetPageDims(&page, list);
    EXPECT_EQ(page.x, 64u);
    EXPECT_EQ(page.y, 32u);
    HandleClose(HandleOf(list));
}

TEST(FrameImageList, ArtUvsSpanTexelCentres) {
    HFrameImageList list = FrameImageListCreate(ARGB, 0, 0, {32, 32}, {256, 256}, u"Art/Icons.tex", 64);
    MathVec2 size, pos;
    // Image 9 starts at texel 32, 32, so its first centre is at 32.5. From there to the last of 32
    // centres is 31 steps, not 32.
    HGrMaterial material = FrameImageListGetImage(list, 9, &size, &pos);
    ASSERT_TRUE(material);
    EXPECT_FLOAT_EQ(size.x, 31.0f / 256) << "first texel centre to last";
    EXPECT_FLOAT_EQ(size.y, 31.0f / 256);
    EXPECT_FLOAT_EQ(pos.x, 32.5f / 256);
    EXPECT_FLOAT_EQ(pos.y, 32.5f / 256);
    // Image 10 shares page 0 with image 9. The keys are compared because the calls return handles
    // that are closed separately.
    HGrMaterial again = FrameImageListGetImage(list, 10, &size, &pos);
    EXPECT_EQ(HandleGet(HandleOf(again), GR_MATERIAL_KEY), HandleGet(HandleOf(material), GR_MATERIAL_KEY)) << "one material a page";
    HandleClose(HandleOf(again));
    HandleClose(HandleOf(material));
    MathVec2 scale, offset;
    // These values divide by the image's own 32 texels instead of the page's 256, and the offset
    // carries nothing of the cell's place on the page.
    HGrTexture texture = FrameImageListGetImageTexture(list, 9, &scale, &offset);
    EXPECT_FLOAT_EQ(scale.x, 31.0f / 32);
    EXPECT_FLOAT_EQ(offset.y, 0.5f / 32);
    HandleClose(HandleOf(texture));
    HandleClose(HandleOf(list));
}

TEST(FrameImageList, FreedIndexesAreReusedLastFirst) {
    HFrameImageList list = FrameImageListCreateEmpty(ARGB, 0, 0, {16, 16});
    for (int i = 0; i < 6; ++i) FrameImageListAllocImage(list);
    // Freeing 2 and then 5 makes 5 the first to come back. With both reused, the next index is a
    // new one, 6, following the original 0 to 5.
    FrameImageListFreeImage(list, 2);
    FrameImageListFreeImage(list, 5);
    EXPECT_EQ(FrameImageListAllocImage(list), 5u);
    EXPECT_EQ(FrameImageListAllocImage(list), 2u);
    EXPECT_EQ(FrameImageListAllocImage(list), 6u);
    HandleClose(HandleOf(list));
}

TEST(FrameImageList, ASecondLayerRebuildsThePageMaterial) {
    HFrameImageList list = FrameImageListCreateEmpty(ARGB, 0, 0, {16, 16});
    uint32_t index = FrameImageListAllocImage(list);
    MathVec2 size, pos;
    HGrMaterial before = FrameImageListGetImage(list, index, &size, &pos);
    FrameImageListAddLayer(list, ARGB, 0, 0);
    const uint32_t red = 0xFFFF0000;
    HGrTexture art = GrTextureCreateColorEx(&red, 0);
    FrameImageListSetImage(list, index, art, {0, 0}, 0, 2);  // flags bit 1: layer 1
    // The first material is still open here, so its key can be compared with that of the two-layer
    // material.
    HGrMaterial after = FrameImageListGetImage(list, index, &size, &pos);
    EXPECT_NE(HandleGet(HandleOf(after), GR_MATERIAL_KEY), HandleGet(HandleOf(before), GR_MATERIAL_KEY));
    for (HGrMaterial m : {before, after}) HandleClose(HandleOf(m));
    HandleClose(HandleOf(art));
    HandleClose(HandleOf(list));
}

// An image side above a page's 512 pixels leaves no whole cell: the list is refused at
// creation instead of dividing by zero cells at the first placement.
TEST(FrameImageList, AnImageLargerThanAPageIsRefused) {
    // Either side alone is enough for refusal: 513 is too wide, 600 too high, and a zero side is
    // refused too.
    for (Coord2u dims : {Coord2u{513, 16}, Coord2u{16, 600}, Coord2u{0, 16}}) {
        SCOPED_TRACE(dims.x);
        // A fresh capture for each size, so an earlier refusal's message cannot satisfy a later
        // check.
        CLogCapture log;
        EXPECT_EQ(FrameImageListCreateEmpty(ARGB, 0, 0, dims), nullptr);
        EXPECT_TRUE(log.Contains("image list of"));
    }
    // The limit itself is allowed: 512 x 512 fills a page with a single cell.
    HFrameImageList largest = FrameImageListCreateEmpty(ARGB, 0, 0, {512, 512});
    EXPECT_NE(largest, nullptr);
    HandleClose(HandleOf(largest));
}

TEST(FrameImageListDeathTest, InvalidIndexesAreFatal) {
    HFrameImageList list = FrameImageListCreateEmpty(ARGB, 0, 0, {16, 16});
    FrameImageListAllocImage(list);
    FrameImageListAllocImage(list);
    // Leaves index 0 in use, 1 freed and 2 not yet given out, which are the two kinds of bad index
    // tried below.
    FrameImageListFreeImage(list, 1);
    MathVec2 size, pos;
    EXPECT_DEATH(FrameImageListGetImage(list, 1, &size, &pos), "index != \\*ptr");
    EXPECT_DEATH(FrameImageListGetCell(list, 2), "index < m_nextIndex");
    // EXPECT_DEATH runs its statement in a child process, so this list gains no layer here. The
    // first call succeeds and the second aborts: a list holds at most two layers.
    EXPECT_DEATH(FrameImageListAddLayer(list, 0, 0, 0); FrameImageListAddLayer(list, 0, 0, 0), "layer < LAYERS");
    HandleClose(HandleOf(list));
}

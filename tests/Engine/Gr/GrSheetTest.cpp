#include "Engine/Gr/GrSheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrSheetInternal.h"
#include "Engine/Gr/GrTexInternal.h"
#include "GrTestDevice.h"

namespace {

struct Placed {
    HGrTexture texture;
    ImgRect rect;
};

Placed Alloc(HGrTextureSheet sheet, Coord2u dims) {
    Placed p{};
    p.texture = GrTextureSheetAlloc(sheet, dims, &p.rect);
    return p;
}

void ExpectRect(const ImgRect& r, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    EXPECT_EQ(r.x0, x0);
    EXPECT_EQ(r.y0, y0);
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
}

struct Placement {
    Coord2u dims;
    ImgRect want;
};
// A column as tall as the sheet splits the root into columns; the next request goes into
// the right column, which splits into rows and then into columns.
constexpr Placement PLACEMENTS[] = {
    {{64, 256}, {0, 0, 64, 256}},
    {{64, 64}, {64, 0, 128, 64}},
    {{128, 64}, {128, 0, 256, 64}},
    {{64, 64}, {64, 64, 128, 128}},
};

}  // namespace

TEST(GrSheet, PlacesRectanglesByTheSplitRules) {
    GrTest::BeInteractive();
    HGrTextureSheet sheet = GrTextureSheetCreate({256, 256});
    std::vector<HGrTexture> textures;
    for (const Placement& c : PLACEMENTS) {
        SCOPED_TRACE(testing::Message() << c.dims.x << "x" << c.dims.y);
        Placed p = Alloc(sheet, c.dims);
        ASSERT_NE(p.texture, nullptr);
        ExpectRect(p.rect, c.want.x0, c.want.y0, c.want.x1, c.want.y1);
        textures.push_back(p.texture);
    }
    // Every rectangle draws from the sheet's one texture.
    HGrTexture whole = GrTextureSheetGetTexture(sheet);
    for (HGrTexture t : textures) EXPECT_EQ(IGrTextureFromHandle(t)->m_data, IGrTextureFromHandle(whole)->m_data);
    HandleClose(HandleOf(whole));
    for (HGrTexture t : textures) HandleClose(HandleOf(t));
    HandleClose(HandleOf(sheet));
}

TEST(GrSheet, FreeingEveryRectangleMergesBackToOneLeaf) {
    GrTest::BeInteractive();
    HGrTextureSheet sheet = GrTextureSheetCreate({256, 256});
    std::vector<HGrTexture> textures;
    for (Coord2u dims : {Coord2u{64, 256}, Coord2u{64, 64}, Coord2u{30, 10}, Coord2u{100, 7}, Coord2u{5, 150}})
        textures.push_back(Alloc(sheet, dims).texture);
    EXPECT_EQ(Alloc(sheet, {256, 256}).texture, nullptr);
    // Freed in an order that leaves used siblings on the way.
    for (size_t i : {2, 0, 4, 1, 3}) HandleClose(HandleOf(textures[i]));
    auto* ptr = static_cast<CIGrRectangleSheet*>(HandleGet(HandleOf(sheet), GR_TEXTURE_SHEET_KEY));
    EXPECT_EQ(ptr->m_root->child[0], nullptr);
    EXPECT_EQ(ptr->m_freeTexels, 256u * 256u);
    Placed whole = Alloc(sheet, {256, 256});
    ASSERT_NE(whole.texture, nullptr);
    ExpectRect(whole.rect, 0, 0, 256, 256);
    EXPECT_TRUE(GrTextureSheetIsFull(sheet));
    HandleClose(HandleOf(whole.texture));
    HandleClose(HandleOf(sheet));
}

TEST(GrSheet, CanAllocAnswersBigRequestsByFreeTexelsAlone) {
    GrTest::BeInteractive();
    HGrTextureSheet sheet = GrTextureSheetCreate({256, 256});
    // 126 rows stay free: 32256 texels, but no 128-row place.
    Placed band = Alloc(sheet, {256, 130});
    ASSERT_NE(band.texture, nullptr);
    EXPECT_TRUE(GrTextureSheetCanAlloc(sheet, {128, 128}));  // a quarter: no trial
    EXPECT_EQ(Alloc(sheet, {128, 128}).texture, nullptr);
    EXPECT_FALSE(GrTextureSheetCanAlloc(sheet, {100, 127}));  // tried, no place
    EXPECT_TRUE(GrTextureSheetCanAlloc(sheet, {100, 100}));
    EXPECT_FALSE(GrTextureSheetCanAlloc(sheet, {256, 200}));  // more than is free
    // The trials left no split behind: the free part is still one rectangle.
    Placed rest = Alloc(sheet, {256, 126});
    ASSERT_NE(rest.texture, nullptr);
    ExpectRect(rest.rect, 0, 130, 256, 256);
    HandleClose(HandleOf(rest.texture));
    HandleClose(HandleOf(band.texture));
    HandleClose(HandleOf(sheet));
}

TEST(GrSheet, ARectangleMayOutliveItsSheet) {
    GrTest::BeInteractive();
    HGrTextureSheet sheet = GrTextureSheetCreate({64, 64});
    Placed p = Alloc(sheet, {16, 16});
    ASSERT_NE(p.texture, nullptr);
    uint32_t count = IGrTexture2dGetCount();
    HandleClose(HandleOf(sheet));
    // The texture data stays with the rectangle's texture object.
    EXPECT_EQ(IGrTexture2dGetCount(), count);
    HandleClose(HandleOf(p.texture));
    EXPECT_EQ(IGrTexture2dGetCount(), count - 1);
}

TEST(GrSheet, TheBlitFormCopiesTheImageIntoItsRectangle) {
    GrTest::BeInteractive();
    CIGrRectangleSheet* sheet = IGrTextureSheetCreate({64, 64}, GR_FORMAT_ARGB4444, GR_TEXTURE_SINGLE_LEVEL);
    // A 16x8 image whose top-left 12x5 are placed.
    uint8_t** image = GrImageAlloc(GR_FORMAT_ARGB4444, {16, 8}, 1, nullptr);
    for (uint32_t i = 0; i < 16 * 8; ++i) ByteStoreLe16(image[0] + 2 * i, (uint16_t)(0xF000 | i));
    ImgRect first{}, second{};
    CIGrTexture* a = IGrTextureSheetAllocBlt(sheet, {12, 5}, image, GR_FORMAT_ARGB4444, {16, 8}, 1, &first);
    CIGrTexture* b = IGrTextureSheetAllocBlt(sheet, {12, 5}, image, GR_FORMAT_ARGB4444, {16, 8}, 1, &second);
    ASSERT_TRUE(a && b);
    ExpectRect(second, 12, 0, 24, 5);
    auto* data = static_cast<CIGrTexture2dData*>(sheet->m_texture->m_data);
    ASSERT_NE(data->m_bits, nullptr);
    EXPECT_EQ(data->m_levels, 1u);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 12; ++x) {
            uint32_t want = 0xF000 | (y * 16 + x);
            EXPECT_EQ(ByteLoadLe16(data->m_bits[0] + 2 * ((second.y0 + y) * 64 + second.x0 + x)), want);
        }
    // The first placement made the levels: the device takes the whole texture anew.
    EXPECT_TRUE(data->m_deviceUpdate);
    GrImageFree(image);
    a->Release();
    b->Release();
    sheet->Release();
}

TEST(GrSheet, AFreedPlaceTakesTheNextRequestThatFitsIt) {
    GrTest::BeInteractive();
    HGrTextureSheet sheet = GrTextureSheetCreate({256, 256});
    std::vector<Placed> grid;
    for (int i = 0; i < 16; ++i) {
        grid.push_back(Alloc(sheet, {64, 64}));
        ASSERT_NE(grid.back().texture, nullptr);
    }
    EXPECT_EQ(Alloc(sheet, {64, 64}).texture, nullptr);
    // Two places apart: texels enough for 128 x 64, but no such place; the tree is searched
    // and left as it was, and each freed place still takes a request of its size.
    const ImgRect first = grid[5].rect, second = grid[10].rect;
    HandleClose(HandleOf(grid[5].texture));
    HandleClose(HandleOf(grid[10].texture));
    EXPECT_FALSE(GrTextureSheetCanAlloc(sheet, {128, 64}));
    EXPECT_EQ(Alloc(sheet, {128, 64}).texture, nullptr);
    EXPECT_EQ(Alloc(sheet, {65, 1}).texture, nullptr);
    Placed a = Alloc(sheet, {64, 64});
    Placed b = Alloc(sheet, {32, 64});
    Placed c = Alloc(sheet, {32, 64});
    ASSERT_NE(a.texture, nullptr);
    ASSERT_NE(b.texture, nullptr);
    ASSERT_NE(c.texture, nullptr);
    ExpectRect(a.rect, first.x0, first.y0, first.x1, first.y1);
    ExpectRect(b.rect, second.x0, second.y0, second.x0 + 32, second.y1);
    ExpectRect(c.rect, second.x0 + 32, second.y0, second.x1, second.y1);
    EXPECT_TRUE(GrTextureSheetIsFull(sheet));
    for (Placed p : {a, b, c}) HandleClose(HandleOf(p.texture));
    for (int i = 0; i < 16; ++i)
        if (i != 5 && i != 10) HandleClose(HandleOf(grid[i].texture));
    Placed whole = Alloc(sheet, {256, 256});
    EXPECT_NE(whole.texture, nullptr);
    HandleClose(HandleOf(whole.texture));
    HandleClose(HandleOf(sheet));
}

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/Img/ImgFormat.h"
#include "Game/Ui/Game/Map/GmMapImageTiles.h"
#include "Game/Ui/Game/Map/GmMapMarkerSlots.h"

namespace {

using Pages = std::vector<std::vector<GmMapMarkerVertex>>;

Pages Build(const CGmMapMarkerSlots& slots, float zoom) {
    Pages pages;
    GmMapMarkerPages(
        slots, zoom,
        [](uint32_t id) {
            return MathVec2{(float)id, 10.0f};
        },
        &pages);
    return pages;
}

}  // namespace

TEST(GmMapMarkerSlots, TheSeventeenthMarkerStartsASecondPage) {
    CGmMapMarkerSlots slots;
    uint32_t newPages = 0;
    for (uint32_t id = 1; id <= 17; ++id) newPages += slots.Set(id * 100, true).newPage;
    EXPECT_EQ(newPages, 2u);
    EXPECT_EQ(slots.PageCount(), 2u);
    const Pages pages = Build(slots, 1.0f);
    EXPECT_EQ(pages[0].size(), 64u);
    EXPECT_EQ(pages[1].size(), 4u);
    uint32_t x, y;
    GmMapMarkerCellOrigin(slots.Find(1700)->image, &x, &y);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
    GmMapMarkerCellOrigin(slots.Find(600)->image, &x, &y);  // cell 5: second column, second row
    EXPECT_EQ(x, 32u);
    EXPECT_EQ(y, 32u);
}

// Ids are the server's: a large one costs one slot, not an array up to it.
TEST(GmMapMarkerSlots, ARemovedMarkerStaysTransparentInItsCellAndComesBackToIt) {
    CGmMapMarkerSlots slots;
    slots.Set(0xFFFF, true);
    slots.Set(7, true);
    const uint32_t cell = slots.Find(0xFFFF)->image;
    EXPECT_EQ(slots.Remove(0xFFFF).invalidPage, 0u);
    EXPECT_EQ(slots.Remove(12345).invalidPage, GM_MAP_MARKER_NO_PAGE);  // never seen: nothing to hide
    Pages pages = Build(slots, 1.0f);
    ASSERT_EQ(pages[0].size(), 8u);  // the page keeps the quad: its geoset is never empty
    EXPECT_EQ(pages[0][4].colour, 0x00FFFFFFu);
    const GmMapMarkerChange back = slots.Set(0xFFFF, true);
    EXPECT_EQ(back.image, cell);
    EXPECT_FALSE(back.newPage);
    EXPECT_EQ(back.invalidPage, 0u);
    EXPECT_EQ(Build(slots, 1.0f)[0][4].colour, 0xFFFFFFFFu);
    // Setting it again unchanged leaves the page's geometry alone.
    EXPECT_EQ(slots.Set(0xFFFF, true).invalidPage, GM_MAP_MARKER_NO_PAGE);
}

TEST(GmMapMarkerSlots, IconsKeepThirtyTwoScreenPixelsAtAnyZoom) {
    CGmMapMarkerSlots slots;
    slots.Set(3, false);
    for (float zoom : {1.0f, 2.0f, 3.5f}) {
        const Pages pages = Build(slots, zoom);
        const GmMapMarkerVertex* q = pages[0].data();
        EXPECT_FLOAT_EQ((q[1].x - q[0].x) * zoom, 32.0f);
        EXPECT_FLOAT_EQ((q[0].y - q[2].y) * zoom, 32.0f);
        EXPECT_FLOAT_EQ((q[0].x + q[1].x) * 0.5f, 3.0f);
        EXPECT_FLOAT_EQ((q[0].y + q[2].y) * 0.5f, -10.0f);  // the camera plane's y is the map's negated
        EXPECT_EQ(q[0].colour, 0x00FFFFFFu);
    }
}

TEST(GmMapImageTiles, OnlyADxt1ImageOfASensibleSizeIsCut) {
    struct Case {
        uint32_t format, w, h;
        bool ok;
        uint32_t columns, rows;
    } cases[] = {
        {GR_FORMAT_DXT1, 600, 256, true, 3, 1},
        {GR_FORMAT_DXT1, 256, 257, true, 1, 2},
        {GR_FORMAT_DXT3, 256, 256, false, 0, 0},
        {GR_FORMAT_DXT1, 0, 256, false, 0, 0},
        {GR_FORMAT_DXT1, GM_MAP_IMAGE_MAX_TEXELS + 4, 4, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t columns = 9, rows = 9;
        EXPECT_EQ(GmMapImageTileGrid(c.format, c.w, c.h, &columns, &rows), c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
    }
}

// 300 x 260 texels: the last column and row of tiles hold the image's edge and zeros beyond.
TEST(GmMapImageTiles, TheLastTileColumnAndRowAreZeroFilledBeyondTheImage) {
    const uint32_t w = 300, h = 260, bw = w / 4, bh = h / 4;
    std::vector<uint8_t> source(bw * bh * 8);
    for (uint32_t by = 0; by < bh; ++by)
        for (uint32_t bx = 0; bx < bw; ++bx)
            for (uint32_t k = 0; k < 8; ++k) source[(by * bw + bx) * 8 + k] = (uint8_t)(1 + (bx + by) % 200);
    std::vector<uint8_t> tile(GM_MAP_TILE_BYTES, 0xEE);
    auto block = [&](uint32_t bx, uint32_t by) { return tile[(by * 64 + bx) * 8]; };
    GmMapImageCutTile(source.data(), w, h, 1, 0, tile.data());
    EXPECT_EQ(block(0, 0), 1 + (64 + 0) % 200);
    EXPECT_EQ(block(10, 63), 1 + (74 + 63) % 200);  // block column 74, the image's last
    EXPECT_EQ(block(11, 0), 0);                     // beyond the right edge
    GmMapImageCutTile(source.data(), w, h, 0, 1, tile.data());
    EXPECT_EQ(block(5, 0), 1 + (5 + 64) % 200);
    EXPECT_EQ(block(5, 1), 0);  // beyond the bottom edge
    GmMapImageCutTile(source.data(), w, h, 1, 1, tile.data());
    EXPECT_EQ(block(10, 0), 1 + (74 + 64) % 200);
    EXPECT_EQ(block(11, 1), 0);
}

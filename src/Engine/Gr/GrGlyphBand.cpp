// Band and page layout of text images, and the band quads.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrGlyphPage.h"

namespace {

// Rounds down: 256 gives 8, 255 gives 7, and both 0 and 1 give 0.
uint32_t Log2(uint32_t v) {
    uint32_t n = 0;
    while (v > 1) v >>= 1, ++n;
    return n;
}

// Rounds up, with 0 giving 1; v must not exceed 2^31, the largest power p can hold.
uint32_t PowerOfTwoAtLeast(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// A float pixel position clamped into [0, limit]; NaN counts as 0.
uint32_t ClampPixel(double v, uint32_t limit) {
    // Written as a negated test because NaN compares false with everything and so lands here with
    // the negatives.
    if (!(v > 0)) return 0;
    // Has to come before the cast, since converting a double too large for uint32_t is undefined.
    if (v >= limit) return limit;
    return (uint32_t)v;
}

// Bands 32 rows high give 8 a page. Bands higher than a page would give 0, and callers divide by
// the result, so it is raised to 1.
uint32_t BandsPerPage(const FntBand* band) {
    uint32_t n = FONT_MAX_CY / band->m_bandDims.y;
    return n ? n : 1;
}

}  // namespace

// The level table and the levels share one block, so one free releases both.
FntBand::~FntBand() { MemFree(m_buffer); }

// World y runs up while text rows run down, so the lower clip edge cuts m_clipBottom and the upper
// one cuts m_clipTop. The band must already be constructed, because its old buffer is freed.
// Rejected input leaves a 4 x 4 band with no buffer and no levels.
void FntBandInit(FntBand* band, float height, const float origin[2], const float clip[4], Coord2u textDims) {
    band->m_bandDims = {4, 4};
    MemFree(band->m_buffer);
    band->m_buffer = nullptr;
    band->m_levelTable = nullptr;
    band->m_levels = 0;
    band->m_clipLeft = band->m_clipTop = band->m_clipRight = band->m_clipBottom = 0;
    uint32_t w = textDims.x, h = textDims.y;
    // The width in world units that keeps the aspect of the text. A zero textDims.y makes this
    // infinite or NaN, which the next line turns away.
    float d = height * (float)w / (float)h;
    if (!w || !h || !(d > 0) || !(height > 0) || !std::isfinite(d)) return;
    uint32_t left = 0, right = w, top = 0, bottom = h;
    // Rounds down so that a partly visible column stays: with w 100 and d 50, a clip 10.3 units
    // inside the text hides 20.6 columns and left becomes 20.
    if (origin[0] < clip[0]) left = ClampPixel(std::floor((clip[0] - origin[0]) * (float)w / d), w);
    if (clip[2] < origin[0] + d) {
        float visible = clip[2] - origin[0] > 0 ? clip[2] - origin[0] : 0;
        // Rounds up for the same reason: 10.3 visible units of that text are 20.6 columns, so
        // right becomes 21.
        right = ClampPixel(std::ceil((float)w * visible / d), w);
    }
    if (origin[1] < clip[1]) {
        // With 32 rows drawn 16 units high, 3.3 units below the clip are 6.6 rows; 6 are cut and
        // bottom becomes 26.
        double cut = std::floor((float)h * (clip[1] - origin[1]) / height);
        bottom = cut >= h ? 0 : h - ClampPixel(cut, h);
    }
    if (origin[1] + height > clip[3]) top = ClampPixel(std::floor((origin[1] + height - clip[3]) * (float)h / height), h);
    // A window empty on one axis is zeroed on both, so the width test in FntBandGetRect is enough
    // to detect it. The layout still runs and gives a 4 x 4 band.
    if (left >= right || top >= bottom) left = right = top = bottom = 0;
    band->m_clipLeft = left, band->m_clipRight = right, band->m_clipTop = top, band->m_clipBottom = bottom;
    FntBandLayout(band, true);
}

void FntBandLayout(FntBand* band, bool mipmapped) {
    // The two extra columns are the borders left and right of the window that the rects of
    // FntBandGetRect take in. A window of 100 x 20 asks for 102 x 21 and, with mips, gets 128 x
    // 32.
    uint32_t width = band->m_clipRight - band->m_clipLeft + 2;
    uint32_t height = band->m_clipBottom - band->m_clipTop + 1;
    auto side = [mipmapped](uint32_t v) {
        // Clamping before rounding keeps a side at 256 at most; a wider window is then cut into
        // several bands. Without mips the sides are neither rounded nor limited.
        if (mipmapped) v = v > FONT_MAX_CY ? FONT_MAX_CY : PowerOfTwoAtLeast(v);
        return v < 4 ? 4u : v;
    };
    width = side(width);
    height = side(height);
    uint32_t levels = 1;
    // Enough levels to take the longer side down to 1: 128 x 32 needs 7 + 1 = 8.
    if (mipmapped) levels = (Log2(width) > Log2(height) ? Log2(width) : Log2(height)) + 1;
    uint32_t tableBytes = levels * sizeof(uint8_t*), levelBytes = 0;
    for (uint32_t n = 0; n < levels; ++n) {
        // The shorter side reaches 1 first and stays there, so level 6 of 128 x 32 is 2 x 1.
        uint32_t lw = width >> n ? width >> n : 1, lh = height >> n ? height >> n : 1;
        levelBytes += lw * lh;
    }
    // A new layout ends the life of pointers obtained earlier from FntBandGetLevels.
    MemFree(band->m_buffer);
    band->m_buffer = (uint8_t*)MEM_ALLOC(tableBytes + levelBytes);
    band->m_levelTable = (uint8_t**)band->m_buffer;
    uint8_t* level = band->m_buffer + tableBytes;
    for (uint32_t n = 0; n < levels; ++n) {
        band->m_levelTable[n] = level;
        // Must compute the same sizes as the sum above, or the levels would overrun the block.
        uint32_t lw = width >> n ? width >> n : 1, lh = height >> n ? height >> n : 1;
        level += lw * lh;
    }
    band->m_bandDims = {width, height};
    band->m_levels = levels;
}

bool FntBandGetRect(const FntBand* band, uint32_t i, Coord2u* bandDims, int32_t bandRect[4], int32_t* nextClipLeft) {
    ASSERT_TEXT(bandDims || bandRect || nextClipLeft, "bandDims || bandClip || nextClipLeft");
    if (band->m_clipRight <= band->m_clipLeft) return false;
    uint32_t w = band->m_bandDims.x;
    // Bands advance by one column less than their width, which makes neighbours share a column.
    // For a window of 0 to 600 and w 256, the rects are -1 to 255, 254 to 510 and 509 to 601. The
    // product is 64 bits wide so that a large i cannot wrap.
    uint64_t a = band->m_clipLeft + (uint64_t)i * (w - 1);
    uint32_t right = band->m_clipRight;
    // A band starting exactly at right still counts, as its rect holds the last column and the
    // border; FntBandCount agrees with this.
    if (a > right) return false;
    uint64_t b;
    Coord2u dims = band->m_bandDims;
    if (a + w - 1 <= (uint64_t)right + 1) {
        b = a + w - 1;
    } else {
        b = right + 1;
        // The columns from a - 1 to right + 1: in the example above 600 - 510 + 2 = 92, reported
        // as 128.
        uint32_t reported = PowerOfTwoAtLeast((uint32_t)(right - a + 2));
        dims.x = reported < 4 ? 4 : reported;
    }
    if (bandDims) *bandDims = dims;
    if (bandRect) {
        bandRect[0] = (int32_t)a - 1;
        bandRect[1] = (int32_t)band->m_clipTop;
        bandRect[2] = (int32_t)b;
        bandRect[3] = (int32_t)band->m_clipBottom;
    }
    if (nextClipLeft) *nextClipLeft = (int32_t)b - 1;
    return true;
}

// Bands are stacked downwards at x 0: with 32-row bands, band 10 is on page 1 at y 64.
void FntBandGetPagePos(const FntBand* band, uint32_t i, uint32_t* page, Coord2u* pos) {
    uint32_t perPage = BandsPerPage(band);
    *page = i / perPage;
    *pos = {0, (i % perPage) * band->m_bandDims.y};
}

uint8_t** FntBandGetLevels(const FntBand* band) { return band->m_levelTable; }

// 255 is the step of a 256-wide band, so a span of 254 gives 1 and 255 gives 2. An empty window
// also gives 1, although FntBandGetRect has no rect for it.
uint32_t FntBandCount(const FntBand* band) { return (band->m_clipRight - band->m_clipLeft + 255) / 255; }

uint32_t FntBandGetPageLayout(const FntBand* band, uint32_t* pageCount, Coord2u* fullDims, Coord2u* lastDims,
                              uint32_t* fullLevels, uint32_t* lastLevels) {
    uint32_t perPage = BandsPerPage(band);
    ASSERT_TEXT(perPage * band->m_bandDims.y == FONT_MAX_CY, "bandsPerPage * m_bandDims.y == FONT_MAX_CY");
    uint32_t span = band->m_clipRight - band->m_clipLeft;
    uint32_t bandCount = FntBandCount(band);
    uint32_t pages = (bandCount + perPage - 1) / perPage;
    Coord2u last = {4, 4};
    if (bandCount) {
        // Bands on the last page, from 1 to perPage: with 8 a page, 16 bands give 8 and 17 give 1.
        uint32_t n = (bandCount - 1) % perPage + 1;
        if (n > 1) {
            // Of several bands at least the first is full width, so the page is too. Three bands
            // of 32 rows need 96, rounded to 128.
            last = {FONT_MAX_CY, PowerOfTwoAtLeast(n * band->m_bandDims.y)};
        } else {
            // The width of a lone last band, matching FntBandGetRect: a span of 600 gives 855 %
            // 255 + 2 = 92.
            uint32_t lastWidth = span + 2 <= FONT_MAX_CY ? span + 2 : (span + 255) % 255 + 2;
            uint32_t w = PowerOfTwoAtLeast(lastWidth);
            last = {w > band->m_bandDims.y ? w : band->m_bandDims.y, band->m_bandDims.y};
        }
        if (last.x < 4) last.x = 4;
        if (last.y < 4) last.y = 4;
        // Pages are at most 8:1.
        while (Log2(last.x) > Log2(last.y) + 3) last.y *= 2;
    }
    uint32_t lastLevelCount = (Log2(last.x) > Log2(last.y) ? Log2(last.x) : Log2(last.y)) + 1;
    // The page levels are filled from the band's levels, so a band laid out without mips limits
    // them to 1.
    if (lastLevelCount > band->m_levels) lastLevelCount = band->m_levels;
    *pageCount = pages;
    if (fullDims) *fullDims = pages > 1 ? Coord2u{FONT_MAX_CY, FONT_MAX_CY} : last;
    if (lastDims) *lastDims = last;
    if (fullLevels) *fullLevels = pages > 1 ? band->m_levels : lastLevelCount;
    if (lastLevels) *lastLevels = lastLevelCount;
    return lastLevelCount;
}

uint8_t* FntBandClear(FntBand* band, Coord2u dims) {
    ASSERT(band->m_levelTable);
    // Only the area is checked, so dims may be the narrower ones FntBandGetRect reports for the
    // last band. Whoever reads the level must then use the same row length.
    ASSERT((uint64_t)dims.x * dims.y <= (uint64_t)band->m_bandDims.x * band->m_bandDims.y);
    MemZero(band->m_levelTable[0], (size_t)dims.x * dims.y);
    return band->m_levelTable[0];
}

void FntGeoBuild(float height, const float origin[3], const float clip[4], Coord2u textDims, const FntBand* band,
                 uint32_t bandCount, Array<FntVertex>* vertices, Array<uint16_t>* indices, Array<uint32_t>* pageEnds) {
    uint32_t pages = 0;
    Coord2u fullDims, lastDims;
    FntBandGetPageLayout(band, &pages, &fullDims, &lastDims, nullptr, nullptr);
    vertices->SetCount(4 * bandCount);
    indices->SetCount(6 * bandCount);
    pageEnds->SetCount(pages + 1);
    for (uint32_t p = 0; p <= pages; ++p) (*pageEnds)[p] = 0;
    uint32_t built = 0;
    // The first quad starts at the corner of the visible window, not at the text's origin, when
    // the clip cuts into it.
    float x = clip[0] > origin[0] ? clip[0] : origin[0];
    float y = clip[1] > origin[1] ? clip[1] : origin[1];
    float z = origin[2];
    float k = height / (float)textDims.y;
    uint32_t perPage = BandsPerPage(band), lastPage = 0;
    for (uint32_t i = 0; i < bandCount; ++i) {
        int32_t r[4];
        if (!FntBandGetRect(band, i, nullptr, r, nullptr)) break;
        float w = (float)(r[2] - r[0]), h = (float)(r[3] - r[1]);
        uint32_t page;
        Coord2u pos;
        FntBandGetPagePos(band, i, &page, &pos);
        ASSERT_TEXT(page >= lastPage, "page >= lastPage");
        lastPage = page;
        // The last page may be smaller than the others, and u and v are fractions of the page's
        // real size.
        Coord2u dims = page + 1 == pages ? lastDims : fullDims;
        float pw = (float)dims.x, ph = (float)dims.y, px = (float)pos.x, py = (float)pos.y;
        FntVertex* v = vertices->Ptr() + 4 * i;
        // One column short of the rect, because the next band repeats that column; its quad starts
        // at this edge.
        float right = x + k * (w - 1);
        v[0] = {x, y + k * h, z, px / pw, py / ph};
        v[1] = {right, y + k * h, z, (px + w) / pw, py / ph};
        v[2] = {x, y, z, px / pw, (py + h) / ph};
        v[3] = {right, y, z, (px + w) / pw, (py + h) / ph};
        // Indices restart at 0 on each page, which keeps them within 16 bits; a draw of page p has
        // to add pageEnds[p].
        uint16_t q = (uint16_t)(4 * (i % perPage));
        uint16_t* idx = indices->Ptr() + 6 * i;
        idx[0] = q, idx[1] = (uint16_t)(q + 1), idx[2] = (uint16_t)(q + 2);
        idx[3] = (uint16_t)(q + 2), idx[4] = (uint16_t)(q + 1), idx[5] = (uint16_t)(q + 3);
        // Each band overwrites its page's end, so the last one stands: 10 bands at 8 a page give
        // 0, 32, 40.
        if (page + 1 < pageEnds->Count()) (*pageEnds)[page + 1] = 4 * (i + 1);
        built = i + 1;
        x = right;
    }
    // Bands past the last one with a rect have no quad, and a page without quads ends where
    // the one before it did: every page end stays inside the vertices.
    vertices->SetCount(4 * built);
    indices->SetCount(6 * built);
    // Goes upwards so that an end carries across several empty pages in a row.
    for (uint32_t p = 1; p <= pages; ++p)
        if ((*pageEnds)[p] < (*pageEnds)[p - 1]) (*pageEnds)[p] = (*pageEnds)[p - 1];
}

// Component textures painted into a blit texture: into exactly the component's rectangles,
// at both resolutions, and through a colour adjustment only where the mask lets it.
#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "CpsTestKit.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Game/Composite/CpsTex.h"
#include "Game/Const/ConstComposite.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t PROFESSION = 1, SEX = 0, BLIT = 0, COMPONENT = 3;
constexpr uint32_t BLIT_DXT5 = 1;  // the masked work texture is DXT5: so is what it paints
constexpr uint32_t RED = 0xFFFF0000;

// An ARGB texture; `color` gives each pixel's colour from its position.
template <typename Color>
HGrTexture Texture(Coord2u dims, Color color) {
    uint8_t** bits = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    for (uint32_t y = 0; y < dims.y; ++y)
        for (uint32_t x = 0; x < dims.x; ++x) ByteStoreLe32(bits[0] + 4 * (y * dims.x + x), color(x, y));
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, dims, 1, GR_TEXTURE_ENABLE_MODIFICATION);
    GrImageFree(bits);
    return texture;
}

std::vector<uint32_t> Pixels(HGrTexture texture, Coord2u dims) {
    CIGrTexture* object = IGrTextureFromHandle(texture);
    IGrTextureResolve(object);
    std::vector<uint32_t> pixels(dims.x * dims.y);
    DdiTextureBlt(IGrTextureGetId(object), pixels.data(), GR_FORMAT_ARGB8888, dims.x * 4, 0);
    return pixels;
}

// The component's rectangles at a resolution.
std::vector<ImgRect> Rects(uint32_t resolution, uint32_t blitId = BLIT) {
    uint32_t count = 0;
    const ConstCompositeRect* rects = ConstCompositeGetComponents(PROFESSION, SEX, blitId, COMPONENT, &count);
    std::vector<ImgRect> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back({rects[i].x0 >> resolution, rects[i].y0 >> resolution, rects[i].x1 >> resolution,
                       rects[i].y1 >> resolution});
    return out;
}

bool Inside(const std::vector<ImgRect>& rects, uint32_t x, uint32_t y) {
    for (const ImgRect& r : rects)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}

class CpsBlit : public testing::TestWithParam<uint32_t> {
protected:
    static void SetUpTestSuite() { CpsBeInteractive(); }
    void SetUp() override { CpsNewFrame(); }
};

TEST_P(CpsBlit, APartFillsExactlyItsRectangles) {
    const uint32_t resolution = GetParam();
    const ConstCompositeSize* size = ConstCompositeGetImageSize(BLIT);
    const Coord2u dims = {size->width >> resolution, size->height >> resolution};
    const std::vector<ImgRect> rects = Rects(resolution);
    ASSERT_FALSE(rects.empty());
    const ImgRect bounds = ICpsTex::BlitBounds(PROFESSION, SEX, BLIT, COMPONENT, resolution);
    // The part's texture tells its own pixels apart: each carries its position.
    const Coord2u partDims = {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
    HGrTexture part = Texture(partDims, [](uint32_t x, uint32_t y) { return 0xFF000000 | x << 8 | y; });
    HGrTexture dest = Texture(dims, [](uint32_t, uint32_t) { return 0xFF0000FF; });
    ICpsTex::BlitSimple(dest, part, PROFESSION, SEX, BLIT, COMPONENT, resolution, 0);

    const std::vector<uint32_t> pixels = Pixels(dest, dims);
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x) {
            const uint32_t expected =
                Inside(rects, x, y) ? 0xFF000000 | (x - bounds.x0) << 8 | (y - bounds.y0) : 0xFF0000FF;
            ASSERT_EQ(pixels[y * dims.x + x], expected) << x << ", " << y;
        }
    }
    HandleClose(HandleOf(part));
    HandleClose(HandleOf(dest));
}

// Spends what is left of this frame's modification units on a texture nobody reads.
void SpendTheFramesBudget() {
    HGrTexture t = Texture({4, 4}, [](uint32_t, uint32_t) { return RED; });
    for (uint32_t i = 0; i < 60; ++i) GrTextureAdjustColor(t, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    HandleClose(HandleOf(t));
}

// Paints a red part through a black adjustment masked to the part's left half, running
// `frames` frames before the pixels are read, and checks every fourth pixel.
void CheckMaskedAdjustment(uint32_t resolution, uint32_t frames) {
    const ConstCompositeSize* size = ConstCompositeGetImageSize(BLIT_DXT5);
    const Coord2u dims = {size->width >> resolution, size->height >> resolution};
    const std::vector<ImgRect> rects = Rects(resolution, BLIT_DXT5);
    ASSERT_FALSE(rects.empty());
    const ImgRect bounds = ICpsTex::BlitBounds(PROFESSION, SEX, BLIT_DXT5, COMPONENT, resolution);
    const Coord2u partDims = {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
    HGrTexture part = Texture(partDims, [](uint32_t, uint32_t) { return RED; });
    // Opaque in the left half of the part.
    const uint32_t half = partDims.x / 2;
    HGrTexture mask = Texture(partDims, [&](uint32_t x, uint32_t) { return x < half ? 0xFFFFFFFF : 0x00FFFFFF; });
    HGrTexture dest = CpsCreateBlitTexture(BLIT_DXT5, resolution, GR_TEXTURE_ENABLE_MODIFICATION);
    const CColorAdjust black(ConstColorTransform{{0.0f, 1.0f, 0.0f, 0.0f, 0.0f}});  // no saturation or value
    CLogCapture log;
    ICpsTex::BlitAdjusted(dest, part, PROFESSION, SEX, BLIT_DXT5, COMPONENT, resolution, 0, black, mask);
    CpsRunFrames(frames);

    const std::vector<uint32_t> pixels = Pixels(dest, dims);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
    for (uint32_t y = 0; y < dims.y; y += 4) {
        for (uint32_t x = 0; x < dims.x; x += 4) {
            const uint32_t p = pixels[y * dims.x + x] & 0xFFFFFF;
            const uint32_t expected = !Inside(rects, x, y) ? 0 : x - bounds.x0 < half ? 0 : RED & 0xFFFFFF;
            ASSERT_EQ(p, expected) << x << ", " << y;
        }
    }
    for (HGrTexture t : {part, mask, dest}) HandleClose(HandleOf(t));
}

TEST_P(CpsBlit, AnAdjustmentColoursOnlyWhereTheMaskIsOpaque) { CheckMaskedAdjustment(GetParam(), 0); }

// Past the frame's budget the paint waits on the part, the mask, the work texture (already
// closed) and the blit texture; later frames apply it in order.
TEST_P(CpsBlit, AnAdjustmentPastTheFramesBudgetIsPaintedByLaterFrames) {
    SpendTheFramesBudget();
    CheckMaskedAdjustment(GetParam(), 8);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, CpsBlit, testing::Values(0u, 1u));

}  // namespace

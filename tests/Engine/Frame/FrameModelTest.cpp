#include "Engine/Frame/FrameModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Gr/GrTransform.h"
#include "FrameContentKit.h"

using namespace FrameKit;

namespace {

// Grid columns of a 64 x 64 art: u at x0, the inner columns and x1.
struct GridCase {
    const char* name;
    MathRect rect;
    float border;  // left and right alike
    float x[4];
    float u[4];
};
constexpr float HU = 0.5f / 64.0f;
const GridCase GRID_CASES[] = {
    {"wide", {0, 0, 100, 20}, 8, {0, 8, 92, 100}, {HU, HU + (1 - 2 * HU) * 8 / 64, HU + (1 - 2 * HU) * 56 / 64, 1 - HU}},
    // 10 units cannot hold two borders of 8: they meet half way, without the inset.
    {"meeting", {0, 0, 10, 20}, 8, {0, 5, 5, 10}, {HU, 5.0f / 64, 1 - 5.0f / 64, 1 - HU}},
    // Mirrored: the art's left border stays at x0, which is now the right end.
    {"mirrored", {100, 0, 0, 20}, 8, {100, 92, 8, 0}, {HU, HU + (1 - 2 * HU) * 8 / 64, HU + (1 - 2 * HU) * 56 / 64, 1 - HU}},
};

}  // namespace

TEST(FrameModel, ArtGridColumnsKeepTheirBordersOrMeet) {
    for (const GridCase& c : GRID_CASES) {
        SCOPED_TRACE(c.name);
        FrameModelVertex v[16];
        MathRect borders = {c.border, 4, c.border, 4};
        IFrame::FrameArtGridVertices(v, &c.rect, &borders, {64, 64});
        for (int col = 0; col < 4; ++col) {
            EXPECT_FLOAT_EQ(v[col].x, c.x[col]);
            EXPECT_FLOAT_EQ(v[col].u, c.u[col]);
            EXPECT_FLOAT_EQ(v[12 + col].u, c.u[col]);  // every row alike
        }
        // The bottom edge shows the art's bottom rows, the top edge its top rows.
        EXPECT_FLOAT_EQ(v[0].v, 1 - HU);
        EXPECT_FLOAT_EQ(v[4].v, HU + (1 - 2 * HU) * (1 - 4.0f / 64));
        EXPECT_FLOAT_EQ(v[8].v, HU + (1 - 2 * HU) * 4.0f / 64);
        EXPECT_FLOAT_EQ(v[12].v, HU);
    }
}

// The outline repeats its 32-unit mask along each edge from the edge's start: 0x0F0F0F0F
// on a 100-unit edge is 13 dashes of four, 0-3, 8-11, ... 96-99.
TEST(FrameModel, DashedOutlineDrawsThirteenDashesOnAHundredUnitEdge) {
    uint32_t row[FRAME_PATTERN_SIDE];
    IFrame::FramePatternRow(row, 0xFFFF0000, 0x0F0F0F0F);
    FrameModelVertex v[8];
    MathRect rect = {10, 20, 110, 60};
    IFrame::FramePatternVertices(v, &rect);
    // The bottom edge runs from v[0] to v[1]; sample each unit at its centre.
    std::vector<std::pair<int, int>> dashes;
    for (int x = 0; x < 100; ++x) {
        float t = (x + 0.5f) / (v[1].x - v[0].x);
        float u = v[0].u + (v[1].u - v[0].u) * t;
        uint32_t texel = (uint32_t)(u * FRAME_PATTERN_SIDE) % FRAME_PATTERN_SIDE;
        if (!row[texel]) continue;
        EXPECT_EQ(row[texel], 0xFFFF0000u);
        if (!dashes.empty() && dashes.back().second == x - 1) dashes.back().second = x;
        else dashes.push_back({x, x});
    }
    ASSERT_EQ(dashes.size(), 13u);
    for (size_t i = 0; i < dashes.size(); ++i) EXPECT_EQ(dashes[i], std::make_pair(8 * (int)i, 8 * (int)i + 3));
    // The side edges start at the bottom and span the height in pattern periods.
    EXPECT_FLOAT_EQ(v[4].y, 20);
    EXPECT_FLOAT_EQ(v[5].u, 40.0f / 32);
}

TEST(FrameModel, ArtQuadSamplesItsRegionHalfATexelInside) {
    CFrameDriverHarness h;
    MathRect rect = {0, 0, 30, 30};
    HGrModel model = FrameArtQuadModel(&rect, u"Art/Ui/Quad.tga", {64, 32}, {0, 0}, {16, 16}, 0, 0);
    std::vector<Vertex> v = Vertices(model);
    ASSERT_EQ(v.size(), 4u);
    // Bottom-left, bottom-right, top-right, top-left.
    EXPECT_FLOAT_EQ(v[0].u, 0.5f / 64);
    EXPECT_FLOAT_EQ(v[1].u, 15.5f / 64);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f / 32);
    EXPECT_FLOAT_EQ(v[0].v, 15.5f / 32);
    EXPECT_FLOAT_EQ(v[2].y, 30);
    GrModel* m = IGrModelFromHandle(model);
    EXPECT_EQ(IGrModelGetTag(m), FRAME_MODEL_TAG);
    HandleClose(HandleOf(model));
    FrameArtCacheFlush();
}

TEST(FrameModel, ArtFilesDifferingInCaseShareOneTexture) {
    CFrameDriverHarness h;
    HGrMaterial a = FrameArtMaterial(u"Art/Ui/Frame.tga", 0, 0);
    HGrMaterial b = FrameArtMaterial(u"ART/ui/FRAME.TGA", 13, 0);
    EXPECT_EQ(IFrame::FrameArtCacheCount(), 1u);
    HGrMaterial c = FrameArtMaterial(u"Art/Ui/Other.tga", 0, 0);
    EXPECT_EQ(IFrame::FrameArtCacheCount(), 2u);
    FrameArtCacheFlush();
    EXPECT_EQ(IFrame::FrameArtCacheCount(), 0u);
    // The materials hold their own references past the flush.
    for (HGrMaterial m : {a, b, c}) HandleClose(HandleOf(m));
}

TEST(FrameModel, ThreeDViewTakesTheClipAspectOrStaysIdentity) {
    CFrameDriverHarness h;
    uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    Place(f, {100, 100, 300, 200});
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50.0f, 2.0f, GR_PERSPECTIVE_DIAGONAL);
    GrMatrix want = *GrTransformGetCurrent(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrMatrix identity = *GrTransformGetCurrent(GR_TRANSFORM_PROJECTION);
    FrameSet3dView(f, 1.0f, 50.0f, 0);
    EXPECT_EQ(std::memcmp(GrTransformGetCurrent(GR_TRANSFORM_PROJECTION), &want, sizeof want), 0);
    Place(f, {100, 100, 100, 200});
    FrameSet3dView(f, 1.0f, 50.0f, 0);
    EXPECT_EQ(std::memcmp(GrTransformGetCurrent(GR_TRANSFORM_PROJECTION), &identity, sizeof identity), 0);
    EXPECT_DEATH(FrameSet3dView(f, 0.0f, 50.0f, 0), "fov > 0.0f");
}

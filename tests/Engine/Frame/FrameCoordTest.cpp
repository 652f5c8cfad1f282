#include "Engine/Frame/FrameCoord.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Frame/FrameFont.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"

namespace {

struct MetricsCase {
    uint32_t w, h;
    float scale;
    float unit, screenW, screenH;
};
constexpr MetricsCase METRICS_CASES[] = {
    // Below 792 x 536: the window is taken as a screen of 792 units (the narrower ratio).
    {640, 480, 1.0f, 1.0f, 792.0f, 594.0f},
    // Exactly the minimum: not small, but its diagonal is below 1280, so nine tenths.
    {792, 536, 1.0f, 1.0f / 0.9f, 792.0f / 0.9f, 536.0f / 0.9f},
    // 1024 x 768 has a diagonal of exactly 1280: full scale.
    {1024, 768, 1.0f, 1.0f, 1024.0f, 768.0f},
    {1920, 1080, 1.0f, 1.0f, 1920.0f, 1080.0f},
    // A DPI scale below 1 counts as 1.
    {1920, 1080, 0.5f, 1.0f, 1920.0f, 1080.0f},
    // A minimised window: nothing to divide by, the pixel size stands.
    {0, 0, 1.0f, 1.0f, 0.0f, 0.0f},
};

}  // namespace

TEST(FrameCoord, ScreenMetricsFollowWindowSize) {
    for (const MetricsCase& c : METRICS_CASES) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " scale " << c.scale);
        FrameSetScreenMetrics(c.w, c.h, c.scale);
        EXPECT_FLOAT_EQ(FrameGetPixelUnit(), c.unit);
        MathVec2 size;
        FrameGetScreenSize(&size);
        EXPECT_NEAR(size.x, c.screenW, 1e-3f);
        EXPECT_NEAR(size.y, c.screenH, 1e-3f);
    }
}

TEST(FrameCoord, SmallerInterfaceStepShrinksTheScale) {
    FrameFontSetUiStep(-1);
    FrameSetScreenMetrics(1920, 1080, 1.0f);
    EXPECT_FLOAT_EQ(FrameGetPixelUnit(), 1.0f / 0.9f);
    FrameFontSetUiStep(0);
}

TEST(FrameCoord, SnapsUpWithAHundredthOfTolerance) {
    FrameSetScreenMetrics(1920, 1080, 1.0f);  // unit 1
    struct {
        float in, up, down;
    } const cases[] = {
        {10.004f, 10.0f, 10.0f},                          // within a hundredth above the line: on it
        {10.02f, 11.0f, 10.0f},  {9.995f, 10.0f, 10.0f},  // within a hundredth below: outward down still takes 10
        {-0.5f, 0.0f, -1.0f},    {0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_FLOAT_EQ(FrameSnapValue(c.in), c.up);
        MathRect r = {c.in, c.in, c.in + 5.0f, c.in + 5.0f}, out;
        FrameSnapRect(&out, &r);
        EXPECT_FLOAT_EQ(out.x0, c.up);
        EXPECT_FLOAT_EQ(out.x1, FrameSnapValue(c.in + 5.0f));
        FrameSnapRectOutward(&out, &r);
        EXPECT_FLOAT_EQ(out.x0, c.down);
        EXPECT_FLOAT_EQ(out.y0, c.down);
        EXPECT_FLOAT_EQ(out.y1, FrameSnapValue(c.in + 5.0f));
    }
}

TEST(FrameCoord, SnapsToAFractionalUnit) {
    FrameSetScreenMetrics(792, 536, 1.0f);  // unit 1/0.9
    float unit = FrameGetPixelUnit();
    EXPECT_FLOAT_EQ(FrameSnapValue(unit * 3.0f + 0.001f), unit * 3.0f);
    EXPECT_FLOAT_EQ(FrameSnapValue(unit * 3.0f + 0.1f), unit * 4.0f);
    MathVec2 p = {unit * 2.4f, unit * 2.6f}, out;
    FrameRoundPoint(&out, &p);
    EXPECT_FLOAT_EQ(out.x, unit * 2.0f);
    EXPECT_FLOAT_EQ(out.y, unit * 3.0f);
}

TEST(FrameCoord, InvalidRectIsFatal) {
    MathRect r = {2.0f, 0.0f, 1.0f, 1.0f}, out;
    EXPECT_DEATH(FrameSnapRect(&out, &r), "MathRectIsValid");
    EXPECT_DEATH(FrameSnapRectOutward(&out, &r), "MathRectIsValid");
}

TEST(FrameCoord, ScreenFractionDividesByScreenSize) {
    FrameSetScreenMetrics(640, 480, 1.0f);  // 792 x 594 units
    MathVec2 p = {396.0f, 594.0f}, out;
    FrameGetScreenFraction(&out, &p);
    EXPECT_FLOAT_EQ(out.x, 0.5f);
    EXPECT_FLOAT_EQ(out.y, 1.0f);
}

// The projection maps the rect onto the whole target: at depth 1 (where a frame's view puts
// its content) its corners land on -1 and +1.
TEST(FrameCoord, OrthoProjectionMapsRectOntoTarget) {
    MathRect rect = {100.0f, 50.0f, 300.0f, 450.0f};
    FrameSetOrthoProjection(&rect);
    struct {
        MathVec3 in;
        float x, y;
    } const cases[] = {
        {{100.0f, 50.0f, 1.0f}, -1.0f, -1.0f},
        {{300.0f, 450.0f, 1.0f}, 1.0f, 1.0f},
        {{200.0f, 250.0f, 1.0f}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        MathVec2 out;
        GrTransformProjectPoint(&out, &c.in);
        EXPECT_NEAR(out.x, c.x, 1e-4f);
        EXPECT_NEAR(out.y, c.y, 1e-4f);
    }
    // An empty rect leaves both transforms at identity.
    MathRect empty = {5.0f, 5.0f, 5.0f, 9.0f};
    FrameSetOrthoProjection(&empty);
    MathVec3 p = {0.25f, 0.5f, 1.0f};
    MathVec2 out;
    GrTransformProjectPoint(&out, &p);
    EXPECT_FLOAT_EQ(out.x, 0.25f);
    EXPECT_FLOAT_EQ(out.y, 0.5f);
}

namespace {

// The projection's and the inverse's slots as a later push, pop or product would find them.
struct ProjectionState {
    GrMatrix projection, inverse;
    uint32_t projectionIndex, inverseIndex;
};
ProjectionState TakeProjectionState() {
    const IGrTransform::GrTransformSlot* p = IGrTransform::Slot(GR_TRANSFORM_PROJECTION);
    const IGrTransform::GrTransformSlot* i = IGrTransform::Slot(IGrTransform::INVERSE_PROJECTION);
    return {p->m_matrix[p->m_matrixIndex], i->m_matrix[i->m_matrixIndex], p->m_matrixIndex, i->m_matrixIndex};
}

}  // namespace

// A rect seen before gets its projection back without the products; what it leaves must be
// what the products left, bit for bit, under a pushed projection too.
TEST(FrameCoord, ARepeatedOrthoProjectionLeavesTheSameRecords) {
    const MathRect other = {0.0f, 0.0f, 33.0f, 12.5f};
    for (bool pushed : {false, true}) {
        SCOPED_TRACE(pushed ? "pushed" : "at the bottom");
        // A rect of its own each time, so the first call makes the projection.
        const MathRect rect = {17.25f, pushed ? 4.5f : 3.5f, 401.75f, 299.0f};
        IGrTransform::Reset();
        if (pushed) {
            GrTransformScale(GR_TRANSFORM_PROJECTION, 2.0f);
            GrTransformPush(GR_TRANSFORM_PROJECTION);
        }
        FrameSetOrthoProjection(&rect);
        ProjectionState first = TakeProjectionState();
        FrameSetOrthoProjection(&other);
        GrTransformScale(GR_TRANSFORM_PROJECTION, 3.0f);
        FrameSetOrthoProjection(&rect);
        ProjectionState again = TakeProjectionState();
        EXPECT_EQ(memcmp(&first.projection, &again.projection, sizeof(GrMatrix)), 0);
        EXPECT_EQ(memcmp(&first.inverse, &again.inverse, sizeof(GrMatrix)), 0);
        EXPECT_EQ(first.projectionIndex, again.projectionIndex);
        EXPECT_EQ(first.inverseIndex, again.inverseIndex);
        // The inverse still undoes the projection.
        MathVec3 p = {150.0f, 200.0f, 1.0f};
        GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &p);
        GrTransformPoints(GR_TRANSFORM_PROJECTION, true, 1, &p);
        EXPECT_NEAR(p.x, 150.0f, 1e-3f);
        EXPECT_NEAR(p.y, 200.0f, 1e-3f);
    }
    IGrTransform::Reset();
}

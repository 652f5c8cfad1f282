/*
 * Checks GrCullGrid, which turns the current projection and view into a half-open box of grid
 * cells and, on request, a span of columns for each row. Each camera helper sets both transforms
 * as shared state, and the cull calls read them, so a camera must be set first. The tests usually
 * call twice: once with an empty range to get the box, then with rows chosen from that box.
 */
#include "Engine/Gr/GrGridCull.h"

#include <gtest/gtest.h>

#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "GrTestDevice.h"

// Grid culling: the frustum's cell box, and per-row spans inside it.

namespace {

using namespace GrTest;

// The camera calls take no device or context, so the transforms are reset before and after each
// test to keep one test's camera out of the next.
class GrGridCullFixture : public testing::Test {
protected:
    void SetUp() override {
        m_device = NewDevice();
        IGrTransform::Reset();
    }
    void TearDown() override {
        IGrTransform::Reset();
        CloseDevice(m_device);
    }
    HGrDevice m_device = nullptr;
};

// A camera looking straight down at (200, 105), 190 × 95 units wide at the far plane.
void LookDownOrtho() {
    MathRect rect = {-190, -95, 190, 95};
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &rect, 500);
    MathVec3 eye = {200, 105, 1000}, target = {200, 105, 0}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
}

// A perspective camera straight down.
void LookDown() {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 1500, 1.3f, GR_PERSPECTIVE_VERTICAL);
    MathVec3 eye = {700, 300, 1000}, target = {700, 300, 0}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
}

// A perspective camera above the grid, tilted towards +y.
void LookAcross() {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 3000, 1.6f, GR_PERSPECTIVE_VERTICAL);
    MathVec3 eye = {1000, 500, 400}, target = {1100, 1500, 0}, up = {0, 0, 1};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
}

TEST_F(GrGridCullFixture, TheCellBoxCoversTheFrustumsPoints) {
    LookDownOrtho();
    const MathVec2 step = {192, 192};
    const GrCullRange none = {0, 0};
    // The -9 presets make an unwritten bound fail. The view covers x 10 to 390 and y 10 to 200;
    // with steps of 192 that reaches columns 0 to 2 and rows 0 to 1, and the upper bounds are one
    // past the last.
    int32_t bounds[4] = {-9, -9, -9, -9};
    GrCullGrid(&step, &none, nullptr, bounds);  // only the bounds
    EXPECT_EQ(bounds[0], 0);
    EXPECT_EQ(bounds[1], 0);
    EXPECT_EQ(bounds[2], 3);
    EXPECT_EQ(bounds[3], 2);
}

TEST_F(GrGridCullFixture, RowsOutsideTheBoxAreEmptyAndSpansStayInsideIt) {
    // The silhouette is that of a pyramid from the eye: perspective cameras only.
    for (void (*camera)() : {LookAcross, LookDown}) {
        IGrTransform::Reset();
        camera();
        const MathVec2 step = {192, 192};
        int32_t bounds[4];
        const GrCullRange none = {0, 0};
        GrCullGrid(&step, &none, nullptr, bounds);
        // Three extra rows on each side make sure the empty-row branch below is exercised.
        const GrCullRange range = {bounds[1] - 3, bounds[3] + 3};
        int32_t rows[64][2];
        // GrCullGrid is not told the array's size, so this must stop the test before the call
        // could write past it.
        ASSERT_LE(range.max - range.min, 64);
        GrCullGrid(&step, &range, rows, nullptr);
        int visibleRows = 0;
        for (int32_t r = range.min; r < range.max; ++r) {
            SCOPED_TRACE(r);
            const int32_t* span = rows[r - range.min];
            if (r < bounds[1] || r >= bounds[3]) {
                EXPECT_EQ(span[0], 0);
                EXPECT_EQ(span[1], 0);
                continue;
            }
            EXPECT_GE(span[0], bounds[0]);
            EXPECT_LE(span[1], bounds[2]);
            EXPECT_LE(span[0], span[1]);
            visibleRows += span[1] > span[0];
        }
        // Empty spans are allowed inside the box, so without this count a cull that rejects
        // everything would pass.
        EXPECT_GT(visibleRows, 0);
    }
    // A range wholly below the box: nothing.
    const MathVec2 step = {192, 192};
    // Uses the LookDown camera left by the loop's last pass.
    const GrCullRange below = {-20, -10};
    int32_t rows[10][2];
    GrCullGrid(&step, &below, rows, nullptr);
    for (auto& span : rows) EXPECT_EQ(span[0] | span[1], 0);
}

TEST_F(GrGridCullFixture, ATiltedViewNarrowsTheNearRows) {
    LookAcross();
    const MathVec2 step = {64, 64};
    int32_t bounds[4];
    const GrCullRange none = {0, 0};
    GrCullGrid(&step, &none, nullptr, bounds);
    const GrCullRange range = {bounds[1], bounds[3]};
    int32_t rows[128][2];
    ASSERT_LE(range.max - range.min, 128);
    GrCullGrid(&step, &range, rows, nullptr);
    // Compares the second row from each end; the camera faces +y, so low rows are near.
    int32_t nearWidth = rows[1][1] - rows[1][0];
    int32_t farWidth = rows[range.max - range.min - 2][1] - rows[range.max - range.min - 2][0];
    EXPECT_LT(nearWidth, farWidth);  // the view widens away from the eye
    EXPECT_LT(nearWidth, bounds[2] - bounds[0]);
}

TEST(GrGridCull, AStepOfZeroIsFatal) {
    const MathVec2 noX = {0, 1}, noY = {1, 0};
    const GrCullRange none = {0, 0};
    int32_t bounds[4];
    EXPECT_DEATH(GrCullGrid(&noX, &none, nullptr, bounds), "gridStep.x > 0");
    EXPECT_DEATH(GrCullGrid(&noY, &none, nullptr, bounds), "gridStep.y > 0");
    const GrCullRange some = {0, 2};
    const MathVec2 step = {1, 1};
    // The message is matched as a regular expression, hence the escapes.
    EXPECT_DEATH(GrCullGrid(&step, &some, nullptr, bounds), "horzLineData \\|\\| \\(horzLineRange.min");
}

}  // namespace

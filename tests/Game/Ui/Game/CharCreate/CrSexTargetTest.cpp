// The sex page's two render targets on the OpenGL ES 3 back end, headless (Mesa): both are
// made and pass the device's checks, a pass drawn into each leaves its pixels there, and a
// release leaves none behind.
#include "Game/Ui/Game/CharCreate/CrSex.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t SIDE = 64;

// The target's picture over the whole screen, through the target's own material.
std::vector<uint32_t> Shown(HGrDevice device, HGrMaterial picture) {
    const MathRect whole = {-1.0f, -1.0f, 1.0f, 1.0f};
    HGrModel quad = GrModelCreateQuad(&whole, 0.0f, 1, picture);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &whole, 1.0f);
    GrModelSetFrustum(quad);
    GrModelSetTransform(quad, 0);
    GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    GrDeviceDrawModels(device, 1, &quad, 0);
    GrDeviceEndFrame(device);
    HandleClose(HandleOf(quad));
    return Golden::ReadBack(device, SIDE, SIDE);
}

}  // namespace

TEST(CrSexTargets, BothTargetsHoldWhatWasDrawnIntoThem) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(SIDE, SIDE);
        ASSERT_TRUE(GrDeviceGetMetric(device, GR_METRIC_CAPS) & 0x100000);
        ASSERT_TRUE(CrSexMakeTargets());
        const uint32_t colours[2] = {0xFF2060C0, 0xFFC04020};
        for (uint32_t sex = 0; sex < 2; ++sex) {
            SCOPED_TRACE(sex);
            HGrMaterial material = CrSexGetTargetMaterial(sex);
            ASSERT_NE(material, nullptr);
            // A pass into the target: its colour fills it.
            HGrTexture target = CrSexGetTarget(sex);
            ASSERT_NE(target, nullptr);
            GrDeviceEndSubFrame(device);
            GrDeviceBeginSubFrame(device, target, true, nullptr);
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &colours[sex]);
            GrDeviceEndSubFrame(device);
            std::vector<uint32_t> pixels = Shown(device, material);
            size_t lit = 0;
            for (uint32_t p : pixels) lit += (p & 0x00FFFFFF) != 0;
            EXPECT_EQ(lit, pixels.size());
        }
        CrSexReleaseTargets();
        EXPECT_EQ(CrSexGetTargetMaterial(0), nullptr);
        EXPECT_EQ(CrSexGetTargetMaterial(1), nullptr);
        HandleClose(HandleOf(device));
    });
}

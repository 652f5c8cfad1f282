// What the golden-image scenes of models (and of what is laid on them) share: the camera (a
// horizontal field of view of 0.9 rad from an eye towards a target, z up being -z) and the
// drawing of a queue under one white directional light over the dark blue ground, compared
// with a checked-in picture.
#pragma once

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrTransform.h"
#include "support/GoldenImage.h"

namespace Golden {

inline void LookAt(MathVec3 eye, MathVec3 target, uint32_t w, uint32_t h) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.9f, 2000, (float)w / h, GR_PERSPECTIVE_HORIZONTAL);
    const MathVec3 up = {0, 0, -1};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
}

// golden: a file of TV_GOLDEN_DIR.
inline void DrawAndExpectGolden(HGrDevice device, Array<HGrModel>& queue, uint32_t w, uint32_t h,
                                const std::string& golden) {
    GrModelsSetFrustum(queue.Count(), queue.Ptr());
    HGrLightZone zone = GrLightZoneCreate(1);
    const uint32_t white = 0xFFFFFFFF;
    HGrLight light = GrLightCreateInZone(zone, GR_LIGHT_DIRECTIONAL, &white, 1.0f);
    const MathVec3 direction = {0.4f, 0.7f, 0.6f};
    GrLightSetDirection(light, &direction, false);
    GrModelsSetLightZone(queue.Count(), queue.Ptr(), zone);
    GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
    const uint32_t ground = 0xFF203040;
    GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &ground);
    GrDeviceDrawModels(device, queue.Count(), queue.Ptr(), 0);
    GrDeviceEndFrame(device);
    Golden::ExpectMatches(Golden::ReadBack(device, w, h), w, h, std::string(TV_GOLDEN_DIR) + "/" + golden, {3, 1, 48});
    GrModelsSetLightZone(queue.Count(), queue.Ptr(), nullptr);
    HandleClose(HandleOf(light));
    HandleClose(HandleOf(zone));
}

}  // namespace Golden

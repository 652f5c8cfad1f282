// The map's sun and its two extra light zones: zone 1 holds a white light shining from the
// camera, zone 2 a copy of the sun, for draws the map front end makes in them. The lights
// follow the blended light group; each is written only in frames where its inputs change,
// save the camera light's direction, which follows the view every frame. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrLight.h"

struct EnvLightParams;

constexpr float ENV_CAMERA_LIGHT_SHARE = 0.35f;

struct EnvLights {
    HGrLight sun = nullptr;  // in the default zone
    HGrLightZone cameraZone = nullptr;
    HGrLight cameraLight = nullptr;
    HGrLightZone sunZone = nullptr;
    HGrLight sunCopy = nullptr;
    MathVec3 direction = {0.0f, 0.0f, 1.0f};  // (cos a, 0, sin a) of the light angle a
};

// The default zone's light partition is laid over rect when the rectangle allows one.
void EnvLightCreate(EnvLights* lights, const MathRect* rect, const EnvLightParams& group);
// The view vector v, the previous frame's group and this frame's.
void EnvLightUpdate(EnvLights* lights, const MathVec3& view, const EnvLightParams& previous,
                    const EnvLightParams& group);
// 0 the default light zone, 1 the camera light's, 2 the sun copy's; anything else is fatal.
void EnvLightSelectZone(const EnvLights* lights, uint32_t zone);
void EnvLightsDestroy(EnvLights* lights);
// The camera light's direction: -view turned by pi / 3 about view x (0, 0, 1). A view along
// z has no such axis; the x axis stands in for it.
MathVec3 EnvLightCameraDirection(const MathVec3& view);

/*
 * Drives three directional lights from the blended light group: the sun in the default zone, a
 * copy of it in a second zone, and a white light in a zone of its own that is aimed from the view.
 * EnvLightCreate makes the handles and has to run before EnvLightUpdate, which compares the
 * previous group with the new one and passes on only what differs. EnvLightSelectZone switches the
 * current zone among the three, and EnvLightsDestroy closes the handles.
 */
#include "Engine/Map/Environment/EnvLight.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvInternal.h"
#include "Engine/Map/Environment/EnvPartition.h"

namespace {

// With cells of tiles x 96 units this makes 32 x 96 = 3072 units a cell.
constexpr uint32_t ENV_LIGHT_PARTITION_TILES = 32;
constexpr uint32_t ENV_WHITE = 0xFFFFFFFF;
constexpr float ENV_CAMERA_LIGHT_TILT = 1.0471976f;  // pi / 3: from above the line of sight

uint32_t Argb(const EnvColor3& c) { return 0xFF000000u | (uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b; }

// The angle is in radians and turns in the x-z plane: 0 gives (1, 0, 0) and pi / 2 gives (0, 0,
// 1). The result has unit length without normalising, which the sun billboard's axes rely on.
MathVec3 SunDirection(float angle) { return {std::cos(angle), 0.0f, std::sin(angle)}; }

void SetColour(HGrLight light, const EnvColor3& colour, float intensity) {
    uint32_t argb = Argb(colour);
    GrLightSetColor(light, &argb, intensity);
}
void SetDual(HGrLight light, const EnvColor3& colour, float intensity) {
    uint32_t argb = Argb(colour);
    GrLightSetDualColor(light, &argb, intensity);
}
}  // namespace

MathVec3 EnvLightCameraDirection(const MathVec3& view) {
    // Rodrigues' rotation of -view about the unit axis view x (0, 0, 1).
    MathVec3 axis = {view.y, -view.x, 0.0f};
    float length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
    // Written as a negated comparison so that a NaN length also takes the x axis instead of being
    // divided by.
    if (!(length > 1e-6f)) {
        axis = {1.0f, 0.0f, 0.0f};
    } else {
        axis.x /= length;
        axis.y /= length;
    }
    MathVec3 v = {-view.x, -view.y, -view.z};
    float c = std::cos(ENV_CAMERA_LIGHT_TILT), s = std::sin(ENV_CAMERA_LIGHT_TILT);
    float dot = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    MathVec3 cross = {axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
    // The axis is perpendicular to the view, so dot is about 0 and the last term hardly counts. A
    // view of (1, 0, 0) gives the axis (0, -1, 0) and the cross product (0, 0, -1), hence the
    // direction (-0.5, 0, -0.866).
    return {v.x * c + cross.x * s + axis.x * dot * (1 - c), v.y * c + cross.y * s + axis.y * dot * (1 - c),
            v.z * c + cross.z * s + axis.z * dot * (1 - c)};
}

void EnvLightCreate(EnvLights* lights, const MathRect* rect, const EnvLightParams& group) {
    lights->direction = SunDirection(group.lightAngle);
    uint32_t colour = Argb(group.lightColor);
    uint32_t white = ENV_WHITE;
    lights->sun = GrLightCreate(GR_LIGHT_DIRECTIONAL, &colour, group.lightIntensity);
    GrLightSetDirection(lights->sun, &lights->direction, false);
    SetDual(lights->sun, group.dualColor, group.dualIntensity);
    lights->cameraZone = GrLightZoneCreate(0);
    // No direction is given here, because it depends on the view: the first EnvLightUpdate sets
    // it. An intensity of 2 gives this light 2 x 0.35 = 0.7.
    lights->cameraLight = GrLightCreateInZone(lights->cameraZone, GR_LIGHT_DIRECTIONAL, &white,
                                              group.lightIntensity * ENV_CAMERA_LIGHT_SHARE);
    lights->sunZone = GrLightZoneCreate(1);
    lights->sunCopy = GrLightCreateInZone(lights->sunZone, GR_LIGHT_DIRECTIONAL, &colour, group.lightIntensity);
    GrLightSetDirection(lights->sunCopy, &lights->direction, false);
    SetDual(lights->sunCopy, group.dualColor, group.dualIntensity);
    // The rectangle comes from the map file: a grid the partition cannot hold is left out.
    if (EnvRectFitsPartition(rect, ENV_LIGHT_PARTITION_TILES))
        GrLightZoneSetPartition(nullptr, rect, ENV_LIGHT_PARTITION_TILES);
}

void EnvLightUpdate(EnvLights* lights, const MathVec3& view, const EnvLightParams& previous,
                    const EnvLightParams& group) {
    lights->direction = SunDirection(group.lightAngle);
    // The comparisons are exact, so previous must be the group last written to the lights;
    // otherwise a change is missed and a light keeps its old value.
    if (!(previous.lightColor == group.lightColor) || previous.lightIntensity != group.lightIntensity) {
        SetColour(lights->sun, group.lightColor, group.lightIntensity);
        SetColour(lights->sunCopy, group.lightColor, group.lightIntensity);
        uint32_t white = ENV_WHITE;
        // The colour stays white, but it travels in the same call as the intensity, which follows
        // the sun's.
        GrLightSetColor(lights->cameraLight, &white, group.lightIntensity * ENV_CAMERA_LIGHT_SHARE);
    }
    if (!(previous.dualColor == group.dualColor) || previous.dualIntensity != group.dualIntensity) {
        SetDual(lights->sun, group.dualColor, group.dualIntensity);
        SetDual(lights->sunCopy, group.dualColor, group.dualIntensity);
    }
    if (previous.lightAngle != group.lightAngle) {
        GrLightSetDirection(lights->sun, &lights->direction, false);
        GrLightSetDirection(lights->sunCopy, &lights->direction, false);
    }
    MathVec3 camera = EnvLightCameraDirection(view);
    GrLightSetDirection(lights->cameraLight, &camera, false);
}

void EnvLightSelectZone(const EnvLights* lights, uint32_t zone) {
    switch (zone) {
        case 0: GrLightZoneResetCurrent(); break;
        case 1: GrLightZoneSetCurrent(lights->cameraZone); break;
        case 2: GrLightZoneSetCurrent(lights->sunZone); break;
        default: ASSERT_TEXT(false, "No valid case for switch variable 'zone'");
    }
}

void EnvLightsDestroy(EnvLights* lights) {
    // The lights are closed before the zones they were created in. EnvClose passes over null
    // handles, so a struct that was never filled can be destroyed too.
    EnvClose(lights->sun);
    EnvClose(lights->cameraLight);
    EnvClose(lights->sunCopy);
    EnvClose(lights->cameraZone);
    EnvClose(lights->sunZone);
    *lights = {};
}

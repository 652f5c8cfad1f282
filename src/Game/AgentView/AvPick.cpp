// Picking under a screen point: the point goes back into the world through the camera's
// transforms (the game view sets them before it asks), and the ray from the near plane
// through unit depth picks as AvPickRay does.
#include <cmath>

#include "Engine/Gr/GrTransform.h"
#include "Game/AgentView/AgentView.h"

uint32_t AvPick(uint32_t filter, float x, float y) {
    MathVec3 near, far;
    GrTransformUnproject(&near, x, y, false);
    GrTransformUnproject(&far, x, y, true);
    float dir[3] = {far.x - near.x, far.y - near.y, far.z - near.z};
    float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (!(length > 0)) return 0;  // no camera set yet
    for (float& d : dir) d /= length;
    const float from[3] = {near.x, near.y, near.z};
    return AvPickRay(filter, from, dir);
}

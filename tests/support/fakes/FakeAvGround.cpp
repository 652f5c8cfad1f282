// The agent views' map ground (FakeAvGround.h).
#include "support/fakes/FakeAvGround.h"

#include <cmath>

#include "Engine/Map/MapGround.h"

namespace {

// Answers the map's ground queries from three scripted values: a normal callback, a ray distance
// and a surface callback. The altitude itself comes from MapQueryAltitudeAt. What a setter stores
// holds for later queries until it is set again or FakeAvGroundReset runs.
FakeNormalProc s_normal;
float s_rayHit = NAN;
FakeSurfaceProc s_surface;

}  // namespace

void FakeMapSetNormal(FakeNormalProc normal) { s_normal = normal; }
void FakeMapSetRayHit(float distance) { s_rayHit = distance; }
void FakeMapSetSurface(FakeSurfaceProc surface) { s_surface = surface; }

void FakeAvGroundReset() {
    s_normal = nullptr;
    s_rayHit = NAN;
    s_surface = nullptr;
}

int MapQueryAltitude(const MapPoint& position, float radius, float* altitude, MathVec3* normal) {
    float found = MapQueryAltitudeAt(position, radius);
    // A non-finite altitude means no ground: the call returns 0 with altitude 0 and the
    // straight-up normal, and the normal script is not asked.
    bool ok = std::isfinite(found);
    *altitude = ok ? found : 0;
    if (normal) {
        float n[3] = {0, 0, -1};
        if (ok && s_normal) s_normal(position, n);
        *normal = {n[0], n[1], n[2]};
    }
    return ok ? 1 : 0;
}

int MapIntersectRay(const MathVec3& start, const MathVec3& direction, MathVec3* hit, uint32_t* plane) {
    *hit = {0, 0, 0};
    *plane = 0;
    // The direction is used as given, not normalised: with s_rayHit 10, a direction of length 2
    // puts the hit 20 units from the start.
    if (std::isnan(s_rayHit)) return 0;
    *hit = {start.x + s_rayHit * direction.x, start.y + s_rayHit * direction.y, start.z + s_rayHit * direction.z};
    return 1;
}

uint32_t MapGetSurfaceType(const MapPoint& position) { return s_surface ? s_surface(position) : 0; }

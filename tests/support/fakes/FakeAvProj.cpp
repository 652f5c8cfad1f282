// The projectiles' terrain line (FakeAvProj.h).
#include "support/fakes/FakeAvProj.h"

#include "Engine/Map/MapGround.h"

// Answers the projectiles' terrain line query with the scripted profile, whatever the end points,
// or with flat ground when the profile is empty.
std::vector<MathVec3> g_fakeAvProjProfile;

uint32_t MapQueryTerrainLine(const MathVec2& from, const MathVec2& to, Array<MathVec3>* points) {
    if (g_fakeAvProjProfile.empty()) {
        points->Add({from.x, from.y, 0});
        // From (0, 0) to (10, 4), the middle point is (5, 2, 0).
        points->Add({(from.x + to.x) / 2, (from.y + to.y) / 2, 0});
        points->Add({to.x, to.y, 0});
        return 1;
    }
    for (const MathVec3& point : g_fakeAvProjProfile) points->Add(point);
    return 1;
}

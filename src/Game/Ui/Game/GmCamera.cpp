#include <cmath>

#include "Base/Rtl/Math.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/UiScreens.h"

// The game view's camera before the game view has one: behind the spawn point and above it,
// looking at it along the spawn angle, so the first picture of a map shows where the player
// stands; the game view's camera starts there. The world's up is -z.

namespace {

constexpr float GM_SPAWN_DISTANCE = 600.0f;  // behind the spawn point, in map units
constexpr float GM_SPAWN_HEIGHT = 400.0f;    // above it

}  // namespace

void GmSetCameraSpawn(const MathVec3& spawn, float angle, MathVec3* position, MathVec3* direction) {
    const float ahead[2] = {std::cos(angle), std::sin(angle)};
    *position = {spawn.x - ahead[0] * GM_SPAWN_DISTANCE, spawn.y - ahead[1] * GM_SPAWN_DISTANCE,
                 spawn.z - GM_SPAWN_HEIGHT};
    const MathVec3 view = {spawn.x - position->x, spawn.y - position->y, spawn.z - position->z};
    const float length = std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z);
    *direction = {view.x / length, view.y / length, view.z / length};
    GmCamPlace(*position, spawn, 0.0f);
}

#include <cmath>

#include "Base/Rtl/Math.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/UiScreens.h"

// The camera of a freshly loaded map: behind the spawn point along the spawn angle, looking at
// the ground there, as the game view's camera will stand once the player's agent appears. The
// placement stands until the view's camera reports one of its own, so the first pictures of
// the map show where the player arrives.

void GmSetCameraSpawn(const MathVec3& spawn, float angle, MathVec3* position, MathVec3* direction) {
    MathVec3 target;
    GmCamPlaceAt({spawn.x, spawn.y}, angle, position, &target);
    const MathVec3 view = {target.x - position->x, target.y - position->y, target.z - position->z};
    const float length = std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z);
    *direction = {view.x / length, view.y / length, view.z / length};
    GmCamPlace(*position, target, 0.0f, GM_CAM_PLACE_UNTIL_CAMERA);
}

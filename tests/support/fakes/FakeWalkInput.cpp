#include "support/fakes/FakeWalkNeighbours.h"

#include <cmath>
#include <string>

#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Controls/UiInput.h"
#include "support/CallLog.h"

// The frame system's keys, the view's transform and the gamepad settings as walking's unit
// test sees them; the binaries with the real frame system and settings leave this file out.

namespace {

UiGamepadSettings Settings() {
    UiGamepadSettings s = {};
    s.autorunCancelCos = std::cos(45.0f * 3.14159265f / 180.0f);
    return s;
}

const UiGamepadSettings s_settings = Settings();

}  // namespace

// A camera over the origin looking down: the near point is the screen point at height -100.
void GrTransformUnproject(MathVec3* out, float x, float y, bool far) { *out = {x, y, far ? 0.0f : -100.0f}; }

// --- Keys and settings -----------------------------------------------------------------------------

void FrameRegisterKey(uint32_t frameId, uint32_t key, uint32_t flags) {
    CallLogAdd("RegisterKey(" + std::to_string(frameId) + "," + std::to_string(key) + "," + std::to_string(flags) +
               ")");
}
bool FrameKeyFindRemap(uint32_t key, uint32_t* enumIndex, uint32_t* osKey) {
    if (*enumIndex) return false;
    *osKey = key % 100;
    *enumIndex = 1;
    return true;
}
bool FrameIsKeyDown(uint32_t key) { return g_fakeWalk.keysDown.count(key) != 0; }
const UiGamepadSettings* UiGamepadGetSettings() { return &s_settings; }

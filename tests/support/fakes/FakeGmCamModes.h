// The camera's mode controllers as counting test controllers, linked in place of the modes
// for the camera's own tests: every factory builds one that records what it hears in the
// call log ("create <mode>", "exit <mode>", "buff+ <mode> <skill>", "buff- <mode> <skill>",
// "look <mode> <buttons> <x> <y>", "zoom <mode> <amount>") and whose Update stands the camera
// through the rig at the knobs' look-at point, or reports no camera.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct FakeGmCamModeKnobs {
    bool camera = true;                    // Update reports a camera
    MathVec3 lookAt = {0.0f, 0.0f, -100.0f};
    uint32_t created = 0;                  // controllers built so far
    // The state flags each Update sets: by default the camera keeps clear of no terrain or
    // obstacle, so it stands exactly where the rig puts it.
    uint32_t flags = 0x14;
    // Above 0: each Update holds the camera at this distance, level (pitch 0) behind the
    // look-at point along +x.
    float distance = 0.0f;
};
extern FakeGmCamModeKnobs g_fakeGmCamModes;

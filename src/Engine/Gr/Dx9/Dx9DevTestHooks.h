// Test knob of the Direct3D 9 device: the frame limiter's wait. Tests only.
#pragma once

#include <cstdint>

// Replaces the limiter's sleep (null: the real one), so a test sees how long it would wait.
void Dx9DevTestSetSleep(void (*sleep)(uint32_t ms));

namespace IDx9 {
struct DxContext;
}
// The context of a device index, null when it has none.
IDx9::DxContext* Dx9DevTestContext(uint32_t deviceIndex);

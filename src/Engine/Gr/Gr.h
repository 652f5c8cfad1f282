// The graphics engine's device front end.
#pragma once

#include <cstdint>

struct GrDevice;
typedef GrDevice* HGrDevice;

constexpr uint32_t GR_MODES = 3;

// The current display mode index of the device (null: the current device), below
// GR_MODES, or GR_MODES when there is no device.
uint32_t GrDeviceGetMode(HGrDevice device);

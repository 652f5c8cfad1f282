// The graphics engine's device front end.
#pragma once

#include <cstdint>

struct GrDevice;
typedef GrDevice* HGrDevice;

constexpr uint32_t GR_MODES = 3;
constexpr uint32_t GR_COUNTERS = 18;
constexpr uint32_t GR_PERIODS = 5;
// The average frame time in milliseconds: counter 4 over period 3.
constexpr uint32_t GR_COUNTER_FRAME_MS = 4;
constexpr uint32_t GR_PERIOD_FRAME_MS = 3;

// The current display mode index of the device (null: the current device), below
// GR_MODES, or GR_MODES when there is no device.
uint32_t GrDeviceGetMode(HGrDevice device);
// A performance counter (below GR_COUNTERS) averaged over a period (below GR_PERIODS); 0
// until the engine has measured anything.
float GrPerfGetCounter(uint32_t counter, uint32_t period);

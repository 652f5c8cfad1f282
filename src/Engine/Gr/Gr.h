// The graphics engine's device front end.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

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

// Metrics of the current display mode (GrDeviceGetMetric), below GR_METRICS.
constexpr uint32_t GR_METRICS = 26;
constexpr uint32_t GR_METRIC_CAPS = 19;           // the back end's capability bits
constexpr uint32_t GR_METRIC_QUALITY_LEVEL = 20;  // capability levels compared with 0, 1 and 2
constexpr uint32_t GR_METRIC_QUALITY_LEVEL2 = 21;
constexpr uint32_t GR_METRIC_VIDEO_MEMORY = 25;  // bytes

// What the chosen adapter reports before any device exists.
struct GrAdapterData {
    uint32_t capabilities;  // the capability bits of GR_METRIC_CAPS
    uint32_t videoMemory;   // bytes
};

// A metric of the device's current display mode (null: the current device); 0 when the
// mode lacks it or there is no device. A metric of GR_METRICS or more is fatal.
uint32_t GrDeviceGetMetric(HGrDevice device, uint32_t metric);
// Asks a back end (an interface id, or 0 for the chosen one) about an adapter. Clears the
// outputs it is given (the name's first character when nameChars and name are given),
// then fills them; true when the back end answered.
bool GrEnumAdapter(uint32_t interfaceId, uint32_t adapter, uint32_t nameChars, char16_t* name, uint32_t* flags,
                   const GrAdapterData** data);

// Converts a downloaded "ATEX" texture into its stored form in newData (which then begins
// with the received bytes). With a state pointer the work may take several calls: *state
// stays non-zero until it is finished. False when the data cannot be converted. Any thread.
bool GrImageBloat(uint32_t bytes, const void* data, Array<uint8_t>* newData, uint32_t* state);

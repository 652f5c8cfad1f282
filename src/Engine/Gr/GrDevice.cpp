#include "Engine/Gr/Gr.h"

// No device exists until the user interface creates one.
uint32_t GrDeviceGetMode(HGrDevice) { return GR_MODES; }

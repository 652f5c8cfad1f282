// What the driver's files share.
#pragma once

#include <cstdint>

#include "Engine/Gr/Gr.h"

// Screen metrics from the event loop's client size and the DPI scale of its DPI pair.
void IFrameDriverUpdateMetrics();

// Replay capture: prepared at start when a "Capture" folder exists, one BMP per drawn
// frame, released at stop.
void IFrameCaptureStart(HGrDevice device);
bool IFrameCaptureIsOn();
void IFrameCaptureFrame(HGrDevice device);
void IFrameCaptureStop();

// The graphics device of the interactive event context: the frame system hands its device
// over when it starts, and the device is given back when that context ends, so it can never
// outlive the context that renders with it. Interactive thread only; no lock.
#pragma once

#include "Engine/Gr/Gr.h"

// Keeps a second handle to `device` (the caller keeps and closes its own), installs
// EvtGrReleaseDevice as the interactive context's exit callback (replacing any other) and
// applies the device's pending changes. Fatal: a null device ("device"), a device already
// attached ("!s_grDevice"), a device the back end refuses ("Failed to validate Gr device").
void EvtGrSetDevice(HGrDevice device);
// The exit callback: closes the module's handle. Fatal when none is attached ("s_grDevice").
void EvtGrReleaseDevice();

// The graphics device the event loop works with: bound once by the user interface's start,
// kept as a duplicate handle of its own until the owner of the event loop unbinds it.
// Interactive thread only.
#pragma once

#include "Engine/Gr/Gr.h"

// Duplicates and validates the device. Fatal: a null device ("device"), one already bound
// ("!s_grDevice"), a device that does not validate ("Failed to validate Gr device").
void EventBindGrDevice(HGrDevice device);
HGrDevice EventGetGrDevice();  // null when none is bound
// Closes the duplicate; nothing when none is bound.
void EventUnbindGrDevice();

// The frame system in its least form until the user interface comes: there are no screens
// to hand application events to.
#include "Engine/Frame/Frame.h"

void FrameOnAppEvent(const EventRecord*, const void*) {}

uint32_t FrameIsGamepadActive() { return 0; }

// The UI frame system: what the event loop and the network client need of it so far.
#pragma once

#include <cstdint>

#include "Engine/Event/Event.h"

// The handler of application events (EVENT_APP) that no earlier handler marked handled: it
// hands them on to the screens as global frame message 79 {code, target, bytes, payload}.
void FrameOnAppEvent(const EventRecord* event, const void* payload);
// Nonzero while the gamepad drives the user interface.
uint32_t FrameIsGamepadActive();

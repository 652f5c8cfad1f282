// The UI frame system: what the event loop, the network client and the preferences need
// of it so far. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Event/Event.h"

// Messages 0 to 84 are the frame system's own; controls and windows number theirs from
// FRAME_MSG_EX up, and UI notifications are 0x10000000 + n.
constexpr uint32_t FRAME_MSG_KEY_REMAP = 75;  // the key remap table changed; p1 and p2 null
constexpr uint32_t FRAME_MSG_EX = 85;
constexpr uint32_t FRAME_KEY_REMAP_COUNT = 117;

// How a frame's rect relates to its parent's client rect: anchor flags (bits 0 to 5) and
// the four distances.
struct FramePosition {
    uint32_t flags;
    float p;
    float q;
    float r;
    float s;
};

// The handler of application events (EVENT_APP) that no earlier handler marked handled: it
// hands them on to the screens as global frame message 79 {code, target, bytes, payload}.
void FrameOnAppEvent(const EventRecord* event, const void* payload);
// Nonzero while the gamepad drives the user interface.
uint32_t FrameIsGamepadActive();

// Delivers msgId (FRAME_MSG_EX or above, else fatal) with p1 and p2 to every subscriber at
// once, in the order they subscribed. p1 may point at a record on the caller's stack: it
// is valid only during the call.
void FrameBroadcastMsg(uint32_t msgId, const void* p1, const void* p2);
// Replaces the key remap table (count must be FRAME_KEY_REMAP_COUNT) and broadcasts
// FRAME_MSG_KEY_REMAP.
void FrameKeySetRemapTable(uint32_t count, const uint32_t* table);

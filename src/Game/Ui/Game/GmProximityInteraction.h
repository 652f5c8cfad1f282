// The proximity interactions of the gamepad: a queue of the nearby agents whose default world
// action is one the player may start without pointing (talk, pick up, open), kept up to date
// from the focus position, and the list window (the game view's child 102) that shows them
// with one row highlighted. The queue is the program's one; the list mirrors it through the
// UI messages GM_PROXIMITY_MSG_*. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Called by the game view on every frame while the list exists: drops the agents that went
// away or out of range at once, and adds those that came near at most five times a second.
void GmProximityTick(float elapsedSeconds);
// Removes every queued interaction (the game view, when the list goes away).
void GmProximityFlush();
// Whether a world action code is one the queue takes (2, 3 and 5).
bool GmProximityAcceptsAction(uint32_t code);

// The list window. It notifies its parent GM_PROXIMITY_NOTIFY_ACTIVATE with p1 -> {agent,
// interaction} when the player activates the highlighted row.
void GmProximityListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One row, made with p1 -> GmProximityEntry; message GM_PROXIMITY_ITEM_MSG_HIGHLIGHT.
void GmProximityItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmProximityEntry {
    uint32_t agent;
    uint32_t interaction;
};

// The queue's broadcasts: p1 -> GmProximityEntry ({0, 0}: no row highlighted).
enum : uint32_t {
    GM_PROXIMITY_MSG_ADD = 0x10000144,
    GM_PROXIMITY_MSG_REMOVE = 0x10000145,
    GM_PROXIMITY_MSG_GLYPH = 0x10000146,
};
constexpr uint32_t GM_PROXIMITY_NOTIFY_ACTIVATE = 7;
constexpr uint32_t GM_PROXIMITY_ITEM_MSG_HIGHLIGHT = 85;  // p1 highlighted
// Key commands the list registers.
constexpr uint32_t GM_PROXIMITY_KEY_ACTIVATE = 311;
constexpr uint32_t GM_PROXIMITY_KEY_NEXT = 312;
// Ranges (world units): added within the first, removed beyond the second.
constexpr float GM_PROXIMITY_ADD_RANGE = 138.0f;
constexpr float GM_PROXIMITY_KEEP_RANGE = 156.0f;

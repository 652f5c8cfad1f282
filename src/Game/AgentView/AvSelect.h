// The selection inside the agent views: the manual, automatic and highlighted agents, the
// rings the views draw for them, the scoring pass that picks the automatic target, and the
// reports of each change to the game server (0xc1) and to the interface (0x10000020). The
// entry points of the interface are in AgentView.h. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Map/MapOverlay.h"

constexpr uint32_t AV_NOTIFY_TARGETS = 0x10000020;
constexpr uint32_t SELECT_ART = 3;  // 0 dashed, 1 pulsing, 2 plain

// Map start and end: the state as at program start (the mode, filter, aim and the
// auto-with-manual switch survive), the two ring textures loaded or closed.
void AvSelectInit();
void AvSelectDestroy();
// Every frame after the manager's update; the scoring runs on the first frame and then
// every second one, over the time summed since the last run.
void AvSelectUpdate(float elapsed);
// The scoring pass at once, over `elapsed` seconds.
void AvSelectAutoUpdate(float elapsed);
// A new ring overlay of that art, half-width size (at least 1).
HMapOverlay AvSelectCreateArt(float size, uint32_t art);
// The one place where the targets change. Both ids must have a view ("agent").
void AvSelectSet(uint32_t manual, uint32_t automatic);
void AvSelectOnAgentAdded(uint32_t agent);
// Drops the agent from every role; with remember, a manual target returns when its view
// is created again (not on outposts).
void AvSelectOnAgentRemoved(uint32_t agent, bool remember);
void AvSelectRefresh(uint32_t agent);
// on: the roles saved and cleared; off: the manual target and the highlight come back.
void AvSelectSuspend(bool on);
uint32_t AvSelectGetRestore();

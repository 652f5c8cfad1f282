// The performance read-out: a HUD line of frame and network figures refreshed every second,
// and a graph of the sound system's statistics sampled every rendered frame. The game view
// makes it (child 7 "Perf") only when the "perf" switch is on. Every read-out frame shows the
// same line; the graph and the refresh timer live while at least one frame does.
// Interactive thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Frame/Frame.h"

void GmPerfProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// What exists now (tests): read-out frames, the sound graph, the refresh timer.
uint32_t GmPerfFrameCount();
bool GmPerfHasGraph();
bool GmPerfHasTimer();
// The coded line a read-out frame was last given, as it stands (tests).
std::u16string GmPerfGetLine(uint32_t frame);
// The refresh the timer runs, once a second while a frame exists.
void GmPerfRefresh();

constexpr uint32_t GM_PERF_TEXT = 1115;  // {triangles, frames, bytes a second}
constexpr float GM_PERF_REFRESH_SECONDS = 1.0f;
constexpr uint32_t GM_PERF_TEXT_FLAGS = 16;

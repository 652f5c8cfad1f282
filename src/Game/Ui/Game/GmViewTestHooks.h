// Test knobs of the game view's clocks. Interactive thread only; null restores the default.
#pragma once

#include <cstdint>

// The file time the view reads each frame (default TimeGetFileTime).
void GmViewTestSetFileTime(uint64_t (*fileTime)());
// The seconds of the world's time the view hands the map, the models and the agent views
// each frame, given the frame's own (default: the frame's own).
void GmViewTestSetWorldClock(float (*worldElapsed)(float frameElapsed));
// The view's flags word (s_viewFlags).
uint32_t GmViewTestGetFlags();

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

// The parts of the view's own per-frame work, for a benchmark's split of the game thread's
// time: the mark is called as each part begins, and with GM_VIEW_PART_NONE as the view hands
// the thread back (to the frame system's drawing, the HUD's own ticks, the present).
enum GmViewPart : uint32_t {
    GM_VIEW_PART_NONE = 0,
    GM_VIEW_PART_VIEW,        // input, downloads, text cache, network flush, camera
    GM_VIEW_PART_AGENT_TEXT,  // the texts over agents placed
    GM_VIEW_PART_WORLD,       // the agent views, models and map updated, gathered and drawn
};
void GmViewTestSetPartMark(void (*mark)(uint32_t part));

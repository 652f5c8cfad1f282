// The score history graph: every team's score over the match as a coloured curve on a dashed
// grid with a time axis, scrolling horizontally as the match goes on (the scale is
// ScoreGraph.h's). It draws in 3-D through an orthographic view of the visible part and
// rebuilds its curves lazily, at the next prepare after a change. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The create parameter is the score type (0 to 2) as a pointer-sized value.
void ScoreHistoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t SCORE_TYPES = 3;

// Messages (p1).
enum : uint32_t {
    SCORE_HISTORY_MSG_ENABLE = 85,     // const ScoreHistoryEnable*
    SCORE_HISTORY_MSG_TYPE = 86,       // score type
    SCORE_HISTORY_MSG_SCROLL = 87,     // scroll in units
    SCORE_HISTORY_MSG_GET_STATE = 88,  // -, ScoreHistoryState* (what a test reads)
};
struct ScoreHistoryEnable {
    uint32_t series;  // index among the graph's series
    uint32_t enabled;
};
// To the parent: p1 the scroll the graph needs to show its newest sample.
constexpr uint32_t SCORE_HISTORY_NOTIFY_RANGE = 7;

// The character client's notifications the graph follows.
constexpr uint32_t SCORE_HISTORY_UI_RELOAD = 0x1000015E;
constexpr uint32_t SCORE_HISTORY_UI_SAMPLES = 0x1000015F;  // p1 -> uint32_t sample count

// The graph's state as SCORE_HISTORY_MSG_GET_STATE answers it.
struct ScoreHistoryState {
    uint32_t scroll;
    uint32_t scoreType;
    uint32_t seriesCount;
    uint32_t drawnSeries;  // enabled series
    uint32_t labelCount;
    bool redraw;
    float width, height;
};

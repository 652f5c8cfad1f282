// The score chart window (the floating dialog "ScoreChart"): the score history graph with a
// choice of the score it plots and a horizontal scroll bar. The choice outlives the window.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void ScoreChart(const FrameMsgHdr* hdr, void* p1, void* p2);

// 85 {series index, enabled}: passed to the graph (ScoreHistoryEnable).
constexpr uint32_t SCORE_CHART_MSG_ENABLE = 85;
enum : uint32_t { SCORE_CHART_CHILD_HISTORY = 0, SCORE_CHART_CHILD_TYPES = 1, SCORE_CHART_CHILD_SCROLL = 2 };

// The score type chosen last (2 until the player chooses).
uint32_t ScoreChartGetLastType();
void ScoreChartSetLastType(uint32_t type);

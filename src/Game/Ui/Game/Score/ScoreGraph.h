// The score history graph's scale and geometry, apart from the frame that draws them. One scale
// rules everything: samples come every 2 s and lie 32/15 units apart (32 units per 30 s), so
// the scroll position, the first visible sample, the scroll range and the time labels all agree
// and the newest sample is reachable. Values 0 to 255 map to y = 12 .. H.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr float SCORE_GRAPH_SAMPLE_STEP = 32.0f / 15.0f;
constexpr float SCORE_GRAPH_BASE = 12.0f;
constexpr float SCORE_GRAPH_HALF_WIDTH = 1.5f;
constexpr uint32_t SCORE_GRAPH_TICK = 32;  // units between grid ticks and labels
constexpr uint32_t SCORE_GRAPH_SCROLL_MAX = 0x3FFFFFFF;

// The first sample drawn for a scroll position: the last one at or left of it.
uint32_t ScoreGraphFirstSample(uint32_t scroll);
// How far the view must scroll to show the newest of `count` samples in a view `width` wide.
uint32_t ScoreGraphNeededScroll(uint32_t count, float width);
// The sample's place in graph units.
float ScoreGraphSampleX(uint32_t index);
float ScoreGraphValueY(uint32_t value, float height);
// The label of a time: "mm:ss" below an hour, "h:mm:ss" from then on.
std::u16string ScoreGraphLabel(uint32_t seconds);
// The seconds shown at a tick's x.
uint32_t ScoreGraphTickSeconds(uint32_t x);

// One vertex of a curve: position and a zero texture coordinate (20 bytes, the dynaset's form).
struct ScoreGraphVertex {
    float x, y, z;
    uint32_t u, v;
};
// The band of the samples visible from `scroll` in a view `width` wide and `height` high: two
// vertices per sample (upper and lower edge), two triangles per segment. Where consecutive
// segments change their step by a sample spacing or more, both edges meet at the intersection
// of the neighbouring offset edges, never past either segment's end. Nothing for fewer than
// two visible samples.
void ScoreGraphBuildLine(const uint32_t* samples, uint32_t count, uint32_t scroll, float width, float height,
                         std::vector<ScoreGraphVertex>* vertices, std::vector<uint16_t>* indices);

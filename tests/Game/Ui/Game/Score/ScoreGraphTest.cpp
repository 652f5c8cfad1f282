/*
 * Pure geometry is checked here, with no frames: 15 samples of two seconds each take 32 units, one
 * labelled tick. Scroll, first sample, labels and sample positions have to agree on that scale, or
 * the line would drift from its time labels. The line builder is then checked for its vertex and
 * index counts, its reach and its joints.
 */
#include "Game/Ui/Game/Score/ScoreGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The graph's one scale: where samples lie, how far the view scrolls, what the labels read,
// and the band's joints.

namespace {

// Narrows unit by unit, which is enough for labels made of digits and colons.
std::string Ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST(ScoreGraph, OneScaleForSamplesScrollAndLabels) {
    EXPECT_EQ(ScoreGraphNeededScroll(300, 512.0f), 128u);  // 300 samples span 640 units
    // 200 samples span about 427 units and fit the view, so the result stops at 0 instead of going
    // negative.
    EXPECT_EQ(ScoreGraphNeededScroll(200, 512.0f), 0u);
    EXPECT_EQ(ScoreGraphNeededScroll(241, 512.9f), 3u);  // ceil(514.13) - 512
    EXPECT_EQ(ScoreGraphFirstSample(32), 15u);
    EXPECT_FLOAT_EQ(ScoreGraphSampleX(15), 32.0f);  // under the 30 s tick
    EXPECT_EQ(Ascii(ScoreGraphLabel(ScoreGraphTickSeconds(32))), "00:30");
    // 3808 / 32 = 119 ticks of 30 s, or 3570 s; the next tick is the full hour, where the label
    // gains an hours field.
    EXPECT_EQ(Ascii(ScoreGraphLabel(ScoreGraphTickSeconds(3808))), "59:30");
    EXPECT_EQ(Ascii(ScoreGraphLabel(ScoreGraphTickSeconds(3840))), "1:00:00");
    // Value 0 sits 12 units above the bottom and 255 at the full height.
    EXPECT_FLOAT_EQ(ScoreGraphValueY(0, 256.0f), 12.0f);
    EXPECT_FLOAT_EQ(ScoreGraphValueY(255, 256.0f), 256.0f);
}

TEST(ScoreGraph, TheBandCoversTheVisibleSamplesUpToTheNewest) {
    std::vector<uint32_t> samples(300, 100);
    std::vector<ScoreGraphVertex> v;
    std::vector<uint16_t> idx;
    const uint32_t end = ScoreGraphNeededScroll(300, 512.0f);
    ScoreGraphBuildLine(samples.data(), 300, end, 512.0f, 256.0f, &v, &idx);
    ASSERT_GE(v.size(), 4u);
    // The vertices form a strip of n - 2 triangles with three indices each.
    EXPECT_EQ(idx.size(), 3 * (v.size() - 2));
    EXPECT_LE(v.front().x, (float)end);
    EXPECT_FLOAT_EQ(v.back().x, ScoreGraphSampleX(299));  // the newest sample is drawn
    EXPECT_LE(v.back().x, (float)end + 512.0f);

    // One sample makes no segment. The vectors still hold the previous band, so this also shows
    // that they are emptied.
    ScoreGraphBuildLine(samples.data(), 1, 0, 512.0f, 256.0f, &v, &idx);
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(idx.empty());
}

TEST(ScoreGraph, ASharpJointIsMitredButNeverPastTheNeighbouringSamples) {
    const uint32_t spike[5] = {0, 0, 255, 0, 0};
    std::vector<ScoreGraphVertex> v;
    std::vector<uint16_t> idx;
    ScoreGraphBuildLine(spike, 5, 0, 512.0f, 256.0f, &v, &idx);
    // Each sample yields two vertices, upper edge first, so sample 2 owns v[4] and v[5].
    ASSERT_EQ(v.size(), 10u);
    const ScoreGraphVertex& top = v[4];  // the spike's upper edge
    EXPECT_GE(top.x, ScoreGraphSampleX(1) - SCORE_GRAPH_HALF_WIDTH);
    EXPECT_LE(top.x, ScoreGraphSampleX(3) + SCORE_GRAPH_HALF_WIDTH);
    EXPECT_LE(top.y, ScoreGraphValueY(255, 256.0f) + SCORE_GRAPH_HALF_WIDTH);
    EXPECT_GT(top.y, ScoreGraphValueY(255, 256.0f) - 2.0f * SCORE_GRAPH_HALF_WIDTH);

    // A gentle bend keeps both edges one half-width from the sample.
    const uint32_t gentle[3] = {100, 100, 101};
    ScoreGraphBuildLine(gentle, 3, 0, 512.0f, 256.0f, &v, &idx);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[2].y - ScoreGraphValueY(100, 256.0f), SCORE_GRAPH_HALF_WIDTH, 0.05f);
    EXPECT_NEAR(ScoreGraphValueY(100, 256.0f) - v[3].y, SCORE_GRAPH_HALF_WIDTH, 0.05f);
}

/*
 * Turns a list of score samples into a drawable band and converts between scroll positions, sample
 * indices, seconds and graph heights. The functions keep no state, so the result depends on the
 * arguments alone. The band builder picks the visible samples with the same scroll conversion that
 * callers use for the range, places each through the x and y scales, and then gives it an upper
 * and a lower edge point from the normals of the neighbouring segments. A change to the 32 to 15
 * ratio must be made in all the conversions together.
 */
#include "Game/Ui/Game/Score/ScoreGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"

namespace {

constexpr uint32_t MAX_VALUE = 255;

struct Vec {
    float x, y;
};

Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec Scale(Vec a, float s) { return {a.x * s, a.y * s}; }
// The unit normal to the left of the direction of travel, so it points up for a segment running
// right. Two equal points give straight up instead of a division by zero.
Vec Normal(Vec from, Vec to) {
    const Vec d = Sub(to, from);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return length > 0.0f ? Vec{-d.y / length, d.x / length} : Vec{0.0f, 1.0f};
}

// Where the offset edges of segments a->b and b->c meet, on the side `side` (+1 upper, -1
// lower). The parameter along the first edge is kept within the segment: a steep spike
// would otherwise throw the edge far beyond the sample.
Vec Joint(Vec a, Vec b, Vec c, float side) {
    const Vec n0 = Scale(Normal(a, b), side * SCORE_GRAPH_HALF_WIDTH);
    const Vec n1 = Scale(Normal(b, c), side * SCORE_GRAPH_HALF_WIDTH);
    const MathVec2 p0 = {a.x + n0.x, a.y + n0.y}, d0 = {b.x - a.x, b.y - a.y};
    const MathVec2 p1 = {b.x + n1.x, b.y + n1.y}, d1 = {c.x - b.x, c.y - b.y};
    float t0 = 1.0f, t1 = 0.0f;
    // Parallel edges have no single meeting point, so the end of the first offset edge is taken.
    if (!MathIntersectLines2(&p0, &d0, &p1, &d1, &t0, &t1)) t0 = 1.0f;  // parallel
    t0 = std::clamp(t0, 0.0f, 1.0f);
    return {p0.x + d0.x * t0, p0.y + d0.y * t0};
}

}  // namespace

// Widened to 64 bits because scroll * 15 can overflow 32. Scroll 64 gives sample 30, and scroll 33
// gives 15 after rounding down.
uint32_t ScoreGraphFirstSample(uint32_t scroll) { return (uint32_t)((uint64_t)scroll * 15 / 32); }

uint32_t ScoreGraphNeededScroll(uint32_t count, float width) {
    // Rounded up so that the last part of a unit can still be reached: 300 samples take 640 units,
    // and a view 512 wide then needs a scroll of 128.
    const uint64_t extent = ((uint64_t)count * 32 + 14) / 15;
    const uint64_t w = (uint64_t)std::floor(std::max(width, 0.0f));
    // Kept well inside the positive range of a scroll position, with room for the chart's tick.
    return extent > w ? (uint32_t)std::min<uint64_t>(extent - w, SCORE_GRAPH_SCROLL_MAX) : 0;
}

float ScoreGraphSampleX(uint32_t index) { return (float)index * SCORE_GRAPH_SAMPLE_STEP; }

float ScoreGraphValueY(uint32_t value, float height) {
    // Larger values are held at the top edge. At height 256, value 0 lies at 12, 51 at 60.8 and
    // 255 at 256.
    return SCORE_GRAPH_BASE + (height - SCORE_GRAPH_BASE) * (float)std::min(value, MAX_VALUE) / (float)MAX_VALUE;
}

// One tick of 32 units is 30 seconds, so x = 64 gives 60.
uint32_t ScoreGraphTickSeconds(uint32_t x) { return (uint32_t)((uint64_t)x * 30 / 32); }

std::u16string ScoreGraphLabel(uint32_t seconds) {
    char text[16];
    // 3599 gives "59:59" and 3600 gives "1:00:00". The hours are cut to five digits, which keeps
    // the text within the buffer.
    if (seconds > 3599)
        snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600 % 100000, seconds / 60 % 60, seconds % 60);
    else snprintf(text, sizeof text, "%02u:%02u", seconds / 60, seconds % 60);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

void ScoreGraphBuildLine(const uint32_t* samples, uint32_t count, uint32_t scroll, float width, float height,
                         std::vector<ScoreGraphVertex>* vertices, std::vector<uint16_t>* indices) {
    vertices->clear();
    indices->clear();
    const uint32_t first = ScoreGraphFirstSample(scroll);
    // Both outputs are already cleared, so a caller that reuses its vectors gets an empty band and
    // not the previous one.
    if (first + 1 >= count) return;
    // Up to the first sample at or past the right edge.
    const uint32_t lastVisible = ScoreGraphFirstSample(scroll + (uint32_t)std::floor(std::max(width, 0.0f))) + 1;
    const uint32_t last = std::min(count - 1, lastVisible);
    // Two vertices a sample, addressed by 16-bit indices.
    const uint32_t n = std::min(last - first + 1, 0x7FFFu);
    std::vector<Vec> points(n);
    for (uint32_t i = 0; i < n; ++i)
        points[i] = {ScoreGraphSampleX(first + i), ScoreGraphValueY(samples[first + i], height)};
    vertices->resize(2 * (size_t)n);
    for (uint32_t i = 0; i < n; ++i) {
        Vec upper, lower;
        // An end sample has just one segment, whose normal alone sets both edge points.
        if (i == 0 || i + 1 == n) {
            const Vec normal = i == 0 ? Normal(points[0], points[1]) : Normal(points[i - 1], points[i]);
            upper = Add(points[i], Scale(normal, SCORE_GRAPH_HALF_WIDTH));
            lower = Add(points[i], Scale(normal, -SCORE_GRAPH_HALF_WIDTH));
        } else {
            const float stepIn = points[i].y - points[i - 1].y, stepOut = points[i + 1].y - points[i].y;
            // The test is on the change of step, not the slope: steps of 2 and 3 count as gentle,
            // a flat step followed by one of 10 does not.
            if (std::fabs(stepOut - stepIn) >= SCORE_GRAPH_SAMPLE_STEP) {
                upper = Joint(points[i - 1], points[i], points[i + 1], 1.0f);
                lower = Joint(points[i - 1], points[i], points[i + 1], -1.0f);
            } else {
                // A gentle bend: the edges meet at the mean of both normals.
                const Vec a = Normal(points[i - 1], points[i]), b = Normal(points[i], points[i + 1]);
                const Vec sum = Add(a, b);
                const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y);
                // Normals that cancel out leave nothing to normalise, so the first one stands in.
                const Vec normal = length > 0.0f ? Scale(sum, 1.0f / length) : a;
                upper = Add(points[i], Scale(normal, SCORE_GRAPH_HALF_WIDTH));
                lower = Add(points[i], Scale(normal, -SCORE_GRAPH_HALF_WIDTH));
            }
        }
        (*vertices)[2 * i] = {upper.x, upper.y, 0.0f, 0, 0};
        (*vertices)[2 * i + 1] = {lower.x, lower.y, 0.0f, 0, 0};
    }
    indices->resize(6 * (size_t)(n - 1));
    uint16_t* pi = indices->data();
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const uint16_t u0 = (uint16_t)(2 * i), l0 = (uint16_t)(2 * i + 1), u1 = (uint16_t)(2 * i + 2),
                       l1 = (uint16_t)(2 * i + 3);
        // Even indices are upper points and odd ones lower. Both triangles share the edge u1 to l0
        // and wind the same way.
        for (uint16_t index : {u0, l0, u1, u1, l0, l1}) *pi++ = index;
    }
    ASSERT_TEXT(pi == indices->data() + indices->size(), "pi == piTerm");
}

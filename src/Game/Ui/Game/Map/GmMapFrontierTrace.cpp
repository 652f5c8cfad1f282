/*
 * Computes the border line between two sides and the strip drawn along it. The field gives a
 * signed value at one spot; the trace samples it over the box from GmMapFrontierBounds, finds
 * where the sign changes and links those spots into chains; the ribbon turns the chains into
 * vertices and indices. Each intercept carries its gradient and opposing influence along, so the
 * ribbon needs no further sampling. The field reads the falloff's derived members, so the inputs
 * must not be changed without GmMapFrontierMakeFalloff.
 */
#include "Game/Ui/Game/Map/GmMapFrontierTrace.h"

#include <cmath>
#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"

namespace {

constexpr uint32_t NONE = 0xFFFFFFFF;
constexpr float U_WRAP = 1000.0f;
constexpr uint32_t MAX_VERTICES = 0xFFFF;  // 16-bit indices
constexpr float NAN_END = 1000.0f;

// Zero counts as not negative. Ground that no point reaches samples as 0 when b is 0, so a side's
// contour also follows the outer rim of the other side's influence; opposing is 0 there, which a
// positive alphaLo turns clear.
bool Negative(float v) { return v < 0.0f; }

// 1 - 1 / (x + 1): a side's share, below 1 however many points add to it.
float Share(float x) { return 1.0f - 1.0f / (x + 1.0f); }

GmMapFrontierIntercept Lerp(const GmMapFrontierSample& a, const GmMapFrontierSample& b, float f, MathVec2 at) {
    return {at,
            {a.gradient.x + (b.gradient.x - a.gradient.x) * f, a.gradient.y + (b.gradient.y - a.gradient.y) * f},
            a.opposing + (b.opposing - a.opposing) * f};
}

struct Links {
    // An intercept lies on one cell edge, which at most two cells share, and each cell joins it
    // once; hence two slots, filled in order.
    uint32_t next[2] = {NONE, NONE};
    void Add(uint32_t other) {
        ASSERT_TEXT(next[1] == NONE, "!intercept->IsLinked()");
        next[next[0] == NONE ? 0 : 1] = other;
    }
    uint32_t Count() const { return (next[0] != NONE) + (next[1] != NONE); }
};

}  // namespace

void GmMapFrontierMakeFalloff(float a, float s, float e, float b, GmMapFrontierFalloff* out) {
    ASSERT_TEXT(s < e, "falloffStartDistance < falloffEndDistance");
    out->k = 1.0f / a;
    out->s = s;
    out->e = e;
    out->b = b;
    // m is the influence at s; q and eq describe the line from there down to 0 at e. With a = 20,
    // s = 500 and e = 1000, k is 0.05, m is 1 / 26 = 0.0385 and eq is 0.0769, so halfway, at d =
    // 750, the influence is 0.0192.
    out->m = 1.0f / (s * out->k + 1.0f);
    out->e2 = e * e;
    out->q = out->m / (e - s);
    out->eq = e * out->q;
}

void GmMapFrontierField(const std::vector<GmMapFrontierPoint>& points, const GmMapFrontierFalloff& f, uint32_t side,
                        const MathVec2& at, GmMapFrontierSample* out) {
    float own = 0.0f, other = 0.0f;
    MathVec2 ownGrad = {0.0f, 0.0f}, otherGrad = {0.0f, 0.0f};
    for (const GmMapFrontierPoint& c : points) {
        const float dx = c.position.x - at.x, dy = c.position.y - at.y;
        const float d2 = dx * dx + dy * dy;
        if (!(d2 < f.e2)) continue;
        const float d = std::sqrt(d2);
        float influence, factor;
        if (d < f.s) {
            const float r = d * f.k + 1.0f;
            influence = 1.0f / r;
            // dx points from the sample to the control point and the factor is negative, so the
            // sum points away from the control point, toward falling influence. At the point
            // itself there is no direction, and 0 avoids a division by zero.
            factor = d > 0.0f ? -(f.k / (r * r)) / d : 0.0f;
        } else {
            influence = f.eq - d * f.q;
            factor = d > 0.0f ? -f.q / d : 0.0f;
        }
        float& sum = c.side == side ? own : other;
        MathVec2& grad = c.side == side ? ownGrad : otherGrad;
        sum += influence;
        grad.x += dx * factor;
        grad.y += dy * factor;
    }
    const float ownShare = Share(own), otherShare = Share(other);
    out->value = ownShare - otherShare - f.b;
    // Share / sum equals 1 / (sum + 1). A sum of 0 would give 0 / 0, so its scale is set to 0.
    const float ownScale = own > 0.0f ? ownShare / own : 0.0f, otherScale = other > 0.0f ? otherShare / other : 0.0f;
    out->gradient = {ownGrad.x * ownScale - otherGrad.x * otherScale, ownGrad.y * ownScale - otherGrad.y * otherScale};
    out->opposing = other;
}

bool GmMapFrontierBounds(const std::vector<GmMapFrontierPoint>& points, const GmMapFrontierFalloff& f, MathRect* out) {
    if (points.empty()) return false;
    const float e = std::isnan(f.e) ? NAN_END : f.e;
    // Starts inside out, so the first point sets all four edges. One point at (300, -200) with e =
    // 1000 ends as x from -700 to 1300 and y from -1200 to 800, beyond which its influence is 0.
    MathRect box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const GmMapFrontierPoint& c : points) {
        ASSERT_TEXT(!std::isnan(c.position.x), "!isnan(controlPoint->position.x)");
        ASSERT_TEXT(!std::isnan(c.position.y), "!isnan(controlPoint->position.y)");
        box.x0 = std::fmin(box.x0, c.position.x);
        box.y0 = std::fmin(box.y0, c.position.y);
        box.x1 = std::fmax(box.x1, c.position.x);
        box.y1 = std::fmax(box.y1, c.position.y);
    }
    *out = {box.x0 - e, box.y0 - e, box.x1 + e, box.y1 + e};
    return true;
}

// Samples on a grid of (columns + 1) x (rows + 1) points from the box's corner; the first row
// and column are the zero samples the trace starts from. Each cell edge whose ends differ in
// sign gets an intercept at its linear-interpolation point; each cell joins its two (or, at a
// saddle, four) intercepts in pairs; the pairs link up into chains.
void GmMapFrontierTrace(const std::vector<GmMapFrontierPoint>& points, const GmMapFrontierFalloff& f, uint32_t side,
                        const MathRect& box, float cell, std::vector<GmMapFrontierChain>* chains) {
    chains->clear();
    const float width = box.x1 - box.x0, height = box.y1 - box.y0;
    if (std::isnan(width) || std::isnan(height)) {
        LogMsgA(LOG_ERROR, "NaN from CalculateRasterBounds: %g, %g, %g, %g, %g, %g", box.x0, box.x1, box.y0, box.y1,
                width, height);
        return;
    }
    if (!(cell > 0.0f) || width <= 0.0f || height <= 0.0f) return;
    // Rounded up so the grid covers the whole box: 2000 units at 25 per cell are 80 columns and 81
    // samples per row.
    const uint32_t columns = (uint32_t)std::ceil(width / cell), rows = (uint32_t)std::ceil(height / cell);
    const uint32_t stride = columns + 1;
    std::vector<GmMapFrontierSample> samples((size_t)stride * (rows + 1));
    for (uint32_t j = 1; j <= rows; ++j)
        for (uint32_t i = 1; i <= columns; ++i)
            GmMapFrontierField(points, f, side, {box.x0 + i * cell, box.y0 + j * cell}, &samples[j * stride + i]);

    std::vector<GmMapFrontierIntercept> intercepts;
    std::vector<uint32_t> across((size_t)stride * (rows + 1), NONE);  // edge from (i - 1, j) to (i, j)
    std::vector<uint32_t> down((size_t)stride * (rows + 1), NONE);    // edge from (i, j - 1) to (i, j)
    auto cross = [&](const GmMapFrontierSample& a, const GmMapFrontierSample& b, MathVec2 from, MathVec2 to) {
        if (Negative(a.value) == Negative(b.value)) return NONE;
        // The signs differ here, so the denominator is not 0 and t lies in 0 to 1. Values of 0.3
        // and -0.1 give t = 0.75, three quarters of the way to b.
        const float t = -a.value / (b.value - a.value);
        intercepts.push_back(Lerp(a, b, t, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}));
        return (uint32_t)intercepts.size() - 1;
    };
    auto point = [&](uint32_t i, uint32_t j) { return MathVec2{box.x0 + i * cell, box.y0 + j * cell}; };
    // Each edge is tested once and its intercept's index stored, so the two cells beside it find
    // the same intercept and their pieces of contour connect.
    for (uint32_t j = 0; j <= rows; ++j)
        for (uint32_t i = 0; i <= columns; ++i) {
            const GmMapFrontierSample& here = samples[j * stride + i];
            if (i) across[j * stride + i] = cross(samples[j * stride + i - 1], here, point(i - 1, j), point(i, j));
            if (j) down[j * stride + i] = cross(samples[(j - 1) * stride + i], here, point(i, j - 1), point(i, j));
        }

    std::vector<Links> links(intercepts.size());
    auto join = [&](uint32_t a, uint32_t b) {
        links[a].Add(b);
        links[b].Add(a);
    };
    for (uint32_t j = 1; j <= rows; ++j)
        for (uint32_t i = 1; i <= columns; ++i) {
            const uint32_t top = across[(j - 1) * stride + i], bottom = across[j * stride + i];
            const uint32_t left = down[j * stride + i - 1], right = down[j * stride + i];
            const uint32_t found[4] = {top, right, bottom, left};
            uint32_t edges[4], count = 0;
            for (uint32_t e : found)
                if (e != NONE) edges[count++] = e;
            if (count == 2) {
                join(edges[0], edges[1]);
            } else if (count == 4) {
                // A saddle: the centre's sign says which diagonal pair of corners meets.
                const GmMapFrontierSample& tl = samples[(j - 1) * stride + i - 1];
                const float centre = (tl.value + samples[(j - 1) * stride + i].value +
                                      samples[j * stride + i - 1].value + samples[j * stride + i].value) / 4.0f;
                // Joining top to right cuts off the top-right corner. Corners of 1, -0.2, -0.2 and
                // 1, read row by row, average 0.4, the sign of the top-left one, so the two
                // positive corners stay connected and the negative ones are cut off.
                if (Negative(centre) == Negative(tl.value)) {
                    join(top, right);
                    join(bottom, left);
                } else {
                    join(top, left);
                    join(bottom, right);
                }
            } else {
                // Going round four corners the sign changes an even number of times, so 1 or 3
                // crossings would mean the stored edges disagree.
                ASSERT_TEXT(count == 0, "!(rightIntercept || topIntercept)");
            }
        }

    std::vector<bool> used(intercepts.size(), false);
    // Follows the links from head, taking at each intercept the neighbour it did not come from. It
    // stops at a missing link or a used intercept; stopping back on head means a loop.
    auto walk = [&](uint32_t head) {
        GmMapFrontierChain chain;
        uint32_t previous = NONE, at = head;
        while (at != NONE && !used[at]) {
            used[at] = true;
            chain.points.push_back(intercepts[at]);
            const uint32_t next = links[at].next[0] != previous ? links[at].next[0] : links[at].next[1];
            previous = at;
            at = next;
        }
        chain.closed = at == head && chain.points.size() > 2;
        chains->push_back(std::move(chain));
    };
    // Ends go first: started in its middle, an open chain would be walked one way only and come
    // out in two pieces. The second pass then finds just the loops.
    for (uint32_t n = 0; n < intercepts.size(); ++n)
        if (!used[n] && links[n].Count() < 2) walk(n);  // open chains start at an end
    for (uint32_t n = 0; n < intercepts.size(); ++n)
        if (!used[n]) walk(n);
}

uint8_t GmMapFrontierAlpha(float opposing, float lo, float hi) {
    if (opposing <= lo) return 0;
    if (opposing >= hi) return 255;
    // The two returns above leave lo < opposing < hi, so equal limits never reach this division.
    // With 0.17 and 0.18, an opposing of 0.175 gives 127.
    return (uint8_t)std::floor((opposing - lo) / (hi - lo) * 255.0f);
}

void GmMapFrontierRibbon(const std::vector<GmMapFrontierChain>& chains, float textureScale, float alphaLo,
                         float alphaHi, std::vector<GmMapFrontierVertex>* vertices, std::vector<uint16_t>* indices) {
    vertices->clear();
    indices->clear();
    auto outer = [](const GmMapFrontierIntercept& p) {
        const float length = std::sqrt(p.gradient.x * p.gradient.x + p.gradient.y * p.gradient.y);
        // The stored gradient points toward the other side, so the minus sign lays the ribbon's
        // width inside the side's own territory. A zero gradient gives no offset.
        const float scale = length > 0.0f ? -GM_MAP_FRONTIER_WIDTH / length : 0.0f;
        return MathVec2{p.gradient.x * scale, p.gradient.y * scale};
    };
    auto emit = [&](const GmMapFrontierIntercept& p, uint8_t alpha, float u) {
        const MathVec2 n = outer(p);
        const uint32_t color = (uint32_t)alpha << 24 | 0x00FFFFFFu;
        vertices->push_back({p.position.x + n.x, p.position.y + n.y, 0.0f, color, u, 1.0f});
        vertices->push_back({p.position.x, p.position.y, 0.0f, color, u, 0.0f});
    };
    for (const GmMapFrontierChain& chain : chains) {
        const uint32_t count = (uint32_t)chain.points.size();
        const uint32_t segments = chain.closed ? count : (count ? count - 1 : 0);
        float u = 0.0f;
        bool restart = true;
        for (uint32_t s = 0; s < segments; ++s) {
            const GmMapFrontierIntercept& a = chain.points[s];
            const GmMapFrontierIntercept& b = chain.points[(s + 1) % count];
            const MathVec2 na = outer(a), nb = outer(b);
            const MathVec2 midA = {a.position.x + na.x / 2, a.position.y + na.y / 2};
            const MathVec2 midB = {b.position.x + nb.x / 2, b.position.y + nb.y / 2};
            const float dx = (na.x + nb.x) / 2, dy = (na.y + nb.y) / 2;
            const float ribbonWidth = std::sqrt(dx * dx + dy * dy);
            const float step = std::hypot(midB.x - midA.x, midB.y - midA.y);
            float uA = u;
            // u advances by length over width, which keeps the texture's proportions: 16 units
            // along a 32-unit ribbon at scale 0.5 add 0.25. Clear segments advance it too, so the
            // pattern does not shift after a gap.
            u += ribbonWidth > 0.0f ? step / ribbonWidth * textureScale : 0.0f;
            // Taking 1000 off both ends keeps the segment's u span. The vertices already emitted
            // carry the old u, so point a has to be emitted again.
            if (u > U_WRAP || u < -U_WRAP) {
                const float back = u > 0.0f ? U_WRAP : -U_WRAP;
                u -= back;
                uA -= back;
                restart = true;
            }
            const uint8_t alphaA = GmMapFrontierAlpha(a.opposing, alphaLo, alphaHi);
            const uint8_t alphaB = GmMapFrontierAlpha(b.opposing, alphaLo, alphaHi);
            if (!alphaA && !alphaB) {
                restart = true;
                continue;
            }
            // A restarted segment adds four vertices, so room for four is checked before any is
            // written.
            if (vertices->size() + 4 > MAX_VERTICES) {
                LogMsgA(LOG_ERROR, "GmMapFrontier: the ribbon passes %u vertices; the rest is left out", MAX_VERTICES);
                return;
            }
            if (restart) {
                emit(a, alphaA, uA);
                restart = false;
            }
            emit(b, alphaB, u);
            const uint16_t n = (uint16_t)vertices->size();
            // The last four vertices are the outer and contour vertex of a, then those of b. With
            // n = 4 the triangles are 0, 1, 2 and 2, 1, 3.
            if (n >= 4)
                for (uint16_t k : {4, 3, 2, 2, 3, 1}) indices->push_back((uint16_t)(n - k));
        }
    }
}

// The canvas's per-frame work: fading knots, the ribbons of every stroke in one vertex list,
// the flags' places, and the pace of sending the local drawing.
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Game/Ui/Game/Compass/CompassCanvasInt.h"

using ICompass::Vec2;

namespace {

Vec2 CatmullRomTangent(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    // Derivative of the uniform Catmull-Rom segment from p1 to p2.
    float t2 = t * t;
    float a = -0.5f + 2.0f * t - 1.5f * t2;
    float b = -5.0f * t + 4.5f * t2;
    float c = 0.5f + 4.0f * t - 4.5f * t2;
    float d = -t + 1.5f * t2;
    return Vec2{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Vec2 CatmullRomPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    float a = -0.5f * t3 + t2 - 0.5f * t;
    float b = 1.5f * t3 - 2.5f * t2 + 1.0f;
    float c = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
    float d = 0.5f * t3 - 0.5f * t2;
    return Vec2{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

}  // namespace

void CCompassCanvas::BuildRibbon(const std::vector<Vec2>& points, const std::vector<float>& intensities,
                                 uint32_t colour) {
    ASSERT_TEXT(intensities.size() == points.size(), "m_intensities.Count() == m_points.Count()");
    size_t n = points.size();
    ASSERT_TEXT(n >= 2, "knotCount >= 2");
    Vec2 lastPerp{0, 0};
    bool first = true;
    auto pushPair = [&](Vec2 at, Vec2 tangent, float intensity, float v) {
        float length = std::sqrt(tangent.x * tangent.x + tangent.y * tangent.y);
        Vec2 perp = length > 0.0f ? Vec2{-tangent.y / length, tangent.x / length} : lastPerp;
        // Keep the ribbon from twisting where the stroke turns back on itself.
        if (!first && perp.x * lastPerp.x + perp.y * lastPerp.y < 0.0f) perp = Vec2{-perp.x, -perp.y};
        lastPerp = perp;
        float alpha = std::floor(intensity * 255.0f);
        uint32_t argb = ((uint32_t)alpha << 24) | (colour & 0x00FFFFFF);
        if (!first) {
            uint32_t k = (uint32_t)m_vertices.size() - 2;
            const uint32_t tris[6] = {k, k + 2, k + 1, k + 1, k + 2, k + 3};
            m_indices.insert(m_indices.end(), tris, tris + 6);
        }
        first = false;
        m_vertices.push_back({{at.x + perp.x * COMPASS_RIBBON_HALF_WIDTH, at.y + perp.y * COMPASS_RIBBON_HALF_WIDTH}, 0.0f, v, argb});
        m_vertices.push_back({{at.x - perp.x * COMPASS_RIBBON_HALF_WIDTH, at.y - perp.y * COMPASS_RIBBON_HALF_WIDTH}, 0.5f, v, argb});
    };
    auto at = [&](std::ptrdiff_t i) { return points[(size_t)(i < 0 ? 0 : (i >= (std::ptrdiff_t)n ? (std::ptrdiff_t)n - 1 : i))]; };
    for (size_t i = 0; i < n; ++i) {
        std::ptrdiff_t k = (std::ptrdiff_t)i;
        float v = i == 0 ? 0.0f : (i + 1 == n ? 0.5f : 0.25f);
        Vec2 tangent = i + 1 < n ? CatmullRomTangent(at(k - 1), at(k), at(k + 1), at(k + 2), 0.0f)
                                 : CatmullRomTangent(at(k - 2), at(k - 1), at(k), at(k + 1), 1.0f);
        pushPair(points[i], tangent, intensities[i], v);
        if (i + 1 == n) break;
        for (int step = 1; step <= 3; ++step) {
            float t = 0.25f * (float)step;
            float intensity = intensities[i] + (intensities[i + 1] - intensities[i]) * t;
            pushPair(CatmullRomPoint(at(k - 1), at(k), at(k + 1), at(k + 2), t),
                     CatmullRomTangent(at(k - 1), at(k), at(k + 1), at(k + 2), t), intensity, 0.25f);
        }
    }
}

void CCompassCanvas::UpdateStrokes(uint32_t now, float dt) {
    m_vertices.clear();
    m_indices.clear();
    std::vector<Vec2> points;
    std::vector<float> intensities;
    for (auto it = m_strokes.begin(); it != m_strokes.end();) {
        CompassStroke& stroke = it->second;
        bool received = it->first.first > 0;
        points.clear();
        intensities.clear();
        for (size_t index = 0; index < stroke.knots.size();) {
            CompassKnot& knot = stroke.knots[index];
            knot.age += dt;
            if (knot.age > COMPASS_KNOT_SECONDS) {
                // Knots age in the order they came, so only the oldest can expire.
                ASSERT_TEXT(!index, "!index");
                stroke.knots.erase(stroke.knots.begin());
                continue;
            }
            float intensity;
            if (received && (int32_t)(knot.time - now) > 0) {
                intensity = 1.0f - (float)(knot.time - now) / (float)COMPASS_KNOT_MS;
            } else {
                float fade = knot.age / COMPASS_KNOT_SECONDS;
                intensity = 1.0f - fade * fade;
            }
            if (intensity < 0.0f) intensity = 0.0f;
            Vec2 frame = ICompass::WorldToFrame(m_rect, Vec2{knot.x, knot.y}, m_centre, m_rotation, ICompass::CLAMP_STROKE);
            points.push_back(Vec2{frame.x, frame.y - m_rect.y0});  // the ribbon model sits at (0, y0)
            intensities.push_back(intensity);
            ++index;
        }
        if (stroke.knots.empty()) {
            bool local = it->first.first == 0;
            int32_t id = it->first.second;
            // The stroke being drawn keeps its id while the button is held.
            if (local && !(m_drawing && id == m_currentStroke)) ReleaseStrokeId(id);
            if (local && m_drawing && id == m_currentStroke) {
                ++it;
                continue;
            }
            it = m_strokes.erase(it);
            continue;
        }
        if (points.size() >= 2) BuildRibbon(points, intensities, stroke.colour);
        ++it;
    }
}

void CCompassCanvas::UpdateFlags() {
    for (CompassFlagIcon& flag : m_flags) {
        if (!flag.shown) continue;
        flag.frame = ICompass::WorldToFrame(m_rect, Vec2{flag.x, flag.y}, m_centre, m_rotation, ICompass::CLAMP_FLAG);
    }
}

bool CompassCanvasUpdate(CCompassCanvas* canvas, Vec2 centre, Vec2 rotation) {
    canvas->m_centre = centre;
    canvas->m_rotation = rotation;
    uint32_t now = ICompass::ReadTimeMs();
    uint32_t elapsedMs = now - canvas->m_lastUpdateTime;
    canvas->m_lastUpdateTime = now;
    float dt = (float)elapsedMs / 1000.0f;
    bool removed = false;
    canvas->UpdatePings(dt, &removed);
    canvas->UpdateFlags();
    canvas->UpdateStrokes(now, dt);
    canvas->SendKnots(elapsedMs);
    return removed;
}

bool CompassCanvasIsBusy(const CCompassCanvas* canvas) {
    if (!canvas->m_pings.empty() || !canvas->m_strokes.empty()) return true;
    for (const CompassFlagIcon& flag : canvas->m_flags)
        if (flag.shown) return true;
    return false;
}

uint32_t CompassCanvasRibbonVertexCount(const CCompassCanvas* canvas) { return (uint32_t)canvas->m_vertices.size(); }
uint32_t CompassCanvasRibbonIndexCount(const CCompassCanvas* canvas) { return (uint32_t)canvas->m_indices.size(); }
Vec2 CompassCanvasRibbonVertex(const CCompassCanvas* canvas, uint32_t index) {
    ASSERT(index < canvas->m_vertices.size());
    return canvas->m_vertices[index].pos;
}

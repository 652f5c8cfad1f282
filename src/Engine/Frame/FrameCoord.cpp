#include "Engine/Frame/FrameCoord.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameFont.h"

namespace {

// A window below 1280 pixels of diagonal (squared, in whole pixels) draws a little smaller.
constexpr uint32_t FRAME_SMALL_DIAGONAL_SQ = 1280u * 1280u;
// How far below a grid line a value may lie and still count as on it, in pixels: float
// sums of unit multiples land a hair off the line.
constexpr float FRAME_SNAP_TOLERANCE = 0.01f;

struct FrameScreenMetrics {
    float screenW = 0.0f;
    float screenH = 0.0f;
    float pixelUnit = 1.0f;
    uint32_t pixelW = 0;
    uint32_t pixelH = 0;
    float scale = 0.0f;
};

FrameScreenMetrics s_metrics;

float SnapUp(float value, float unit) { return std::ceil(value / unit - FRAME_SNAP_TOLERANCE) * unit; }
float SnapDown(float value, float unit) { return std::floor(value / unit + FRAME_SNAP_TOLERANCE) * unit; }

}  // namespace

void FrameSetScreenMetrics(uint32_t pixelWidth, uint32_t pixelHeight, float scale) {
    float s = scale < 1.0f ? 1.0f : scale;
    FrameFontSelectDpiStep(s);
    float w = (float)pixelWidth;
    float h = (float)pixelHeight;
    float e = FrameTextScaleFactor();
    if (pixelWidth < FRAME_SCREEN_MIN_WIDTH || pixelHeight < FRAME_SCREEN_MIN_HEIGHT) {
        float m = std::fmin(h / (float)FRAME_SCREEN_MIN_HEIGHT, w / (float)FRAME_SCREEN_MIN_WIDTH);
        if (m > 0.0f) {
            w /= m;
            h /= m;
        }
    } else if (pixelWidth * pixelWidth + pixelHeight * pixelHeight < FRAME_SMALL_DIAGONAL_SQ) {
        // Both sides are at least 792 and 536 here, so the squares cannot wrap before the
        // comparison decides.
        e *= 0.9f;
    }
    s_metrics.pixelUnit = 1.0f / e;
    s_metrics.screenW = w * s_metrics.pixelUnit;
    s_metrics.screenH = h * s_metrics.pixelUnit;
    if (pixelWidth == s_metrics.pixelW && pixelHeight == s_metrics.pixelH) return;
    s_metrics.pixelW = pixelWidth;
    s_metrics.pixelH = pixelHeight;
    s_metrics.scale = s;
    IFrame::FrameBroadcast(FRAME_MSG_SCREEN_METRICS, nullptr, nullptr);
}

void FrameGetScreenSize(MathVec2* out) { *out = {s_metrics.screenW, s_metrics.screenH}; }

float FrameGetPixelUnit() { return s_metrics.pixelUnit; }

void FrameGetScreenFraction(MathVec2* out, const MathVec2* point) {
    *out = {point->x / s_metrics.screenW, point->y / s_metrics.screenH};
}

float FrameSnapValue(float value) { return SnapUp(value, s_metrics.pixelUnit); }

void FrameSnapRect(MathRect* out, const MathRect* rect) {
    ASSERT(MathRectIsValid(rect));
    float unit = s_metrics.pixelUnit;
    *out = {SnapUp(rect->x0, unit), SnapUp(rect->y0, unit), SnapUp(rect->x1, unit), SnapUp(rect->y1, unit)};
}

void FrameSnapRectOutward(MathRect* out, const MathRect* rect) {
    ASSERT(MathRectIsValid(rect));
    float unit = s_metrics.pixelUnit;
    *out = {SnapDown(rect->x0, unit), SnapDown(rect->y0, unit), SnapUp(rect->x1, unit), SnapUp(rect->y1, unit)};
}

void FrameRoundPoint(MathVec2* out, const MathVec2* point) {
    float unit = s_metrics.pixelUnit;
    *out = {std::round(point->x / unit) * unit, std::round(point->y / unit) * unit};
}

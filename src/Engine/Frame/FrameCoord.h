// Frame units and the pixel grid. Frame units have their origin at the bottom-left corner of
// the screen with y growing upwards; the screen is {0, 0, screenW, screenH}. One device pixel
// measures the pixel unit, and drawing snaps to its multiples. The metrics are process-wide
// and change only through FrameSetScreenMetrics. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// A window smaller than this is treated as a screen of this many units; a larger one whose
// diagonal is below 1280 pixels draws at nine tenths of the scale.
constexpr uint32_t FRAME_SCREEN_MIN_WIDTH = 792;
constexpr uint32_t FRAME_SCREEN_MIN_HEIGHT = 536;

// Recomputes the pixel unit and the screen size from the window's client size in pixels
// and the DPI scale (below 1 counts as 1), which also picks the fonts' DPI size step.
// Broadcasts FRAME_MSG_SCREEN_METRICS when the pixel size differs from the last one.
void FrameSetScreenMetrics(uint32_t pixelWidth, uint32_t pixelHeight, float scale);

// {screenW, screenH} in frame units.
void FrameGetScreenSize(MathVec2* out);
float FrameGetPixelUnit();
// {x / screenW, y / screenH}.
void FrameGetScreenFraction(MathVec2* out, const MathVec2* point);

// Rounds up to the pixel grid, but a value within a hundredth of a pixel above a grid line
// stays on it: ceil(v / unit - 0.01) x unit.
float FrameSnapValue(float value);
// Every edge as FrameSnapValue does; the rect must be valid (fatal).
void FrameSnapRect(MathRect* out, const MathRect* rect);
// x0 and y0 down, x1 and y1 up, each with the same hundredth of tolerance; the rect must be
// valid (fatal).
void FrameSnapRectOutward(MathRect* out, const MathRect* rect);
// Each coordinate to the nearest multiple of the unit.
void FrameRoundPoint(MathVec2* out, const MathVec2* point);

// Identity projection and view, then, for a non-empty rect, a projection that maps the rect
// onto the whole target at the near plane's depth.
void FrameSetOrthoProjection(const MathRect* rect);

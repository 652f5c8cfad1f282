// Font selection as far as the screen metrics need it: the size steps (DPI, interface size,
// text size), the font family and the interface scale factor they give. In this form no
// fonts are registered, so the DPI step stays 0 and a step of 0 or more scales by 1.
// Interactive thread only.
#pragma once

#include <cstdint>

// Picks the DPI size step that comes closest to the DPI scale (at least 1).
void FrameFontSelectDpiStep(float dpiScale);
// The interface scale factor of the DPI and interface size steps; a combined step below -9
// is fatal ("scale > -10").
float FrameTextScaleFactor();
void FrameFontSetFamily(uint32_t family);
void FrameFontSetUiStep(int32_t step);
void FrameFontSetTextStep(int32_t step);
// The line height (frame units) of a text style's font.
float FrameTextStyleGetHeight(uint32_t style);
// Closes every cached font.
void FrameFontReleaseAll();

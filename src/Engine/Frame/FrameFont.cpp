#include "Engine/Frame/FrameFont.h"

#include "Base/Rtl/Err.h"

// The least form of font selection until fonts are registered: it keeps the steps and the
// family; without registered fonts there is nothing to cache or to choose between.

namespace {

uint32_t s_family;
int32_t s_uiStep;
int32_t s_textStep;
int32_t s_dpiStep;

}  // namespace

void FrameFontSelectDpiStep(float) {
    // Without fonts of family 0 no step but 0 has a height to compare.
    s_dpiStep = 0;
}

float FrameTextScaleFactor() {
    int32_t scale = s_dpiStep + s_uiStep;
    ASSERT_TEXT(scale > -10, "scale > -10");
    if (scale < 0) return 1.0f + 0.1f * (float)scale;
    return 1.0f;
}

void FrameFontSetFamily(uint32_t family) { s_family = family; }
void FrameFontSetUiStep(int32_t step) { s_uiStep = step; }
void FrameFontSetTextStep(int32_t step) { s_textStep = step; }
void FrameFontReleaseAll() {}

// Without registered fonts no style has a height yet.
float FrameTextStyleGetHeight(uint32_t) { return 0.0f; }

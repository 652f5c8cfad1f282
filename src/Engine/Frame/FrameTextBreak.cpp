#include "Engine/Frame/FrameTextBreak.h"

bool FrameTextIsCjk(char16_t c) {
    return (c >= 0x3000 && c <= 0x9FAF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFDC);
}
bool FrameTextCanBreak(const char16_t*, const char16_t*) { return false; }
void FrameTextFitLine(const char16_t**, uint32_t*, float, float, uint32_t, const FrameTextMeasurer*,
                      uint32_t* fitCount, float* lineWidth) {
    *fitCount = 0;
    *lineWidth = 0;
}

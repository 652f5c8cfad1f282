// What the game's dialogs ask of their children when they measure and lay themselves out.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FramePlace.h"

// The size the child wants at most `width` wide (0: as wide as it likes); {0, 0} for no child.
inline MathVec2 GmDesiredSize(uint32_t frame, float width) {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 max = {width, 0.0f};
    if (frame) FrameGetDesiredSize(&size, frame, &max);
    return size;
}

// What the tooltip files share: each frame's tooltip record and the shown tip. Interactive
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameTip.h"

namespace IFrame {

// A frame's tooltip: what the tip frame is made of and where it goes.
struct FrameTipRecord {
    uint32_t style = 0;
    FrameProc proc = nullptr;
    const void* param = nullptr;  // the caller's pointer or the copy below
    uint32_t createBytes = 0;     // 0: the caller's pointer is kept
    uint32_t placementFlags = FRAME_TIP_PLACE_DEFAULT;
    uint32_t alignFlags = FRAME_TIP_ALIGN_DEFAULT;
    MathVec2 offset = {0.0f, 0.0f};
    std::vector<uint8_t> copy;
};

// The tooltip shown: the frame whose tooltip it is (none when no tooltip shows) and the tip
// frame (none until made, or when the tip was vetoed).
struct FrameTipState {
    Frame* active = nullptr;
    Frame* tipFrame = nullptr;
    uint32_t tipFrameId = 0;
};
FrameTipState& FrameTipGetState();
// The tip frame while it lives, else null.
Frame* FrTipFrame();
// Frees the tip frame directly (no close query); the active tooltip stays.
void FrTipFreeFrame();

}  // namespace IFrame

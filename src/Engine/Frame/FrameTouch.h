// Touches reach frames two ways at once: as touch messages to the frame under each finger,
// and, for the first finger no frame claims, as the pointer, so every mouse-driven frame
// works by touch too. Interactive thread only; frame ids are checked as everywhere.
#pragma once

#include <cstdint>

// A frame's touch flags (a new frame has none).
constexpr uint32_t FRAME_TOUCH_ACCEPT = 0x01;  // takes touches and is found by the touch search
constexpr uint32_t FRAME_TOUCH_MULTI = 0x02;   // takes a further touch while it holds one

// flags = set | (old & ~clear).
void FrameSetTouchFlags(uint32_t frameId, uint32_t set, uint32_t clear);
uint32_t FrameGetTouchFlags(uint32_t frameId);
// If `touch` plays the pointer, the pointer is let go where it last was, without a search.
void FrameTouchReleasePointer(uint32_t touch);
// The factor on the pointer touch's motion during mouse look (at least 0.01; starts at 1).
void FrameSetTouchLookSpeed(float factor);

// p1 of FRAME_MSG_TOUCH_DOWN, _MOVE, _UP and _CANCEL. FRAME_MSG_TOUCH_DOWN's p2 points at a
// claim word preset 0: a frame that writes non-zero keeps the touch from playing the
// pointer. The notification FRAME_NOTIFY_TOUCH_DOWN follows the down with the same p1, p2.
struct FrameTouchMsg {
    uint32_t touch;
    uint32_t reserved;
    float x, y;           // in the frame's client space (normalised with FRAME_STYLE_RENDER_3D)
    uint32_t over;        // 1 when the frame is the one under the touch
    uint32_t passedUp;    // 1 when a child under the touch did not take it
    uint32_t touchState;  // the touches the frame holds, one bit each, after this message
};

// Inside the non-client part: the state the pointer hooks (FrameTitleBar.cpp) share with the
// enter and leave hooks and the title texts (FrameTitle.cpp). Enter, leave and a frame's
// teardown reach only FrameTitle.cpp, so programs that link the frame records without the
// pointer paths do not pull the cursor and placement code in.
#pragma once

#include <cstdint>

struct Frame;

namespace IFrame {

Frame* FrameTitleGetFocus();   // the non-client frame, or null
uint32_t FrameTitleGetClick();  // the element pressed, 0 none
// Stores the pressed and the tracked element and tells the non-client frame when either
// changed (FRAME_MSG_NONCLIENT_STATE).
void FrameTitleTrack(uint32_t click, uint32_t track, uint32_t source);

}  // namespace IFrame

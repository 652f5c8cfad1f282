// What the touch files share. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameRecord.h"
#include "Engine/Frame/FrameTouch.h"

namespace IFrame {

struct FrameTouchState {
    List<FrameTouchNode> nodes{LINK_OFFSET(FrameTouchNode, globalLink)};  // in down order
    int32_t pointerTouch = -1;
    uint32_t lastPointerTouch = (uint32_t)-1;
    uint32_t lastPointerMs = 0;
    MathVec2 lastPos = {0, 0};  // fractions of the screen
    bool look = false;
    float lookFactor = 1.0f;
    EventTouch lastEvent = {};  // for the releases of a dying frame
};

FrameTouchState& FrTouchState();
// Sends a touch message built from the event: a down links a node first (claim may be
// null), an up or cancel takes the index bit (the caller removed the node).
void FrTouchSend(Frame* frame, uint32_t msgId, const EventTouch& evt, uint32_t over, uint32_t passedUp,
                 uint32_t* claim);
// Takes the node out of both lists and frees it; returns its frame and passedUp.
Frame* FrTouchRemoveNode(FrameTouchNode* node, uint32_t* passedUp);

}  // namespace IFrame

// The flag buttons' drawing and tooltip, apart from their rules (CompassAIControl.h) so the
// rules run without frames. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameImageList.h"
#include "Game/Ui/Game/Compass/CompassAIControl.h"

// Inside FRAME_MSG_CONTENT_BUILD: the four command buttons (content layer 5) and the
// clear-flags button (layer 2) of the layers being rebuilt, each by its state, from the 27
// images; then the tooltip follows the hover. side: the buttons' square, as given at creation.
void CompassAIControlDraw(CompassAIControl* control, uint32_t frameId, uint32_t layers, HFrameImageList images,
                          uint32_t pendingMode, float side);

// Tooltips in their least form until they come: a frame keeps no tooltip state to free.

#include "Engine/Frame/FrameInternal.h"

namespace IFrame {

void FrameTipTeardown(Frame*) {}

}  // namespace IFrame

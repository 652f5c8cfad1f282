// Map overlays: textured decals laid on the ground, with their own scale, alpha and
// visibility. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HMapOverlay);  // access key 'ovrl'

// Closes the creator's handle (HandleClose); null does nothing.
void MapOverlayClose(HMapOverlay overlay);

void MapOverlaySetScale(HMapOverlay overlay, float scale);  // scale <= 1
void MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha);
void MapOverlayShow(HMapOverlay overlay);
void MapOverlayHide(HMapOverlay overlay);

#include "Engine/Map/MapOverlay.h"

#include "Base/Rtl/Err.h"

// The terrain draws no overlay yet: an overlay's look is kept by nobody, so the setters have
// nothing to change.
void MapOverlaySetScale(HMapOverlay, float scale) { ASSERT_TEXT(scale <= 1.0f, "scale <= 1.0f"); }
void MapOverlayClose(HMapOverlay overlay) {
    if (overlay) HandleClose(HandleOf(overlay));
}
void MapOverlaySetAlpha(HMapOverlay, uint8_t) {}
void MapOverlayShow(HMapOverlay) {}
void MapOverlayHide(HMapOverlay) {}

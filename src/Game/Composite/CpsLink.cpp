/*
 * Maps item types to the links that show them, and derives a link model's scale from the
 * composite's attach scale or its height.
 */
#include "Game/Composite/CpsLink.h"

#include <cmath>

namespace ICpsLink {

void ForItemType(uint32_t itemType, uint32_t* first, uint32_t* second) {
    *first = CPS_LINK_NONE;
    *second = CPS_LINK_NONE;
    switch (itemType) {
        case 1:
        case 2:
        case 6:
        case 22:
        case 26:
        case 27:
        case 28:
        case 36:
        case 42: *first = 1; break;
        case 5:
        case 12:
        case 15:
        case 35: *first = 0; break;
        case 16: *first = 2; break;
        case 24: *first = 3; break;
        case 32:
            *first = 0;
            *second = 1;
            break;
        default: break;
    }
}

float Scale(float attachScale, float height) {
    // Both come from model files: a scale the model engine would refuse reads as no scale.
    if (attachScale != 1.0f && attachScale > 0.0f && attachScale < CPS_LINK_SCALE_MAX) return attachScale;
    // A height that is no number fails every comparison and would pass unchanged through the
    // limits below, so it is caught here.
    if (std::isnan(height) || (height >= 48.0f && height <= 96.0f)) return 1.0f;
    // Height 36 gives 0.5, raised to 0.8; height 144 gives 2.0, cut to 1.2.
    const float scale = height / 72.0f;
    return scale < 0.8f ? 0.8f : scale > 1.2f ? 1.2f : scale;
}

}  // namespace ICpsLink

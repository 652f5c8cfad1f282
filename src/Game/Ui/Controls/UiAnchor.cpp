/*
 * Picks for each axis on its own the parent edge to anchor to, and ORs the two flags together.
 */
#include "Game/Ui/Controls/UiAnchor.h"

#include <cmath>

#include "Engine/Frame/FramePlace.h"

namespace {

uint32_t ChooseAxis(float pos, float size, float parent, bool noCentre, uint32_t low, uint32_t high) {
    const float toLow = std::fabs(pos);
    const float toHigh = std::fabs(pos + size - parent);
    const float toCentre = std::fabs(pos + size * 0.5f - parent * 0.5f);
    // Centring must beat both edges outright: pos 35, size 20, parent 100 gives distances 35, 45
    // and 5, so no edge.
    if (!noCentre && toCentre < toLow && toCentre < toHigh) return 0;
    return toLow <= toHigh ? low : high;
}

}  // namespace

uint32_t UiChooseAnchor(const MathVec2* offset, const MathVec2* size, const MathVec2* parentSize, bool noCentre) {
    return ChooseAxis(offset->x, size->x, parentSize->x, noCentre, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT) |
           ChooseAxis(offset->y, size->y, parentSize->y, noCentre, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP);
}

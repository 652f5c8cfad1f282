/*
 * Computes the shape that joins a point to the dialog: the art's border is taken off the
 * rectangle, the corner nearest the point is found, and a triangle is added for each side the
 * point lies beyond.
 */
#include "Game/Ui/Game/Map/GmMapInfo.h"

namespace {

// The dialog's art leaves a border: the wedge meets the frame, not the shadow.
constexpr float GM_MAP_INFO_INSET_LEFT = 5.0f;
constexpr float GM_MAP_INFO_INSET_TOP = 4.0f;
constexpr float GM_MAP_INFO_INSET_RIGHT = 4.0f;
constexpr float GM_MAP_INFO_OUTSET_BOTTOM = 3.0f;

}  // namespace

uint32_t GmMapInfoWedge(const MathVec2& p, const MathRect& dialog, MathVec2 vertices[4], uint16_t indices[6]) {
    const float left = dialog.x0 + GM_MAP_INFO_INSET_LEFT, top = dialog.y0 + GM_MAP_INFO_INSET_TOP;
    const float right = dialog.x1 - GM_MAP_INFO_INSET_RIGHT, bottom = dialog.y1 + GM_MAP_INFO_OUTSET_BOTTOM;
    // Tested against the adjusted edges, so a point 3 units inside the dialog's left side still
    // counts as outside.
    const bool vertical = p.y > bottom || p.y < top;
    const bool horizontal = p.x > right || p.x < left;
    const bool leftHalf = p.x < (dialog.x0 + dialog.x1) / 2.0f;
    const bool upperHalf = p.y < (dialog.y0 + dialog.y1) / 2.0f;
    const float nearX = leftHalf ? left : right, farX = leftHalf ? right : left;
    const float nearY = upperHalf ? top : bottom, farY = upperHalf ? bottom : top;
    vertices[0] = p;
    vertices[1] = {nearX, nearY};
    vertices[2] = {farX, nearY};
    vertices[3] = {nearX, farY};
    uint32_t count = 0;
    auto triangle = [&](uint16_t a, uint16_t b, uint16_t c) {
        indices[count++] = a;
        indices[count++] = b;
        indices[count++] = c;
    };
    if (vertical) triangle(1, 0, 2);
    // For a dialog from (0, 0) to (100, 80) and p = (-50, 40), this joins p to the left edge
    // between (5, 4) and (5, 83).
    if (horizontal) triangle(3, 0, 1);
    return count;
}

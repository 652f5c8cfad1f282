/*
 * Computes a rectangle overlap; the braced value is complete before it overwrites an aliased
 * input.
 */
#include "Engine/Map/Services/Rect.h"

MathRect* RectIntersect(MathRect* out, const MathRect* a, const MathRect* b) {
    *out = {MathMax(a->x0, b->x0), MathMax(a->y0, b->y0), MathMin(a->x1, b->x1), MathMin(a->y1, b->y1)};
    return out;
}

/*
 * Sums two four-float records in place; passing one record twice doubles it.
 */
#include "Base/Rtl/MathRect4.h"

MathRect MathRect4Add(MathRect* a, const MathRect* b) {
    a->x0 += b->x0;
    a->y0 += b->y0;
    a->x1 += b->x1;
    a->y1 += b->y1;
    return *a;
}

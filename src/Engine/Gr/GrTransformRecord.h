// Projections kept whole: a projection made by one product on the identity, saved with its
// inverse so a caller that sets the same one again and again can put it back without redoing
// the products. Interactive thread only, as the transform stacks.
#pragma once

#include "Engine/Gr/GrMatrix.h"

struct GrProjectionRecord {
    GrMatrix projection;
    GrMatrix inverse;
};

// The current projection and its inverse.
void GrTransformGetProjectionRecord(GrProjectionRecord* out);
// Leaves the records GrTransformIdentity on the projection followed by the product that
// made the saved one leaves, the inverse included, and drops the cached frustum.
void GrTransformSetProjectionRecord(const GrProjectionRecord* record);

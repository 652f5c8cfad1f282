// Frusta shared by value: one record for every caller whose projection, inverse projection
// and view are bit for bit the same, kept while anyone holds it (and a little longer), with
// the same id all that time. For a user interface that sets up hundreds of small viewports
// again after each change, so that only the viewports that moved build a frustum.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"

// The shared frustum of the current projection and view (a device must exist). Never the
// current frustum of GrTransformGetFrustum, so occluders are never set on it. hint: a record
// the caller had, taken without a look-up when it is a shared one of the same values. The
// caller gets no reference, as with GrTransformGetFrustum.
GrFrustum* GrTransformGetSharedFrustum(const GrFrustum* hint);
// The shared frustum of the current projection and view for count models; the first
// model's record is the hint.
void GrModelsSetSharedFrustum(uint32_t count, const HGrModel* models);

// Instanced models: many small geosets sharing one material, each placed by its own rows.
// The instances are laid into one geoset when the model is made, so every back end draws
// them as one submodel with the same per-instance placement and atlas transform.

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrModel.h"

HGrModel GrModelCreateInstanced(uint32_t count, const HGrGeoset* geosets, HGrMaterial material,
                                const float (*sideRows)[4], const float (*forwardRows)[4], const float (*upRows)[4],
                                const float (*uRows)[3], const float (*vRows)[3], uint32_t flags) {
    ASSERT_TEXT(count, "count");
    ASSERT_TEXT(flags == 0 || flags == GR_INSTANCED_VARIANT, "flags");
    return GrModelCreateMerged(count, geosets, material, sideRows, forwardRows, upRows, uRows, vRows, flags);
}

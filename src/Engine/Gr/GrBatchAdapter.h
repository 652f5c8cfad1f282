// Stand-in for the model module's submodel record until that module lands: the fields the
// draw batches read, under the model module's names.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrBound.h"

struct GrModelConstant {
    uint32_t key;
    float value[4];
};

struct GrSubmodel {
    uint32_t modelId;
    uint32_t index;
    uint32_t dynamicGeometryId;  // DDI_INVALID_ID with a geoset
    uint32_t geosetId;           // DDI_INVALID_ID with dynamic geometry
    uint32_t sortOrder;          // below GR_SORTS
    float distance;              // written when queued: >= 0, never NaN
    uint32_t shaderId;
    uint32_t shaderFlags;
    uint32_t collageId;  // the material key
    uint32_t materialFlags;
    uint32_t frustumId;
    uint32_t color;         // ARGB
    CRefObj* lightZone[2];  // the model's zones when queued, may be null
    GrBound worldBound;
    uint32_t lightMask;  // written by the draw code
    Array<GrModelConstant> constants{12};
};

// The model's records: the submodel record the draw code reads of a queued model, the
// model object and the constants they use (GrModel.h holds the functions).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrModelCombiner.h"

class CIGrGeometry;
class GrFrustum;
class GrGeoset;
class GrMaterial;

constexpr uint32_t GR_MODEL_KEY = HandleKey('g', 'r', 'm', 'd');
// Shader flags the model reads.
constexpr uint32_t GR_SHADER_USES_BUMP = 0x4000;
constexpr uint32_t GR_SHADER_NO_PICK = 0x4000000;

struct GrModelConstant {
    uint32_t key;
    float value[4];
};

// One geometry-and-material pair of a model; what the draw code reads of a queued model.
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
    uint32_t frustumId;  // of the last queuing; DDI_INVALID_ID before
    uint32_t color;      // ARGB
    CRefObj* lightZone[2];  // the model's zones when queued (light module objects), may be null
    GrBound worldBound;     // written by the combiner update
    uint32_t lightMask;     // written by the draw code
    Array<GrModelConstant> constants{12};  // ascending key
    CIGrGeometry* dynamicGeometry;         // counted, or null
    GrGeoset* geoset;                      // counted, or null
    GrMaterial* material;                  // counted
    uint32_t visible;
};
template <>
struct ArrayRelocatable<GrSubmodel> : std::true_type {};

class GrModel : public GrIdObject {
public:
    GrModel();
    ~GrModel() override;

    uint32_t m_cachedCount = 0;
    GrCombiner m_combiner;
    uint32_t m_tag = 0;
    GrFrustum* m_frustum = nullptr;   // counted
    CRefObj* m_lightZone = nullptr;   // counted
    CRefObj* m_lightZone2 = nullptr;  // counted; nothing sets it yet
    uint32_t m_layer = 0;
    Array<GrMatrix> m_bumpMatrices{4};
    uint32_t m_renderRefCount = 0;
    Array<GrSubmodel> m_submodel{4};
    Array<GrMatrix> m_texMatrices{4};
    uint32_t m_instanced = 0;  // made by GrModelCreateInstanced: submodel 0's colour is all of theirs
};

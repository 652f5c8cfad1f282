// The quad model other windows draw a skill icon with.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"

namespace {

// Builds a flat, single-geoset model from a rectangle and a part of a texture, on a fixed layer.
constexpr uint32_t QUAD_LAYER = 6;
// Two triangles sharing the edge between corners 1 and 2, wound the same way so both face the same
// side.
constexpr uint16_t QUAD_INDICES[6] = {0, 2, 1, 1, 2, 3};

}  // namespace

HGrModel SkillImageMakeQuadModel(const MathRect* rect, HGrMaterial material, const MathVec2* uvOrigin,
                                 const MathVec2* uvSize) {
    ASSERT_TEXT(material, "material");
    const float u = uvOrigin->x, v = uvOrigin->y, du = uvSize->x, dv = uvSize->y;
    // v runs against y: the y0 edge takes v + dv and the y1 edge takes v.
    const float vertices[4][5] = {{rect->x0, rect->y0, 0.0f, u, v + dv},
                                  {rect->x1, rect->y0, 0.0f, u + du, v + dv},
                                  {rect->x0, rect->y1, 0.0f, u, v},
                                  {rect->x1, rect->y1, 0.0f, u + du, v}};
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 6, QUAD_INDICES, 0);
    ASSERT_TEXT(geoset, "geoset");
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    GrModelSetLayer(model, QUAD_LAYER);
    // The model already exists, so the local geoset handle is closed; the material's stays with
    // the caller.
    HandleClose(HandleOf(geoset));
    return model;
}

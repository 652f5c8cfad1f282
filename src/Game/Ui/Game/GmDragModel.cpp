/*
 * Builds a drag picture as a single textured quad. The material step finds the cell's texture and
 * its place there; the model step then cuts out the shown part and shifts the corners so that the
 * grab point lies at the origin. A cell without a texture ends both with null before anything is
 * created.
 */
#include "Game/Ui/Game/GmDragModel.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"

namespace {

constexpr uint32_t DRAG_COLOR = 0x80808080;
constexpr uint32_t DRAG_OP = 7, DRAG_BLEND = 18, DRAG_SORT = 9;
constexpr uint32_t DRAG_MATERIAL_FLAGS = 0x20003E0;

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

}  // namespace

HGrMaterial GmDragModelMaterial(HFrameImageList list, uint32_t image, MathVec2* texDims, MathVec2* texPos) {
    HGrTexture texture = FrameImageListGetImageTexture(list, image, texDims, texPos);
    if (!texture) return nullptr;
    const uint32_t op = DRAG_OP, blend = DRAG_BLEND;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &blend, nullptr, nullptr, DRAG_MATERIAL_FLAGS, DRAG_SORT);
    HandleClose(HandleOf(texture));
    return material;
}

HGrModel GmDragModelCreate(HFrameImageList list, uint32_t image, float cellShare, MathVec2 size, MathVec2 grab) {
    MathVec2 texDims = {0.0f, 0.0f}, texPos = {0.0f, 0.0f};
    HGrMaterial material = GmDragModelMaterial(list, image, &texDims, &texPos);
    if (!material) return nullptr;
    // A cellShare of 0.5 gives an inset of 0.25, so the middle half of the cell is shown on both
    // axes.
    const float inset = (1.0f - cellShare) / 2;
    const float u0 = texPos.x + texDims.x * inset, u1 = texPos.x + texDims.x * (1.0f - inset);
    const float v0 = texPos.y + texDims.y * inset, v1 = texPos.y + texDims.y * (1.0f - inset);
    const float x0 = -grab.x, y0 = -grab.y, x1 = size.x - grab.x, y1 = size.y - grab.y;
    // The y0 edge takes v1 and the y1 edge v0, so v runs against y.
    const Vertex vertices[4] = {{x0, y0, 0.0f, DRAG_COLOR, u0, v1},
                                {x1, y0, 0.0f, DRAG_COLOR, u1, v1},
                                {x1, y1, 0.0f, DRAG_COLOR, u1, v0},
                                {x0, y1, 0.0f, DRAG_COLOR, u0, v0}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // The format flags must match Vertex: position, colour, one pair of texture coordinates.
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0, vertices, 6, indices, 0);
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    HandleClose(HandleOf(geoset));
    HandleClose(HandleOf(material));
    return model;
}

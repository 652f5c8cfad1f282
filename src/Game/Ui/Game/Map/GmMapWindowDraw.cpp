/*
 * Builds the textures, materials and quads the map layers draw with, and the wedge that joins the
 * inset to its place on the world map. Handles a function needs just on the way are closed once
 * the model or frame content has been built from them; what the helpers return is the caller's to
 * close.
 */
#include "Game/Ui/Game/Map/GmMapWindowDraw.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Ui/Game/Map/GmMapInfo.h"

namespace IGmMapDraw {

HGrTexture FileTexture(uint32_t fileId, uint32_t flags, uint32_t missingColour) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, flags);
    return texture ? texture : GrTextureCreateColor(&missingColour);
}

HGrMaterial Material(HGrTexture texture, uint32_t op, uint32_t value, uint32_t sortOrder) {
    return GrMaterialCreate(1, &texture, &op, &value, nullptr, nullptr, MATERIAL_FLAGS, sortOrder);
}

HGrModel QuadModel(const MathRect& r, HGrMaterial material) {
    // The vertices run along y1 with v = 0 and then along y0 with v = 1, so the texture's top edge
    // lies on y1.
    const float v[20] = {r.x0, r.y1, 0, 0, 0, r.x1, r.y1, 0, 1, 0, r.x0, r.y0, 0, 0, 1, r.x1, r.y0, 0, 1, 1};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset = GrGeosetCreate(4, VERTEX_XYZ_UV, v, 6, idx, 0);
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    Close(&geoset);
    return model;
}

void Draw(uint32_t count, const HGrModel* models) {
    GrModelsSetFrustum(count, models);
    GrDeviceDrawModels(nullptr, count, models, 0);
}

}  // namespace IGmMapDraw

namespace {

constexpr uint32_t WEDGE_COLOUR = 0x60000000;

}  // namespace

void GmMapWindowDrawWedge(uint32_t frameId, const MathVec2& anchor, const MathRect& rect) {
    using namespace IGmMapDraw;
    MathVec2 a{};
    // The anchor is given in the parent's coordinates, while rect and the content models are in
    // this frame's own.
    FrameMapPoint(&a, FrameGetParent(frameId), &anchor, frameId);
    // The same shape as the info dialog's: from the inset's inner edges to the point.
    MathVec2 corners[4];
    uint16_t indices[6];
    // count is the number of indices, and the array has room for six; 0 means there is no wedge to
    // draw.
    const uint32_t count = GmMapInfoWedge(a, rect, corners, indices);
    if (!count) return;
    float vertices[12];
    for (uint32_t i = 0; i < 4; ++i) {
        vertices[i * 3] = corners[i].x;
        vertices[i * 3 + 1] = corners[i].y;
        vertices[i * 3 + 2] = 0.0f;
    }
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION, vertices, count, indices, 0);
    HGrTexture texture = GrTextureCreateColor(&WEDGE_COLOUR);
    HGrMaterial material = Material(texture, 7, 0);
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    FrameContentSetModels(frameId, 1, &model, 0);
    Close(&model);
    Close(&material);
    Close(&texture);
    Close(&geoset);
}

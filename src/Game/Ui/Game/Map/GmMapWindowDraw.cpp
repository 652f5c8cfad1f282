#include "Game/Ui/Game/Map/GmMapWindowDraw.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"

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

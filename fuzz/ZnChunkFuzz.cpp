// The Zones chunk from outside: the bytes as a Stripped chunk, bloated (coverage grids
// computed over a small map) and imported back, and the bytes as a Bloated chunk imported
// directly with a fixed list of model names; each imported set is then populated over a
// flat terrain through the placement export, as the path and sight builds do. The export
// makes no model instances, and no model file opens here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/Zn.h"
#include "Engine/Model/Model.h"

HModel ModelCreateFromFile(const char16_t*, const float*, uint32_t, const HGrTexture*) { std::abort(); }
void ModelSetLayer(HModel, uint32_t) { std::abort(); }
void ModelSetPosition(HModel, const float*, const float*, const float*) { std::abort(); }
void ModelSetScale(HModel, float) { std::abort(); }
void ModelSetImpostorDistance(HModel, float) { std::abort(); }
void ModelSetOpacity(HModel, uint32_t) { std::abort(); }
void ModelUpdate(HModel, float, Array<HGrModel>*, uint32_t) { std::abort(); }
HFile ModelLoadCollision(const char16_t*, uint32_t*) { return nullptr; }
void ModelReadCollision(HFile, uint32_t*, uint32_t*, Array<uint8_t>*, Array<uint8_t>*) { std::abort(); }
// Ground-cover sprites: no file loads, so each would be the placeholder.
void ModelGetClusterInfo(uint32_t count, const char16_t* const*, HGrGeoset* geosets, uint32_t* textureCount,
                         uint32_t* textureIndices, HGrTexture* textures, uint32_t* clusterFlags) {
    for (uint32_t i = 0; i < count; ++i) geosets[i] = nullptr, textureIndices[i] = 0, textures[i] = nullptr, clusterFlags[i] = 0;
    *textureCount = 0;
}

namespace {

void ZnFuzzPopulate(ZnZones* zones, TrnTerrain* terrain) {
    ZnSetTerrain(zones, terrain);
    Array<ZnPlacement> placements;
    ZnGetPlacements(zones, 1, 1, &placements);
    ZnFree(zones);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const char16_t s_names[] = u"cover\0grass\0prop\0crate\0tree\0rock\0bush\0fern\0";
    MapBloatState state{};
    state.params.rect = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    static TrnTerrain* s_terrain = TrnCreate(&state.params.rect, 0);
    Array<uint8_t> bloated;
    if (ZnBloat(&state, 0, (uint32_t)size, size ? data : nullptr, &bloated))
        if (ZnZones* zones = ZnLoad(&state.params, 0, bloated.Count(), bloated.Ptr(), s_names))
            ZnFuzzPopulate(zones, s_terrain);
    if (ZnZones* zones = ZnLoad(&state.params, 0, (uint32_t)size, size ? data : nullptr, s_names))
        ZnFuzzPopulate(zones, s_terrain);
    return 0;
}

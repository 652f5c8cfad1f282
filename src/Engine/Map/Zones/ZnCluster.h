// Inside the zones: the ground-cover atlas and clusters (ZnMapCluster.cpp, ZnCoverMaterial.cpp)
// and the drawing half of the zone map (ZnMapDraw.cpp). Game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/GrMat.h"
#include "Engine/Map/Zones/ZnInternal.h"

namespace IZones {

// Packs sprites of power-of-two sizes into one atlas: positions per sprite, the atlas size
// returned ({0, 0} for none). Sizes outside 8..512, or not as wide as high up to twice as
// wide, take an 8 x 8 place. Over 2048 x 2048 (logged) every sprite is put at (0, 0).
Coord2u ZnAtlasPack(uint32_t count, const Coord2u* sizes, Coord2u* positions);
// The shape of a size class: 8 x 8 at 0, doubling the area each class, square at even ones.
Coord2u ZnAtlasClassSize(uint32_t sizeClass);
// The place a sprite of a listed size takes: that size when the atlas takes it, else 8 x 8.
Coord2u ZnAtlasPlace(Coord2u listed);
// After import: the sprites of the referenced definitions into the atlas and cover table.
void ZnAtlasBuild(ZoneMap* map);
// An upright 32 x 32 quad standing on its origin: the sprite of a missing file.
HGrGeoset ZnCoverPlaceholderGeoset();
// The sprites of ground-cover model files: per name its geoset, the index of its texture
// and its cluster flags (bit 0 the second program variant, bit 1 texture coordinates), and
// the distinct textures. The caller closes every handle.
struct CoverSprites {
    std::vector<HGrGeoset> geosets;
    std::vector<uint32_t> textureIndices;
    std::vector<uint32_t> clusterFlags;
    std::vector<HGrTexture> textures;
};
// Reads the files through the model library's cluster loader; a file that does not load
// (or is not simple enough) becomes the placeholder quad with an opaque white DXT3 texture
// of its listed size in a texture slot of its own, and cluster flags 0.
void ZnCoverTexturesLoad(uint32_t count, const char16_t* const* names, const Coord2u* listedSizes,
                         CoverSprites* out);

// The cluster record of the block holding level-0 cell (x, y); null before the window is made.
ChunkRecord* ZnMapClusterAt(ZoneMap* map, int32_t x, int32_t y);
// The clusters of the level-0 blocks that meet the rectangles made again from the cells the
// window holds of them (released when it holds none).
void ZnMapBuildClusters(ZoneMap* map, const IRect* rects, uint32_t count);
void ZnClusterBuild(ZoneMap* map, const IRect& blockRect, ChunkRecord* cluster);
void ZnClusterRelease(ChunkRecord* cluster);
void ZnClusterReleaseAll(ZoneMap* map);
void ZnClusterSetWind(ZoneMap* map, float a, float b);
// The opacity of a cluster at squared distance d2 for a detail setting.
float ZnClusterFadeAlpha(uint32_t detail, float d2);
void ZnClusterFade(ZoneMap* map, ChunkRecord* cluster);
void ZnClusterSetTexMatrix(ChunkRecord* cluster);
HGrMaterial ZnClusterMaterialCreate(ZoneMap* map, HGrTexture atlas, HGrTexture lightMap, ChunkRecord* cluster,
                                    uint32_t variantFlag);
// As ZnClusterMaterialCreate with the device's capability word and validation given.
HGrMaterial ZnClusterMaterialCreateOn(ZoneMap* map, HGrTexture atlas, HGrTexture lightMap, ChunkRecord* cluster,
                                      uint32_t variantFlag, uint32_t caps, bool (*validate)(HGrMaterial));

// The camera's move (the windows follow the eye), then the visible lists rebuilt from the
// bitmaps when anything changed; vis null keeps the last bitmaps.
void ZnMapUpdate(ZoneMap* map, const MathVec3& eye, const MathVec3& target, const VisMaps* vis);
// Queues the visible models of list 0 (normal) or 1 (reflection); fatal before an update
// has followed a change ("!m_propsInvalid").
void ZnMapGetModels(ZoneMap* map, uint32_t list, float dt, float second, uint32_t frameStamp,
                    Array<HGrModel>* models);
// The per-frame opacity of a prop of the normal view, count models just queued for it.
void ZnPropUpdateOpacity(const ZoneMap* map, Prop* prop, float dt, uint32_t count, const HGrModel* models);

// The light-map materials: stored data of one of four variants, or programs.
const std::vector<uint8_t>& ZnCoverMaterialData(uint32_t variantFlag, uint32_t programVariant);
HGrMaterial ZnCoverProgramMaterial(const HGrTexture textures[2]);
// A new reference to the light map of the terrain chunk holding a tile (column from the
// map's left edge, row from its top), or null.
HGrTexture ZnMapLightMap(ZoneMap* map, int32_t column, int32_t row);

}  // namespace IZones

// The records of the zones: definitions and their layers, model and ground-cover records,
// zone polygons with their BSP and coverage grid, the zone map's level windows and prop
// slots. The map record holds a zones object whole, so they are visible; only the zones
// module touches their fields. Game thread; nothing here takes a lock.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Services/Partition/Partition.h"

struct TrnTerrain;
struct PathState;
struct ZnPlacement;

namespace IZones {

constexpr uint32_t ZONE_LEVEL_COUNT = 5;
constexpr uint32_t SLOTS_PER_CHUNK = 5;
constexpr uint32_t ZN_MAX_VERTICES = 100;
// Definition ids index an array; a chunk may not make it grow to any 32-bit id.
constexpr uint32_t ZN_MAX_DEF_ID = 65535;
constexpr float ZN_COVERAGE_CELL = 192.0f;
constexpr float ZN_CELL = 96.0f;
constexpr uint32_t ZN_PARTITION_TILES = 16;  // a partition cell is one level-4 cell
constexpr float ZN_PARTITION_CELL = ZN_CELL * ZN_PARTITION_TILES;

// Model flags tested by the population.
enum : uint32_t {
    ZN_MODEL_NO_ALTITUDE = 0x1,
    ZN_MODEL_NO_EXPORT = 0x2,
    ZN_MODEL_TILT = 0x4,
    ZN_MODEL_DOWNHILL = 0x8,
    ZN_MODEL_GENTLE = 0x10,
    ZN_MODEL_TILT_SOME = 0x20,
    ZN_MODEL_AT_ZONE_ALTITUDE = 0x40,
    ZN_MODEL_BELOW_ZONE = 0xC0,
    ZN_MODEL_DEEP_BELOW_ZONE = 0x100,
    ZN_MODEL_ANY_TILE = 0x200,
    ZN_MODEL_NEED_TILE_FLAG = 0x400,
    ZN_MODEL_SCALE_DOWN = 0x800,
};
constexpr uint32_t ZN_TILE_BLOCKS = 0x2;
constexpr uint32_t ZN_TILE_FLAG = 0x40;

// --- Definitions, models, ground cover -----------------------------------------------------

struct Layer {
    uint32_t mipLevel;
    uint32_t fadeClass;
    float distance;
    float radius;
    float keepOut;
    float density;
    float scale;
    uint32_t pattern;
    uint32_t modelCount;
    float* weights;
    uint32_t* flags;
    const char16_t** names;
    const void** records;  // ModelInfo (levels 1-4) or CoverTexture (level 0), made on first use
    float* viewDistances;
};

struct ZoneDef {
    uint32_t id;
    uint32_t refCount;
    uint32_t layerCount;
    Array<Layer> layers;
    Array<float> weights;
    Array<uint32_t> flags;
    Array<char16_t> nameChars;
    Array<const char16_t*> names;
    Array<const void*> records;
    Array<float> viewDistances;
};

struct DefStore {
    Array<ZoneDef*> m_defArray{64};
    Array<uint32_t> freeIds{64};
};

// The arrays of one definition as the chunk lays them out (model names come apart).
struct DefFields {
    uint32_t layerCount, modelCount;
    const uint32_t* fadeClass;
    const float *radius, *keepOut, *density, *scale;
    const uint8_t* pattern;
    const uint32_t* modelCounts;
    const float* weights;
    const uint32_t* flags;
};

struct CoverTexture {
    char16_t* name;
    uint32_t id;
    uint32_t width, height;
};

struct ModelInfo {
    char16_t* name;
    float radius, height;
    float viewDistance;
    uint32_t flag;
};

struct ModelStore {
    Array<uint8_t> bounds{16};
    Array<CoverTexture*> coverTextures{8};
    Array<ModelInfo*> models{8};
};

// --- Zones ----------------------------------------------------------------------------------

struct BspNode {
    float x, y, dx, dy;
    int32_t front, back;
};

struct Segment {
    float x, y, dx, dy;
};

struct BspWork {
    int32_t node;
    Segment segment;
};

struct Zone {
    uint32_t coverageOffset;
    int32_t cx0, cy0, cx1, cy1;
    int32_t bspRoot;
    ZoneDef* def;
    MathRect bounds;
    int32_t stamp;
    uint32_t value;
    float altitude;
    uint32_t vertexCount;
    uint32_t firstVertex;
    PartitionItem partitionItem;  // the cells its bounds cover, when the set has a partition
};

struct LayerRef {
    Zone* zone;
    const Layer* layer;
    uint32_t code;
};

struct ZoneMap;

struct ZoneSet {
    Array<uint8_t> coverage{16384};
    Array<BspNode> nodes{16384};
    MathRect mapRect;
    bool withPartition;
    // Cells of 16 tiles (one level-4 cell) over the map rectangle, filed with the zones'
    // bounds. Not created for the bloat's scratch set, nor over a rectangle of 256 cells or
    // more a side: population then looks at every zone.
    Partition partition;
    int32_t queryStamp;
    Array<ZnPlacement>* placements;
    uint32_t skipZeroRadius;
    std::unordered_set<uint64_t>* exported;
    Array<int32_t> nodeStack{64};
    Array<LayerRef> m_reusableLayerArray{21};
    Array<BspWork> workStack{12};
    Array<Zone*> m_reusableZoneArray{64};
    TrnTerrain* terrain;
    const PathState* pathData;
    Array<MathVec2> vertices{16384};
    Array<Zone*> zones{64};
    DefStore* defs;
    ModelStore* models;
    ZoneMap* map;
};

// --- Zone map -------------------------------------------------------------------------------

struct IRect {
    int32_t x0, y0, x1, y1;
};

struct LevelGrid {
    IRect active;
    IRect mapRect;
    Array<uint32_t> words;
    int32_t width, height;
    int32_t originX, originY;
    int32_t offsetX, offsetY;
};

struct Prop {
    uintptr_t model;  // an HModel at levels 1-4, the ground-cover texture id at level 0
    uint8_t mipLevel;
    uint8_t modelIndex;
    float position[3];
    float forward[3];
    float up[3];
    float fade;
    float opacity;
    const Layer* layer;
    uint32_t frameStamp;
};

// Ground cover of one 4 x 4 block of level-0 cells: one instanced model drawing every sprite
// of the block from the atlas.
constexpr uint8_t CLUSTER_FLAG_VARIANT = 0x1;
constexpr uint8_t CLUSTER_FLAG_MULTITEXTURED = 0x2;
struct ChunkRecord {
    float centre[2];
    float meanZ;
    float lightMapOrigin[2];
    HGrModel model;
    uint8_t alpha;
    uint8_t flags;
};

// One sprite of the atlas: its geometry, where it sits in the atlas (u and v rows: scale,
// shear, offset) and the model library's cluster flags.
struct CoverEntry {
    HGrGeoset geoset;
    float uRow[3];
    float vRow[3];
    uint32_t clusterFlags;
};

// Shader state of the cover material: not yet tried on the device, or tried and accepted.
enum : uint32_t { ZN_SHADER_UNTRIED = 0x1, ZN_SHADER_WORKS = 0x2 };

// The visibility bitmaps the map hands the zones each frame: per kind (0 normal, 1 the
// water reflection) and mip level the first word and one past the last; null when none.
struct VisMaps {
    const uint32_t* begin[2][5];
    const uint32_t* end[2][5];
};

struct ZoneMap {
    MathRect mapRect;
    uint32_t mapValue;
    LevelGrid levels[ZONE_LEVEL_COUNT];
    MathVec3 eye, target, viewDir;
    float eyeDistance;
    Array<Prop> pools[SLOTS_PER_CHUNK];
    int32_t freeHeads[SLOTS_PER_CHUNK];
    uint32_t m_propsInvalid;
    uint32_t seeThroughDisabled;
    uint32_t detail;
    bool runtime;
    ZoneSet* set;
    // Drawing: the bitmaps of the last update, the visible props and clusters per list.
    VisMaps vis;
    Array<Prop*> visibleProps[2];
    Array<ChunkRecord*> visibleClusters[2];
    // Ground cover: the atlas, its sprites (entry 0 unused), one record per block of the
    // level-0 window (indexed by block column and row modulo clusterCols, clusterRows).
    HGrTexture atlas;
    Array<CoverEntry> cover;
    Array<ChunkRecord> clusters;
    uint32_t clusterCols, clusterRows;
    uint32_t shaderState;
    float swayPhase;
    int32_t afsIndex;
};

}  // namespace IZones

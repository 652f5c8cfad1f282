// Inside the zones: the operations of its parts, shared between the module's files. Game
// thread; nothing here takes a lock.
#pragma once

#include "Engine/Map/Zones/Zn.h"

namespace IZones {

// Definitions (ZnDef.cpp).
void ZnDefStoreInit(DefStore* store);
void ZnDefStoreDestroy(DefStore* store);
ZoneDef* ZnDefCreate(DefStore* store, uint32_t id, uint32_t detail, const DefFields& fields,
                     const char16_t* const* names);
void ZnDefAddRef(ZoneDef* def);
void ZnDefRelease(ZoneDef* def);
void ZnDefPurge(DefStore* store);
void ZnDefDelete(DefStore* store, uint32_t id);
// True when a chunk may name this id: 0, or a free slot at or below the cap.
bool ZnDefIdUsable(const DefStore* store, uint32_t id);
void ZnDefCollectCoverNames(const DefStore* store, bool referencedOnly, Array<const char16_t*>* out);
uint32_t ZnLayerMipLevel(float radius);
float ZnLayerDistance(uint32_t detail, uint32_t mipLevel, uint32_t fadeClass);

// Models and ground cover (ZnModel.cpp).
void ZnModelStoreInit(ModelStore* store);
void ZnModelStoreDestroy(ModelStore* store);
void ZnCoverTexturesRegister(ModelStore* store, uint32_t count, const char16_t* const* names, const uint8_t* sizes);
void ZnCoverTexturesGetSizes(const ModelStore* store, uint32_t count, const char16_t* const* names, uint32_t* sizes);
const CoverTexture* ZnModelStoreFind(const ModelStore* store, const char16_t* name);
ModelInfo* ZnModelInfoGetOrCreate(ModelStore* store, const char16_t* name);
// The model record from a collision file's flags word and bounds records (16 bytes each).
void ZnModelInfoFromBounds(ModelInfo* info, uint32_t fileFlags, const uint8_t* bounds, uint32_t count);

// Zones and the zone set (ZnZone.cpp).
void ZnZoneSetInit(ZoneSet* set, const MathRect& mapRect, bool withPartition);
void ZnZoneSetDestroy(ZoneSet* set);
Zone* ZnZoneSetAddZone(ZoneSet* set, uint32_t defId, uint32_t vertexCount, const MathVec2* vertices, uint32_t value,
                       float altitude, uint32_t coverageOffset, const IRect* coverageRect);
void ZnZoneSetInsertZone(ZoneSet* set, Zone* zone);
void ZnZoneSetCompact(ZoneSet* set);
void ZnZoneSetClearZones(ZoneSet* set);
void ZnPolygonBounds(const MathVec2* vertices, uint32_t count, MathRect* out);
void ZnZoneRasterize(ZoneSet* set, Zone* zone);
uint32_t ZnZoneCellCoverage(const ZoneSet* set, const Zone* zone, uint32_t level, int32_t x, int32_t y);
uint32_t ZnCoverageCode(const ZoneSet* set, const Zone* zone, int32_t i, int32_t j);
// True when every zone's grid lies within the coverage bytes.
bool ZnZoneSetCoverageValid(const ZoneSet* set);

// BSP (ZnZoneBsp.cpp).
void ZnZoneBspBuild(ZoneSet* set, Zone* zone);
uint32_t ZnZoneContainsPoint(const ZoneSet* set, const Zone* zone, const MathVec2& point);
uint32_t ZnZoneClearance(ZoneSet* set, const Zone* zone, const MathVec2& point, float radius);
uint32_t ZnZoneClassifySegment(ZoneSet* set, const Zone* zone, const Segment& segment, uint32_t* allInside);

// Zone map (ZnMap.cpp).
void ZnMapInit(ZoneMap* map, ZoneSet* set, const MathRect& mapRect, uint32_t mapValue, bool runtime);
void ZnMapDestroy(ZoneMap* map);
uint32_t ZnMapHalf(uint32_t level, uint32_t detail);
float ZnMapRadius(uint32_t level, uint32_t detail);
uint32_t ZnMapAllocSlots(ZoneMap* map, uint32_t count);
void ZnMapSetCell(ZoneMap* map, uint32_t level, int32_t x, int32_t y, uint32_t count, const int32_t flags[5],
                  const Prop* props);
void ZnMapGetCell(ZoneMap* map, uint32_t level, int32_t x, int32_t y, uint32_t* count, Prop** first, uint32_t* mask);
uint32_t* ZnMapCellAt(LevelGrid* grid, int32_t x, int32_t y);
void ZnMapFillRect(ZoneMap* map, uint32_t level, const IRect& rect);
void ZnMapClearRect(ZoneMap* map, uint32_t level, const IRect& rect);
void ZnMapScrollLevel(ZoneMap* map, uint32_t level, int32_t cx, int32_t cy);
void ZnMapRefresh(ZoneMap* map);
void ZnMapFollowEye(ZoneMap* map, const MathVec3& eye, const MathVec3& target);
void ZnMapGetPlacements(ZoneMap* map, uint32_t minLevel, uint32_t flag, Array<ZnPlacement>* out);
float ZnPropInitOpacity(const ZoneMap* map, const Prop& prop);
// The distance where a prop starts to fade: its layer's, or its model's view distance when
// that is finite and larger.
float ZnPropFadeStart(const Prop& prop);
// The opacity at squared distance d2 past the fade start, falling to 0 at the radius.
float ZnPropFadeOut(float radius, float fadeStart, float d2);

// Population (ZnZonePop.cpp).
float ZnNoise(int32_t i, int32_t j, float f);
void ZnPopulate(ZoneSet* set, uint32_t level, int32_t x, int32_t y);
// Appends to m_reusableZoneArray, once each and in filing order, the zones linked into the
// partition cell (column, row), rows counted down from the map's upper edge; without a
// partition, every zone whose bounds meet that cell's rectangle, in zone order.
void ZnPartitionCollectZones(ZoneSet* set, int32_t column, int32_t row);
void ZnZoneSetSetPlacementExport(ZoneSet* set, Array<ZnPlacement>* out, uint32_t skipZeroRadius);
void ZnPropOrient(const TrnTerrain* terrain, const MathVec2& point, const MathVec3& normal, uint32_t flags, float angle,
                  Prop* prop);
uint32_t ZnPlacementTest(ZoneSet* set, const MathVec2& point, float radius, float altitude, uint32_t flags,
                         MathVec3* normal);

extern const float ZN_NOISE_TABLE[16][16];

}  // namespace IZones

namespace IZones {

// The bounded read cursor of the chunk readers: each take returns the current position and
// advances, or returns null and stays when fewer bytes remain before the end.
struct ZnCursor {
    const uint8_t* pos;
    const uint8_t* end;
};
const uint8_t* ZnCursorTakeBytes(ZnCursor* c, uint64_t n);
inline const uint8_t* ZnCursorTake4(ZnCursor* c) { return ZnCursorTakeBytes(c, 4); }
inline const uint8_t* ZnCursorTakeDwords(ZnCursor* c, uint64_t n) { return ZnCursorTakeBytes(c, 4 * n); }
// A little-endian u32 into *out; false (nothing read) when it does not fit.
bool ZnTakeU32(ZnCursor* c, uint32_t* out);

constexpr uint32_t ZONES_SIGNATURE = 0x59220320;
constexpr uint32_t ZONES_VERSION = 10;
enum : uint32_t { ZN_TAG_DEFS = 1, ZN_TAG_COVER_TEXTURES = 2, ZN_TAG_ZONES = 3, ZN_TAG_COVERAGE = 4, ZN_TAG_END = 255 };

// The parts of a zones object, made and freed together (ZnApi.cpp).
void ZnZonesInit(ZnZones* zones, const MathRect& mapRect, uint32_t mapValue, bool runtime);
void ZnZonesDestroy(ZnZones* zones);
// Reads the Bloated chunk into fresh zones; false (logged) when a step fails (ZnDataImport.cpp).
bool ZnImport(ZnZones* zones, uint32_t bytes, const void* data, const char16_t* deps);
// Appends the Bloated form of a Stripped chunk; false when a step fails (ZnDataBloat.cpp).
bool ZnBloatData(const MathRect& mapRect, uint32_t bytes, const void* data, Array<uint8_t>* out);

}  // namespace IZones

// Line of sight on a map: the convex sight solids of props and zone placements, filed in a
// 2-D tree over the map that the Sight chunk stores, and the ray and swept-sphere queries
// over it, with keyed placements (gates) switched between two states. Game thread: every
// query writes the set's stamps.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Services/MsMap.h"

struct MsProgress;

constexpr uint32_t SIGHT_SIGNATURE = 0x53474854;  // "THGS"
constexpr uint32_t SIGHT_VERSION = 2;
constexpr uint32_t SIGHT_PLACEMENT_BYTES = 56;
constexpr uint32_t SIGHT_NO_KEY = 0xFFFFFFFF;

// Solid flags.
constexpr uint32_t SIGHT_SOLID_STATE1 = 0x1;  // present only while its placement's state is 1
constexpr uint32_t SIGHT_SOLID_STATE2 = 0x2;  // present only while the state is 2
constexpr uint32_t SIGHT_SOLID_CLASSES = 0xC;
constexpr uint32_t SIGHT_SOLID_CLASS_DEFAULT = 0x8;

struct StPlacement {
    uint32_t model;     // byte offset of its model in the model bytes
    float rows[3][4];   // world to model: model coordinate = a x + b y + c z + t
    uint32_t key;       // SIGHT_NO_KEY when none
};

// The bytes of an imported chunk, checked once at import so that the queries may walk them
// without bounds checks: every node, placement index, model and solid lies inside, and a
// child node lies after its parent.
struct SightData {
    std::vector<uint8_t> nodes;
    std::vector<StPlacement> placements;
    std::vector<uint8_t> models;
    std::unordered_map<uint32_t, uint32_t> keys;  // key to placement index, the first one
    uint32_t refCount = 0;
};

struct SightSet {
    uint32_t navWords[4];
    SightData* data;
    std::vector<uint32_t> stamps;
    std::vector<uint32_t> states;
    uint32_t queryCounter;
};

// Create never fails and blocks nothing. Import: null (logged) for a chunk it cannot use.
// Bloat appends the bloated chunk built from the props (without flag 0x80) and the zone
// placements whose models carry sight solids.
SightSet* SightCreate(const uint32_t navWords[4], const MapParams* params);
SightSet* SightImport(const uint32_t navWords[4], const MapParams* params, uint32_t bytes, const void* data);
bool SightBloat(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data, PropsSet* props,
                ZnZones* zones, MsProgress* progress, Array<uint8_t>* out);
void SightDestroy(SightSet* sight);

// The tree, placement and model bytes of the bloated chunk (the body of tags 0, 1, 2).
void SightBuild(PropsSet* props, ZnZones* zones, const MathRect& rect, Array<uint8_t>* nodes,
                Array<uint8_t>* placements, Array<uint8_t>* models);

// 1 when a solid of the classes in mask (0x4, 0x8; 0 means 0x8) blocks the segment from
// `from` to `to`, swept by a sphere when radius > 0; *fraction gets the nearest hit along
// it (1.0 when none).
int SightTest(SightSet* sight, const float from[3], const float to[3], uint32_t mask, float* fraction, float radius);
inline int SightLineTest(SightSet* sight, const float p[3], const float q[3], uint32_t mask, float* fraction,
                         float radius) {
    return SightTest(sight, p, q, mask, fraction, radius);
}
// The placement of that key takes the state (1 and 2 switch the solids flagged 0x1 and 0x2
// on; 0 both off). An unknown key changes nothing.
void SightSetPlacementState(SightSet* sight, uint32_t key, uint32_t state);

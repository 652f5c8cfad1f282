// The input of a map's path build gathered from the terrain's walkable outline, the map's
// own pathing outlines and the walkable props, then every path map built in map order into
// the Path chunk's planes. Runs only while a map's Path chunk is bloated. Game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Path/PathBuild.h"

struct MsProgress;

// A pathing record (24 bytes as the map's outlines and the props' outline vertices carry it).
struct PathRecord {
    float x, y, z;
    uint32_t map;  // low 16 bits used
    uint32_t flags;
    uint16_t portalId;
    uint16_t targetMap;
};
constexpr uint32_t PATH_RECORD_SEED = 1;
constexpr uint32_t PATH_RECORD_BREAK = 2;
constexpr uint32_t PATH_RECORD_PORTAL = 4;
constexpr uint32_t PATH_RECORD_CROSS_A = 8;
constexpr uint32_t PATH_RECORD_CROSS_B = 0x10;

// Start points must lie strictly within this of the origin.
constexpr float PATH_START_LIMIT = 131071.0f;

// The ground's height samples as the terrain flood reads them.
struct PathGround {
    uint32_t width, height;
    const float* heights;  // width x height, row 0 at the rectangle's top
};

struct PathInput {
    std::vector<PathSegment> segments;
    std::vector<PathPortalInput> portals;
    std::vector<PathSeed> seeds;
    std::vector<uint16_t> propIndex;  // one per prop plane, entry 0 for the ground
};

// Gathers the whole input: records and line pairs of the map (map 0) and of the props, the
// terrain flood's segments, the start points as seeds of map 0. False, with a log line, for
// a flood that fails or yields no segment, and for start points out of range.
bool PathDataCollect(uint32_t settingsTop, const MathRect& rect, uint32_t settings, uint32_t startCount,
                     const float* startPoints, const PathGround& ground, const std::vector<PathRecord>& records,
                     const std::vector<MathVec2>& linePoints, const std::vector<uint16_t>& propOwners,
                     MsProgress* progress, PathInput* input);
// The seed a start point gives: rounded, then snapped toward zero to a multiple of 4.
void PathDataStartSeed(float x, float y, PathSeed* seed);
void PathDataAddRecords(uint32_t count, const PathRecord* records, PathInput* input);
// Builds every path map and writes them after a u32 map count. False, with a log line, when
// one fails, when a map index between two maps has no segment, or when fewer maps were
// built than the prop index list names.
bool PathDataBuildMaps(uint32_t stage, const PathInput& input, MsProgress* progress, Array<uint8_t>* out);

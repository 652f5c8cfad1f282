// The trapezoid path finder of a map: its path data read from the map's Path chunk, and
// the entry points the map front end calls. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Map/Services/MsMap.h"

HANDLE_TYPE(HGrModel);  // access key 'grmd'

struct MsProgress;
struct PathState;

// A path without planes, keeping its start points (pairs of f32 x, y). Fatal: start points
// missing for a non-zero count ("!startCount || startPoints"). Never null.
PathState* PathCreate(const uint32_t mapGuid[4], uint32_t startCount, const float* startPoints);
// Reads the bloated Path chunk. Null, with a log line, for data it cannot use: short or
// mismatching sub-chunks and out-of-range indices alike; nothing partial survives.
// Fatal: data missing for a non-zero length ("bloatData || !bloatDataLength"), a fast-save
// sequence.
PathState* PathDataImport(const uint32_t mapGuid[4], uint32_t bytes, const void* data, MsProgress* progress);
// Appends the bloated chunk: every path map built from the terrain flood, the map's own
// outlines (collision) and the props' outlines; the zone placements' obstacle grid; the
// stored checksum compared. False (logged) when the data cannot make a path.
bool PathDataBloat(uint32_t level, const MapParams* params, uint32_t flags, uint32_t bytes, const void* data,
                   TrnTerrain* terrain, PropsSet* props, ZnZones* zones, CollData* collision, MsProgress* progress,
                   Array<uint8_t>* out);
void PathFree(PathState* path);  // fatal: null ("path")

// False when the chunk says the path data no longer matches what it was built from.
bool PathDataIsCurrent(const PathState* path);
// The plane of a prop's walkable layer; 0 (never a prop's plane) when there is none.
uint32_t PathGetMapForProp(const PathState* path, uint32_t propIndex, uint32_t layer);
// Fatal: a plane index at or past the count ("index < m_count").
void PathSetMapDisabled(PathState* path, uint32_t map);
void PathSetMapEnabled(PathState* path, uint32_t map);
// The prop a plane belongs to: -1, -1 for the ground. A plane index at or past the count
// (plane numbers come from the server) is logged and answers -1, -1. Fatal: a null out
// pointer ("propIndex && propLayer").
void PathGetProp(const PathState* path, uint32_t map, int32_t* propIndex, int32_t* propLayer);

// --- Queries of the map front end --------------------------------------------------------
// Positions are PathPosition records (Engine/Map/Path/PathData.h); only their x, y and map
// are read.
struct PathPosition;
struct MathVec2;

// The map rectangle that direction walks may end near (1024 units around it).
void PathSetMapRect(PathState* path, const MathRect& rect);
// A path from start toward goal whose cost stays below limit: at most maxCount points, the
// start not among them, the last the goal or what stands for it; *count 0 when the start
// is off the path data. Fatal: null out pointers ("pathArray", "pathCount"), maxCount 0.
void PathQueryFind(PathState* path, const PathPosition& start, const PathPosition& goal, float limit,
                   uint32_t maxCount, uint32_t* count, PathPosition* points);
// Walks from start along the unit direction for limit units: mode 1 stops at a wall, mode
// 0 slides along walls. False, with count 0, when a walk limit was exceeded.
bool PathQueryDirection(PathState* path, const PathPosition& start, const MathVec2& direction, float limit,
                        uint32_t mode, uint32_t maxCount, uint32_t* count, PathPosition* points);
// Located exactly where it is and outside every static obstacle circle.
bool PathIsWalkable(PathState* path, const MathRect& mapRect, const PathPosition& position);
// Located exactly or within 50 units.
bool PathIsNearPathData(PathState* path, const PathPosition& position);
// The hit parameter of a disc moving from origin along direction against the static
// obstacles within clip; +infinity when none. Fatal: null out pointers ("obstacleCenter",
// "obstacleRadius").
float PathQueryObstacle(PathState* path, const MathRect& mapRect, const MathVec2& origin, const MathVec2& direction,
                        float discRadius, const MathRect& clip, MathVec2* centre, float* radius);

// --- Debug aids ----------------------------------------------------------------------------
// The walkable tiles of the ground: 96-unit tiles over the map rectangle, columns x rows
// bytes into *tileMap, 0 where a trapezoid of path map 0 covers the tile and 1 elsewhere
// (all 1 for a path without path maps). False, with nothing written, for a rectangle of more than 2^24 tiles. Fatal: null
// out pointers ("tileDims", "tileMap").
bool PathBuildTileMap(const PathState* path, uint32_t tileDims[2], Array<uint8_t>* tileMap);
// The terrain's altitude under a point of the map (the map front end answers it).
using PathAltitudeFunc = float (*)(const MathVec2& point);
// Builds the debug model when the path has none, else closes it. The model shows the outline
// of path map 0 as walls 10 units high standing on the terrain, and a sphere (16 rings) of
// each static obstacle circle's radius, centred 100 units below the ground at its centre, in
// one colour (ARGB); a path without planes gets none.
void PathToggleDebugModel(PathState* path, uint32_t colour, PathAltitudeFunc altitude);
// Appends the debug model, when there is one, to the map's models to draw.
void PathAddDebugModel(const PathState* path, Array<HGrModel>* models);

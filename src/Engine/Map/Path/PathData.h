// The path data of a map as the queries read it: planes (path maps) of trapezoids with
// their neighbour links, the point-location graph of each plane, the portals that join
// planes, the static obstacle grid and the prop-to-plane table; and the path object that
// holds that data with the per-search tables. Game thread.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Services/IdCache.h"

HANDLE_TYPE(HGrModel);  // access key 'grmd'

constexpr uint32_t PATH_SIGNATURE = 0xEEFE704C;
constexpr uint32_t PATH_VERSION = 12;
constexpr uint32_t PATH_SEQUENCE_FAST_SAVE = 0xFFFFFFFF;
constexpr uint16_t PATH_PORTAL_NONE = 0xFFFF;
constexpr uint8_t PATH_PORTAL_NO_SEARCH = 4;  // the search does not cross this portal
constexpr uint32_t PATH_MAP_DISABLED = 1;     // run-time plane flag: its portals are not entered

// Bases of the child references of the stored query nodes.
constexpr uint32_t FIRST_X_NODE_INDEX = 0;
constexpr uint32_t FIRST_Y_NODE_INDEX = 0x40000000;
constexpr uint32_t FIRST_SINK_NODE_INDEX = 0x80000000;
constexpr uint32_t PATH_NODE_REF_NONE = 0xFFFFFFFF;

enum PathNodeKind : uint32_t { X_NODE = 0, Y_NODE = 1, SINK_NODE = 2, PATH_NODE_KINDS = 3 };

// Horizontal top and bottom edges; top y >= bottom y and each edge's right x >= its left x.
struct PathTrapezoid {
    uint32_t serial;  // over all planes in reading order: indexes the search tables
    PathTrapezoid* above[2];
    PathTrapezoid* below[2];
    uint16_t portalLeft;  // index into the plane's portals, PATH_PORTAL_NONE for none
    uint16_t portalRight;
    float topLeftX, topRightX, topY;
    float bottomLeftX, bottomRightX, bottomY;
};

// One node of a plane's point-location graph. X node: the segment from (x, y) along
// (dx, dy), children left and right. Y node: the point (x, y), children above and below.
// Sink: the trapezoid.
struct PathQueryNode {
    uint32_t kind;  // PathNodeKind
    uint32_t id;    // 1, 2, 3 ... over all planes: the key of the buffered location's cache
    float x, y, dx, dy;
    PathQueryNode* child[2];  // X: left, right; Y: above, below
    PathTrapezoid* trapezoid;
};

struct PathPortal {
    int16_t ownMap;
    uint16_t targetMap;
    uint8_t flags;  // bits 0-1 the build's crossing directions, PATH_PORTAL_NO_SEARCH
    PathPortal* pair;
    uint32_t trapezoidCount;
    PathTrapezoid** trapezoids;  // into the plane's reference list
};

struct PathMap {
    int32_t propIndex = -1;  // -1 for the ground (path map 0)
    int32_t propLayer = -1;
    std::vector<MathVec2> seeds;
    std::vector<PathTrapezoid> trapezoids;
    std::vector<PathQueryNode> xNodes;
    std::vector<PathQueryNode> yNodes;
    std::vector<PathQueryNode> sinks;
    std::vector<PathTrapezoid*> references;
    std::vector<PathPortal> portals;
    PathQueryNode* root = nullptr;
    std::vector<MathVec2> vertices;  // only while the plane is read
};

struct PathObstacleCircle {
    float x, y, radius;
};
struct PathObstacleCell {
    uint32_t count;
    uint32_t first;  // index of the cell's first circle
};
// 1024-unit cells over the map rectangle, row 0 at the top; a circle is stored in every
// cell it was registered in.
struct PathObstacleGrid {
    uint32_t columns = 0;
    uint32_t rows = 0;
    std::vector<PathObstacleCell> cells;
    std::vector<PathObstacleCircle> circles;
};

struct PathStaticData {
    uint32_t mapGuid[4];
    std::vector<PathMap> map;
    PathObstacleGrid obstacles;
    std::unordered_map<uint32_t, uint32_t> propToMap;  // layer | propIndex << 16 -> map index
    std::vector<MathVec2> startPoints;
    uint32_t trapezoidTotal = 0;
    uint8_t rebuildMismatch = 0;
};

// A position on the path data; trapezoid null when not located.
struct PathPosition {
    float x, y;
    uint32_t map;
    PathTrapezoid* trapezoid;
};

namespace IPath {
struct PathNode;
struct PathSearch;
}  // namespace IPath

struct PathCrossing {
    float x, y, dx, dy;
    uint32_t map;
    PathTrapezoid* trapezoid;
};

struct PathState {
    PathStaticData* staticData = nullptr;
    std::vector<uint32_t> mapFlags;                      // one per plane: PATH_MAP_DISABLED
    std::vector<IPath::PathNode*> nodeOfTrapezoid;       // by trapezoid serial, during a search
    IdCache nodeCache;                                   // query-node ids of one buffered location
    IPath::PathSearch* search = nullptr;                 // queue and node pool
    uint32_t perturbCounter = 0;
    std::vector<PathCrossing> crossings;                 // portal crossings of the path being pulled
    std::vector<const PathQueryNode*> stack;             // work stack of point location
    std::vector<uint8_t> trapezoidBytes;                 // one per trapezoid serial
    MathRect mapRect = {-3.0e38f, -3.0e38f, 3.0e38f, 3.0e38f};  // where direction walks may end
    HGrModel debugModel = nullptr;                       // the debug outline model, null none
};

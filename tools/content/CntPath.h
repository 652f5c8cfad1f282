// The bloated Path chunk, written field by field from its parts as they are stored: indices
// and references exactly as given (none checked), so that tests can also write broken
// chunks. Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "CntBytes.h"

constexpr uint32_t CNT_PATH_SIGNATURE = 0xEEFE704C;
constexpr uint32_t CNT_PATH_VERSION = 12;
// Child references of the query nodes: an X node's index as it is, a Y node's and a sink's
// above these bases; CNT_PATH_NONE for no child.
constexpr uint32_t CNT_PATH_Y = 0x40000000;
constexpr uint32_t CNT_PATH_SINK = 0x80000000;
constexpr uint32_t CNT_PATH_NONE = 0xFFFFFFFF;
constexpr uint16_t CNT_PATH_NO_PORTAL = 0xFFFF;

struct CntPathTrapezoid {
    int32_t above[2] = {-1, -1};  // trapezoid indices within the plane, -1 none
    int32_t below[2] = {-1, -1};
    uint16_t portalLeft = CNT_PATH_NO_PORTAL;
    uint16_t portalRight = CNT_PATH_NO_PORTAL;
    float topY, bottomY, topLeftX, topRightX, bottomLeftX, bottomRightX;
};
struct CntPathXNode {
    uint32_t start, end, left, right;  // vertex indices, child references
};
struct CntPathYNode {
    uint32_t vertex, above, below;
};
struct CntPathPortal {
    uint16_t trapezoidCount, first, targetMap, id;
    uint8_t flags;
};
struct CntPathPoint {
    float x, y;
};
// One plane. The header's counts are the sizes of the lists.
struct CntPathMap {
    std::vector<CntPathPoint> seeds;
    std::vector<CntPathPoint> vertices;
    std::vector<CntPathTrapezoid> trapezoids;
    uint8_t rootKind = 2;  // 0 X node, 1 Y node, 2 sink: the first of that list
    std::vector<CntPathXNode> xNodes;
    std::vector<CntPathYNode> yNodes;
    std::vector<uint32_t> sinks;       // trapezoid indices
    std::vector<uint32_t> references;  // trapezoid indices
    std::vector<CntPathPortal> portals;
};
struct CntPathCell {
    uint8_t count;
    uint16_t first;
};
struct CntPathCircle {
    float x, y, radius;
};
struct CntPathData {
    uint32_t sequence = 1;
    std::vector<CntPathPoint> startPoints;
    std::vector<CntPathMap> maps;
    std::vector<uint16_t> props;  // one per plane, the ground's first
    uint16_t columns = 0, rows = 0;
    std::vector<CntPathCell> cells;  // columns x rows, row 0 at the top
    std::vector<CntPathCircle> circles;
    uint32_t checksum = 0;
    uint8_t mismatch = 0;
};

// The whole bloated chunk: the 12-byte header, tags 7, 8 (the planes), 12, 13, 14 and 255.
// The seeds' length field holds 16 bytes a seed, twice the payload, as the format has it.
void CntPathBloatedEncode(const CntPathData& data, CntBytes* out);

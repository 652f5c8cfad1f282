// Small path data written with the content tool's Path chunk writer: a square with a hole,
// two cells split by one query node, two planes joined by a portal pair, a triangle, and
// single-trapezoid planes to stack; and the import of any of them.
#pragma once

#include <cstdint>
#include <vector>

#include "CntPath.h"
#include "Engine/Map/Path/PathData.h"

CntPathTrapezoid PathFxTrapezoid(float topY, float bottomY, float topLeftX, float topRightX, float bottomLeftX,
                                 float bottomRightX);
// The rectangle [x0, x1] x [y0, y1] as one trapezoid that is the plane's root sink.
CntPathMap PathFxRectPlane(float x0, float y0, float x1, float y1);
// The square [0, 300]^2 without the hole [100, 200]^2: trapezoids 0 (y 0-100), 1 (left of
// the hole), 2 (right of it) and 3 (y 200-300), under a graph that leaves the outside and
// the hole without a trapezoid.
CntPathMap PathFxHolePlane();
// [0, 100]^2 cut by one root node: a Y node at (50, 50) (trapezoid 0 above, 1 below) or an
// X node along x = 50 (0 left, 1 right).
CntPathMap PathFxTwoCellPlane(uint8_t rootKind);
// Plane 0 [0, 100]^2 and plane 1 [100, 200] x [0, 100], joined by portal id 7 (the right
// side of the first, the left side of the second); plane 1 belongs to prop 42.
CntPathData PathFxPortalData();
// One plane of data with the ground's prop entry.
CntPathData PathFxData(CntPathMap plane);

std::vector<uint8_t> PathFxBytes(const CntPathData& data);
PathState* PathFxImport(const CntPathData& data);  // null when the import fails

// An imported path freed with the holder, and the points of its last query.
struct PathFxPath {
    PathState* path;
    std::vector<PathPosition> points;
    explicit PathFxPath(const CntPathData& data) : path(PathFxImport(data)) {}
    ~PathFxPath();
    PathFxPath(const PathFxPath&) = delete;
    PathFxPath& operator=(const PathFxPath&) = delete;
    // The index of a trapezoid within its plane, -1 for none.
    int Index(const PathTrapezoid* t, uint32_t map = 0) const {
        return t ? (int)(t - path->staticData->map[map].trapezoids.data()) : -1;
    }
};

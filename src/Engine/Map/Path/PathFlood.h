// The walkable ground of a map for its path build: the terrain's triangles classed by
// slope, flooded from the map's start points, and the outline of what the flood reached
// traced, simplified and turned into the pathing segments of path map 0; and the walkable
// tile map drawn from a built ground plane. Game thread (map bloat, debug overlay).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Engine/Map/Path/PathBsp.h"

struct PathState;

enum PathFloodFlags : uint32_t {
    FLOOD_WALKABLE = 0,
    FLOOD_BLOCKED = 1,
    FLOOD_STEEP = 2,
    FLOOD_CLASS = 3,
    FLOOD_REACHED = 4,
    FLOOD_PROTECTED = 0x10,
    FLOOD_DETAIL = 0x20,
    FLOOD_LOOP_END = 0x40,  // outline list: closes a loop
};

struct PathFloodTriangle {
    float angle;  // slope in radians, 0 flat
    uint32_t flags;
};

// An outline vertex in world units with the flags of the reached triangle it came from.
struct PathTraceVertex {
    float x, y;
    uint32_t flags;
};

namespace IPath {
struct TraceEdge {
    int32_t x0, y0, x1, y1;  // grid vertices (column, row)
    uint32_t kind;
    uint32_t triangle;
    bool live;
};
}  // namespace IPath

// The cell grid: (w + 2) x (h + 2) cells of 96 units whose top-left corner is (x0 - 96,
// y1 + 96), two triangles a cell (upper-left, then lower-right), the outermost ring blocked.
class CPathFlood {
public:
    // False (with a log line) for a grid too small or too large to hold.
    bool Init(uint32_t settingsTop, uint32_t width, uint32_t height, const float* heights, float x0, float y1,
              bool seaLevel);
    void BlockLines(uint32_t pointCount, const float* points);
    void ProtectStarts(uint32_t count, const float* points);
    // False for a point outside the cell grid.
    bool PointToTriangle(float x, float y, uint32_t* triangle) const;
    // Floods from the triangle, then collects the outline edges of everything reached.
    void Fill(uint32_t triangle);
    // Traces every outline loop into outline (vertices, each loop closed by an end
    // marker); false when the edges do not close up.
    bool Trace(std::vector<PathTraceVertex>* outline);
    // Whether the straight walk from a to b over the cells meets a protected triangle.
    bool WalkMeetsProtected(float ax, float ay, float bx, float by) const;

    uint32_t Columns() const { return m_columns; }
    uint32_t Rows() const { return m_rows; }
    uint32_t PerRow() const { return 2 * m_columns; }
    float Left() const { return m_left; }
    float Top() const { return m_top; }
    PathFloodTriangle& Triangle(uint32_t column, uint32_t row, uint32_t lower) {
        return m_triangles[row * PerRow() + 2 * column + lower];
    }
    const std::vector<PathFloodTriangle>& Triangles() const { return m_triangles; }

private:
    void Protect(uint32_t column, uint32_t row);
    void AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t kind, uint32_t triangle);
    static uint64_t EdgeKey(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    uint32_t m_columns = 0, m_rows = 0;
    uint32_t m_width = 0, m_height = 0;
    float m_left = 0, m_top = 0;
    float m_stepLimit = 0;
    std::vector<PathFloodTriangle> m_triangles;
    std::vector<uint32_t> m_queue;
    std::vector<IPath::TraceEdge> m_edges;  // insertion order
    std::unordered_map<uint64_t, uint32_t> m_edgeTable;
    uint32_t m_edgesLive = 0;
};

// Appends the ground's segments (map 0) to segments and shuffles the whole list with a
// fixed seed. heights: width x height samples, row-major, 96 units apart, sample (0, 0)
// at (x0, y1). Start points and line points are f32 pairs; the line points are taken two
// by two. False, with a log line, for start points outside the cell grid and for grids
// that cannot be held.
bool PathFloodTerrain(uint32_t settingsTop, uint32_t width, uint32_t height, const float* heights, float x0,
                      float y1, bool seaLevel, uint32_t startCount, const float* startPoints,
                      uint32_t linePointCount, const float* linePoints, std::vector<PathSegment>* segments);
// Simplifies one closed loop in place: the new vertex count, 0 when the loop is dropped.
uint32_t PathFloodSimplify(const CPathFlood& grid, uint32_t count, PathTraceVertex* vertices);
// Every pair of consecutive vertices of each loop becomes a segment of map 0.
void PathFloodAddSegments(uint32_t count, const PathTraceVertex* outline, std::vector<PathSegment>* segments);
// The fixed-seed shuffle of the build's insertion order.
void PathFloodShuffle(std::vector<PathSegment>* segments);
// Clears the bytes of the tiles that path map 0's trapezoids cover: columns x rows bytes
// (dims), row 0 at y1, column 0 at x0. A path without path maps leaves them all.
void PathFloodTileMap(const PathState* path, float x0, float y1, const uint32_t dims[2], uint8_t* tiles);

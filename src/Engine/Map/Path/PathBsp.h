// The segment crossing tree of one path map's build: a binary space partition of the
// segments inserted so far, asked for each new segment where it meets them. Only the new
// segment is split; collinear stretches it shares with earlier segments are cut away.
// Lives while one map's segments are inserted. Game thread (map bloat).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

struct PathPointD {
    double x, y;
};
inline bool operator==(const PathPointD& a, const PathPointD& b) { return a.x == b.x && a.y == b.y; }

// A pathing segment: start is the end with the greater (y, x); vector = end - start.
struct PathSegment {
    PathPointD start, end, vector;
    uint16_t map;
    uint16_t portal;  // PATH_PORTAL_NONE when the segment carries no portal
};

// A parameter along the new segment and whether the point there is a new vertex.
struct PathSplit {
    double t;
    uint32_t isNew;
};

namespace IPath {
struct BspNode {
    PathPointD start, end, vector;
    uint32_t portal;
    BspNode* child[2];  // negative side, positive side
};
struct RangeEntry {
    double low, high;
};
}  // namespace IPath

class CPathBsp {
public:
    explicit CPathBsp(uint32_t map) : m_map(map) {}
    // *splits (emptied first) gets the sorted parameters where the segment is split; empty
    // when earlier segments cover it wholly, and the tree is then unchanged. Otherwise
    // *clipped (the segment without its covered ends) has been inserted.
    void SplitSegment(const PathSegment& segment, PathSegment* clipped, std::vector<PathSplit>* splits);
    uint32_t Map() const { return m_map; }

private:
    void AddRange(double low, double high);
    IPath::BspNode* NewNode(const PathSegment& segment);

    IPath::BspNode* m_root = nullptr;
    uint32_t m_map;
    std::deque<IPath::BspNode> m_nodes;  // the pool: freed with the tree
    std::vector<IPath::RangeEntry> m_ranges;  // sorted, disjoint
    std::vector<IPath::BspNode**> m_empty;
    std::vector<IPath::BspNode*> m_stack;
    std::vector<PathSplit> m_entries;
};

CPathBsp* PathBspCreate(uint32_t map);
void PathBspDestroy(CPathBsp* bsp);

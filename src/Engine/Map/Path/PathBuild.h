// The build of one path map: the trapezoid decomposition of the plane's pathing segments
// with its point-location structure, cut down to the area the seeds reach, its portals
// tagged, and written as the per-map block of the bloated Path chunk. Runs only while a
// map's Path chunk is bloated. Game thread.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Path/PathBsp.h"

struct MsProgress;

// A portal record as collected for the build.
struct PathPortalInput {
    uint16_t ownMap;
    uint16_t targetMap;
    uint16_t portalId;
    uint8_t flags;  // crossing directions 1 and 2
};
struct PathSeed {
    double x, y;
    uint16_t map;
};

// The vertical extent of each portal side built so far, keyed by portal id | map << 16;
// one table for all maps of one path data build, so later maps clip against earlier ones.
struct PathBuildLink {
    PathPointD top, bottom;
};
struct PathBuildLinkTable {
    std::unordered_map<uint32_t, PathBuildLink> entries;
};
PathBuildLinkTable* PathBuildLinkTableCreate();
void PathBuildLinkTableDestroy(PathBuildLinkTable* table);

// Builds the map from its segments (map index, portal index into its own portal records)
// and writes its ten sub-chunks to out. False, with a log line, when the map could not be
// built: the seeds reach nothing or an unbounded area, a portal lies on both sides, a
// portal side holds 1024 trapezoids or more, or the segments cross too often.
bool PathBuildMap(uint32_t stage, uint32_t mapIndex, uint32_t segmentCount, const PathSegment* segments,
                  uint32_t portalCount, const PathPortalInput* portals, uint32_t seedCount, const PathSeed* seeds,
                  MsProgress* progress, PathBuildLinkTable* links, Array<uint8_t>* out);

constexpr double PATH_BUILD_NEAR = 0.01;
inline bool PathBuildNearlyEqual(double a, double b) { return a - b <= PATH_BUILD_NEAR && b - a <= PATH_BUILD_NEAR; }

namespace IPath::IBuild {

enum QueryFlags : uint8_t {
    NODE_REACHED = 1,
    NODE_DEAD = 2,
    NODE_FLAT_SEEN = 4,
    NODE_NUMBERED = 8,
    NODE_PRUNE_SEEN = 0x10,
    NODE_DEAD_DONE = 0x20,  // the dead test has run on it
    NODE_QUEUED = 0x40,     // waiting for deletion
};

struct QueryNodeContainer;

struct Trapezoid {
    uint32_t id;
    uint32_t outputIndex;
    Trapezoid* above[2];
    Trapezoid* below[2];
    uint16_t portalLeft, portalRight;
    const PathSegment* left;  // pieces; null when unbounded on that side
    const PathSegment* right;
    double topLeftX, topRightX;
    PathPointD top;
    double bottomLeftX, bottomRightX;
    PathPointD bottom;
    QueryNodeContainer* sink;
    Trapezoid* prev;
    Trapezoid* next;
};

struct QueryNodeContainer {
    uint8_t kind;  // PathNodeKind
    uint8_t flags;
    uint32_t id;
    Trapezoid* trapezoid;  // sink
    PathPointD point;      // Y node
    PathSegment segment;   // X node: the clipped input segment
    QueryNodeContainer* child[2];  // Y: above, below; X: left, right
};

enum PortalSide { SIDE_LEFT = 0, SIDE_RIGHT = 1, SIDE_COUNT = 2 };

struct PortalRecord {
    uint16_t targetMap = 0;
    uint16_t portalId = 0;
    uint8_t flags = 0;
    std::vector<Trapezoid*> tags[SIDE_COUNT];
    uint32_t count[SIDE_COUNT] = {0, 0};
    uint32_t first[SIDE_COUNT] = {0, 0};
};

// A fixed-capacity pool: objects stay in place until the pool goes.
template <typename T>
class Pool {
public:
    T* New() {
        ++m_live;
        if (!m_free.empty()) {
            T* t = m_free.back();
            m_free.pop_back();
            *t = T{};
            return t;
        }
        return &m_items.emplace_back();
    }
    void Free(T* t) {
        --m_live;
        m_free.push_back(t);
    }
    uint32_t Live() const { return m_live; }

private:
    std::deque<T> m_items;
    std::vector<T*> m_free;
    uint32_t m_live = 0;
};

struct VertexKey {
    double x, y;
    bool operator==(const VertexKey& o) const { return x == o.x && y == o.y; }
};
struct VertexKeyHash {
    size_t operator()(const VertexKey& k) const;
};
VertexKey PathBuildVertexKey(const PathPointD& p);

}  // namespace IPath::IBuild

class CPathBuild {
public:
    using Trapezoid = IPath::IBuild::Trapezoid;
    using QueryNode = IPath::IBuild::QueryNodeContainer;

    CPathBuild();
    ~CPathBuild();
    CPathBuild(const CPathBuild&) = delete;
    CPathBuild& operator=(const CPathBuild&) = delete;

    bool Build(uint32_t mapIndex, uint32_t segmentCount, const PathSegment* segments, uint32_t portalCount,
               const PathPortalInput* portals, uint32_t seedCount, const PathSeed* seeds, MsProgress* progress,
               PathBuildLinkTable* links);
    void InsertSegments(uint32_t count, const PathSegment* segments, MsProgress* progress);
    void InsertSegment(const PathSegment& segment);
    Trapezoid* Locate(const PathPointD& p) const;
    Trapezoid* SplitAtPoint(Trapezoid* t, const PathPointD& p);

    // Finishing.
    bool RemoveFlat();
    void MarkReachable();
    bool MarkDead();  // false when the root is dead
    void PruneDead();
    void TagPortals();

    // Output.
    bool Write(uint32_t stage, Array<uint8_t>* out);

    // What tests read.
    Trapezoid* First() const { return m_first; }
    QueryNode* Root() const { return m_root; }
    uint32_t TrapezoidCount() const { return m_trapezoids.Live(); }
    bool Failed() const { return m_failed; }
    const std::vector<IPath::IBuild::PortalRecord>& Portals() const { return m_portals; }
    const std::vector<Trapezoid*>& References() const { return m_references; }
    uint32_t VertexCount() const { return (uint32_t)m_vertices.size(); }

private:
    struct Crossed {
        Trapezoid* orig;
        Trapezoid* left;
        Trapezoid* right;
    };
    void Fail(const char* what);
    Trapezoid* NewTrapezoid();
    void FreeTrapezoid(Trapezoid* t);
    QueryNode* NewNode(uint8_t kind);
    QueryNode* NewSink(Trapezoid* t);
    void AddVertex(const PathPointD& p);
    bool InsertPiece(const PathSegment& piece, const PathSegment& clipped);
    bool CollectCrossed(const PathSegment& piece, const PathSegment& clipped, Trapezoid* bottom);
    bool SplitAlong(const PathSegment* piece);
    void LinkBottom(const Crossed& c);
    void LinkTop(const Crossed& c);
    void ReplaceCrossed(const PathSegment& clipped);
    void MergeInto(Trapezoid* into, Trapezoid* from);
    Trapezoid* ClipPortalSide(uint32_t portal, int side, Trapezoid* t);
    void GatherPortalSide(IPath::IBuild::PortalRecord* record, int side);

    uint32_t m_map = 0;
    bool m_failed = false;
    std::vector<PathPointD> m_seeds;
    std::vector<IPath::IBuild::PortalRecord> m_portals;
    std::vector<Trapezoid*> m_references;
    QueryNode* m_root = nullptr;
    IPath::IBuild::Pool<QueryNode> m_nodes;
    IPath::IBuild::Pool<Trapezoid> m_trapezoids;
    uint32_t m_nodeCounter = 0;
    uint32_t m_trapezoidCounter = 0;
    Trapezoid* m_first = nullptr;
    Trapezoid* m_last = nullptr;
    std::unordered_map<IPath::IBuild::VertexKey, uint32_t, IPath::IBuild::VertexKeyHash> m_vertexIndex;
    std::vector<IPath::IBuild::VertexKey> m_vertices;  // in the order they entered
    CPathBsp* m_bsp = nullptr;
    std::vector<PathSplit> m_splits;
    std::vector<PathPointD> m_points;
    std::vector<Crossed> m_crossed;
    std::vector<QueryNode*> m_stack;
    std::vector<QueryNode*> m_walked;
    std::vector<PathSegment> m_pieces;  // the store: reserved once, never grown
    size_t m_pieceCapacity = 0;
    PathBuildLinkTable* m_links = nullptr;
};

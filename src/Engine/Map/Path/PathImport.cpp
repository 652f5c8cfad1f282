/*
 * Reads a bloated path chunk into a new PathState. PathDataImport runs one step per section in
 * stream order, each through RunStep, over a single Reader whose cursor moves on from section to
 * section; the first step that fails ends the run and the state is freed. MapsReader fills the
 * planes one after another, carrying serials, node ids and portal links from one to the next. Each
 * plane's vectors reach full size at its header, because the links made later are raw pointers
 * into them.
 */
#include <cstring>
#include <unordered_map>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Path/PathInternal.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsProgress.h"

// The bloated Path chunk comes from outside: every count is checked against the bytes that
// remain before anything is sized by it, and every index against what it indexes, so a
// broken chunk fails the import with a log line and leaves nothing behind.

namespace IPath {
namespace {

// The numbers name sections, not their order: within a map seeds (11) come before vertices (1),
// and references (10) before portals (9).
enum : uint32_t {
    TAG_MAP_HEADER = 0,
    TAG_VERTICES = 1,
    TAG_TRAPEZOIDS = 2,
    TAG_ROOT = 3,
    TAG_X_NODES = 4,
    TAG_Y_NODES = 5,
    TAG_SINKS = 6,
    TAG_START_POINTS = 7,
    TAG_MAPS = 8,
    TAG_PORTALS = 9,
    TAG_REFERENCES = 10,
    TAG_SEEDS = 11,
    TAG_PROPS = 12,
    TAG_OBSTACLES = 13,
    TAG_CHECKSUM = 14,
};

constexpr uint32_t HEADER_BYTES = 12;
constexpr uint32_t MAP_HEADER_BYTES = 32;
// The smallest map takes 32 + 50 + 1 = 83 bytes, so a claim of 1000 maps needs 83,000 bytes left
// before the vector is sized.
constexpr uint32_t MAP_BLOCK_LEAST_BYTES = MAP_HEADER_BYTES + 10 * 5 + 1;  // ten headers and the root byte
// Each size must equal what the matching loop reads, since one Has check covers the whole array: a
// trapezoid is four links of 4, two portal indices of 2 and six floats of 4, so 16 + 4 + 24 = 44.
constexpr uint32_t TRAPEZOID_BYTES = 44;
constexpr uint32_t X_NODE_BYTES = 16;
constexpr uint32_t Y_NODE_BYTES = 12;
constexpr uint32_t PORTAL_BYTES = 9;
constexpr uint32_t CELL_BYTES = 3;
constexpr uint32_t CIRCLE_BYTES = 12;
constexpr uint32_t MAX_MAPS = 0x7FFF;  // portals name their own plane in 15 bits

// A bounded little-endian reader over [cur, end).
struct Reader {
    const uint8_t* cur;
    const uint8_t* end;

    uint64_t Left() const { return (uint64_t)(end - cur); }
    // Sizes are passed in 64 bits so that a product cannot wrap: 0x20000000 points of 8 bytes
    // would come to 0 in 32 bits.
    bool Has(uint64_t bytes) const { return bytes <= Left(); }
    // Callers check Has first.
    uint8_t U8() { return *cur++; }
    uint16_t U16() {
        uint16_t v = ByteLoadLe16(cur);
        cur += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t v = ByteLoadLe32(cur);
        cur += 4;
        return v;
    }
    float F32() {
        uint32_t bits = U32();
        float v;
        memcpy(&v, &bits, 4);
        return v;
    }
    bool Tag(uint32_t tag, uint32_t* bytes = nullptr) {
        uint32_t count;
        if (MsChunkReadTag(MAP_STAGE_BLOAT, cur, end, tag, &count)) {
            if (bytes) *bytes = count;
            return true;
        }
        return false;
    }
};

bool Fail(const char* what, uint32_t map) {
    LogMsgA(LOG_ERROR, "PathDataImport: %s (map %u)", what, map);
    return false;
}

// The fields stand in the order of the stored header, because ReadHeader fills them from a braced
// list, which is evaluated left to right.
struct MapCounts {
    uint32_t seeds, vertices, trapezoids, xNodes, yNodes, sinks, portals, references;
};

// Turns a stored child reference into a node of the same plane.
bool ResolveRef(PathMap& pathMap, uint32_t ref, PathQueryNode** out) {
    if (ref == PATH_NODE_REF_NONE) {
        *out = nullptr;
        return true;
    }
    std::vector<PathQueryNode>* nodes;
    uint32_t index;
    // The three kinds share one number range, tested from the highest base down:
    // FIRST_Y_NODE_INDEX + 3 is yNodes[3]. The node may not have been read yet; its slot already
    // exists and stays put, so the address holds.
    if (ref >= FIRST_SINK_NODE_INDEX) {
        nodes = &pathMap.sinks;
        index = ref - FIRST_SINK_NODE_INDEX;
    } else if (ref >= FIRST_Y_NODE_INDEX) {
        nodes = &pathMap.yNodes;
        index = ref - FIRST_Y_NODE_INDEX;
    } else {
        nodes = &pathMap.xNodes;
        index = ref - FIRST_X_NODE_INDEX;
    }
    if (index >= nodes->size()) return false;
    *out = &(*nodes)[index];
    return true;
}

// -1 stands for no neighbour; other negative values fail like an index past the end.
bool ResolveTrapezoid(PathMap& pathMap, int32_t index, PathTrapezoid** out) {
    if (index == -1) {
        *out = nullptr;
        return true;
    }
    if (index < 0 || (uint32_t)index >= pathMap.trapezoids.size()) return false;
    *out = &pathMap.trapezoids[(uint32_t)index];
    return true;
}

struct MapsReader {
    Reader& r;
    PathStaticData& data;
    // Both counters run on across all maps: node ids start at 1, trapezoid serials at 0, and the
    // final trapezoid count becomes trapezoidTotal.
    uint32_t nodeCounter = 0;
    uint32_t trapezoidCounter = 0;
    std::unordered_map<uint32_t, PathPortal*> links;  // (map << 16 | portal id) -> portal

    bool ReadHeader(uint32_t m, PathMap& pathMap, MapCounts* c) {
        uint32_t bytes;
        if (!r.Tag(TAG_MAP_HEADER, &bytes) || !r.Has(MAP_HEADER_BYTES)) return Fail("map header", m);
        *c = {r.U32(), r.U32(), r.U32(), r.U32(), r.U32(), r.U32(), r.U32(), r.U32()};
        // One check covers all the map's arrays before any is sized, so memory stays in proportion
        // to the bytes present: 100 trapezoids alone need 4400 of them.
        uint64_t need = (uint64_t)c->seeds * 8 + (uint64_t)c->vertices * 8 + (uint64_t)c->trapezoids * TRAPEZOID_BYTES +
                        (uint64_t)c->xNodes * X_NODE_BYTES + (uint64_t)c->yNodes * Y_NODE_BYTES +
                        (uint64_t)c->sinks * 4 + (uint64_t)c->portals * PORTAL_BYTES + (uint64_t)c->references * 4;
        if (!r.Has(need)) return Fail("counts beyond the data", m);
        // PATH_PORTAL_NONE is reserved as an index; with at most that many portals the highest
        // index stays one below it.
        if (c->portals > PATH_PORTAL_NONE) return Fail("portal count", m);
        // Sized here and not again while the map is read: neighbours, child nodes, portal runs and
        // pairs keep addresses inside these vectors, and a later resize would leave them dangling.
        pathMap.seeds.resize(c->seeds);
        pathMap.vertices.resize(c->vertices);
        pathMap.trapezoids.resize(c->trapezoids);
        pathMap.xNodes.resize(c->xNodes);
        pathMap.yNodes.resize(c->yNodes);
        pathMap.sinks.resize(c->sinks);
        pathMap.references.resize(c->references);
        pathMap.portals.resize(c->portals);
        return true;
    }

    bool ReadPoints(uint32_t tag, std::vector<MathVec2>& points) {
        if (!r.Tag(tag) || !r.Has((uint64_t)points.size() * 8)) return false;
        for (MathVec2& p : points) {
            p.x = r.F32();
            p.y = r.F32();
        }
        return true;
    }

    bool ReadTrapezoids(uint32_t m, PathMap& pathMap) {
        if (!r.Tag(TAG_TRAPEZOIDS) || !r.Has((uint64_t)pathMap.trapezoids.size() * TRAPEZOID_BYTES))
            return Fail("trapezoids", m);
        uint32_t portalCount = (uint32_t)pathMap.portals.size();
        for (PathTrapezoid& t : pathMap.trapezoids) {
            // PathFind indexes nodeOfTrapezoid by this serial, so it must be unique across all
            // planes and not just within one.
            t.serial = trapezoidCounter++;
            int32_t links[4];
            for (int32_t& l : links) l = (int32_t)r.U32();
            if (!ResolveTrapezoid(pathMap, links[0], &t.above[0]) || !ResolveTrapezoid(pathMap, links[1], &t.above[1]) ||
                !ResolveTrapezoid(pathMap, links[2], &t.below[0]) || !ResolveTrapezoid(pathMap, links[3], &t.below[1]))
                return Fail("neighbour index", m);
            t.portalLeft = r.U16();
            t.portalRight = r.U16();
            // The portals themselves are read last; the header's count already bounds the index.
            if ((t.portalLeft != PATH_PORTAL_NONE && t.portalLeft >= portalCount) ||
                (t.portalRight != PATH_PORTAL_NONE && t.portalRight >= portalCount))
                return Fail("portal index", m);
            t.topY = r.F32();
            t.bottomY = r.F32();
            t.topLeftX = r.F32();
            t.topRightX = r.F32();
            t.bottomLeftX = r.F32();
            t.bottomRightX = r.F32();
            // The queries rely on these; NaN fails them too.
            if (!(t.topY >= t.bottomY) || !(t.topRightX >= t.topLeftX) || !(t.bottomRightX >= t.bottomLeftX))
                return Fail("trapezoid bounds", m);
        }
        return true;
    }

    // The root is the first node of the list that the kind byte names; only its address is taken,
    // since the nodes are filled afterwards. An empty list gives a null root.
    bool ReadRoot(uint32_t m, PathMap& pathMap) {
        if (!r.Tag(TAG_ROOT) || !r.Has(1)) return Fail("root", m);
        uint32_t kind = r.U8();
        std::vector<PathQueryNode>* nodes = kind == X_NODE   ? &pathMap.xNodes
                                            : kind == Y_NODE ? &pathMap.yNodes
                                            : kind == SINK_NODE ? &pathMap.sinks
                                                                : nullptr;
        if (!nodes) return Fail("root kind", m);
        pathMap.root = nodes->empty() ? nullptr : nodes->data();
        return true;
    }

    bool Vertex(PathMap& pathMap, uint32_t index, MathVec2* out) {
        if (index >= pathMap.vertices.size()) return false;
        *out = pathMap.vertices[index];
        return true;
    }

    // Nodes name vertices by index and copy the coordinates in, which lets ReadMap drop the
    // vertices afterwards. An X node becomes a point and a direction: (10, 20) and (40, 60) are
    // kept as x 10, y 20, dx 30, dy 40.
    bool ReadNodes(uint32_t m, PathMap& pathMap) {
        if (!r.Tag(TAG_X_NODES) || !r.Has((uint64_t)pathMap.xNodes.size() * X_NODE_BYTES)) return Fail("X nodes", m);
        for (PathQueryNode& n : pathMap.xNodes) {
            n = {};
            n.kind = X_NODE;
            n.id = ++nodeCounter;
            MathVec2 a, b;
            // The || fixes the order of the two reads; as arguments of a single call they could
            // run in either order.
            if (!Vertex(pathMap, r.U32(), &a) || !Vertex(pathMap, r.U32(), &b)) return Fail("vertex index", m);
            n.x = a.x;
            n.y = a.y;
            n.dx = b.x - a.x;
            n.dy = b.y - a.y;
            if (!ResolveRef(pathMap, r.U32(), &n.child[0]) || !ResolveRef(pathMap, r.U32(), &n.child[1]))
                return Fail("child reference", m);
        }
        if (!r.Tag(TAG_Y_NODES) || !r.Has((uint64_t)pathMap.yNodes.size() * Y_NODE_BYTES)) return Fail("Y nodes", m);
        for (PathQueryNode& n : pathMap.yNodes) {
            n = {};
            n.kind = Y_NODE;
            n.id = ++nodeCounter;
            MathVec2 v;
            if (!Vertex(pathMap, r.U32(), &v)) return Fail("vertex index", m);
            n.x = v.x;
            n.y = v.y;
            if (!ResolveRef(pathMap, r.U32(), &n.child[0]) || !ResolveRef(pathMap, r.U32(), &n.child[1]))
                return Fail("child reference", m);
        }
        if (!r.Tag(TAG_SINKS) || !r.Has((uint64_t)pathMap.sinks.size() * 4)) return Fail("sinks", m);
        for (PathQueryNode& n : pathMap.sinks) {
            n = {};
            n.kind = SINK_NODE;
            n.id = ++nodeCounter;
            uint32_t index = r.U32();
            if (index >= pathMap.trapezoids.size()) return Fail("sink index", m);
            n.trapezoid = &pathMap.trapezoids[index];
        }
        return true;
    }

    bool ReadReferences(uint32_t m, PathMap& pathMap) {
        if (!r.Tag(TAG_REFERENCES) || !r.Has((uint64_t)pathMap.references.size() * 4)) return Fail("references", m);
        for (PathTrapezoid*& t : pathMap.references) {
            uint32_t index = r.U32();
            if (index >= pathMap.trapezoids.size()) return Fail("reference index", m);
            t = &pathMap.trapezoids[index];
        }
        return true;
    }

    // The two halves of a portal share an id, each naming the other's plane as target. A plane 0
    // portal with target 3 and id 7 looks for key 0x30007, finds nothing and is stored under 0x7;
    // the plane 3 half with target 0 finds it there and joins both. A half whose partner does not
    // turn up keeps a null pair.
    bool ReadPortals(uint32_t m, PathMap& pathMap) {
        if (!r.Tag(TAG_PORTALS) || !r.Has((uint64_t)pathMap.portals.size() * PORTAL_BYTES)) return Fail("portals", m);
        for (PathPortal& p : pathMap.portals) {
            uint32_t count = r.U16();
            uint32_t first = r.U16();
            uint32_t target = r.U16();
            uint32_t id = r.U16();
            p.flags = r.U8();
            p.ownMap = (int16_t)m;
            p.targetMap = (uint16_t)target;
            p.pair = nullptr;
            // Both are 16-bit values held in 32 bits, so the sum cannot wrap; an empty run may
            // start right at the end.
            if (first + count > pathMap.references.size()) return Fail("portal run", m);
            if (target >= data.map.size()) return Fail("portal target", m);
            p.trapezoidCount = count;
            p.trapezoids = pathMap.references.data() + first;
            // Looked up before it is stored, so a portal that targets its own plane does not find
            // itself.
            auto found = links.find(target << 16 | id);
            if (found != links.end()) {
                if (found->second->pair) return Fail("portal paired twice", m);
                found->second->pair = &p;
                p.pair = found->second;
            }
            links.emplace(m << 16 | id, &p);
        }
        return true;
    }

    bool ReadMap(uint32_t m) {
        PathMap& pathMap = data.map[m];
        MapCounts counts;
        if (!ReadHeader(m, pathMap, &counts)) return false;
        // The seeds' length field counts twice their bytes: the header's count sizes them.
        if (!ReadPoints(TAG_SEEDS, pathMap.seeds)) return Fail("seeds", m);
        if (!ReadPoints(TAG_VERTICES, pathMap.vertices)) return Fail("vertices", m);
        if (!ReadTrapezoids(m, pathMap) || !ReadRoot(m, pathMap) || !ReadNodes(m, pathMap) ||
            !ReadReferences(m, pathMap) || !ReadPortals(m, pathMap))
            return false;
        pathMap.vertices.clear();
        pathMap.vertices.shrink_to_fit();
        return true;
    }
};

bool ReadHeaderStep(Reader& r) {
    if (!r.Has(HEADER_BYTES)) return Fail("header", 0);
    uint32_t signature = r.U32();
    uint32_t version = r.U32();
    uint32_t sequence = r.U32();
    // A fast-save form is never delivered to a client; it is data like any other here.
    if (sequence == PATH_SEQUENCE_FAST_SAVE) return Fail("fast-save sequence", 0);
    if (signature != PATH_SIGNATURE || version != PATH_VERSION) return Fail("signature or version", 0);
    return true;
}

// Start points are kept only by paths made without a chunk.
bool SkipStartPointsStep(Reader& r, PathStaticData&) {
    // The tag byte is peeked without moving the cursor, so MsChunkSkip gets the section from its
    // start.
    if (!r.Has(1) || *r.cur != TAG_START_POINTS || !MsChunkSkip(MAP_STAGE_BLOAT, r.cur, r.end))
        return Fail("start points", 0);
    return true;
}

bool ReadMapsStep(Reader& r, PathStaticData& data) {
    if (!r.Tag(TAG_MAPS) || !r.Has(4)) return Fail("maps", 0);
    uint32_t count = r.U32();
    if (count > MAX_MAPS || !r.Has((uint64_t)count * MAP_BLOCK_LEAST_BYTES)) return Fail("map count", 0);
    // Sized before the first map is read: a portal may target a plane still to come, and its check
    // against data.map.size() must know the full count.
    data.map.resize(count);
    MapsReader maps{r, data, 0, 0, {}};
    for (uint32_t m = 0; m < count; ++m)
        if (!maps.ReadMap(m)) return false;
    data.trapezoidTotal = maps.trapezoidCounter;
    return true;
}

bool ReadPropsStep(Reader& r, PathStaticData& data) {
    if (!r.Tag(TAG_PROPS) || !r.Has(2)) return Fail("props", 0);
    uint32_t count = r.U16();
    if (!r.Has((uint64_t)count * 2)) return Fail("props", 0);
    if (count > data.map.size()) return Fail("prop count above the map count", 0);
    // -1 matches no 16-bit prop, so map 1 starts at layer 0.
    int32_t previous = -1;
    int32_t layer = -1;
    for (uint32_t m = 0; m < count; ++m) {
        int32_t prop = r.U16();
        if (m == 0) continue;  // the ground's entry is written but means nothing
        // Neighbouring entries with the same prop are its layers: 5, 5, 8 for maps 1 to 3 give
        // layers 0, 1, 0, and map 2 is filed under 0x50001.
        layer = prop == previous ? layer + 1 : 0;
        previous = prop;
        data.map[m].propIndex = prop;
        data.map[m].propLayer = layer;
        data.propToMap.emplace((uint32_t)layer | (uint32_t)prop << 16, m);
    }
    return true;
}

bool ReadObstaclesStep(Reader& r, PathObstacleGrid& grid) {
    if (!r.Tag(TAG_OBSTACLES) || !r.Has(6)) return Fail("obstacles", 0);
    grid.columns = r.U16();
    grid.rows = r.U16();
    uint32_t circleCount = r.U16();
    // Widened before multiplying: 65535 x 65535 cells of 3 bytes do not fit in 32 bits.
    uint64_t cellCount = (uint64_t)grid.columns * grid.rows;
    if (!r.Has(cellCount * CELL_BYTES + (uint64_t)circleCount * CIRCLE_BYTES)) return Fail("obstacles", 0);
    grid.cells.resize(cellCount);
    for (PathObstacleCell& cell : grid.cells) {
        cell.count = r.U8();
        cell.first = r.U16();
        // Checked against the count, as the circles are not read yet: a run of 2 from 5 needs 7
        // circles.
        if (cell.first + cell.count > circleCount) return Fail("obstacle cell run", 0);
    }
    grid.circles.resize(circleCount);
    for (PathObstacleCircle& c : grid.circles) {
        c.x = r.F32();
        c.y = r.F32();
        c.radius = r.F32();
    }
    return true;
}

bool ReadChecksumStep(Reader& r, PathStaticData& data) {
    if (!r.Tag(TAG_CHECKSUM) || !r.Has(5)) return Fail("checksum", 0);
    r.U32();
    data.rebuildMismatch = r.U8() != 0;
    return true;
}

// The pop is reached on failure too, so pushes and pops stay paired; progress may be null.
bool RunStep(MsProgress* progress, float weight, bool (*step)(Reader&, PathStaticData&), Reader& r,
             PathStaticData& data) {
    if (progress) MsProgressPush(progress, weight);
    bool ok = step(r, data);
    if (progress) MsProgressPop(progress);
    return ok;
}

}  // namespace
}  // namespace IPath

PathState* PathDataImport(const uint32_t mapGuid[4], uint32_t bytes, const void* data, MsProgress* progress) {
    using namespace IPath;
    // Null data is allowed with zero bytes; the header check then fails and the result is null.
    ASSERT_TEXT(data || !bytes, "bloatData || !bloatDataLength");
    PathState* path = PathStateNew(mapGuid);
    const uint8_t* begin = (const uint8_t*)data;
    Reader r{begin, begin + bytes};
    PathStaticData& sd = *path->staticData;
    // The && chain stops at the first failure, since the cursor may then stand in the middle of a
    // section. The progress weights add up to 1, with 0.9 on the maps.
    bool ok = RunStep(progress, 0.0f, [](Reader& r, PathStaticData&) { return ReadHeaderStep(r); }, r, sd) &&
              RunStep(progress, 0.0f, SkipStartPointsStep, r, sd) &&
              RunStep(progress, 0.9f, ReadMapsStep, r, sd) && RunStep(progress, 0.1f, ReadPropsStep, r, sd) &&
              RunStep(progress, 0.0f, [](Reader& r, PathStaticData& d) { return ReadObstaclesStep(r, d.obstacles); },
                      r, sd) &&
              RunStep(progress, 0.0f, ReadChecksumStep, r, sd) &&
              RunStep(progress, 0.0f,
                      [](Reader& r, PathStaticData&) { return r.Tag(MS_CHUNK_TAG_END) ? true : Fail("end", 0); }, r,
                      sd);
    if (!ok) {
        PathFree(path);
        return nullptr;
    }
    PathStatePrepare(path);
    return path;
}

/*
 * Numbers the trapezoids and query nodes of a finished build, then writes them out as sub-chunks
 * that refer to one another by those numbers. The numbering pass has to come first: it also
 * completes the vertex set, whose size and indices the later sub-chunks rely on. The header goes
 * out as zeros and each count is filled in as its sub-chunk is reached. Bad values set m_failed
 * without stopping the output, so a false result can come with a fully written chunk.
 */
#include <cmath>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Path/PathBuild.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Services/MsChunk.h"

// The per-map block of the bloated Path chunk: ten sub-chunks, numbered per map. Build
// values are 64-bit; the stored ones are 32-bit floats, so trapezoid bounds are evened out
// after rounding.

using namespace IPath::IBuild;
using Trapezoid = CPathBuild::Trapezoid;
using QueryNode = CPathBuild::QueryNode;

namespace {

constexpr uint32_t PORTAL_TRAPEZOID_LIMIT = 1024;  // the stored count is below it

void Put16(Array<uint8_t>* out, uint32_t v) { ByteStoreLe16(out->AddRaw(2), (uint16_t)v); }
void Put32(Array<uint8_t>* out, uint32_t v) { ByteStoreLe32(out->AddRaw(4), v); }
void PutF32(Array<uint8_t>* out, float v) { ByteStoreLeF32(out->AddRaw(4), v); }

uint32_t Index(const Trapezoid* t) { return t ? t->outputIndex : 0xFFFFFFFFu; }
uint32_t NodeRef(const QueryNode* n) { return n ? n->id : PATH_NODE_REF_NONE; }

}  // namespace

// Call it once per build: NODE_NUMBERED is not cleared here, so a second call would take the root
// for done and write empty node lists.
bool CPathBuild::Write(uint32_t stage, Array<uint8_t>* out) {
    out->SetChunk(0x20000);
    // Numbering: trapezoids in list order, nodes depth first from the root.
    uint32_t trapezoids = 0;
    for (Trapezoid* t = m_first; t; t = t->next) t->outputIndex = trapezoids++;
    std::vector<QueryNode*> lists[PATH_NODE_KINDS];
    // Indexed by kind, so the order must follow PathNodeKind. The third sink, for example, gets id
    // 0x80000002, and the reference alone tells a reader which list to look in.
    const uint32_t base[PATH_NODE_KINDS] = {FIRST_X_NODE_INDEX, FIRST_Y_NODE_INDEX, FIRST_SINK_NODE_INDEX};
    m_stack.clear();
    m_stack.push_back(m_root);
    while (!m_stack.empty()) {
        QueryNode* n = m_stack.back();
        m_stack.pop_back();
        // A node can hang under several parents and so be pushed more than once. Only its first
        // visit counts; numbering it again would change an id and store the node twice.
        if (n->flags & NODE_NUMBERED) continue;
        n->flags |= NODE_NUMBERED;
        // The id is taken before the push, so a node's position in its list, and later in its
        // sub-chunk, is its id less the base.
        n->id = base[n->kind] + (uint32_t)lists[n->kind].size();
        lists[n->kind].push_back(n);
        // Every vertex a node names is stored; a clip point rounded off a stored vertex
        // joins the set here rather than being lost.
        if (n->kind == X_NODE) {
            AddVertex(n->segment.start);
            AddVertex(n->segment.end);
        } else if (n->kind == Y_NODE) {
            AddVertex(n->point);
        }
        if (n->kind != SINK_NODE)
            for (QueryNode* c : n->child)
                if (c) m_stack.push_back(c);
    }

    MsChunkWriteTag(stage, 0, 32, nullptr, out);
    const uint32_t header = out->Count();
    uint8_t* h = out->AddRaw(32);
    for (int i = 0; i < 32; ++i) h[i] = 0;
    // Works from an offset and asks for out->Ptr() on each call, because the array grows between
    // calls and a kept pointer such as h could go stale.
    auto count = [&](uint32_t offset, uint32_t value) { ByteStoreLe32(out->Ptr() + header + offset, value); };

    // The seed sub-chunk's length field holds twice its payload; readers go by the count.
    count(0, (uint32_t)m_seeds.size());
    MsChunkWriteTag(stage, 11, 16 * (uint32_t)m_seeds.size(), nullptr, out);
    for (const PathPointD& s : m_seeds) {
        PutF32(out, (float)s.x);
        PutF32(out, (float)s.y);
    }

    uint32_t sizeOffset;
    count(4, (uint32_t)m_vertices.size());
    MsChunkWriteTag(stage, 1, 0, &sizeOffset, out);
    // Nodes refer to vertices by the numbers in m_vertexIndex, so this order must agree with them.
    for (const VertexKey& v : m_vertices) {
        PutF32(out, (float)v.x);
        PutF32(out, (float)v.y);
    }
    MsChunkEndTag(stage, sizeOffset, out);

    count(8, trapezoids);
    MsChunkWriteTag(stage, 2, 0, &sizeOffset, out);
    // Must walk the list in the same order as the numbering loop, since a neighbour's index is its
    // record's position. A record takes 44 bytes: four links, two 16-bit portals and six floats.
    for (const Trapezoid* t = m_first; t; t = t->next) {
        for (const Trapezoid* n : {t->above[0], t->above[1], t->below[0], t->below[1]}) Put32(out, Index(n));
        Put16(out, t->portalLeft);
        Put16(out, t->portalRight);
        float topY = (float)t->top.y, bottomY = (float)t->bottom.y;
        float topLeft = (float)t->topLeftX, topRight = (float)t->topRightX;
        float bottomLeft = (float)t->bottomLeftX, bottomRight = (float)t->bottomRightX;
        // Keeps the rule of PathTrapezoid that right >= left and top >= bottom. An inverted edge
        // shrinks to a point at its left end: left 5 and right 4.5 are stored as 5 and 5.
        if (topRight < topLeft) topRight = topLeft;
        if (bottomRight < bottomLeft) bottomRight = bottomLeft;
        if (topY < bottomY) topY = bottomY;
        // Comes after the evening out, which can carry an infinity over: a left of +INFINITY lifts
        // a finite right to the same value, and the test on the right catches it.
        if (topLeft == -INFINITY || bottomLeft == -INFINITY || topRight == INFINITY || bottomRight == INFINITY ||
            topY == INFINITY || bottomY == -INFINITY) {
            LogMsgA(LOG_ERROR, "Failure: Infinite trapezoid bounds");
            m_failed = true;
        }
        for (float v : {topY, bottomY, topLeft, topRight, bottomLeft, bottomRight}) PutF32(out, v);
    }
    MsChunkEndTag(stage, sizeOffset, out);

    // The kind is enough to find the root: it is visited first, so it is entry 0 of its list.
    MsChunkWriteTag(stage, 3, 1, nullptr, out);
    out->Add((uint8_t)m_root->kind);

    auto vertexIndex = [&](const PathPointD& p) {
        // Succeeds for the vertices of X and Y nodes because the numbering pass added each of them
        // under this same key.
        auto found = m_vertexIndex.find(PathBuildVertexKey(p));
        ASSERT_TEXT(found != m_vertexIndex.end(), "vertex");
        return found->second;
    };
    count(12, (uint32_t)lists[X_NODE].size());
    MsChunkWriteTag(stage, 4, 16 * (uint32_t)lists[X_NODE].size(), nullptr, out);
    for (const QueryNode* n : lists[X_NODE]) {
        Put32(out, vertexIndex(n->segment.start));
        Put32(out, vertexIndex(n->segment.end));
        Put32(out, NodeRef(n->child[0]));
        Put32(out, NodeRef(n->child[1]));
    }
    count(16, (uint32_t)lists[Y_NODE].size());
    MsChunkWriteTag(stage, 5, 12 * (uint32_t)lists[Y_NODE].size(), nullptr, out);
    for (const QueryNode* n : lists[Y_NODE]) {
        Put32(out, vertexIndex(n->point));
        Put32(out, NodeRef(n->child[0]));
        Put32(out, NodeRef(n->child[1]));
    }
    count(20, (uint32_t)lists[SINK_NODE].size());
    MsChunkWriteTag(stage, 6, 4 * (uint32_t)lists[SINK_NODE].size(), nullptr, out);
    // Unlike a neighbour link, this has no value for none: a sink must have a trapezoid, and one
    // from the m_first list, or the index means nothing.
    for (const QueryNode* n : lists[SINK_NODE]) Put32(out, n->trapezoid->outputIndex);

    count(28, (uint32_t)m_references.size());
    MsChunkWriteTag(stage, 10, 4 * (uint32_t)m_references.size(), nullptr, out);
    // Keep the order of m_references: a portal stores only a first entry and a count into this
    // list.
    for (const Trapezoid* t : m_references) Put32(out, t->outputIndex);

    count(24, (uint32_t)m_portals.size());
    MsChunkWriteTag(stage, 9, 9 * (uint32_t)m_portals.size(), nullptr, out);
    for (const PortalRecord& p : m_portals) {
        ASSERT_TEXT(!p.count[SIDE_LEFT] || !p.count[SIDE_RIGHT],
                    "!curr->trapezoidList[SIDE_LEFT].count || !curr->trapezoidList[SIDE_RIGHT].count");
        // A portal with no trapezoids on either side falls to SIDE_RIGHT and is stored with a
        // count of 0.
        const int side = p.count[SIDE_LEFT] ? SIDE_LEFT : SIDE_RIGHT;
        // The stored count and first entry are 16-bit and readers take fewer than 1024.
        if (p.count[side] >= PORTAL_TRAPEZOID_LIMIT || p.first[side] > 0xFFFF) {
            LogMsgA(LOG_ERROR, "Failure: Portal %u of path map %u borders %u trapezoids", p.portalId, m_map,
                    p.count[side]);
            m_failed = true;
        }
        Put16(out, p.count[side]);
        Put16(out, p.first[side]);
        Put16(out, p.targetMap);
        Put16(out, p.portalId);
        out->Add(p.flags);
    }
    return !m_failed;
}

bool PathBuildMap(uint32_t stage, uint32_t mapIndex, uint32_t segmentCount, const PathSegment* segments,
                  uint32_t portalCount, const PathPortalInput* portals, uint32_t seedCount, const PathSeed* seeds,
                  MsProgress* progress, PathBuildLinkTable* links, Array<uint8_t>* out) {
    CPathBuild build;
    // If the build fails, out has not been touched.
    if (!build.Build(mapIndex, segmentCount, segments, portalCount, portals, seedCount, seeds, progress, links))
        return false;
    return build.Write(stage, out);
}

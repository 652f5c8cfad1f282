/*
 * Turns a terrain chunk's box partition into a triangle mesh without cracks, then into an index
 * buffer. Each leaf box has a binary triangle tree kept as presence bits in the chunk's first box
 * set. Splitting a node on a box border asks the box across to split too: inside the chunk through
 * the shared s_pending queue, across a chunk edge through per-direction chains that
 * TrnApplySplitChain later plays into the neighbour. Triangulation must come before chain
 * application, which adds to existing bits. The scratch is static, so calls must not overlap.
 */
#include <cstring>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnChain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnPrefs.h"

namespace {

constexpr uint32_t TRN_INDEX_SCRATCH = 6144;  // a fully refined chunk: 2048 triangles

// Sides of a box, in direction order.
enum Side : uint32_t { SIDE_W = 0, SIDE_E = 1, SIDE_N = 2, SIDE_S = 3 };
// Indexed by Side, which has the same numbering as the TRN_DIR_ values: a side also serves as an
// index into neighbours and chains.
const uint32_t s_sideEdge[DIRECTIONS] = {EDGE_LEFT, EDGE_RIGHT, EDGE_TOP, EDGE_BOTTOM};

uint32_t SideOfEdge(uint32_t edge) {
    switch (edge) {
        case EDGE_LEFT: return SIDE_W;
        case EDGE_RIGHT: return SIDE_E;
        case EDGE_TOP: return SIDE_N;
        case EDGE_BOTTOM: return SIDE_S;
        default: FATAL_SWITCH(edge);
    }
}

// Relations of the 32-cell triangle tree, which every smaller box uses as a prefix: the
// node sharing each node's hypotenuse (-1 when it lies on the box border), each node by its
// hypotenuse, and each box's first bit in a box state's triangle bits.
struct TreeTables {
    int16_t base[TRN_TRIANGLES];
    std::unordered_map<uint32_t, uint16_t> byHypotenuse;
    uint32_t bitOffset[TRN_BOX_ENTRIES];
};

uint32_t PointKey(uint32_t x, uint32_t y) { return y * TRN_GRID_SIDE + x; }
// The smaller point key goes first, so both triangles on a segment get the same key whichever way
// they run.
uint32_t SegmentKey(uint32_t p, uint32_t q) { return p < q ? p * TRN_GRID_POINTS + q : q * TRN_GRID_POINTS + p; }

uint32_t NodeHypotenuseKey(uint32_t t) {
    const TrnTriangle& tri = TrnTriTable.tri[t];
    const uint8_t* b = TrnTriTable.vertex[tri.b];
    const uint8_t* c = TrnTriTable.vertex[tri.c];
    return SegmentKey(PointKey(b[0], b[1]), PointKey(c[0], c[1]));
}

// Built on first use and kept for the life of the process. A hypotenuse belongs to one or two
// nodes: the first one met goes into the map, and a second links both through base, so a node left
// at -1 lies on the border.
const TreeTables& Tables() {
    static const TreeTables* s_tables = [] {
        TreeTables* t = new TreeTables;
        std::unordered_map<uint32_t, uint16_t>& hyp = t->byHypotenuse;
        for (uint32_t n = 0; n < TRN_TRIANGLES; ++n) {
            t->base[n] = -1;
            auto [it, fresh] = hyp.emplace(NodeHypotenuseKey(n), (uint16_t)n);
            if (!fresh) {
                t->base[n] = (int16_t)it->second;
                t->base[it->second] = (int16_t)n;
            }
        }
        t->bitOffset[0] = 0;
        for (uint32_t b = 1; b < TRN_BOX_ENTRIES; ++b) {
            uint32_t p = (b - 1) / 4, j = (b - 1) % 4, s = TrnBoxTable.size[b];
            // Child j starts after j siblings of 4*s*s bits each: the 16-cell children of box 0
            // start at bits 0, 1024, 2048 and 3072. Children overlap their parent's bits, which
            // works because a box holds triangles only while it is a leaf, and then its children
            // do not.
            t->bitOffset[b] = t->bitOffset[p] + j * 4 * s * s;
        }
        return t;
    }();
    return *s_tables;
}

// The right shift that scales coordinates of the 32-cell tree down to this box: 0 for 32 cells, 2
// for 8 cells, 5 for a single cell.
uint32_t ShiftOf(uint32_t box) {
    uint32_t s = TrnBoxTable.size[box], shift = 5;
    while (s > 1) {
        s >>= 1;
        --shift;
    }
    return shift;
}

bool BitTest(const uint8_t* bits, uint32_t i) { return (bits[i >> 3] >> (i & 7)) & 1; }
void BitSet(uint8_t* bits, uint32_t i) { bits[i >> 3] |= (uint8_t)(1u << (i & 7)); }
void BitClear(uint8_t* bits, uint32_t i) { bits[i >> 3] &= (uint8_t)~(1u << (i & 7)); }

// Nodes that have children, numbered before those that cannot split. A 2-cell box has 14 nodes, of
// which 0 to 5 are internal; a 1-cell box has none.
uint32_t InternalCount(uint32_t box) {
    uint32_t s = TrnBoxTable.size[box];
    return (4 * s * s - 2) / 2 - 1;
}

// The box of `size` cells with north-west corner (x, y) in chunk cells.
uint32_t BoxAt(uint32_t size, uint32_t x, uint32_t y) {
    uint32_t box = 0, s = 32;
    while (s > size) {
        s /= 2;
        uint32_t ox = TrnBoxTable.pos[box][0], oy = TrnBoxTable.pos[box][1];
        // Children are numbered west to east, then north to south. For size 8 at (20, 5), the
        // first step goes east to box 2 and the second stays north-west, giving box 9.
        box = 4 * box + 1 + (x >= ox + s ? 1 : 0) + (y >= oy + s ? 2 : 0);
    }
    return box;
}

// A border split still to be matched by the box across, in the same chunk. Queued rather than done
// at once, since that box may not have been triangulated yet.
struct PendingSplit {
    uint32_t box;
    uint32_t edge;  // the box side facing the finer mesh
};

// Scratch of one triangulation or chain application.
Array<PendingSplit> s_pending{32};
// The chains a chunk had before its current triangulation, held to find out which splits it no
// longer asks for.
TrnSplitChain s_previous[DIRECTIONS];
bool s_previousInUse;

// What one run works on. The bits and the state belong to the same box set, so node bits must be
// read with the leaves of that state.
struct Context {
    TrnChunk* chunk;
    const uint32_t* gridDims;
    TrnSplitList* splits;
    uint8_t* bits;
    const TrnBoxSet* state;
};

void Record(Context& ctx, uint32_t box, uint32_t node);

void SetChildren(Context& ctx, uint32_t box, uint32_t node) {
    const uint32_t off = Tables().bitOffset[box];
    BitSet(ctx.bits, off + 2 * node + 2);
    BitSet(ctx.bits, off + 2 * node + 3);
}

// Splits a node of a leaf box, splitting first what keeps the box's mesh conforming: the
// ancestors that make it present and the node across its hypotenuse. A split of a node
// whose hypotenuse lies on the box border puts a vertex there that the box across must
// share.
void SplitNode(Context& ctx, uint32_t box, uint32_t node) {
    ASSERT(node < InternalCount(box));
    // Ends the exchange between two boxes: the matching split records a request back to the first
    // box, which finds its node already split here.
    if (TrnBoxNodeSplit(ctx.bits, box, node)) return;
    if (!TrnBoxNodePresent(ctx.bits, box, node)) {
        ASSERT_TEXT(node >= 2, "success");
        // Children of n are 2n+2 and 2n+3, so the parent is n/2 - 1: nodes 6 and 7 both give 2.
        // The roots are set by TriangulateLeaf, so the climb must end there.
        SplitNode(ctx, box, node / 2 - 1);
    }
    int32_t across = Tables().base[node];
    if (across >= 0) {
        // The node across must exist before it can be split along with this one; otherwise the new
        // midpoint would lie on the edge of a larger triangle and leave a T-junction.
        if (!TrnBoxNodePresent(ctx.bits, box, (uint32_t)across)) SplitNode(ctx, box, (uint32_t)across / 2 - 1);
        SetChildren(ctx, box, node);
        SetChildren(ctx, box, (uint32_t)across);
    } else {
        SetChildren(ctx, box, node);
        Record(ctx, box, node);
    }
}

// The node of leaf box `leaf` whose hypotenuse is the side of box `sub` (inside the leaf).
uint32_t NodeOnSide(uint32_t leaf, uint32_t sub, uint32_t side) {
    const uint32_t shift = ShiftOf(leaf);
    const int32_t lx = TrnBoxTable.pos[leaf][0], ly = TrnBoxTable.pos[leaf][1];
    const int32_t x0 = TrnBoxTable.pos[sub][0] - lx, y0 = TrnBoxTable.pos[sub][1] - ly, s = TrnBoxTable.size[sub];
    int32_t ax = x0, ay = y0, bx = x0, by = y0;
    switch (side) {
        case SIDE_W: by += s; break;
        case SIDE_E: ax = bx = x0 + s; by += s; break;
        case SIDE_N: bx += s; break;
        default: ay = by = y0 + s; bx += s; break;
    }
    // Scaled up to the 32-cell tree, where the keys were made. In an 8-cell leaf, a side from (0,
    // 4) to (0, 8) is looked up as (0, 16) to (0, 32).
    const uint32_t key = SegmentKey(PointKey((uint32_t)ax << shift, (uint32_t)ay << shift),
                                    PointKey((uint32_t)bx << shift, (uint32_t)by << shift));
    auto it = Tables().byHypotenuse.find(key);
    ASSERT(it != Tables().byHypotenuse.end());
    // The side must be at least 2 cells long, because nodes with a 1-cell leg have a diagonal
    // hypotenuse and no children.
    ASSERT(it->second < InternalCount(leaf));
    return it->second;
}

// A vertex wanted at the midpoint of side `side` of box `box` (the side facing a finer mesh).
void ApplySplit(Context& ctx, uint32_t box, uint32_t side) {
    if (TrnBoxIsSplit(ctx.state, box)) return;  // the side's midpoint is a corner of its children
    // The box may lie inside a larger leaf, whose tree then has to be refined down to this side.
    const uint32_t leaf = TrnBoxFindActive(ctx.state, box);
    SplitNode(ctx, leaf, NodeOnSide(leaf, box, side));
}

// Works in order of arrival until no request is left. Splits made here can add more, so the count
// is read again on each pass.
void ApplyPending(Context& ctx) {
    for (uint32_t i = 0; i < s_pending.Count(); ++i) {
        // Copied, as Record may add to the array while this entry is in use.
        const PendingSplit p = s_pending[i];
        ApplySplit(ctx, p.box, SideOfEdge(p.edge));
    }
    s_pending.SetCount(0);
}

bool OnGridBorder(const TrnChunk* chunk, const uint32_t gridDims[2], uint32_t d) {
    switch (d) {
        case TRN_DIR_WEST: return chunk->coord[0] == 0;
        case TRN_DIR_EAST: return chunk->coord[0] + 1 >= gridDims[0];
        case TRN_DIR_NORTH: return chunk->coord[1] == 0;
        default: return chunk->coord[1] + 1 >= gridDims[1];
    }
}

// Finds the box across the split hypotenuse, as large as the hypotenuse is long, and asks it for
// the same midpoint. The node must have its hypotenuse on the border of its box, which makes it
// horizontal or vertical.
void Record(Context& ctx, uint32_t box, uint32_t node) {
    const uint32_t shift = ShiftOf(box);
    const int32_t ox = TrnBoxTable.pos[box][0], oy = TrnBoxTable.pos[box][1], s = TrnBoxTable.size[box];
    const TrnTriangle& tri = TrnTriTable.tri[node];
    const int32_t bx = ox + (TrnTriTable.vertex[tri.b][0] >> shift), by = oy + (TrnTriTable.vertex[tri.b][1] >> shift);
    const int32_t cx = ox + (TrnTriTable.vertex[tri.c][0] >> shift), cy = oy + (TrnTriTable.vertex[tri.c][1] >> shift);
    uint32_t side;
    if (bx == cx) side = bx == ox ? SIDE_W : SIDE_E;
    else side = by == oy ? SIDE_N : SIDE_S;
    const int32_t length = bx == cx ? (by > cy ? by - cy : cy - by) : (bx > cx ? bx - cx : cx - bx);
    const int32_t start = bx == cx ? (by < cy ? by : cy) : (bx < cx ? bx : cx);
    int32_t ax, ay;
    switch (side) {
        case SIDE_W: ax = ox - length, ay = start; break;
        case SIDE_E: ax = ox + s, ay = start; break;
        case SIDE_N: ax = start, ay = oy - length; break;
        default: ax = start, ay = oy + s; break;
    }
    const uint32_t opposite = s_sideEdge[TrnDirOpposite(side)];
    // Still inside the chunk. A hypotenuse from (8, 4) to (8, 8) on a west side has length 4, so
    // the box across is the 4-cell one at (4, 4), to be split on its east side.
    if (ax >= 0 && ay >= 0 && ax < 32 && ay < 32) {
        const uint32_t across = BoxAt((uint32_t)length, (uint32_t)ax, (uint32_t)ay);
        if (!TrnBoxIsSplit(ctx.state, across)) s_pending.Add({across, opposite});
        return;
    }
    TrnChunk* chunk = ctx.chunk;
    const uint32_t d = side;
    if (OnGridBorder(chunk, ctx.gridDims, d)) return;
    // The mask wraps into the neighbour's own cells: -4 becomes 28 and 32 becomes 0. The chain
    // thus holds box numbers of the receiving chunk.
    const int32_t across = (int32_t)BoxAt((uint32_t)length, (uint32_t)ax & 31, (uint32_t)ay & 31);
    TrnChunk* n = chunk->neighbours[d];
    const bool built = n && ChunkIsBuilt(n);
    // A split box already has a corner at that midpoint. For a neighbour that is not built this is
    // unknown, so the request is kept.
    if (built && TrnBoxIsSplit(&n->boxSets[0], (uint32_t)across)) return;
    if (!TrnChainHolds(&chunk->chains[d], across)) TrnChainPush(&chunk->chains[d], across);
    if (built) n->incomingSplits |= (uint8_t)(1u << TrnDirOpposite(d));
    // One list entry per direction is enough, since later boxes join the same chain.
    // TrnApplySplitChain clears the bit, after which a new request is listed again.
    if (!(chunk->m_splitsToBeSent & (1u << d))) {
        chunk->m_splitsToBeSent |= (uint8_t)(1u << d);
        ctx.splits->Add({chunk->coord[0], chunk->coord[1], d});
    }
}

// The box across side `side` of box `box` (same size) and the state it is split in; null
// when no built chunk holds it.
const TrnBoxSet* BoxAcross(const Context& ctx, uint32_t box, uint32_t side, uint32_t* across) {
    const int32_t s = TrnBoxTable.size[box];
    int32_t x = TrnBoxTable.pos[box][0], y = TrnBoxTable.pos[box][1];
    switch (side) {
        case SIDE_W: x -= s; break;
        case SIDE_E: x += s; break;
        case SIDE_N: y -= s; break;
        default: y += s; break;
    }
    *across = BoxAt((uint32_t)s, (uint32_t)x & 31, (uint32_t)y & 31);
    // Coordinates outside 0 to 31 belong to the neighbour on that side, whose first box set is
    // then the one to ask.
    if (x >= 0 && y >= 0 && x < 32 && y < 32) return ctx.state;
    const TrnChunk* n = ctx.chunk->neighbours[side];
    return n && ChunkIsBuilt(n) ? &n->boxSets[0] : nullptr;
}

// Cuts a leaf box into its two root triangles, then refines each side as far as the boxes
// across it are split.
void TriangulateLeaf(Context& ctx, uint32_t leaf) {
    const uint32_t off = Tables().bitOffset[leaf], s = TrnBoxTable.size[leaf];
    // Clears the whole tree, including splits asked for by other boxes, so this must come before
    // any request to this leaf is applied.
    for (uint32_t t = 0; t < 4 * s * s - 2; ++t) BitClear(ctx.bits, off + t);
    BitSet(ctx.bits, off);
    BitSet(ctx.bits, off + 1);
    // A single cell has just its two root triangles and cannot be refined.
    if (s == 1) return;
    struct Entry {
        uint16_t box;
        uint8_t side;
    };
    // Large enough for a 32-cell leaf: each side adds at most 1 + 2 + 4 + 8 + 16 = 31 entries, 124
    // for all four.
    Entry queue[2 * 32 * 4];
    uint32_t head = 0, tail = 0;
    for (uint32_t side = 0; side < DIRECTIONS; ++side) queue[tail++] = {(uint16_t)leaf, (uint8_t)side};
    static const uint8_t s_childrenAlong[DIRECTIONS][2] = {{0, 2}, {1, 3}, {0, 1}, {2, 3}};
    while (head < tail) {
        const Entry e = queue[head++];
        uint32_t across;
        const TrnBoxSet* state = BoxAcross(ctx, e.box, e.side, &across);
        // An unsplit box across needs no vertex here, and nothing below it can be split either, so
        // this stretch of the side is finished.
        if (!state || !TrnBoxIsSplit(state, across)) continue;
        SplitNode(ctx, leaf, NodeOnSide(leaf, e.box, e.side));
        // The children would be single cells, whose sides have no midpoint on the grid.
        if (TrnBoxTable.size[e.box] <= 2) continue;
        for (uint8_t j : s_childrenAlong[e.side]) queue[tail++] = {(uint16_t)(4 * e.box + 1 + j), e.side};
    }
}

Context MakeContext(TrnChunk* chunk, const uint32_t gridDims[2], TrnSplitList* splits) {
    TrnBoxSet* state = &chunk->boxSets[0];
    return {chunk, gridDims, splits, state->part, state};
}

}  // namespace

// Nodes at all levels: 2 + 4 + ... + 2*s*s. That is 2 for one cell and 4094 for 32 cells.
uint32_t TrnBoxNodeCount(uint32_t box) {
    uint32_t s = TrnBoxTable.size[box];
    return 4 * s * s - 2;
}

bool TrnBoxNodePresent(const uint8_t* bits, uint32_t box, uint32_t node) {
    return BitTest(bits, Tables().bitOffset[box] + node);
}

bool TrnBoxNodeSplit(const uint8_t* bits, uint32_t box, uint32_t node) {
    // Nodes of the last level have no child bits; the positions computed below would run into bits
    // of another box.
    if (node >= InternalCount(box)) return false;
    const uint32_t off = Tables().bitOffset[box];
    return BitTest(bits, off + 2 * node + 2) && BitTest(bits, off + 2 * node + 3);
}

// Gives the point in chunk cells. In an 8-cell box at (8, 0), tree vertex (16, 32) is shifted by 2
// to (4, 8) and lands on (12, 8).
void TrnBoxNodeVertex(uint32_t box, uint32_t vertex, uint32_t point[2]) {
    const uint32_t shift = ShiftOf(box);
    point[0] = TrnBoxTable.pos[box][0] + (TrnTriTable.vertex[vertex][0] >> shift);
    point[1] = TrnBoxTable.pos[box][1] + (TrnTriTable.vertex[vertex][1] >> shift);
}

// Rebuilds the triangles of the chunk's first box set from nothing. Neighbours that must drop
// splits go to `triangulation`, and directions with new requests to `splits`; the caller has to
// act on both for the chunk edges to match.
void TrnChunkTriangulate(TrnChunk* chunk, const uint32_t gridDims[2], TrnCoordList* triangulation,
                         TrnSplitList* splits) {
    ASSERT_TEXT(chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION), "FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)");
    if (!s_previousInUse) {
        for (TrnSplitChain& chain : s_previous) TrnChainUse(&chain);
        s_previousInUse = true;
    }
    TrnBoxSet* cur = &chunk->boxSets[0];
    TrnBoxSetCollect(cur);
    for (uint32_t d = 0; d < DIRECTIONS; ++d) {
        // Sets the old requests aside so that Record fills the chunk's chains anew; they are
        // compared further down.
        TrnChainMove(&s_previous[d], &chunk->chains[d]);
        // The neighbour's mark for requests from this side is withdrawn, and Record sets it again
        // if one is still needed.
        if (TrnChunk* n = chunk->neighbours[d]) n->incomingSplits &= (uint8_t)~(1u << TrnDirOpposite(d));
    }
    Context ctx = MakeContext(chunk, gridDims, splits);
    // A full box state (the nearest chunks) has every triangle already. The flag alone does
    // not say so: the distance class sets it before the box state follows.
    if (cur->leafCount != TRN_BOX_ENTRIES - TRN_BOXES || cur->checksum != 0xFFFFFFFF) {
        // All leaves come first and the queue after them: a request applied to a leaf that had not
        // had its turn would be erased when TriangulateLeaf clears its bits.
        for (uint32_t i = 0; i < cur->listLength; ++i) TriangulateLeaf(ctx, TrnBoxSetLeaf(cur, i));
        ApplyPending(ctx);
    }
    for (uint32_t d = 0; d < DIRECTIONS; ++d) {
        TrnChunk* n = chunk->neighbours[d];
        const TrnSplitChain& now = chunk->chains[d];
        TrnSplitChain& before = s_previous[d];
        if (n && ChunkIsBuilt(n) && !n->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) {
            // Fewer boxes means at least one is gone. With equal counts each old box is looked up:
            // from {9, 10} to {9, 11}, box 10 is missing. Chains only add splits to a neighbour,
            // so removing one takes a full triangulation there.
            bool withdrawn = now.m_count < before.m_count;
            for (const TrnSplitNode* node = before.head; node && !withdrawn; node = node->next)
                withdrawn = !TrnChainHolds(&now, node->box);
            if (withdrawn) {
                // The neighbour still carries splits that are no longer wanted.
                n->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
                triangulation->Add({n->coord[0], n->coord[1]});
            }
        }
        TrnChainClear(&before);
    }
    chunk->flags &= ~(CHUNK_FLAG_NEW | CHUNK_FLAG_AWAITING_TRIANGULATION);
    // Queries on the drawn mesh, such as line draping, read their boxes and triangle bits through
    // this pointer, so it is set once the bits are complete.
    chunk->drawnBoxSet = cur;
    TrnBoxSetReleaseLeaves(&chunk->boxSets[1]);
}

// Makes the receiver share the vertices the sender put on their common edge. The receiver must
// already be triangulated. Its own splits may reach further chunks, which are then added to
// `splits`.
void TrnApplySplitChain(TrnChunk* sender, const uint32_t gridDims[2], TrnChunk* receiver, uint32_t direction,
                        TrnSplitList* splits) {
    ASSERT_TEXT(direction < DIRECTIONS, "direction < DIRECTIONS");
    // Cleared before the work, so that a request the sender records afterwards is listed again.
    sender->m_splitsToBeSent &= (uint8_t)~(1u << direction);
    s_pending.SetCount(0);
    Context ctx = MakeContext(receiver, gridDims, splits);
    // The chain's boxes lie in the receiver, so the side to split is the one facing back to the
    // sender.
    const uint32_t side = TrnDirOpposite(direction);
    for (const TrnSplitNode* node = sender->chains[direction].head; node && node->box != -1; node = node->next)
        ApplySplit(ctx, (uint32_t)node->box, side);
    ApplyPending(ctx);
}

// Writes the leaf triangles of the current bits as 16-bit indices into a buffer the chunk owns.
// Splits applied later do not show until it is run again.
void TrnChunkBuildIndexBuffer(TrnChunk* chunk) {
    ASSERT_TEXT(chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING), "FlagTest(CHUNK_FLAG_AWAITING_MODELING)");
    chunk->flags &= ~CHUNK_FLAG_AWAITING_MODELING;
    // Index data of a pass whose install has not yet happened is replaced.
    MemFree(chunk->indices);
    chunk->indices = nullptr;
    static uint16_t s_indices[TRN_INDEX_SCRATCH];
    const TrnBoxSet* cur = &chunk->boxSets[0];
    const uint8_t* bits = cur->part;
    uint32_t count = 0, largest = 0;
    for (uint32_t i = 0; i < cur->listLength; ++i) {
        TrnBoxWalk(bits, TrnBoxSetLeaf(cur, i), [&](uint32_t, bool split, const uint32_t points[3][2]) {
            // True makes the walk go on to the children; only triangles that are not split are
            // drawn.
            if (split) return true;
            ASSERT(count + 3 <= TRN_INDEX_SCRATCH);
            for (uint32_t k = 0; k < 3; ++k) {
                // Grid points are renumbered by a fixed table, as row-by-row numbers are not the
                // vertex order.
                const uint32_t index = TrnGridVertexIndex[points[k][1] * TRN_GRID_SIDE + points[k][0]];
                s_indices[count++] = (uint16_t)index;
                if (index > largest) largest = index;
            }
            return false;
        });
    }
    chunk->indexCount = count;
    // The length of the vertex range the indices reach: a highest index of 17 gives 18. An empty
    // mesh still reports 1.
    chunk->usedVertices = count ? largest + 1 : 1;
    if (count) {
        chunk->indices = (uint16_t*)MEM_ALLOC(count * sizeof(uint16_t));
        std::memcpy(chunk->indices, s_indices, count * sizeof(uint16_t));
    }
}

// Releases the scratch. With the flag reset, the next TrnChunkTriangulate prepares the chains
// again.
void TrnChainsShutdown() {
    if (!s_previousInUse) return;
    s_previousInUse = false;
    for (TrnSplitChain& chain : s_previous) TrnChainRelease(&chain);
    s_pending.Free();
}

#include <map>
#include <tuple>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnPrefs.h"

TrnBoxTables TrnBoxTable;

namespace {

// Quadrants and corners: bit 0 right, bit 1 bottom; child 4b + 1 + q of box b.
constexpr uint32_t Q_TL = 0, Q_TR = 1, Q_BL = 2, Q_BR = 3;

uint32_t ZOrder(uint32_t x, uint32_t y) {
    uint32_t z = 0;
    for (uint32_t bit = 0; bit < 5; ++bit) z |= ((x >> bit) & 1) << (2 * bit) | ((y >> bit) & 1) << (2 * bit + 1);
    return z;
}

// The leaves of the split state follow a Hilbert curve inside each box. A box entered at
// corner e and left at the adjacent corner x visits the quadrant at e, the quadrant at e's
// other neighbour e2, then the one at x's other neighbour x2, then the one at x; the first
// runs from e to e2, the middle two from e to x, the last from x2 to x.
void VisitBuild(uint32_t box, uint32_t e, uint32_t x) {
    if (box >= TRN_BOXES) return;
    uint32_t flip = (e ^ x) ^ 3;
    uint32_t e2 = e ^ flip, x2 = x ^ flip;
    const uint32_t order[4] = {e, e2, x2, x};
    TrnBoxTable.startChild[box] = (uint8_t)order[0];
    for (uint32_t k = 0; k < 4; ++k) TrnBoxTable.nextChild[box][order[k]] = (uint8_t)order[(k + 1) % 4];
    VisitBuild(4 * box + 1 + e, e, e2);
    VisitBuild(4 * box + 1 + e2, e, x);
    VisitBuild(4 * box + 1 + x2, e, x);
    VisitBuild(4 * box + 1 + x, x2, x);
}

// The root closes the curve: top-left, top-right, bottom-right, bottom-left, starting at the
// west end of the top-left quadrant's bottom row and ending beside it.
void TrnBoxVisitTablesBuild() {
    const uint32_t order[4] = {Q_TL, Q_TR, Q_BR, Q_BL};
    TrnBoxTable.startChild[0] = (uint8_t)Q_TL;
    for (uint32_t k = 0; k < 4; ++k) TrnBoxTable.nextChild[0][order[k]] = (uint8_t)order[(k + 1) % 4];
    VisitBuild(1 + Q_TL, Q_BL, Q_BR);
    VisitBuild(1 + Q_TR, Q_BL, Q_BR);
    VisitBuild(1 + Q_BR, Q_TR, Q_TL);
    VisitBuild(1 + Q_BL, Q_TR, Q_TL);
}

}  // namespace

void TrnBoxTablesBuild() {
    TrnBoxTables& t = TrnBoxTable;
    t.size[0] = 32;
    t.pos[0][0] = t.pos[0][1] = 0;
    for (uint32_t b = 1; b < TRN_BOX_ENTRIES; ++b) {
        uint32_t p = (b - 1) / 4, q = (b - 1) % 4;
        uint32_t s = t.size[p] / 2u;
        t.size[b] = (uint8_t)s;
        t.pos[b][0] = (uint8_t)(t.pos[p][0] + (q & 1) * s);
        t.pos[b][1] = (uint8_t)(t.pos[p][1] + (q >> 1) * s);
    }
    // Same-level boxes by position, for the neighbours across each side (wrapping round).
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint16_t> at;
    for (uint32_t b = 0; b < TRN_BOX_ENTRIES; ++b) at[{t.size[b], t.pos[b][0], t.pos[b][1]}] = (uint16_t)b;
    // Each triangle by its corners: right angle, then the hypotenuse's ends in either order.
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint16_t> triangles;
    for (uint32_t k = 0; k < TRN_TRIANGLES; ++k) {
        const TrnTriangle& tri = TrnTriTable.tri[k];
        triangles[{tri.a, tri.b, tri.c}] = (uint16_t)k;
        triangles[{tri.a, tri.c, tri.b}] = (uint16_t)k;
    }
    auto vertexAt = [](uint32_t x, uint32_t y) { return TrnGridVertexIndex[y * 33 + x]; };
    for (uint32_t b = 0; b < TRN_BOX_ENTRIES; ++b) {
        uint32_t s = t.size[b], x = t.pos[b][0], y = t.pos[b][1];
        if (b == 0) {
            t.left[b] = t.right[b] = t.up[b] = t.down[b] = 0;
        } else {
            t.left[b] = at[{s, (x + 32 - s) % 32, y}];
            t.right[b] = at[{s, (x + s) % 32, y}];
            t.up[b] = at[{s, x, (y + 32 - s) % 32}];
            t.down[b] = at[{s, x, (y + s) % 32}];
        }
        t.edgeMask[b] = (uint8_t)((x == 0 ? TRN_EDGE_LEFT : 0) | (x + s == 32 ? TRN_EDGE_RIGHT : 0) |
                                  (y == 0 ? TRN_EDGE_TOP : 0) | (y + s == 32 ? TRN_EDGE_BOTTOM : 0));
        t.quadOffset[b] = 4 * ZOrder(x, y);
        uint32_t tl = vertexAt(x, y), tr = vertexAt(x + s, y), bl = vertexAt(x, y + s), br = vertexAt(x + s, y + s);
        uint32_t q = b ? (b - 1) % 4 : Q_TR;
        // Top-right and bottom-left children (and the chunk) are cut from top-right to
        // bottom-left, the others from top-left to bottom-right.
        std::tuple<uint32_t, uint32_t, uint32_t> first, second;
        if (q == Q_TR || q == Q_BL) {
            first = {tl, tr, bl};
            second = {br, tr, bl};
        } else {
            first = {bl, tl, br};
            second = {tr, tl, br};
        }
        auto f = triangles.find(first), g = triangles.find(second);
        ASSERT(f != triangles.end() && g != triangles.end());
        t.triangles[b][0] = f->second;
        t.triangles[b][1] = g->second;
    }
    TrnBoxVisitTablesBuild();
}

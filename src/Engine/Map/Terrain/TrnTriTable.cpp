/*
 * Builds the lookup tables for a 32 x 32 square split again and again into right triangles, a
 * binary tree held in arrays: triangles 0 and 1 are the square's halves, and triangle p splits
 * into 2p + 2 and 2p + 3. TrnTableBuild makes the vertices, corners and orientations, then has the
 * neighbours, sizes and boxes derived. Both passes go by rising number, because a triangle reads
 * entries of its parent or grandparent.
 */
#include <initializer_list>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnPrefs.h"

TrnTriTables TrnTriTable;

namespace {

constexpr int32_t TRN_NO_VERTEX = -1;

// Depth in the tree: 0 for triangles 0 and 1, 1 for 2 to 5, 2 for 6 to 13. The hypotenuse is
// diagonal on even levels and runs along an axis on odd ones.
uint32_t TriLevel(uint32_t t) {
    uint32_t n = t + 2, log2 = 0;
    while (n >>= 1) ++log2;
    return log2 - 1;
}

// Children orientations of a triangle of orientation o, in child order.
const uint8_t s_childOrientation[8][2] = {{4, 5}, {6, 7}, {7, 4}, {5, 6}, {0, 2}, {3, 0}, {1, 3}, {2, 1}};

void TriBoxCorner(uint32_t t) {
    const TrnTriangle& tri = TrnTriTable.tri[t];
    uint32_t x0 = 32, y0 = 32, x1 = 0, y1 = 0;
    for (uint16_t v : {tri.a, tri.b, tri.c}) {
        uint32_t x = TrnTriTable.vertex[v][0], y = TrnTriTable.vertex[v][1];
        if (x < x0) x0 = x;
        if (y < y0) y0 = y;
        if (x > x1) x1 = x;
        if (y > y1) y1 = y;
    }
    // Finds the smallest aligned square that holds the triangle, edges included. Bounds (8, 0) to
    // (16, 8) fail at 2 and 4 and fit at 8, giving corner (8, 0); size 32 fits whatever is left.
    for (uint32_t s = 2; s <= 32; s *= 2) {
        uint32_t bx = x0 / s * s, by = y0 / s * s;
        if (x1 <= bx + s && y1 <= by + s) {
            TrnTriTable.boxCorner[t][0] = (uint8_t)bx;
            TrnTriTable.boxCorner[t][1] = (uint8_t)by;
            return;
        }
    }
}

void TrnTriTablesBuild() {
    // Triangles 0 and 1 share the diagonal. The hypotenuses of 2 to 5 lie on the rim and pair with
    // the opposite side: 2 (x = 0) with 4 (x = 32), 3 (y = 0) with 5 (y = 32).
    static const uint16_t s_firstNeighbours[6] = {1, 0, 4, 5, 2, 3};
    for (uint32_t t = 0; t < TRN_TRIANGLES; ++t) {
        uint32_t level = TriLevel(t);
        TrnTriTable.extent[t] = (uint8_t)(t < 6 ? 32 : 32 >> (level / 2));
        if (t < 6) {
            TrnTriTable.baseNeighbour[t] = s_firstNeighbours[t];
            TrnTriTable.borderFlag[t] = 1;
        } else {
            // The partner is either one number away under the same grandparent g, or an outer
            // grandchild of g's partner q, whose grandchildren are 4q + 6 to 4q + 9. For t = 6, g
            // = 0 and q = 1 give 13, and 13 leads back to 6.
            uint32_t p = t / 2 - 1, g = p / 2 - 1;
            uint32_t n;
            if (t % 2 == 0) n = p % 2 == 0 ? 4 * TrnTriTable.baseNeighbour[g] + 9 : t - 1;
            else n = p % 2 == 0 ? t + 1 : 4 * TrnTriTable.baseNeighbour[g] + 6;
            TrnTriTable.baseNeighbour[t] = (uint16_t)n;
            // Once cleared, the flag stays 0 for all descendants.
            TrnTriTable.borderFlag[t] = (level % 2 == 1 && (n == t - 1 || n == t + 1)) ? 0 : TrnTriTable.borderFlag[p];
        }
        TriBoxCorner(t);
    }
}

}  // namespace

void TrnTableBuild() {
    static const uint8_t s_firstVertices[5][2] = {{0, 32}, {0, 0}, {32, 0}, {32, 32}, {16, 16}};
    // Corner a is the right angle; b and c are the ends of the hypotenuse.
    static const TrnTriangle s_firstTriangles[2] = {{1, 2, 0}, {3, 0, 2}};
    static const uint8_t s_firstOrientations[6] = {0, 1, 4, 5, 6, 7};
    int32_t grid[TRN_GRID_POINTS];
    for (int32_t& g : grid) g = TRN_NO_VERTEX;
    uint32_t vertices = 0;
    for (const auto& v : s_firstVertices) {
        std::memcpy(TrnTriTable.vertex[vertices], v, 2);
        grid[v[1] * TRN_GRID_SIDE + v[0]] = (int32_t)vertices++;
    }
    TrnTriTable.tri[0] = s_firstTriangles[0];
    TrnTriTable.tri[1] = s_firstTriangles[1];
    for (uint32_t t = 0; t < 6; ++t) TrnTriTable.orientation[t] = s_firstOrientations[t];
    // Every triangle from 2 on splits its parent at the midpoint of the parent's hypotenuse;
    // the triangle across that hypotenuse meets the same point and keeps its number.
    for (uint32_t t = 2; t < TRN_TRIANGLES; ++t) {
        uint32_t p = t / 2 - 1;
        const TrnTriangle parent = TrnTriTable.tri[p];
        const uint8_t* vb = TrnTriTable.vertex[parent.b];
        const uint8_t* vc = TrnTriTable.vertex[parent.c];
        bool diagonal = vb[0] != vc[0] && vb[1] != vc[1];
        if (TriLevel(p) % 2 == 0)
            ASSERT_TEXT(diagonal, "vert2.x != vert3.x && vert2.y != vert3.y");
        else if (diagonal || (vb[0] == vc[0] && vb[1] == vc[1]))
            ErrAssertFailed("No hypotenuse found\n", __FILE__, __LINE__);
        uint32_t mx = (vb[0] + vc[0]) / 2u, my = (vb[1] + vc[1]) / 2u;
        int32_t& m = grid[my * TRN_GRID_SIDE + mx];
        if (m == TRN_NO_VERTEX) {
            TrnTriTable.vertex[vertices][0] = (uint8_t)mx;
            TrnTriTable.vertex[vertices][1] = (uint8_t)my;
            m = (int32_t)vertices++;
        }
        // The midpoint becomes corner a of both children. Which half comes first swaps between
        // even and odd levels, and the neighbour formulas rely on that numbering.
        bool first = t == 2 * p + 2;
        if (TriLevel(p) % 2 == 0)
            TrnTriTable.tri[t] = first ? TrnTriangle{(uint16_t)m, parent.c, parent.a}
                                       : TrnTriangle{(uint16_t)m, parent.a, parent.b};
        else
            TrnTriTable.tri[t] = first ? TrnTriangle{(uint16_t)m, parent.a, parent.b}
                                       : TrnTriangle{(uint16_t)m, parent.c, parent.a};
        if (t >= 6) TrnTriTable.orientation[t] = s_childOrientation[TrnTriTable.orientation[p]][first ? 0 : 1];
    }
    // The inverse table below needs a vertex for every grid point.
    ASSERT(vertices == TRN_GRID_POINTS);
    for (uint32_t v = 0; v < TRN_GRID_POINTS; ++v)
        TrnGridVertexIndex[TrnTriTable.vertex[v][1] * TRN_GRID_SIDE + TrnTriTable.vertex[v][0]] = v;
    // Runs last, since the boxes are read from finished corners and vertices.
    TrnTriTablesBuild();
}

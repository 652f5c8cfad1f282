// Cutting a footprint quad along the terrain's triangles. The terrain's cells are 96 units
// square, each split by the diagonal y - x = const, so a piece between every grid line and
// every diagonal lies flat on one ground triangle once its corners sit on the ground.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AvFootprintCut.h"

namespace IAvFootprint {

namespace {

constexpr float HALF_SQRT2 = 0.70710677f;
constexpr float HALF_WIDTH = 3.5f;   // times the size, either side
constexpr float HALF_LENGTH = 7.0f;  // times the size, front and back
constexpr float COLUMN = 0.25f;

void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Distance(const Vertex& v, const float* plane) {
    return plane[0] * v.x + plane[1] * v.y + plane[2] * v.z + plane[3];
}

int Side(float distance) { return distance > PLANE_EPSILON ? 1 : distance < -PLANE_EPSILON ? -1 : 0; }

uint32_t AddVertex(const Vertex& v) {
    Array<Vertex>& vertices = GetScratch().vertices;
    return vertices.Add(v);
}

// The normal has no z part, so the plane stands upright and a vertex's height does not affect its
// side. (nx, ny) must have length 1 for distances to come out in world units, hence HALF_SQRT2 for
// diagonals.
void AddPlane(float nx, float ny, float d) {
    std::vector<float>& planes = GetScratch().planes;
    planes.insert(planes.end(), {nx, ny, 0.0f, d});
}

}  // namespace

Scratch& GetScratch() {
    static Scratch s_scratch;
    return s_scratch;
}

float GroundZ(float x, float y) { return MapQueryAltitudeAt(MapPoint{x, y, 0, 0}, 0.0f); }

bool Split(const Polygon& poly, const float* plane, Polygon* front, Polygon* back) {
    ASSERT_TEXT(poly.size(), "poly.Count()");
    const Array<Vertex>& vertices = GetScratch().vertices;
    bool anyFront = false, anyBack = false;
    for (uint32_t number : poly) {
        int side = Side(Distance(vertices[number], plane));
        anyFront |= side > 0;
        anyBack |= side < 0;
    }
    if (!anyFront || !anyBack) return false;
    front->clear();
    back->clear();
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        // Copies: adding a vertex may move the scratch array.
        const Vertex a = GetScratch().vertices[poly[i]], b = GetScratch().vertices[poly[(i + 1) % n]];
        float da = Distance(a, plane), db = Distance(b, plane);
        int sa = Side(da), sb = Side(db);
        // A vertex on the plane goes to both parts here, and the strict sign test below then adds
        // no second vertex beside it.
        if (sa >= 0) front->push_back(poly[i]);
        if (sa <= 0) back->push_back(poly[i]);
        if (sa * sb < 0) {
            // The signs differ, so the divisor is not zero and t lies between 0 and 1: da = 3 and
            // db = -1 give t = 0.75, three quarters of the way from a to b.
            float t = da / (da - db);
            Vertex cut = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0f, a.u + (b.u - a.u) * t,
                          a.v + (b.v - a.v) * t};
            // The height is read from the ground instead of interpolated between a and b. z falls
            // going up, so subtracting 1 lifts the vertex.
            cut.z = GroundZ(cut.x, cut.y) - 1.0f;
            uint32_t number = AddVertex(cut);
            front->push_back(number);
            back->push_back(number);
        }
    }
    return true;
}

// Needs a convex polygon, as the quad and its pieces are. n vertices give n - 2 triangles: numbers
// 0 to 3 with base 100 become (100, 101, 102) and (100, 102, 103). The sums must fit in 16 bits,
// or the cast wraps them.
void Triangulate(const Polygon& poly, uint32_t indexBase) {
    if (poly.size() < 3) return;
    Array<uint16_t>& indices = GetScratch().indices;
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        indices.Add((uint16_t)(poly[0] + indexBase));
        indices.Add((uint16_t)(poly[i] + indexBase));
        indices.Add((uint16_t)(poly[i + 1] + indexBase));
    }
}

// Planes and polygons are emptied here, but vertices and indices are appended to, so the caller
// has to clear those two first.
Frame Build(const float* p, const float* f, const float* n, float size, uint32_t kind, uint32_t column,
            uint32_t rowFlag, uint32_t indexBase) {
    Scratch& scratch = GetScratch();
    float side[3], forward[3];
    Cross(n, f, side);
    for (int i = 0; i < 3; ++i) {
        side[i] *= HALF_WIDTH * size;
        forward[i] = f[i] * HALF_LENGTH * size;
    }
    // Kinds 0 and 1 take the right half of the atlas; 1 and 3 run u backwards so that the
    // two feet are mirror images.
    float c = (float)column * COLUMN + (kind <= 1 ? 0.5f : 0.0f);
    bool mirrored = kind == 1 || kind == 3;
    // Kind 1 with column 1 has c = 0.75, so u runs from 1.0 at the left to 0.75 at the right; kind
    // 2 with column 0 runs from 0 to 0.25.
    float uLeft = mirrored ? c + COLUMN : c, uRight = mirrored ? c : c + COLUMN;
    float vFront = rowFlag ? 0.5f : 0.0f, vBack = rowFlag ? 1.0f : 0.5f;
    Frame frame;
    for (int i = 0; i < 3; ++i) {
        // The tangent points where u grows, so it flips with the mirroring; the binormal points
        // where v grows, from front to back. Both keep the quad's half extents as their length and
        // are not normalized.
        frame.tangent[i] = mirrored ? -side[i] : side[i];
        frame.binormal[i] = -forward[i];
    }
    const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};  // side, forward
    const float cornerUv[4][2] = {{uLeft, vFront}, {uRight, vFront}, {uRight, vBack}, {uLeft, vBack}};
    Polygon quad;
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int k = 0; k < 4; ++k) {
        float x = p[0] + corner[k][0] * side[0] + corner[k][1] * forward[0];
        float y = p[1] + corner[k][0] * side[1] + corner[k][1] * forward[1];
        quad.push_back(AddVertex({x, y, GroundZ(x, y) - 1.0f, cornerUv[k][0], cornerUv[k][1]}));
        minX = std::fmin(minX, x);
        maxX = std::fmax(maxX, x);
        minY = std::fmin(minY, y);
        maxY = std::fmax(maxY, y);
    }
    // Grid lines that enclose the quad: x from 10 to 90 gives 0 and 1, one cell, while x from 90
    // to 100 gives 0 and 2, because the line at 96 runs through it.
    int32_t ix0 = (int32_t)std::floor(minX / TERRAIN_CELL), ix1 = (int32_t)std::ceil(maxX / TERRAIN_CELL);
    int32_t iy0 = (int32_t)std::floor(minY / TERRAIN_CELL), iy1 = (int32_t)std::ceil(maxY / TERRAIN_CELL);
    scratch.planes.clear();
    scratch.polygons.clear();
    if (ix1 - ix0 <= 1 && iy1 - iy0 <= 1) {
        // Within one terrain cell only its diagonal can cut.
        AddPlane(-HALF_SQRT2, HALF_SQRT2, HALF_SQRT2 * TERRAIN_CELL * (float)(ix0 - iy0));
        Polygon front, back;
        if (Split(quad, scratch.planes.data(), &front, &back)) {
            Triangulate(front, indexBase);
            Triangulate(back, indexBase);
        } else {
            Triangulate(quad, indexBase);
        }
        return frame;
    }
    for (int32_t i = ix0; i <= ix1; ++i) AddPlane(1.0f, 0.0f, -TERRAIN_CELL * (float)i);
    for (int32_t j = iy0; j <= iy1; ++j) AddPlane(0.0f, 1.0f, -TERRAIN_CELL * (float)j);
    // k is the column where a diagonal meets grid line iy0. Diagonals that come in through the
    // left side meet it further left, so k starts below ix0: columns 0 to 2 and rows 0 to 1 give k
    // from -1 to 1.
    for (int32_t k = ix0 - (iy1 - iy0); k <= ix1 - 1; ++k)
        AddPlane(-HALF_SQRT2, HALF_SQRT2, HALF_SQRT2 * TERRAIN_CELL * (float)(k - iy0));
    scratch.polygons.push_back(quad);
    Polygon front, back;
    for (size_t plane = 0; plane < scratch.planes.size(); plane += 4) {
        // The count is taken before the pass: back parts appended during it already lie on one
        // side of this plane, and later planes still test them.
        size_t before = scratch.polygons.size();
        for (size_t i = 0; i < before; ++i) {
            if (!Split(scratch.polygons[i], &scratch.planes[plane], &front, &back)) continue;
            scratch.polygons[i] = front;
            scratch.polygons.push_back(back);
        }
    }
    for (const Polygon& piece : scratch.polygons) Triangulate(piece, indexBase);
    return frame;
}

}  // namespace IAvFootprint

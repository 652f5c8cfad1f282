/*
 * Computes the vertices and triangle indices of simple solids and flat shapes and turns them into
 * geosets. A builder sets the vertex array to its final size and fills it by position, then
 * empties the index array and appends triangles, so whatever the caller's arrays held before is
 * replaced. For a triangle a, b, c the cross product (b - a) x (c - a) points along its vertices'
 * normals, given ordered corners and a positive radius. A creator runs one builder on local arrays
 * and passes them through Make; nothing is kept between calls.
 */
#include "Engine/Gr/GrShape.h"

#include <cmath>

#include "Base/Rtl/Err.h"

namespace {

// The angle step in single precision, as the rims are laid out.
constexpr float TWO_PI = 6.2831855f;

void Put(Array<GrShapeVertex>* out, uint32_t index, MathVec3 p, MathVec3 n, float u, float v) {
    (*out)[index] = GrShapeVertex{p, n, u, v};
}

// Indices are narrowed to 16 bits, so a vertex number above 65535 would wrap round to a wrong
// vertex.
void Tri(Array<uint16_t>* out, uint32_t a, uint32_t b, uint32_t c) {
    out->Add((uint16_t)a);
    out->Add((uint16_t)b);
    out->Add((uint16_t)c);
}

HGrGeoset Make(const Array<GrShapeVertex>& vertices, const Array<uint16_t>& indices) {
    return GrGeosetCreate(vertices.Count(), GR_SHAPE_FVF, vertices.Ptr(), indices.Count(), indices.Ptr(), 0);
}

}  // namespace

void IGrShape::BuildBox(const MathVec3& lo, const MathVec3& hi, Array<GrShapeVertex>* v, Array<uint16_t>* idx) {
    ASSERT_TEXT(hi.x >= lo.x, "maxPoint.x >= minPoint.x");
    ASSERT_TEXT(hi.y >= lo.y, "maxPoint.y >= minPoint.y");
    ASSERT_TEXT(hi.z >= lo.z, "maxPoint.z >= minPoint.z");
    float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    float xc = (x0 + x1) / 2, yc = (y0 + y1) / 2;
    struct Row {
        float x, y, z, nx, ny, nz, u, v;
    };
    // Corners are repeated for each face that meets there, since the faces need their own normals.
    // Rows 0-4 and 5-9 are the two caps (centre, then four corners) and rows 10-25 are four sides
    // of four rows. Along the sides u grows by 0.25 per side, so the edge at x0, y0 appears with u
    // = 0 on the first side and u = 1 on the last.
    const Row rows[26] = {
        {xc, yc, z0, 0, 0, -1, 0, 0},        {x0, y0, z0, 0, 0, -1, 0, 0.25f},    {x1, y0, z0, 0, 0, -1, 0.25f, 0.25f},
        {x1, y1, z0, 0, 0, -1, 0.5f, 0.25f}, {x0, y1, z0, 0, 0, -1, 0.75f, 0.25f}, {xc, yc, z1, 0, 0, 1, 0, 1},
        {x0, y0, z1, 0, 0, 1, 0, 0.75f},     {x1, y0, z1, 0, 0, 1, 0.25f, 0.75f},  {x1, y1, z1, 0, 0, 1, 0.5f, 0.75f},
        {x0, y1, z1, 0, 0, 1, 0.75f, 0.75f}, {x0, y0, z0, 0, -1, 0, 0, 0.25f},     {x1, y0, z0, 0, -1, 0, 0.25f, 0.25f},
        {x0, y0, z1, 0, -1, 0, 0, 0.75f},    {x1, y0, z1, 0, -1, 0, 0.25f, 0.75f}, {x1, y0, z0, 1, 0, 0, 0.25f, 0.25f},
        {x1, y1, z0, 1, 0, 0, 0.5f, 0.25f},  {x1, y0, z1, 1, 0, 0, 0.25f, 0.75f},  {x1, y1, z1, 1, 0, 0, 0.5f, 0.75f},
        {x1, y1, z0, 0, 1, 0, 0.5f, 0.25f},  {x0, y1, z0, 0, 1, 0, 0.75f, 0.25f},  {x1, y1, z1, 0, 1, 0, 0.5f, 0.75f},
        {x0, y1, z1, 0, 1, 0, 0.75f, 0.75f}, {x0, y1, z0, -1, 0, 0, 0.75f, 0.25f}, {x0, y0, z0, -1, 0, 0, 1, 0.25f},
        {x0, y1, z1, -1, 0, 0, 0.75f, 0.75f}, {x0, y0, z1, -1, 0, 0, 1, 0.75f},
    };
    v->SetCount(26);
    for (uint32_t i = 0; i < 26; ++i) {
        const Row& r = rows[i];
        Put(v, i, {r.x, r.y, r.z}, {r.nx, r.ny, r.nz}, r.u, r.v);
    }
    idx->SetCount(0);
    for (uint32_t k = 1; k <= 4; ++k) Tri(idx, 0, k % 4 + 1, k);  // bottom: 0 2 1, 0 3 2, 0 4 3, 0 1 4
    for (uint32_t k = 1; k <= 4; ++k) Tri(idx, 5, 5 + k, 5 + k % 4 + 1);  // top: 5 6 7 ... 5 9 6
    // The sides start at rows 10, 14, 18 and 22. Each lists its two z0 corners before its two z1
    // corners, and its two triangles share the edge from s + 1 to s + 2.
    for (uint32_t s = 10; s <= 22; s += 4) {
        Tri(idx, s, s + 1, s + 2);
        Tri(idx, s + 2, s + 1, s + 3);
    }
}

void IGrShape::BuildDisc(const MathVec3& centre, float r, uint32_t segments, uint32_t textureMode,
                         Array<GrShapeVertex>* v, Array<uint16_t>* idx) {
    ASSERT_TEXT(segments >= 3, "rings >= 3");
    const MathVec3 down = {0, 0, -1};
    v->SetCount(segments + 1);
    // Mode 1 fits the disc into the 0..1 texture square with v running against y; other modes
    // store the plain cosine and sine. A quarter turn round the rim this gives (0.5, 0) in mode 1
    // and (0, 1) otherwise.
    Put(v, 0, centre, down, textureMode == 1 ? 0.5f : 0.0f, textureMode == 1 ? 0.5f : 0.0f);
    float step = TWO_PI / (float)segments, a = 0;
    for (uint32_t k = 1; k <= segments; ++k, a += step) {
        float c = std::cos(a), s = std::sin(a);
        MathVec3 p = {centre.x + r * c, centre.y + r * s, centre.z};
        if (textureMode == 1)
            Put(v, k, p, down, 0.5f + 0.5f * c, 0.5f - 0.5f * s);
        else
            Put(v, k, p, down, c, s);
    }
    idx->SetCount(0);
    // The modulo closes the fan on the first rim vertex: with 4 segments the last triangle is 0 1
    // 4.
    for (uint32_t k = 0; k < segments; ++k) Tri(idx, 0, (k + 1) % segments + 1, k + 1);
}

void IGrShape::BuildCylinder(float x, float y, float r, const float zRange[2], uint32_t segments,
                             Array<GrShapeVertex>* v, Array<uint16_t>* idx) {
    ASSERT_TEXT(segments >= 3, "rings >= 3");
    const uint32_t S = segments;
    float z0 = zRange[0], z1 = zRange[1];
    // The angle is the height of the rim as seen from the cylinder's middle, so v depends on the
    // proportions. For height 2 and radius 1 it is pi / 4, which puts the rims at v = 0.75 and
    // 0.25, with the cap centres at 1 and 0.
    float angle = std::atan2(std::fabs(z1 - z0) / 2, r);
    float vt = 0.5f + angle / 3.14159265f, vb = 0.5f - angle / 3.14159265f;
    // Layout: top centre at 0, top rim from 1, bottom centre at S + 2, bottom rim from S + 3, then
    // top and bottom pairs for the side from 2S + 4. With S = 8 that makes 38 vertices. The index
    // loops below rely on these offsets.
    v->SetCount(4 * S + 6);
    Put(v, 0, {x, y, z1}, {0, 0, 1}, 0.5f, 1);
    Put(v, S + 2, {x, y, z0}, {0, 0, -1}, 0.5f, 0);
    float step = TWO_PI / (float)S, a = 0;
    // One step more than there are segments: the seam needs two vertices in one place, one with u
    // = 0 and one with u = 1.
    for (uint32_t k = 0; k <= S; ++k, a += step) {
        if (k == S) a = 0;  // the seam closes exactly
        float c = std::cos(a), s = std::sin(a), u = (float)k / (float)S;
        float px = x + r * c, py = y + r * s;
        Put(v, 1 + k, {px, py, z1}, {0, 0, 1}, u, vt);
        Put(v, S + 3 + k, {px, py, z0}, {0, 0, -1}, u, vb);
        Put(v, 2 * S + 4 + 2 * k, {px, py, z1}, {c, s, 0}, u, vt);
        Put(v, 2 * S + 5 + 2 * k, {px, py, z0}, {c, s, 0}, u, vb);
    }
    idx->SetCount(0);
    for (uint32_t k = 0; k < S; ++k) Tri(idx, 0, k + 1, k + 2);
    for (uint32_t k = 0; k < S; ++k) Tri(idx, S + 2, S + 4 + k, S + 3 + k);
    for (uint32_t k = 0; k < S; ++k) {
        uint32_t b = 2 * S + 4 + 2 * k;
        Tri(idx, b, b + 1, b + 2);
        Tri(idx, b + 2, b + 1, b + 3);
    }
}

void IGrShape::BuildSphere(const MathVec3& centre, float r, uint32_t rings, Array<GrShapeVertex>* v,
                           Array<uint16_t>* idx) {
    ASSERT_TEXT(rings >= 3, "rings >= 3");
    // At 128 rings the grid has 129 * 257 = 33153 vertices.
    ASSERT_TEXT(rings <= GR_SHAPE_SPHERE_MAX_RINGS, "rings <= GR_SHAPE_SPHERE_MAX_RINGS");
    // Half a turn in rings and a whole turn in 2 * rings steps give the same angle step both ways.
    const uint32_t S = 2 * rings;  // around
    const float PI = TWO_PI / 2;
    v->SetCount((rings + 1) * (S + 1));
    for (uint32_t i = 0; i <= rings; ++i) {
        // From the top pole (+z) down; the poles lie exactly on the axis.
        float phi = PI * (float)i / (float)rings;
        // The sine of the rounded PI is not quite zero and would spread the last row into a tiny
        // circle.
        float sp = i == 0 || i == rings ? 0.0f : std::sin(phi), cp = i == 0 ? 1.0f : i == rings ? -1.0f : std::cos(phi);
        float a = 0, step = TWO_PI / (float)S;
        for (uint32_t k = 0; k <= S; ++k, a += step) {
            if (k == S) a = 0;  // the seam closes exactly
            MathVec3 n = {sp * std::cos(a), sp * std::sin(a), cp};
            MathVec3 p = {centre.x + r * n.x, centre.y + r * n.y, centre.z + r * n.z};
            // The vertices form a grid with S + 1 entries per row, seam included; n has unit
            // length, so it serves as normal and as offset direction.
            Put(v, i * (S + 1) + k, p, n, (float)k / (float)S, 1.0f - (float)i / (float)rings);
        }
    }
    idx->SetCount(0);
    for (uint32_t i = 0; i < rings; ++i) {
        for (uint32_t k = 0; k < S; ++k) {
            // With 3 rings (S = 6), i = 1 and k = 2 give top 9 and bottom 16, hence triangles 9 16
            // 10 and 10 16 17. In the pole rows one triangle of each cell has no area; it stays
            // in, so that the index count follows from rings alone.
            uint32_t top = i * (S + 1) + k, bottom = top + S + 1;
            Tri(idx, top, bottom, top + 1);
            Tri(idx, top + 1, bottom, bottom + 1);
        }
    }
}

void IGrShape::BuildQuad(const MathRect& rect, float z, uint32_t textureMode, Array<GrShapeVertex>* v,
                         Array<uint16_t>* idx) {
    const MathVec3 n = {0, 0, -1};
    // Both tables follow the corner order of p below: x0 before x1, and y0 before y1 within each.
    // In mode 1, v is 1 at y0 and 0 at y1.
    static const float MODE1[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    static const float SCREEN[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const float(*uv)[2] = textureMode == 1 ? MODE1 : SCREEN;
    const MathVec3 p[4] = {{rect.x0, rect.y0, z}, {rect.x0, rect.y1, z}, {rect.x1, rect.y0, z}, {rect.x1, rect.y1, z}};
    v->SetCount(4);
    for (uint32_t i = 0; i < 4; ++i) Put(v, i, p[i], n, uv[i][0], uv[i][1]);
    idx->SetCount(0);
    Tri(idx, 0, 1, 2);
    Tri(idx, 2, 1, 3);
}

// Both points are dereferenced here, so neither may be null.
HGrGeoset GrGeosetCreateBox(const MathVec3* minPoint, const MathVec3* maxPoint) {
    Array<GrShapeVertex> v;
    Array<uint16_t> idx;
    IGrShape::BuildBox(*minPoint, *maxPoint, &v, &idx);
    return Make(v, idx);
}

HGrGeoset GrGeosetCreateCylinder(float centreX, float centreY, float radius, const float zRange[2],
                                 uint32_t segments) {
    Array<GrShapeVertex> v;
    Array<uint16_t> idx;
    IGrShape::BuildCylinder(centreX, centreY, radius, zRange, segments, &v, &idx);
    return Make(v, idx);
}

HGrGeoset GrGeosetCreateSphere(const MathVec3* centre, float radius, uint32_t rings) {
    Array<GrShapeVertex> v;
    Array<uint16_t> idx;
    IGrShape::BuildSphere(*centre, radius, rings, &v, &idx);
    return Make(v, idx);
}

HGrGeoset GrGeosetCreateQuad(const MathRect* rect, float z, uint32_t textureMode) {
    Array<GrShapeVertex> v;
    Array<uint16_t> idx;
    IGrShape::BuildQuad(*rect, z, textureMode, &v, &idx);
    return Make(v, idx);
}

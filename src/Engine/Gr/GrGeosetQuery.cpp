#include <cmath>
#include <cstring>
#include <limits>

#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrTransform.h"

// The CPU queries of geosets. Each works in a frame whose +z axis is the query direction
// from its origin: positions are transformed into it once, every vertex gets an outcode,
// and the geoset, then each triangle, is rejected by the AND of the codes before any
// triangle arithmetic.

namespace {

constexpr float TOLERANCE = 0.1f;
constexpr float INF = std::numeric_limits<float>::infinity();

enum Kind { RAY, CONE, CYLINDER };

// Shared by every query; grown to the largest geoset asked about, never shrunk.
struct Scratch {
    Array<MathVec3> positions{256};
    Array<uint8_t> codes{256};
};

Scratch& TheScratch() {
    static Scratch s_scratch;
    return s_scratch;
}

MathVec3 Sub(const MathVec3& a, const MathVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Positions of the geoset in the query frame, group by group.
void TransformIntoFrame(const GrGeosetData& d, const GrMatrix* frame, const GrMatrix* single,
                        const GrMatrix* perGroup, MathVec3* out) {
    uint32_t done = 0;
    const uint8_t* at = d.m_vertexBytes.Ptr();
    for (uint32_t g = 0; g < d.m_groupCount && done < d.m_vertexCount; ++g) {
        GrMatrix m;
        GrMatrixMultiply(&m, frame, single ? single : &perGroup[g]);
        uint32_t n = d.m_groupVertexCount[g];
        if (n > d.m_vertexCount - done) n = d.m_vertexCount - done;
        for (uint32_t i = 0; i < n; ++i, at += d.m_vertexSize) {
            MathVec3 p;
            memcpy(&p, at, sizeof(p));
            GrMatrixTransformPoint(&m, &out[done + i], &p);
        }
        done += n;
    }
}

uint8_t Outcode(Kind kind, const MathVec3& p, float r, float far) {
    uint8_t code = 0;
    switch (kind) {
    case CONE:
        if (p.z > 0) {
            float rz = r * p.z;
            if (p.x < -rz) code |= 0x01;
            if (p.x > rz) code |= 0x02;
            if (p.y < -rz) code |= 0x04;
            if (p.y > rz) code |= 0x08;
            if (p.z > far) code |= 0x20;
        } else {
            code = 0x10 | (p.x < 0 ? 0x01 : 0x02) | (p.y < 0 ? 0x04 : 0x08);
        }
        break;
    case CYLINDER:
        if (p.x < -r) code |= 0x01;
        if (p.x > r) code |= 0x02;
        if (p.y < -r) code |= 0x04;
        if (p.y > r) code |= 0x08;
        if (p.z < 0)
            code |= 0x10;
        else if (p.z > far)
            code |= 0x20;
        break;
    case RAY:
        code = (p.x < 0 ? 0x01 : 0x02) | (p.y < 0 ? 0x04 : 0x08);
        if (p.z < 0)
            code |= 0x10;
        else if (p.z > far)
            code |= 0x20;
        break;
    }
    return code;
}

void RayTriangle(const MathVec3& p0, const MathVec3& p1, const MathVec3& p2, float* distance) {
    if (!((-p0.y) * (p1.x - p0.x) - (p1.y - p0.y) * (-p0.x) <= 0)) return;
    if (!((p2.x - p1.x) * (-p1.y) - (p2.y - p1.y) * (-p1.x) <= 0)) return;
    if (!((p0.x - p2.x) * (-p2.y) - (-p2.x) * (p0.y - p2.y) <= 0)) return;
    MathVec3 n = Cross(Sub(p2, p1), Sub(p0, p1));
    float lengthSq = Dot(n, n);
    // A triangle of no area (from model or map data) has no normal: skipped, where the
    // normalisation would give NaNs.
    if (!(lengthSq > 0)) return;
    float q = lengthSq;
    MathFastRecipSqrt(&q);
    n = {n.x * q, n.y * q, n.z * q};
    if (std::isnan(n.z)) return;
    float lo = MathMin(p0.z, MathMin(p1.z, p2.z)), hi = MathMax(p0.z, MathMax(p1.z, p2.z));
    if (n.z != 0) {
        float z = Dot(n, p0) / n.z;
        if (std::isnan(z)) return;
        z = MathMin(MathMax(z, lo), hi);
        *distance = MathMin(*distance, z);
    } else {
        *distance = MathMin(*distance, lo);
    }
}

// An edge p + s·e, s in [0, 1], against the cone (slope r) or cylinder (radius r).
void SegmentTest(bool cone, const MathVec3& p, const MathVec3& e, float r, float* distance) {
    float a, b, c;
    if (cone) {
        float r2 = r * r;
        a = e.x * e.x + e.y * e.y - r2 * e.z * e.z;
        b = 2 * (p.x * e.x + p.y * e.y - r2 * e.z * p.z);
        c = p.x * p.x + p.y * p.y - r2 * p.z * p.z;
    } else {
        a = e.x * e.x + e.y * e.y;
        b = 2 * (p.x * e.x + p.y * e.y);
        c = p.x * p.x + p.y * p.y - r * r;
    }
    float disc = b * b - 4 * a * c;
    if (disc < 0) return;
    float q = std::sqrt(disc);
    float s1, s2;
    if (a != 0) {
        s1 = (-b - q) / (2 * a);
        s2 = (q - b) / (2 * a);
        if (s1 > s2) std::swap(s1, s2);
    } else if (b != 0) {
        s1 = s2 = 2 * c / ((b > 0 ? -q : q) - b);
    } else {
        // The edge keeps one distance from the axis all along (parallel to a cylinder's
        // axis, or on a cone's surface line): it counts, at its lower end, only when it
        // lies inside.
        if (c <= 0) *distance = MathMin(*distance, e.z <= 0 ? p.z + e.z : p.z);
        return;
    }
    bool in1 = s1 >= 0 && s1 <= 1, in2 = s2 >= 0 && s2 <= 1;
    float z;
    if (in1 && in2) {
        z = p.z + e.z * (e.z <= 0 ? s2 : s1);
    } else if (!in1 && !in2) {
        return;
    } else if (e.z < 0) {
        z = in2 ? p.z + e.z * s2 : p.z + e.z;
    } else {
        z = in2 ? p.z : p.z + e.z * s1;
    }
    *distance = MathMin(*distance, z);
}

bool InsideXy(const MathVec3* p, float cx, float cy) {
    for (int k = 0; k < 3; ++k) {
        const MathVec3& a = p[k];
        const MathVec3& b = p[(k + 1) % 3];
        if ((b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x) > 0) return false;
    }
    return true;
}

// The cone or cylinder against one triangle, lowering *hit. Exact arithmetic never reaches
// below the triangle's nearest vertex, but single precision on the coordinates a model or
// map file may hold (very large ones, or a cone meeting a plane almost along its surface)
// can, or can give no number at all.
void WideTriangleHit(bool cone, const MathVec3* p, float r, float minDist, float* hit) {
    bool allInside = true;
    for (int k = 0; k < 3 && allInside; ++k) {
        float reach = cone ? r * p[k].z : r;
        allInside = p[k].x * p[k].x + p[k].y * p[k].y <= reach * reach;
    }
    if (allInside) {
        *hit = minDist;
        return;
    }
    MathPlane plane;
    MathPlaneFromPoints(&plane, &p[0], &p[1], &p[2]);
    if (plane.nz != 0) {
        float cx, cy, z;
        if (plane.nx == 0 && plane.ny == 0) {
            cx = cy = 0;
            z = -plane.d * plane.nz;
        } else {
            float l = std::sqrt(plane.nx * plane.nx + plane.ny * plane.ny);
            if (cone) {
                float a = -plane.d / plane.nz, b = l / plane.nz;
                float t = r * a / (1 - r * b);
                cx = -plane.nx * t / l;
                cy = -plane.ny * t / l;
                z = a + b * t;
            } else {
                cx = -plane.nx * r / l;
                cy = -plane.ny * r / l;
                z = -(plane.nx * cx + plane.ny * cy + plane.d) / plane.nz;
            }
        }
        if (*hit <= z) return;
        if (InsideXy(p, cx, cy)) {
            *hit = z;
            return;
        }
    }
    SegmentTest(cone, p[0], Sub(p[1], p[0]), r, hit);
    SegmentTest(cone, p[1], Sub(p[2], p[1]), r, hit);
    SegmentTest(cone, p[2], Sub(p[0], p[2]), r, hit);
}

void WideTriangle(bool cone, const MathVec3* p, float r, float* distance) {
    float minDist = MathMin(p[0].z, MathMin(p[1].z, p[2].z));
    if (!(*distance > minDist)) return;
    float hit = *distance;
    WideTriangleHit(cone, p, r, minDist, &hit);
    // What rounding made of the hit: no number is no hit; a hit that fell short of the
    // nearest vertex by more than rounding explains is taken at that vertex.
    if (std::isnan(hit) || !(hit < *distance)) return;
    if (!(minDist <= hit + TOLERANCE)) hit = minDist;
    *distance = hit;
}

void TriangleTest(Kind kind, const MathVec3* p, float r, float* distance) {
    if (kind == RAY)
        RayTriangle(p[0], p[1], p[2], distance);
    else
        WideTriangle(kind == CONE, p, r, distance);
}

// Positions and outcodes into the scratch; false when no triangle can be reached.
bool Prepare(const GrGeosetData& d, const MathVec3* origin, const MathVec3* direction, const GrMatrix* single,
             const GrMatrix* perGroup, Kind kind, float r, float far) {
    MathVec3 aux = std::fabs(direction->y) > std::fabs(direction->x) ? MathVec3{1, 0, 0} : MathVec3{0, 1, 0};
    GrMatrix frame;
    GrMatrixFrame(&frame, origin, direction, &aux);
    Scratch& s = TheScratch();
    if (s.positions.Count() < d.m_vertexCount) s.positions.SetCount(d.m_vertexCount);
    if (s.codes.Count() < d.m_vertexCount) s.codes.SetCount(d.m_vertexCount);
    TransformIntoFrame(d, &frame, single, perGroup, s.positions.Ptr());
    uint8_t all = 0x3F;
    for (uint32_t i = 0; i < d.m_vertexCount; ++i) {
        s.codes[i] = Outcode(kind, s.positions[i], r, far);
        all &= s.codes[i];
    }
    return all == 0;
}

// Calls visit(triangle index, frame points) for each triangle that passes the codes and the
// winding.
template <typename Visit>
void ForEachTriangle(const GrGeosetData& d, Visit visit) {
    Scratch& s = TheScratch();
    const uint16_t* idx = d.m_indices.Ptr();
    for (uint32_t t = 0; t + 3 <= d.m_indices.Count(); t += 3) {
        uint16_t i0 = idx[t], i1 = idx[t + 1], i2 = idx[t + 2];
        if (s.codes[i0] & s.codes[i1] & s.codes[i2] & 0x3F) continue;
        const MathVec3 p[3] = {s.positions[i0], s.positions[i1], s.positions[i2]};
        if (!((p[0].y - p[1].y) * (p[2].x - p[1].x) - (p[0].x - p[1].x) * (p[2].y - p[1].y) <= 0)) continue;
        visit(t, p);
    }
}

uint32_t Intersect(const GrGeosetData& d, const GrMatrix* single, const GrMatrix* perGroup, const MathVec3* origin,
                   const MathVec3* direction, Kind kind, float r, float* distance) {
    float start = *distance;
    if (!d.m_vertexCount || !Prepare(d, origin, direction, single, perGroup, kind, r, start)) return 0;
    ForEachTriangle(d, [&](uint32_t, const MathVec3* p) { TriangleTest(kind, p, r, distance); });
    return *distance < start ? 1 : 0;
}

}  // namespace

uint32_t GrGeosetIntersectCone(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float slope,
                               float* distance) {
    const GrGeosetData& d = *IGrGeosetFromHandle(geoset)->m_data;
    return Intersect(d, GrTransformGetCurrent(GR_TRANSFORM_WORLD), nullptr, origin, direction, slope != 0 ? CONE : RAY,
                     slope, distance);
}

uint32_t GrGeosetIntersectCylinder(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                                   float* distance) {
    const GrGeosetData& d = *IGrGeosetFromHandle(geoset)->m_data;
    return Intersect(d, GrTransformGetCurrent(GR_TRANSFORM_WORLD), nullptr, origin, direction,
                     radius != 0 ? CYLINDER : RAY, radius, distance);
}

uint32_t IGrGeosetIntersect(GrGeoset* geoset, const GrMatrix* groupMatrices, const MathVec3* origin,
                            const MathVec3* direction, float slope, float* distance) {
    if (!geoset->m_instanceCount)
        return Intersect(*geoset->m_data, nullptr, groupMatrices, origin, direction, slope != 0 ? CONE : RAY, slope,
                         distance);
    // An instanced geoset (one group) is picked instance by instance, each through its rows
    // and then the model's matrix.
    uint32_t hit = 0;
    for (uint32_t i = 0; i < geoset->m_instanceCount; ++i) {
        const float* r = geoset->m_instanceRows.Ptr() + (size_t)i * DDI_INSTANCE_FLOATS;
        GrMatrix placed;
        GrMatrixFromRows(&placed, r, r + 4, r + 8);
        GrMatrixMultiply(&placed, &groupMatrices[0], &placed);
        hit |= Intersect(*geoset->m_data, nullptr, &placed, origin, direction, slope != 0 ? CONE : RAY, slope,
                         distance);
    }
    return hit;
}

void GrGeosetCollectTriangles(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                              Array<MathVec3>* out) {
    const GrGeosetData& d = *IGrGeosetFromHandle(geoset)->m_data;
    Kind kind = radius != 0 ? CYLINDER : RAY;
    if (!d.m_vertexCount ||
        !Prepare(d, origin, direction, GrTransformGetCurrent(GR_TRANSFORM_WORLD), nullptr, kind, radius, INF))
        return;
    const uint16_t* idx = d.m_indices.Ptr();
    ForEachTriangle(d, [&](uint32_t t, const MathVec3* p) {
        float distance = INF;
        TriangleTest(kind, p, radius, &distance);
        if (distance == INF) return;
        for (int k = 0; k < 3; ++k) {
            MathVec3 position;
            memcpy(&position, d.m_vertexBytes.Ptr() + (size_t)idx[t + k] * d.m_vertexSize, sizeof(position));
            out->Add(position);
        }
    });
}

// A disc swept along the direction is the cylinder query; the flat front makes a downward
// sweep's distance the height of the surface it lands on.
uint32_t GrGeosetSweep(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                       float* distance) {
    return GrGeosetIntersectCylinder(geoset, origin, direction, radius, distance);
}

uint32_t GrGeosetSweepDown(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                           float* distance) {
    return GrGeosetSweep(geoset, origin, direction, radius, distance);
}

uint32_t GrGeosetCollect(HGrGeoset geoset, const MathVec3* point, GrGeosetCollection* result, float radius) {
    const MathVec3 down = {0, 0, 1};
    const uint32_t before = result->points.Count();
    GrGeosetCollectTriangles(geoset, point, &down, radius, &result->points);
    const uint32_t added = result->points.Count() - before;
    result->indexCount += added;
    return added;
}

// The geometry of one footprint: a quad cut by the terrain's 96-unit grid lines and cell
// diagonals into convex pieces, every new vertex set onto the ground, and the pieces
// fanned into triangles. Works in module scratch arrays that keep their capacity.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Array.h"

namespace IAvFootprint {

constexpr float TERRAIN_CELL = 96.0f;
constexpr float PLANE_EPSILON = 1e-8f;

struct Vertex {
    float x, y, z, u, v;
};

// Vertex numbers into the scratch vertices.
using Polygon = std::vector<uint32_t>;

struct Scratch {
    Array<Vertex> vertices;
    Array<uint16_t> indices;
    std::vector<float> planes;  // four floats each: nx, ny, nz, d
    std::vector<Polygon> polygons;
};
Scratch& GetScratch();

// Where the ground is at (x, y) on the terrain (the footprint lies 1 above it).
float GroundZ(float x, float y);

// Splits poly by the plane n . p + d: false (front and back untouched) when no vertex lies
// on one of its sides. Vertices within PLANE_EPSILON of the plane go to both parts; a new
// vertex where an edge crosses it is set onto the ground and goes to both.
bool Split(const Polygon& poly, const float* plane, Polygon* front, Polygon* back);
// A fan of (vertex 0, i, i + 1), each vertex number plus indexBase.
void Triangulate(const Polygon& poly, uint32_t indexBase);

struct Frame {
    float tangent[3];
    float binormal[3];
};
// Builds one footprint into the cleared scratch arrays: p the foot, f the unit forward on
// the ground, n the ground normal; column picks one of the two atlas columns of the kind's
// half (0 or 1); rowFlag the atlas row.
Frame Build(const float* p, const float* f, const float* n, float size, uint32_t kind, uint32_t column,
            uint32_t rowFlag, uint32_t indexBase);

}  // namespace IAvFootprint

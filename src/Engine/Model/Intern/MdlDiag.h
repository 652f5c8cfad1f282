// Diagnostic models: the extra graphics model an instance can carry to show its collision
// pieces, path lines, normals, skinning, bounding cylinders, light range and sound event
// ranges (MdlDiag.cpp; path meshes in MdlDiagPath.cpp, normal lines and skin views in
// MdlDiagMesh.cpp). The shapes are worked out apart from the graphics objects made of them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "Engine/Model/Intern/MdlData.h"

// A box (min, max) or a cylinder around (centre x, y) of a radius over a z range, in a colour
// (ARGB) with its material flags.
struct MdlDiagShape {
    enum : uint32_t { BOX, CYLINDER } kind;
    float a[3], b[3];  // box: min and max; cylinder: centre x, y and radius, then z from, to
    uint32_t color, materialFlags;
};

class CModel;

// Sizes and positions from files are drawn only when the graphics engine can bound them.
constexpr float MODEL_DIAG_MAX_SIZE = 1e6f;
inline bool IMdlDiagDrawable(float v) { return std::fabs(v) <= MODEL_DIAG_MAX_SIZE; }  // false for NaN
// A mesh's vertices: 16-bit indices reach them all.
constexpr size_t MODEL_DIAG_MESH_VERTICES = 65536;

// Builds the diagnostic model of a type into the instance (which has none): 1 for types 1 to
// 10 (a type that shows nothing for this model leaves it null), 0 for any other.
uint32_t ModelEffectModelBuild(CModel* model, uint32_t type);
// The colour of a collision piece of these flags.
uint32_t IMdlDiagPieceColor(uint32_t flags);
// The shapes of types 7 to 10 (cylinders 0 and 1, the light range, the sound events).
void IMdlDiagShapes(const ModelGeom* geom, const ModelSkel* skel, uint32_t type, std::vector<MdlDiagShape>* out);
// One collision piece as triangles: each plane's polygon inside all the others.
void IMdlDiagPiece(const float* planes, uint32_t planeCount, std::vector<float>* positions,
                   std::vector<uint16_t>* indices);

// --- Path lines (MdlDiagPath.cpp) ---------------------------------------------------------------

constexpr uint8_t MODEL_FLAG_COLLISION_SINGLE = 0x1;  // a point on its own
constexpr uint8_t MODEL_FLAG_COLLISION_END = 0x2;     // the last point of a line
constexpr uint32_t MODEL_DIAG_POINT_BYTES = 16;       // {u8 kind, u8 flags, u8, u8, f32 x, y, z}

// A path point of the collision data; kind 0 is a wide path, any other a narrow one.
struct MdlDiagPoint {
    float x, y, z;
    uint8_t flags, kind;
};
// Triangles over positions, at most 65536 vertices so that 16-bit indices reach them all.
struct MdlDiagMesh {
    std::vector<float> positions;
    std::vector<uint16_t> indices;
};
// What one material shows: as many meshes as its quads need.
using MdlDiagMeshes = std::vector<MdlDiagMesh>;

// The path points of the collision records (16 bytes each).
void IMdlDiagPathPoints(const uint8_t* records, uint32_t count, std::vector<MdlDiagPoint>* out);
// The upright quads of the path lines: [0] the wide lines' (200 units tall around the line),
// [1] the narrow lines' (25 units above it). A line that runs off the data without its end
// point, or begins at one, ends there with a log line.
void IMdlDiagPathQuads(const std::vector<MdlDiagPoint>& points, MdlDiagMeshes out[2]);
// The flat paths: [0] wide strips (half-width 10), [1] narrow strips (5), [2] a 40 x 40
// square around each single point.
void IMdlDiagFlatPaths(const std::vector<MdlDiagPoint>& points, MdlDiagMeshes out[3]);

// --- Normal lines and skin views (MdlDiagMesh.cpp) -------------------------------------------

// Vertices of fvf (position, and the group word when the geoset has one) as 32-bit words,
// with indices.
struct MdlDiagVertices {
    uint32_t fvf = 0;
    std::vector<uint32_t> words;
    std::vector<uint16_t> indices;
};
// For a geoset with normals: per vertex a line 4 units along its normal, and along its
// tangent and binormal when it has them, each as the degenerate triangle {a, b, b} the
// engine draws as a line. False for a geoset without normals.
bool IMdlDiagNormalLines(const MdlGeoset& geoset, MdlDiagVertices* out);
// For a skinned geoset: its positions, normals and groups with a vertex colour by the number
// of bones of the vertex's group (1 white, 2 red, 3 green, 4 blue). False for one unskinned.
bool IMdlDiagSkinView(const MdlGeoset& geoset, MdlDiagVertices* out);
// The colour of a vertex that bones bones place.
uint32_t IMdlDiagSkinColor(uint32_t bones);

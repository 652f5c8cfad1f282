// Affine placements: a 3x4 matrix whose flags word says cheaply what kind of transform it
// is, so callers can pick the cheap transpose inverse and skip renormalising normals. The
// flags are conservative: products OR them and never recompute them from the numbers
// (only the constructors from rows classify). Pure functions on caller records: any thread.
#pragma once

#include <cstdint>

struct MathVec3;

constexpr uint32_t GR_MATRIX_ROTATION = 0x1;           // something off the 3x3 diagonal
constexpr uint32_t GR_MATRIX_SCALE = 0x2;              // a row's squared length is not 1 (±0.01)
constexpr uint32_t GR_MATRIX_NON_UNIFORM_SCALE = 0x4;  // rows differ in squared length (with 0x2)
constexpr uint32_t GR_MATRIX_SHEAR = 0x8;              // off-centre projections (transform stacks)
constexpr uint32_t GR_MATRIX_ORTHOGRAPHIC = 0x10;      // orthographic projections (transform stacks)

// p'[i] = m[i][0] x + m[i][1] y + m[i][2] z + m[i][3]; directions skip column 3.
struct GrMatrix {
    float m[3][4];
    uint32_t flags;
};

// --- Construction --------------------------------------------------------------------------

void GrMatrixIdentity(GrMatrix* m);
// Copies three rows of 4 floats and classifies them (rotation, scale, non-uniform scale).
void GrMatrixFromRows(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4]);
// A 2-D affine map that leaves z alone: rows (a.x, a.y, 0, a.z), (b.x, b.y, 0, b.z), (0, 0, 1, 0).
void GrMatrixFrom2d(GrMatrix* out, const MathVec3* a, const MathVec3* b);
// The view of an eye looking along `forward` (kept as given in row 2; the other rows are
// normalised with exact roots); flags GR_MATRIX_ROTATION.
void GrMatrixLookAt(GrMatrix* out, const MathVec3* eye, const MathVec3* forward, const MathVec3* up);
// The frame of a query along direction v from origin o, with auxiliary axis h: rows
// (x̂, -x̂·o), (ŷ, -ŷ·o), (v, -v·o), x̂ = norm(h × v), ŷ = norm(v × x̂); v is not normalised,
// so frame z is |v| times the distance along it. Flags GR_MATRIX_ROTATION.
void GrMatrixFrame(GrMatrix* out, const MathVec3* origin, const MathVec3* direction, const MathVec3* aux);

// --- Products (out may be an input) ----------------------------------------------------------

// out = a × b: b applies first. Flags a | b.
void GrMatrixMultiply(GrMatrix* out, const GrMatrix* a, const GrMatrix* b);
// The left operand given as rows: out = rows × b, flags rowFlags | b.
void GrMatrixMultiplyRows(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4],
                          uint32_t rowFlags, const GrMatrix* b);
// The right operand given as rows: out = a × rows, flags a | rowFlags.
void GrMatrixMultiplyByRows(GrMatrix* out, const GrMatrix* a, const float row0[4], const float row1[4],
                            const float row2[4], uint32_t rowFlags);
// out = T(t) × m: t added to the translation.
void GrMatrixTranslateWorld(GrMatrix* out, const MathVec3* t, const GrMatrix* m);
// out = m × T(p).
void GrMatrixTranslateLocal(GrMatrix* out, const GrMatrix* m, const MathVec3* p);

// --- Inverses and parts (in place) -----------------------------------------------------------

// The general inverse. A determinant <= 1e-8 (singular, and every mirror) gives all 12
// elements 0; never fails. Flags unchanged.
void GrMatrixInverse(GrMatrix* m);
// The transpose inverse of a rotation times a uniform scale; non-uniform scale or shear is
// fatal. Flags unchanged.
void GrMatrixInverseOrthogonal(GrMatrix* m);
// Aᵀ(p - t), or Aᵀv for a direction, divided by s² = m00² + m10² + m20² when GR_MATRIX_SCALE
// is set (then non-uniform scale is fatal): p taken back through a rigid or uniformly scaled
// matrix without inverting it.
void GrMatrixInvTransformPoint(const GrMatrix* m, MathVec3* out, float x, float y, float z);
void GrMatrixInvTransformVector(const GrMatrix* m, MathVec3* out, float x, float y, float z);
// The largest axis scale (table-driven root); 1 without GR_MATRIX_SCALE.
float GrMatrixGetMaxScale(const GrMatrix* m);
// Mask 1 zeroes the translation; 2 makes the 3x3 diagonal (the rows' lengths, or 1 with 4
// too) and clears GR_MATRIX_ROTATION; 4 alone normalises the rows (approximate 1/sqrt).
// 4 clears both scale flags. GR_MATRIX_SHEAR always stays.
void GrMatrixStrip(GrMatrix* m, uint32_t mask);

// p transformed as a point / as a direction (out may be p).
void GrMatrixTransformPoint(const GrMatrix* m, MathVec3* out, const MathVec3* p);
void GrMatrixTransformVector(const GrMatrix* m, MathVec3* out, const MathVec3* v);

// A texture-coordinate transform from two rows (x, y, offset): rows (r0.x, r0.y, 0, r0.offset),
// (r1.x, r1.y, 0, r1.offset) and a zero third row; flags as GrMatrixFrom2d.
void GrMatrixFromTexRows(GrMatrix* out, const float row0[3], const float row1[3]);

// Single-precision math shared by the whole program: rounding with checked conversions,
// bit positions, table-driven approximations of 1/x, 1/sqrt(x) and sqrt(x), vector
// normalisation, and the 2-D and 3-D tests that movement, picking and layout need. Every
// operation rounds to single precision after each step. No state: any thread.
#pragma once

#include <cstdint>

struct MathVec2;
struct MathVec3;
struct MathCircle;
struct MathPlane;
struct MathRect;
struct MathSmoothState;
struct MathSmoothState2d;

// --- Rounding ----------------------------------------------------------------------------
// Nearest rounds halves away from zero. A signed result outside the 32-bit range, or of a
// NaN, is INT32_MIN (the processor's "integer indefinite"); an unsigned result too large
// for 32 bits is UINT32_MAX.

float MathRound(float val);
int32_t MathRoundToInt(float val);
float MathFloor(float val);
int32_t MathFloorToInt(float val);
float MathCeil(float val);
int32_t MathCeilToInt(float val);
// Fatal: val below -0.5 ("val >= -0.5f"); -0.5 itself gives 0.
uint32_t MathRoundToUnsigned(float val);
uint32_t MathFloorToUnsigned(float val);  // fatal: val below 0 ("val >= 0")
uint32_t MathCeilToUnsigned(float val);   // fatal: val -1 or below ("val > -1")

// --- Bits --------------------------------------------------------------------------------

// The highest set bit, 0 to 31; 0 for 0 and 1.
uint32_t MathHighBitPos(uint32_t value);
// The lowest set bit, 0 to 31; 31 for 0.
uint32_t MathLowBitPos(uint32_t value);
// True for 0 and for the powers of two.
inline bool MathIsPow2(uint32_t value) { return !(value & (value - 1)); }
// The low bitCount bits set (0 to 32; more is taken as 32).
inline uint32_t MathBitMaskCreate(uint32_t bitCount) { return bitCount >= 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1; }

// --- Approximations ----------------------------------------------------------------------
// In place, by integer arithmetic on the float's bits and a 256-entry table; within about
// 0.4 % of the exact value. MathFastRecip keeps the sign; the square roots expect positive
// finite inputs and give meaningless (but harmless) bits for anything else.

void MathFastRecip(float* val);
void MathFastRecipSqrt(float* val);
void MathSqrt(float* val);

// --- Vectors -----------------------------------------------------------------------------

// Divide by the length. A vector whose length is 0 in single precision stays as it is
// (the copies write it unchanged to dst).
void MathNormalize2(MathVec2* v);
void MathNormalize3(MathVec3* v);
void MathNormalize2Copy(MathVec2* dst, const MathVec2* src);
void MathNormalize3Copy(MathVec3* dst, const MathVec3* src);
// v times the approximate 1/|v|; no test for a zero vector.
MathVec3* MathNormalize3Out(MathVec3* out, const MathVec3* v);

// The point of segment a-b nearest to point (a for a segment of length 0).
MathVec3* MathClosestPointOnSegment3(MathVec3* out, const MathVec3* point, const MathVec3* a, const MathVec3* b);
// The squared distance from point to segment a-b; *t gets the parameter of the nearest
// point, 0 to 1 (0 for a segment of length 0).
float MathDistSqPointSegment2(const MathVec2* point, const MathVec2* a, const MathVec2* b);
float MathDistSqPointSegment2Param(const MathVec2* point, const MathVec2* a, const MathVec2* b, float* t);

// Lines p0 + t0·d0 and p1 + t1·d1: false for parallel lines, which leaves *t0 and *t1 as
// they were.
bool MathIntersectLines2(const MathVec2* p0, const MathVec2* d0, const MathVec2* p1, const MathVec2* d1, float* t0,
                         float* t1);
// The same with t0 and t1 limited to [0, 1]; parallel segments never meet.
bool MathSegmentsIntersect2(const MathVec2* p0, const MathVec2* d0, const MathVec2* p1, const MathVec2* d1);
// The line start + t·delta and a circle: true with t0 <= t1 where they meet. The ray form
// is true only when the segment t in [0, 1] touches the circle or lies inside it; it sets
// t0 and t1 whenever the line meets the circle.
bool MathIntersectLineCircle(const MathCircle* circle, const MathVec2* start, const MathVec2* delta, float* t0,
                             float* t1);
bool MathIntersectRayCircle(const MathCircle* circle, const MathVec2* start, const MathVec2* delta, float* t0,
                            float* t1);
// The plane through a, b and c, facing (c - b) × (a - b). Collinear points give the zero
// plane {0, 0, 0, 0}.
MathPlane* MathPlaneFromPoints(MathPlane* out, const MathVec3* a, const MathVec3* b, const MathVec3* c);

// --- Small routines ----------------------------------------------------------------------
// Outputs may be the same record as an input.

float MathMax(const float& a, const float& b);  // a when b < a, else b (NaN: b)
float MathMin(const float& a, const float& b);  // a when b > a, else b (NaN: b)
MathVec2* MathVec2Mul(MathVec2* out, const MathVec2* a, const MathVec2* b);
MathVec3* MathVec3Sub(MathVec3* out, const MathVec3* a, const MathVec3* b);
MathVec3* Vec3Cross(MathVec3* out, const MathVec3* a, const MathVec3* b);
bool MathRectIsValid(const MathRect* rect);  // neither x1 < x0 nor y1 < y0
// {x1 - x0, y1 - y0}. Fatal: an invalid rectangle ("MathRectIsValid(rect)").
MathVec2* MathRectGetSize(MathVec2* out, const MathRect* rect);
// One critically damped step of dt seconds toward the target.
void MathSmoothDamp(MathSmoothState* state, float dt);
void MathSmoothDamp2d(MathSmoothState2d* state, float dt);

// --- Polygons ----------------------------------------------------------------------------

// Non-zero winding test of a polygon closed from its last point back to its first; a
// cross product of magnitude below 1 counts as 0. No points: outside.
bool MathPointInPolygon2(const MathVec2* point, const MathVec2* points, uint32_t count);
// The mean of the points and the largest squared distance of a point from it; no points
// give the origin and 0.
void MathPolygonCentre(const MathVec2* points, uint32_t count, MathVec2* centre, float* radiusSq);

// --- Records -----------------------------------------------------------------------------

struct MathVec2 {
    float x, y;
};

struct MathVec3 {
    float x, y, z;
};

struct MathCircle {
    float x, y, radius;
};

// nx·x + ny·y + nz·z + d = 0.
struct MathPlane {
    float nx, ny, nz, d;
};

// Valid when x0 <= x1 and y0 <= y1.
struct MathRect {
    float x0, y0, x1, y1;
};

struct MathSmoothState {
    float smoothTime;  // seconds; must not be 0
    float value;
    float target;
    float velocity;
};

struct MathSmoothState2d {
    float smoothTime;
    MathVec2 value;
    MathVec2 target;
    MathVec2 velocity;
};

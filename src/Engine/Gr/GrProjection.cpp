/*
 * Builds projection and view matrices for the transform stacks, and maps points and directions
 * between world, view and screen. Each builder makes a 3x4 matrix together with its closed-form
 * inverse and gives both to Product, so the unprojecting functions can use the inverse projection
 * slot without inverting anything. The mapping functions read the current stack entries, so
 * projection and view must be set first. For the back ends, the 3x4 forms are turned into 4x4
 * arrays, with the orthographic flag choosing the conversion.
 */
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransformInternal.h"

// The camera side of the transform stacks: projections, the look-at view, the screen
// mappings and the 4x4 forms the back ends take. Projections keep clip w from 0 at the eye
// to 1 at the far distance; the perspective 4x4 form puts the near plane at w = 1/1024.

using namespace IGrTransform;

namespace {

// The float nearest 1024/1023.
constexpr float DEPTH_K = 1024.0f / 1023.0f;

// Returns the live stack entry, not a copy, so fetch it again after the stack has changed.
const GrMatrix* CurrentOf(uint32_t index) {
    GrTransformSlot* s = Slot(index);
    return &s->m_matrix[s->m_matrixIndex];
}

// Transposes as it widens: the input has its translation in column 3, the output in elements 12 to
// 14, as row vectors need.
void Plain4x4(const GrMatrix* m, float out[16]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) out[i * 4 + j] = m->m[j][i];
        out[i * 4 + 3] = i == 3 ? 1.0f : 0.0f;
    }
}

void Projection4x4(const GrMatrix* m, float out[16]) {
    if (m->flags & GR_MATRIX_ORTHOGRAPHIC)
        GrTransformOrthoTo4x4(m, out);
    else
        GrTransformPerspectiveTo4x4(m, out);
}

float Length(const MathVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
MathVec3 Scaled(const MathVec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
float Dot(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// The rectangle is the visible window at distance depth, and its edges land on -1 and 1 there.
// With x from -50 to 50 and depth 100, sx is 0.02 and k is 0.01: the point x 50, z 100 gives clip
// x 1 and w 1. Depth and both side lengths are divisors, so none may be 0.
void GrTransformPerspectiveRect(uint32_t transform, const MathRect* r, float depth) {
    ASSERT_TEXT(transform != GR_TRANSFORM_VIEW, "transform != GR_TRANSFORM_VIEW");
    float sx = 2 / (r->x1 - r->x0), sy = 2 / (r->y1 - r->y0), k = 1 / depth;
    float ox = -k * (r->x0 + r->x1) / (r->x1 - r->x0);
    float oy = -k * (r->y0 + r->y1) / (r->y1 - r->y0);
    const float rows[3][4] = {{sx, 0, ox, 0}, {0, sy, oy, 0}, {0, 0, k, 0}};
    const float inverse[3][4] = {{1 / sx, 0, -ox / (sx * k), 0}, {0, 1 / sy, -oy / (sy * k), 0}, {0, 0, 1 / k, 0}};
    uint32_t flags = GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    // An off-centre window makes x or y depend on z, which is a shear; a centred one has ox and oy
    // 0.
    if (ox != 0 || oy != 0) flags |= GR_MATRIX_SHEAR;
    ASSERT_TEXT(transform < GR_TRANSFORMS, "transform < GR_TRANSFORMS");
    Product(transform, rows, flags, inverse);
}

void GrTransformPerspective(uint32_t transform, float fov, float depth, float aspect, EGrPerspectiveType type) {
    float t = std::tan(fov * 0.5f);
    float halfW, halfH;
    switch (type) {
    case GR_PERSPECTIVE_DIAGONAL: {
        // Up to the cap, fov spans corner to corner: aspect 4/3 gives a root of 5/3, so halfH is
        // 0.6 and halfW 0.8 of depth * t. Wider screens keep the height of the cap and only gain
        // width.
        float a = MathMin(aspect, 1.777778f);
        halfH = depth * t / std::sqrt(a * a + 1);
        halfW = halfH * aspect;
        break;
    }
    case GR_PERSPECTIVE_HORIZONTAL:
        halfW = depth * t;
        halfH = halfW / aspect;
        break;
    case GR_PERSPECTIVE_VERTICAL:
        halfH = depth * t;
        halfW = halfH * aspect;
        break;
    default:
        FATAL_SWITCH(EGrPerspectiveType);
    }
    MathRect rect = {-halfW, -halfH, halfW, halfH};
    GrTransformPerspectiveRect(transform, &rect, depth);
}

void GrTransformPerspectiveDevice(uint32_t transform, float fov, float depth, EGrPerspectiveType type) {
    uint32_t width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    uint32_t height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    // A device with a zero width or height gets a square aspect, which also avoids dividing by
    // zero.
    float aspect = width && height ? (float)width / (float)height : 1.0f;
    GrTransformPerspective(transform, fov, depth, aspect, type);
}

// b / t is the distance at which half extent b fills the given angle; the result is the angle that
// half extent c fills from there.
float IGrFovFromExtents(float fov, float b, float c) {
    float t = std::tan(fov * 0.5f);
    return 2 * std::atan2(c, b / t);
}

float GrTransformConvertFov(float fov, float a, EGrPerspectiveType from, EGrPerspectiveType to) {
    uint32_t i = (uint32_t)from * 3 + (uint32_t)to;
    if (i > 8) FATAL_SWITCH(EGrPerspectiveType);
    if (i == 0 || i == 4 || i == 8) return fov;
    // Takes half height as 1 and half width as a, which makes the half diagonal d. B holds the
    // extent of the source type and C that of the target. For a = 4/3, 90 degrees diagonal to
    // vertical uses 5/3 and 1, giving about 61.9 degrees.
    float d = std::sqrt(a * a + 1);
    //                        -, d→h, d→v, h→d, -, h→v, v→d, v→h
    const float B[9] = {0, d, d, a, 0, a, 1, 1, 0};
    const float C[9] = {0, a, 1, d, 0, 1, d, a, 0};
    return IGrFovFromExtents(fov, B[i], C[i]);
}

void GrTransformOrtho(uint32_t transform, const MathRect* r, float depth) {
    float sx = 2 / (r->x1 - r->x0), sy = 2 / (r->y1 - r->y0), k = 1 / depth;
    // The offsets go in the translation column, not the z column as in the perspective form, so x
    // and y do not change with distance.
    float tx = -(r->x0 + r->x1) / (r->x1 - r->x0), ty = -(r->y0 + r->y1) / (r->y1 - r->y0);
    const float rows[3][4] = {{sx, 0, 0, tx}, {0, sy, 0, ty}, {0, 0, k, 0}};
    const float inverse[3][4] = {{1 / sx, 0, 0, -tx / sx}, {0, 1 / sy, 0, -ty / sy}, {0, 0, 1 / k, 0}};
    ASSERT_TEXT(transform < GR_TRANSFORMS, "transform < GR_TRANSFORMS");
    Product(transform, rows, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_ORTHOGRAPHIC, inverse);
}

// Eye and target must differ and up must not be parallel to the line between them, or a length of
// 0 is divided by. Up may lean towards that line, since u is rebuilt at right angles to f.
void GrTransformLookAt(uint32_t transform, const MathVec3* eye, const MathVec3* target, const MathVec3* up) {
    float upMag = Length(*up);
    ASSERT_TEXT(std::fabs(upMag - 1.0f) < 0.01f, "fabs(upMag - 1.0f) < 0.01f");
    MathVec3 f = {target->x - eye->x, target->y - eye->y, target->z - eye->z};
    f = Scaled(f, 1 / Length(f));
    MathVec3 s = Cross(*up, f);
    s = Scaled(s, 1 / Length(s));
    MathVec3 u = Cross(f, s);
    u = Scaled(u, 1 / Length(u));
    const float rows[3][4] = {
        {s.x, s.y, s.z, -Dot(s, *eye)}, {u.x, u.y, u.z, -Dot(u, *eye)}, {f.x, f.y, f.z, -Dot(f, *eye)}};
    // The three axes are orthonormal, so the inverse is their transpose with the eye as
    // translation.
    const float inverse[3][4] = {{s.x, u.x, f.x, eye->x}, {s.y, u.y, f.y, eye->y}, {s.z, u.z, f.z, eye->z}};
    ASSERT_TEXT(transform < GR_TRANSFORMS, "transform < GR_TRANSFORMS");
    Product(transform, rows, GR_MATRIX_ROTATION, inverse);
}

void GrTransformUnproject(MathVec3* out, float x, float y, bool far) {
    float h = far ? 1.0f : 1.0f / 1024;
    // Multiplying by h, the clip w of the chosen plane, undoes the perspective divide before the
    // inverse projection is applied.
    MathVec3 p = {x * h, y * h, h}, q;
    GrMatrixTransformPoint(CurrentOf(INVERSE_PROJECTION), &q, &p);
    GrMatrixInvTransformPoint(CurrentOf(GR_TRANSFORM_VIEW), out, q.x, q.y, q.z);
}

void GrTransformScreenRay(MathVec3* out, float x, float y) {
    MathVec3 p = {x, y, 1}, d;
    GrMatrixTransformVector(CurrentOf(INVERSE_PROJECTION), &d, &p);
    // Transformed as a vector so that the eye position is not added to the direction.
    GrMatrixInvTransformVector(CurrentOf(GR_TRANSFORM_VIEW), out, d.x, d.y, d.z);
    float q = Dot(*out, *out);
    MathFastRecipSqrt(&q);
    *out = Scaled(*out, q);
}

// c.z is the clip w. It must be positive: it is 0 in the eye plane and negative behind it.
void GrTransformProjectPoint(MathVec2* out, const MathVec3* point) {
    MathVec3 v, c;
    GrMatrixTransformPoint(CurrentOf(GR_TRANSFORM_VIEW), &v, point);
    GrMatrixTransformPoint(CurrentOf(GR_TRANSFORM_PROJECTION), &c, &v);
    *out = {c.x / c.z, c.y / c.z};
}

void GrTransformProjectVectors(uint32_t count, float (*vectors)[4]) {
    float w[16];
    GrTransformPerspectiveTo4x4(CurrentOf(GR_TRANSFORM_PROJECTION), w);
    for (uint32_t n = 0; n < count; ++n) {
        // Copied first because the results overwrite the input. Input is in view space, and output
        // is left undivided by w.
        float v[4] = {vectors[n][0], vectors[n][1], vectors[n][2], vectors[n][3]};
        for (int j = 0; j < 4; ++j)
            vectors[n][j] = v[0] * w[0 * 4 + j] + v[1] * w[1 * 4 + j] + v[2] * w[2 * 4 + j] + v[3] * w[3 * 4 + j];
    }
}

void GrTransformGetHalfFovTangents(float out[2]) {
    const GrMatrix* p = CurrentOf(GR_TRANSFORM_PROJECTION);
    // For a centred window this is half width over depth: 0.01 / 0.02 = 0.5 for x from -50 to 50
    // at depth 100.
    out[0] = p->m[2][2] / p->m[0][0];
    out[1] = p->m[2][2] / p->m[1][1];
}

void GrTransformGetViewProj4x4(float view[16], float projection[16]) {
    Plain4x4(CurrentOf(GR_TRANSFORM_VIEW), view);
    Projection4x4(CurrentOf(GR_TRANSFORM_PROJECTION), projection);
}

void GrTransformOrthoTo4x4(const GrMatrix* projection, float out[16]) { Plain4x4(projection, out); }

void GrTransformPerspectiveTo4x4(const GrMatrix* projection, float out[16]) {
    const float(*m)[4] = projection->m;
    float(*w)[4] = reinterpret_cast<float(*)[4]>(out);
    for (int i = 0; i < 4; ++i) {
        w[i][0] = m[0][i];
        w[i][1] = m[1][i];
        w[i][3] = m[2][i];
        // Depth after the divide is 0 at w = 1/1024 and 1 at w = 1. It is far from linear: w 0.5
        // already gives about 0.999.
        w[i][2] = i < 3 ? m[2][i] * DEPTH_K : (m[2][3] - 1.0f / 1024) * DEPTH_K;
    }
    if (w[2][3] != 1) {
        ASSERT_TEXT(w[2][3] != 0, "m[2][3]");
        // Scaling the whole matrix leaves projected points unchanged and makes w equal view z. The
        // divisor needs its own copy because the loop sets w[2][3] itself to 1 before reaching the
        // last row.
        float d = w[2][3];
        for (int i = 0; i < 16; ++i) out[i] /= d;
    }
    ASSERT_TEXT(w[0][3] == 0, "m[0][3] == 0");
    ASSERT_TEXT(w[1][3] == 0, "m[1][3] == 0");
    ASSERT_TEXT(w[2][3] == 1, "m[2][3] == 1");
    ASSERT_TEXT(w[3][3] == 0, "m[3][3] == 0");
}

void DdiFrustumGetMatrices(uint32_t frustumId, float view[16], float projection[16], MathVec3* eye) {
    const GrFrustum* f = static_cast<const GrFrustum*>(GrIdResolve(DDI_ID_FRUSTUM, frustumId));
    Plain4x4(&f->m_view, view);
    Projection4x4(&f->m_projection, projection);
    // The eye is the view-space origin taken back through the view matrix.
    GrMatrixInvTransformPoint(&f->m_view, eye, 0, 0, 0);
}

/*
 * Builds, composes, inverts and applies 3x4 affine matrices while keeping a flags word in step
 * with the numbers. The constructors fill the rows and set flags, the products combine flags from
 * their inputs, and the inverse, scale and strip functions then branch on those flags or on a
 * mask. A matrix whose flags don't describe its numbers therefore takes the wrong branch later.
 * Results are mostly built in locals before being stored, which is what lets an output be one of
 * the inputs. Nothing is shared between calls.
 */
#include "Engine/Gr/GrMatrix.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"

namespace {

// MathSqrt replaces its argument in place; taking v by value keeps the caller's number intact.
float TableSqrt(float v) {
    MathSqrt(&v);
    return v;
}

void Classify(GrMatrix* out) {
    const float(*m)[4] = out->m;
    uint32_t flags = 0;
    // Rotation is an exact test against zero, while lengths get a tolerance, so even a tiny
    // off-diagonal residue sets the flag. Column 3 isn't looked at.
    if (m[0][1] != 0 || m[0][2] != 0 || m[1][0] != 0 || m[1][2] != 0 || m[2][0] != 0 || m[2][1] != 0)
        flags |= GR_MATRIX_ROTATION;
    float l[3];
    for (int i = 0; i < 3; ++i) l[i] = m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2];
    // These are squared lengths: a row of length 1.004 gives 1.008 and passes as unscaled, one of
    // 1.01 gives 1.0201 and counts as scaled. Rows of length 1, 1 and 2 give 1, 1 and 4, which
    // sets both scale flags. The non-uniform test sits inside, so that flag never appears here
    // without GR_MATRIX_SCALE.
    if (std::fabs(l[0] - 1) > 0.01f || std::fabs(l[1] - 1) > 0.01f || std::fabs(l[2] - 1) > 0.01f) {
        flags |= GR_MATRIX_SCALE;
        if (std::fabs(l[0] - l[1]) > 0.01f || std::fabs(l[0] - l[2]) > 0.01f) flags |= GR_MATRIX_NON_UNIFORM_SCALE;
    }
    out->flags = flags;
}

// r = a × b over rows; r may alias either.
void Product(float r[3][4], const float a[3][4], const float b[3][4]) {
    float t[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        // The unstored fourth row is (0, 0, 0, 1), so a's own translation enters column 3 only.
        t[i][3] += a[i][3];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = t[i][j];
}

void Rows(float r[3][4], const float* row0, const float* row1, const float* row2) {
    for (int j = 0; j < 4; ++j) {
        r[0][j] = row0[j];
        r[1][j] = row1[j];
        r[2][j] = row2[j];
    }
}

MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v must not be the zero vector: 0 / 0 would fill the result with NaN.
MathVec3 ExactNormalize(const MathVec3& v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

float Dot(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void SetRow(GrMatrix* out, int i, const MathVec3& r, const MathVec3& eye) {
    out->m[i][0] = r.x;
    out->m[i][1] = r.y;
    out->m[i][2] = r.z;
    // Storing -r·eye makes the eye itself map to 0 on this axis.
    out->m[i][3] = -Dot(r, eye);
}

}  // namespace

void GrMatrixIdentity(GrMatrix* m) {
    *m = GrMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0};
}

void GrMatrixFromRows(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4]) {
    Rows(out->m, row0, row1, row2);
    Classify(out);
}

void GrMatrixFrom2d(GrMatrix* out, const MathVec3* a, const MathVec3* b) {
    *out = GrMatrix{{{a->x, a->y, 0, a->z}, {b->x, b->y, 0, b->z}, {0, 0, 1, 0}}, 0};
    if (a->y != 0 || b->x != 0) out->flags |= GR_MATRIX_ROTATION;
    float la = a->x * a->x + a->y * a->y;
    float lb = b->x * b->x + b->y * b->y;
    // Only the two given rows are compared, not the fixed z row: a 2-D scale by 2 gives la = lb =
    // 4, hence GR_MATRIX_SCALE without the non-uniform flag.
    if (std::fabs(la - 1) > 0.01f || std::fabs(lb - 1) > 0.01f) {
        out->flags |= GR_MATRIX_SCALE;
        if (std::fabs(la - lb) > 0.01f) out->flags |= GR_MATRIX_NON_UNIFORM_SCALE;
    }
}

void GrMatrixLookAt(GrMatrix* out, const MathVec3* eye, const MathVec3* forward, const MathVec3* up) {
    // The operand order fixes the handedness: up (0, 1, 0) and forward (0, 0, 1) give r0 = (1, 0,
    // 0) and r1 = (0, 1, 0), the identity. up must not be parallel to forward, or the cross
    // product is zero and can't be normalised.
    MathVec3 r0 = ExactNormalize(Cross(*up, *forward));
    MathVec3 r1 = ExactNormalize(Cross(*forward, r0));
    SetRow(out, 0, r0, *eye);
    SetRow(out, 1, r1, *eye);
    SetRow(out, 2, *forward, *eye);
    out->flags = GR_MATRIX_ROTATION;
}

void GrMatrixFrame(GrMatrix* out, const MathVec3* origin, const MathVec3* direction, const MathVec3* aux) {
    // Same construction as GrMatrixLookAt, so aux must not be parallel to direction.
    MathVec3 x = ExactNormalize(Cross(*aux, *direction));
    MathVec3 y = ExactNormalize(Cross(*direction, x));
    SetRow(out, 0, x, *origin);
    SetRow(out, 1, y, *origin);
    SetRow(out, 2, *direction, *origin);
    out->flags = GR_MATRIX_ROTATION;
}

void GrMatrixMultiply(GrMatrix* out, const GrMatrix* a, const GrMatrix* b) {
    uint32_t flags = a->flags | b->flags;
    Product(out->m, a->m, b->m);
    out->flags = flags;
}

void GrMatrixMultiplyRows(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4],
                          uint32_t rowFlags, const GrMatrix* b) {
    float a[3][4];
    Rows(a, row0, row1, row2);
    uint32_t flags = rowFlags | b->flags;
    Product(out->m, a, b->m);
    out->flags = flags;
}

void GrMatrixMultiplyByRows(GrMatrix* out, const GrMatrix* a, const float row0[4], const float row1[4],
                            const float row2[4], uint32_t rowFlags) {
    float b[3][4];
    Rows(b, row0, row1, row2);
    uint32_t flags = a->flags | rowFlags;
    Product(out->m, a->m, b);
    out->flags = flags;
}

void GrMatrixTranslateWorld(GrMatrix* out, const MathVec3* t, const GrMatrix* m) {
    *out = *m;
    out->m[0][3] += t->x;
    out->m[1][3] += t->y;
    out->m[2][3] += t->z;
}

void GrMatrixTranslateLocal(GrMatrix* out, const GrMatrix* m, const MathVec3* p) {
    GrMatrix r = *m;
    // Multiplying by a pure translation changes column 3 alone, to A·p + t; the 3x3 part and the
    // flags carry over.
    for (int i = 0; i < 3; ++i) r.m[i][3] = m->m[i][0] * p->x + m->m[i][1] * p->y + m->m[i][2] * p->z + m->m[i][3];
    *out = r;
}

void GrMatrixInverse(GrMatrix* mat) {
    float(*m)[4] = mat->m;
    // Cofactor expansion along the third column. The limit below applies to the volume, not the
    // scale: a uniform scale of 0.002 has determinant 8e-9 and is zeroed.
    float det = m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]) + m[2][2] * (m[0][0] * m[1][1] - m[0][1] * m[1][0]) -
                m[1][2] * (m[0][0] * m[2][1] - m[0][1] * m[2][0]);
    // Not (det > 1e-8): a NaN determinant zeroes too.
    if (!(det > 1e-8f)) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) m[i][j] = 0;
        return;
    }
    float a[3][3];
    a[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    a[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    a[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    a[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    a[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    a[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    a[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    a[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    a[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    // The old translation is saved because the loop overwrites column 3 row by row while later
    // rows still need all of it. With scale 2 and x translation 4, a[0][0] is 4 / 8 = 0.5 and the
    // new translation is -2.
    float t[3] = {m[0][3], m[1][3], m[2][3]};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
        m[i][3] = -(a[i][0] * t[0] + a[i][1] * t[1] + a[i][2] * t[2]);
    }
}

void GrMatrixInverseOrthogonal(GrMatrix* mat) {
    ASSERT_TEXT(!(mat->flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR)),
                "!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))");
    float(*m)[4] = mat->m;
    // Row 0 stands for all three rows, which is why the scale has to be uniform. For scale 2, s is
    // 1/4 and the diagonal becomes 2 · 1/4 = 0.5. Row 0 must not be zero.
    float s = 1 / (m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]);
    float a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = m[j][i] * s;
    float t[3] = {m[0][3], m[1][3], m[2][3]};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
        m[i][3] = -(a[i][0] * t[0] + a[i][1] * t[1] + a[i][2] * t[2]);
    }
}

namespace {

// Aᵀ w over s² when scaled.
void InvRotate(const GrMatrix* mat, MathVec3* out, float x, float y, float z) {
    const float(*m)[4] = mat->m;
    MathVec3 r = {m[0][0] * x + m[1][0] * y + m[2][0] * z, m[0][1] * x + m[1][1] * y + m[2][1] * z,
                  m[0][2] * x + m[1][2] * y + m[2][2] * z};
    if (mat->flags & GR_MATRIX_SCALE) {
        ASSERT_TEXT(!(mat->flags & GR_MATRIX_NON_UNIFORM_SCALE), "!(flags & GR_MATRIX_NON_UNIFORM_SCALE)");
        // Column 0 serves as well as a row, since both have the same length under a uniform scale.
        float s2 = m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0];
        r = {r.x / s2, r.y / s2, r.z / s2};
    }
    *out = r;
}

}  // namespace

void GrMatrixInvTransformPoint(const GrMatrix* m, MathVec3* out, float x, float y, float z) {
    // The translation comes off before rotating back. With scale 2 and translation 4, x = 10
    // becomes 6, then 12, then 12 / 4 = 3, and 2 · 3 + 4 is 10 again.
    InvRotate(m, out, x - m->m[0][3], y - m->m[1][3], z - m->m[2][3]);
}

void GrMatrixInvTransformVector(const GrMatrix* m, MathVec3* out, float x, float y, float z) {
    InvRotate(m, out, x, y, z);
}

float GrMatrixGetMaxScale(const GrMatrix* mat) {
    if (!(mat->flags & GR_MATRIX_SCALE)) return 1.0f;
    const float(*m)[4] = mat->m;
    float l[3];
    for (int i = 0; i < 3; ++i) l[i] = m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2];
    // Without the non-uniform flag row 0 speaks for all rows. Comparing squares leaves a single
    // root to take.
    float pick = l[0];
    if (mat->flags & GR_MATRIX_NON_UNIFORM_SCALE) {
        if (l[1] > pick) pick = l[1];
        if (l[2] > pick) pick = l[2];
    }
    return TableSqrt(pick);
}

void GrMatrixStrip(GrMatrix* mat, uint32_t mask) {
    float(*m)[4] = mat->m;
    if (mask & 1) m[0][3] = m[1][3] = m[2][3] = 0;
    if (mask & 2) {
        float d[3];
        // Lengths carry no sign, so a row (-2, 0, 0) leaves about +2 on the diagonal. The row
        // lengths survive, so the scale flags stay valid unless mask 4 is also given.
        for (int i = 0; i < 3; ++i)
            d[i] = (mask & 4) ? 1.0f : TableSqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = i == j ? d[i] : 0.0f;
        mat->flags &= ~GR_MATRIX_ROTATION;
    } else if (mask & 4) {
        for (int i = 0; i < 3; ++i) {
            float q = m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2];
            // q goes in as the squared length and comes back as roughly 1 / length.
            MathFastRecipSqrt(&q);
            for (int j = 0; j < 3; ++j) m[i][j] *= q;
        }
    }
    if (mask & 4) mat->flags &= ~(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
}

void GrMatrixTransformPoint(const GrMatrix* mat, MathVec3* out, const MathVec3* p) {
    const float(*m)[4] = mat->m;
    MathVec3 r = {m[0][0] * p->x + m[0][1] * p->y + m[0][2] * p->z + m[0][3],
                  m[1][0] * p->x + m[1][1] * p->y + m[1][2] * p->z + m[1][3],
                  m[2][0] * p->x + m[2][1] * p->y + m[2][2] * p->z + m[2][3]};
    *out = r;
}

void GrMatrixTransformVector(const GrMatrix* mat, MathVec3* out, const MathVec3* v) {
    const float(*m)[4] = mat->m;
    MathVec3 r = {m[0][0] * v->x + m[0][1] * v->y + m[0][2] * v->z, m[1][0] * v->x + m[1][1] * v->y + m[1][2] * v->z,
                  m[2][0] * v->x + m[2][1] * v->y + m[2][2] * v->z};
    *out = r;
}

void GrMatrixFromTexRows(GrMatrix* out, const float row0[3], const float row1[3]) {
    MathVec3 a = {row0[0], row0[1], row0[2]};
    MathVec3 b = {row1[0], row1[1], row1[2]};
    // The third element of each row travels in z, which GrMatrixFrom2d places in column 3.
    GrMatrixFrom2d(out, &a, &b);
    // Cleared after the flags are set, so the zero row doesn't register as a scale.
    out->m[2][2] = 0;
}

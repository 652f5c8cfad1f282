/*
 * Checks the 3x4 matrix routines, both the numbers and the flags that describe them. Flags are
 * worked out when a matrix is built from rows; later routines combine, keep or rely on them
 * without looking at the numbers again. Many tests therefore set flags by hand, or compare numbers
 * and flags separately. The fourth column is the translation.
 */
#include "Engine/Gr/GrMatrix.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Math.h"

// 3x4 matrices: classification, products, inverses and stripping.

namespace {

// Goes through GrMatrixFromRows, so the flags are derived from the numbers.
GrMatrix Rows(const float r0[4], const float r1[4], const float r2[4]) {
    GrMatrix m;
    GrMatrixFromRows(&m, r0, r1, r2);
    return m;
}

// Takes the flags as given, which lets a test pair a scale with no flag at all.
GrMatrix Diag(float x, float y, float z, uint32_t flags = 0) {
    return GrMatrix{{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}}, flags};
}

// Expected roots go through the same MathSqrt as the code under test, so they can be compared
// exactly whatever its error is.
float TableSqrt(float v) {
    MathSqrt(&v);
    return v;
}

// Compares the twelve numbers but not the flags. A tolerance of 0 asks for equality.
void ExpectNear(const GrMatrix& a, const GrMatrix& b, float tolerance) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

struct ClassifyCase {
    float rows[3][4];
    uint32_t flags;
};
// Off-diagonal entries set the rotation flag, and squared row lengths away from 1 set the scale
// flag. Rows of unlike length add the non-uniform one.
const ClassifyCase CLASSIFY_CASES[] = {
    {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}}, GR_MATRIX_SCALE},
    {{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE},
    {{{1.004f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0},  // 1.008 is within 0.01 of 1
    {{{0, 1, 0, 5}, {-1, 0, 0, 6}, {0, 0, 1, 7}}, GR_MATRIX_ROTATION},
    {{{0, 3, 0, 0}, {-3, 0, 0, 0}, {0, 0, 3, 0}}, GR_MATRIX_ROTATION | GR_MATRIX_SCALE},
    {{{1, 0, 0, 9}, {0, 1, 0, 9}, {0, 0, 1, 9}}, 0},  // translation sets nothing
};

TEST(GrMatrix, RowsAreClassifiedByOffDiagonalsAndRowLengths) {
    for (const ClassifyCase& c : CLASSIFY_CASES) {
        GrMatrix m = Rows(c.rows[0], c.rows[1], c.rows[2]);
        EXPECT_EQ(m.flags, c.flags) << c.rows[0][0] << " " << c.rows[0][1];
    }
    // The third component of each vector is its row's translation, and the third row is filled in
    // as 0 0 1 0. Row lengths 2, 1 and 1 make the scale non-uniform.
    MathVec3 a = {2, 0, 1}, b = {0, 1, 2};
    GrMatrix m;
    GrMatrixFrom2d(&m, &a, &b);
    EXPECT_EQ(m.flags, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    EXPECT_EQ(m.m[0][3], 1);
    EXPECT_EQ(m.m[2][2], 1);
    a = {0, 1, 0};
    b = {-1, 0, 0};
    GrMatrixFrom2d(&m, &a, &b);
    EXPECT_EQ(m.flags, GR_MATRIX_ROTATION);
}

TEST(GrMatrix, InverseIsZeroForSingularAndMirroredMatrices) {
    const GrMatrix zero = {};
    for (GrMatrix m : {Diag(-1, 1, 1), Diag(1, 1, 0), Diag(1e-3f, 1e-3f, 1e-3f)}) {  // det -1, 0, 1e-9
        m.flags = GR_MATRIX_SHEAR;
        GrMatrixInverse(&m);
        ExpectNear(m, zero, 0);
        EXPECT_EQ(m.flags, GR_MATRIX_SHEAR);  // flags untouched
    }
    GrMatrix m = Diag(2, 2, 2, GR_MATRIX_SCALE);
    // The matrix maps x to 2x + 2, so its inverse is 0.5x - 1.
    m.m[0][3] = 2;
    GrMatrixInverse(&m);
    GrMatrix want = Diag(0.5f, 0.5f, 0.5f);
    want.m[0][3] = -1;
    ExpectNear(m, want, 0);
}

TEST(GrMatrix, InverseUndoesAGeneralMatrix) {
    // The determinant is 25, well away from the small or negative values that give a zero matrix.
    const float r0[4] = {2, 1, 0, 3}, r1[4] = {0, 3, 1, -2}, r2[4] = {1, 0, 4, 5};
    GrMatrix m = Rows(r0, r1, r2), inverse = m, product;
    GrMatrixInverse(&inverse);
    GrMatrixMultiply(&product, &m, &inverse);
    GrMatrix identity;
    GrMatrixIdentity(&identity);
    ExpectNear(product, identity, 1e-6f);
}

TEST(GrMatrix, ProductsCombineFlagsEvenWhenTheyCancel) {
    const float r0[4] = {0, 2, 0, 1}, r1[4] = {-2, 0, 0, 2}, r2[4] = {0, 0, 2, 3};
    // Inverting b leaves its flags alone, so both factors still say rotation and scale. The
    // product joins those flags instead of classifying the resulting identity, which would have
    // none.
    GrMatrix a = Rows(r0, r1, r2), b = a, product;
    GrMatrixInverse(&b);
    GrMatrixMultiply(&product, &a, &b);
    GrMatrix identity;
    GrMatrixIdentity(&identity);
    ExpectNear(product, identity, 1e-6f);
    EXPECT_EQ(product.flags, GR_MATRIX_ROTATION | GR_MATRIX_SCALE);
    // The row forms give the same products; out may be an input.
    GrMatrix byRows = a, rowsBy = b;
    GrMatrixMultiplyByRows(&byRows, &byRows, b.m[0], b.m[1], b.m[2], b.flags);
    // The first call overwrites its left factor and this one its right, so both ways of sharing
    // the output are covered.
    GrMatrixMultiplyRows(&rowsBy, a.m[0], a.m[1], a.m[2], a.flags, &rowsBy);
    ExpectNear(byRows, product, 0);
    ExpectNear(rowsBy, product, 0);
}

TEST(GrMatrix, TranslationsApplyBeforeOrAfter) {
    const float r0[4] = {0, -1, 0, 1}, r1[4] = {1, 0, 0, 2}, r2[4] = {0, 0, 1, 3};
    GrMatrix m = Rows(r0, r1, r2), local, world;
    // The matrix turns (1, 0, 0) into (0, 1, 0). Added to the translation (1, 2, 3) that gives (1,
    // 3, 3) for the local form; the world form adds p unturned and gives (2, 2, 3).
    MathVec3 p = {1, 0, 0};
    GrMatrixTranslateLocal(&local, &m, &p);  // the point moves first, then rotates
    GrMatrixTranslateWorld(&world, &p, &m);
    EXPECT_EQ(local.m[0][3], 1);
    EXPECT_EQ(local.m[1][3], 3);
    EXPECT_EQ(world.m[0][3], 2);
    EXPECT_EQ(world.m[1][3], 2);
    EXPECT_EQ(local.flags, m.flags);
}

TEST(GrMatrix, OrthogonalInverseUndoesRotationWithUniformScale) {
    const float r0[4] = {0, 2, 0, 1}, r1[4] = {-2, 0, 0, 2}, r2[4] = {0, 0, 2, 3};
    GrMatrix m = Rows(r0, r1, r2), inverse = m, product;
    GrMatrixInverseOrthogonal(&inverse);
    GrMatrixMultiply(&product, &inverse, &m);
    GrMatrix identity;
    GrMatrixIdentity(&identity);
    ExpectNear(product, identity, 1e-6f);
    MathVec3 back;
    MathVec3 p = {5, 6, 7}, q;
    // (5, 6, 7) goes to (13, -8, 17): 2*6 + 1, -2*5 + 2 and 2*7 + 3.
    GrMatrixTransformPoint(&m, &q, &p);
    GrMatrixInvTransformPoint(&m, &back, q.x, q.y, q.z);
    EXPECT_NEAR(back.x, 5, 1e-5f);
    EXPECT_NEAR(back.z, 7, 1e-5f);

    // The flags make these calls fatal, so a non-uniform scale has to be marked as such to be
    // caught.
    GrMatrix bad = Diag(2, 1, 1, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    EXPECT_DEATH(GrMatrixInverseOrthogonal(&bad), "GR_MATRIX_NON_UNIFORM_SCALE \\| GR_MATRIX_SHEAR");
    EXPECT_DEATH(GrMatrixInvTransformPoint(&bad, &back, 0, 0, 0), "flags & GR_MATRIX_NON_UNIFORM_SCALE");
}

TEST(GrMatrix, MaxScaleUsesTheTableRootOfTheRightRow) {
    // Without the scale flag the answer is 1, even though the rows are 3 long.
    GrMatrix unflagged = Diag(3, 3, 3);
    EXPECT_EQ(GrMatrixGetMaxScale(&unflagged), 1.0f);
    GrMatrix uniform = Diag(3, 3, 3, GR_MATRIX_SCALE);
    EXPECT_EQ(GrMatrixGetMaxScale(&uniform), TableSqrt(9));
    // With the non-uniform flag the longest row counts: 5, or 25 before the root.
    GrMatrix nonUniform = Diag(1, 5, 2, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    EXPECT_EQ(GrMatrixGetMaxScale(&nonUniform), TableSqrt(25));
}

TEST(GrMatrix, StripRemovesPartsAndKeepsShear) {
    const float r0[4] = {0, 2, 0, 1}, r1[4] = {-2, 0, 0, 2}, r2[4] = {0, 0, 2, 3};
    GrMatrix m = Rows(r0, r1, r2);
    m.flags |= GR_MATRIX_SHEAR;
    GrMatrix both = m;
    // 6 is 4 | 2, scale and rotation. Bit 1, the translation, is not given, so 1, 2, 3 stay in the
    // last column.
    GrMatrixStrip(&both, 6);
    EXPECT_EQ(both.flags, GR_MATRIX_SHEAR);
    GrMatrix identity3 = Diag(1, 1, 1);
    identity3.m[0][3] = 1, identity3.m[1][3] = 2, identity3.m[2][3] = 3;
    ExpectNear(both, identity3, 0);

    GrMatrix rotation = m;
    GrMatrixStrip(&rotation, 2 | 1);  // the rows' lengths on the diagonal, no translation
    EXPECT_EQ(rotation.m[0][0], TableSqrt(4));
    EXPECT_EQ(rotation.m[0][1], 0);
    EXPECT_EQ(rotation.m[0][3], 0);
    EXPECT_EQ(rotation.flags, GR_MATRIX_SCALE | GR_MATRIX_SHEAR);

    GrMatrix scale = m;
    GrMatrixStrip(&scale, 4);  // rows normalised with the approximate 1/sqrt
    float q = 4;
    MathFastRecipSqrt(&q);
    EXPECT_EQ(scale.m[0][1], 2 * q);
    EXPECT_EQ(scale.flags, GR_MATRIX_ROTATION | GR_MATRIX_SHEAR);
}

TEST(GrMatrix, LookAtAlongZWithYUpIsTheIdentityRotation) {
    MathVec3 eye = {1, 2, 3}, forward = {0, 0, 1}, up = {0, 1, 0};
    GrMatrix m;
    GrMatrixLookAt(&m, &eye, &forward, &up);
    GrMatrix want = Diag(1, 1, 1);
    want.m[0][3] = -1, want.m[1][3] = -2, want.m[2][3] = -3;
    // The axes are unit length and already in place, so the translation is just the eye negated.
    ExpectNear(m, want, 0);
    // Set even though the rows are an identity, which GrMatrixFromRows would leave without flags.
    EXPECT_EQ(m.flags, GR_MATRIX_ROTATION);
}

}  // namespace

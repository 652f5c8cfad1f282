/*
 * Keeps a stack of matrix records for each slot and works on the current one. Products take a
 * fresh record, translations and strips edit in place unless a push saved the record, and identity
 * and set restart just above the last save. Pushes and pops move indices only. Apart from
 * GrTransformSet, projection operations also update the INVERSE_PROJECTION slot, so the two must
 * keep the same push depth, though their record indices may differ.
 */
#include "Engine/Gr/GrTransform.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "Engine/Gr/GrTransformRecord.h"

using namespace IGrTransform;

namespace {

struct Slots {
    GrTransformSlot slot[GR_TRANSFORMS + 1];
    Slots() {
        // Only record 0 needs a matrix at the start: a later record is filled by NewRecord, or by
        // the caller of Rewind, as it becomes current.
        for (GrTransformSlot& s : slot) {
            s = GrTransformSlot{};
            GrMatrixIdentity(&s.m_matrix[0]);
        }
    }
};

Slots& AllSlots() {
    static Slots s_slots;
    return s_slots;
}

void CheckSlot(uint32_t transform) { ASSERT_TEXT(transform < GR_TRANSFORMS, "transform < GR_TRANSFORMS"); }
void NotView(uint32_t transform) { ASSERT_TEXT(transform != GR_TRANSFORM_VIEW, "transform != GR_TRANSFORM_VIEW"); }

GrMatrix* Current(uint32_t index) {
    GrTransformSlot* s = Slot(index);
    return &s->m_matrix[s->m_matrixIndex];
}

void Changed(uint32_t transform) {
    // The projection is 0 and the view 1, so one comparison covers both slots the frustum is built
    // from.
    if (transform <= GR_TRANSFORM_VIEW) DropFrustum();
}

// Drops the records made since the last push and takes the one just above the saved record: with 3
// saved and 7 current, 4 becomes current. Its old contents remain, so the caller must overwrite
// the whole record.
GrMatrix* Rewind(uint32_t index) {
    GrTransformSlot* s = Slot(index);
    s->m_matrixIndex = s->m_push[s->m_pushIndex] + 1;
    ASSERT_TEXT(s->m_matrixIndex != MATRIX_COUNT, "m_matrixIndex != MATRIX_COUNT");
    return &s->m_matrix[s->m_matrixIndex];
}

// The current record, first copied when a push saved it.
GrMatrix* Writable(uint32_t index) {
    GrTransformSlot* s = Slot(index);
    // Saved indices never exceed the current one, so comparing with the newest save is enough to
    // tell whether an edit in place would change what a pop restores.
    if (s->m_push[s->m_pushIndex] == s->m_matrixIndex) return NewRecord(index);
    return &s->m_matrix[s->m_matrixIndex];
}

void PushIndex(uint32_t index) {
    GrTransformSlot* s = Slot(index);
    s->m_pushIndex += 1;
    ASSERT_TEXT(s->m_pushIndex != PUSH_COUNT, "m_pushIndex != PUSH_COUNT");
    s->m_push[s->m_pushIndex] = s->m_matrixIndex;
}

void PopIndex(uint32_t index, uint32_t popCount) {
    GrTransformSlot* s = Slot(index);
    ASSERT(popCount);
    ASSERT_TEXT(s->m_pushIndex >= popCount, "m_pushIndex >= popCount");
    s->m_pushIndex -= popCount;
    // The entry just above the new top belongs to the earliest push undone. With saves 0, 3 and 5,
    // popping two leaves the top at entry 0 and makes record 3 current.
    s->m_matrixIndex = s->m_push[s->m_pushIndex + 1];
}

void PopPushIndex(uint32_t index, uint32_t popCount) {
    GrTransformSlot* s = Slot(index);
    // The temporary push makes a count of 0 act as a plain push. It also needs a free entry, even
    // when the final depth does not grow. With saves 0 and 3, a count of 1 ends at entry 1 with
    // record 3 current and still saved.
    s->m_pushIndex += 1;
    ASSERT_TEXT(s->m_pushIndex != PUSH_COUNT, "m_pushIndex != PUSH_COUNT");
    s->m_push[s->m_pushIndex] = s->m_matrixIndex;
    ASSERT_TEXT(s->m_pushIndex >= popCount, "m_pushIndex >= popCount");
    s->m_pushIndex -= popCount;
    s->m_matrixIndex = s->m_push[s->m_pushIndex];
}

// Scales with reciprocals for the inverse: diag and translation rows.
void ScaleRows(float rows[3][4], float inverse[3][4], const MathVec3& s, const MathVec3& t) {
    // Forward is s * p + t, so back is p / s - t / s. With s = 2 and t = 3, 1 goes to 5, and 0.5 *
    // 5 - 1.5 gives 1 again.
    const float sv[3] = {s.x, s.y, s.z}, tv[3] = {t.x, t.y, t.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) rows[i][j] = inverse[i][j] = 0;
        rows[i][i] = sv[i];
        rows[i][3] = tv[i];
        inverse[i][i] = 1 / sv[i];
        inverse[i][3] = -tv[i] / sv[i];
    }
}

uint32_t ScaleFlags(const MathVec3& s) {
    // Differences are absolute, with a limit of 0.01 on their combined length: (1, 1, 1.005) gives
    // 0.000025 and counts as uniform, (1, 1, 1.02) gives 0.0004 and does not.
    // GrTransformPopInverted picks its inverse by this flag.
    float a = s.x - s.y, b = s.y - s.z;
    return GR_MATRIX_SCALE | (a * a + b * b >= 0.0001f ? GR_MATRIX_NON_UNIFORM_SCALE : 0);
}

void CheckScaleVector(uint32_t transform, const MathVec3& s) {
    ASSERT_TEXT(s.x > 0, "scale.x > 0");
    ASSERT_TEXT(s.y > 0, "scale.y > 0");
    ASSERT_TEXT(s.z > 0, "scale.z > 0");
    NotView(transform);
}

void CheckNonZero(uint32_t transform, const MathVec3& s) {
    if (transform != GR_TRANSFORM_PROJECTION) return;
    ASSERT_TEXT(s.x != 0, "scale.x");
    ASSERT_TEXT(s.y != 0, "scale.y");
    ASSERT_TEXT(s.z != 0, "scale.z");
}

}  // namespace

GrTransformSlot* IGrTransform::Slot(uint32_t index) { return &AllSlots().slot[index]; }

void IGrTransform::Reset() {
    DropFrustum();
    AllSlots() = Slots();
}

GrMatrix* IGrTransform::NewRecord(uint32_t index) {
    GrTransformSlot* s = Slot(index);
    uint32_t i = s->m_matrixIndex;
    s->m_matrixIndex = i + 1;
    ASSERT_TEXT(s->m_matrixIndex != MATRIX_COUNT, "m_matrixIndex != MATRIX_COUNT");
    // The copy lets Product multiply in place while the record below stays as it was for a pop.
    s->m_matrix[i + 1] = s->m_matrix[i];
    return &s->m_matrix[i + 1];
}

// The inverse of current × M is inverse(M) × inverse(current), so the inverse rows go on the left.
// Other slots ignore inverseRows. One flags value serves both, since a rotation or scale inverts
// to the same kind.
void IGrTransform::Product(uint32_t transform, const float (*rows)[4], uint32_t flags,
                           const float (*inverseRows)[4]) {
    GrMatrix* m = NewRecord(transform);
    GrMatrixMultiplyByRows(m, m, rows[0], rows[1], rows[2], flags);
    if (transform == GR_TRANSFORM_PROJECTION) {
        GrMatrix* inv = NewRecord(INVERSE_PROJECTION);
        GrMatrixMultiplyRows(inv, inverseRows[0], inverseRows[1], inverseRows[2], flags, inv);
    }
    Changed(transform);
}

void GrTransformIdentity(uint32_t transform) {
    CheckSlot(transform);
    GrMatrixIdentity(Rewind(transform));
    if (transform == GR_TRANSFORM_PROJECTION) GrMatrixIdentity(Rewind(INVERSE_PROJECTION));
    Changed(transform);
}

void GrTransformSet(uint32_t transform, const GrMatrix* matrix) {
    CheckSlot(transform);
    GrMatrix copy = *matrix;  // the source may be a record of this slot
    *Rewind(transform) = copy;
}

void GrTransformGetProjectionRecord(GrProjectionRecord* out) {
    out->projection = *Current(GR_TRANSFORM_PROJECTION);
    out->inverse = *Current(INVERSE_PROJECTION);
}

// The caller vouches that the two matrices are inverses of each other; nothing here checks it.
void GrTransformSetProjectionRecord(const GrProjectionRecord* record) {
    // The identity first, then the product's record above it, as the two calls leave them.
    GrMatrixIdentity(Rewind(GR_TRANSFORM_PROJECTION));
    GrMatrixIdentity(Rewind(INVERSE_PROJECTION));
    *NewRecord(GR_TRANSFORM_PROJECTION) = record->projection;
    *NewRecord(INVERSE_PROJECTION) = record->inverse;
    Changed(GR_TRANSFORM_PROJECTION);
}

// The pointer leads into the slot's own array, so a later edit in place or a rewind can change
// what it shows. Copy the record to keep it.
const GrMatrix* GrTransformGetCurrent(uint32_t transform) {
    CheckSlot(transform);
    return Current(transform);
}

void GrTransformPush(uint32_t transform) {
    CheckSlot(transform);
    PushIndex(transform);
    if (transform == GR_TRANSFORM_PROJECTION) PushIndex(INVERSE_PROJECTION);
    Changed(transform);
}

void GrTransformPop(uint32_t transform, uint32_t popCount) {
    CheckSlot(transform);
    PopIndex(transform, popCount);
    if (transform == GR_TRANSFORM_PROJECTION) PopIndex(INVERSE_PROJECTION, popCount);
    Changed(transform);
}

void GrTransformPopPush(uint32_t transform, uint32_t count) {
    CheckSlot(transform);
    PopPushIndex(transform, count);
    if (transform == GR_TRANSFORM_PROJECTION) PopPushIndex(INVERSE_PROJECTION, count);
    Changed(transform);
}

void GrTransformMultiply(uint32_t transform, const float row0[4], const float row1[4], const float row2[4]) {
    CheckSlot(transform);
    const float rows[3][4] = {{row0[0], row0[1], row0[2], row0[3]},
                              {row1[0], row1[1], row1[2], row1[3]},
                              {row2[0], row2[1], row2[2], row2[3]}};
    float inverse[3][4];
    // For orthonormal rows the inverse is the transpose, with the translation turned back and
    // negated. Rows (0,1,0,5), (-1,0,0,0), (0,0,1,0) send the origin to (5,0,0); inverse row 1 is
    // (1,0,0,-5), which brings that back to 0.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) inverse[i][j] = rows[j][i];
        inverse[i][3] = -(rows[0][i] * rows[0][3] + rows[1][i] * rows[1][3] + rows[2][i] * rows[2][3]);
    }
    Product(transform, rows, GR_MATRIX_ROTATION, inverse);
}

void GrTransformTranslate(uint32_t transform, const MathVec3* v) {
    CheckSlot(transform);
    GrMatrix* m = Writable(transform);
    GrMatrixTranslateLocal(m, m, v);
    if (transform == GR_TRANSFORM_PROJECTION) {
        GrMatrix* inv = Writable(INVERSE_PROJECTION);
        // Inverting puts the opposite translation on the left of the old inverse, which only
        // shifts its last column: an x of 1 becomes -3 for v->x = 4.
        inv->m[0][3] -= v->x;
        inv->m[1][3] -= v->y;
        inv->m[2][3] -= v->z;
    }
    Changed(transform);
}

void GrTransformRotate(uint32_t transform, float angle, const MathVec3* axis) {
    float magSq = axis->x * axis->x + axis->y * axis->y + axis->z * axis->z;
    // The axis length may be off by about 1%. It is not normalised here, so the matrix and its
    // transpose are only as exact as the axis.
    ASSERT_TEXT(std::fabs(magSq - 1.0f) < 0.02f, "fabs(magSq - 1.0f) < 0.02f");
    float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    float x = axis->x, y = axis->y, z = axis->z;
    const float rows[3][4] = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0},
                              {t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0},
                              {t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0}};
    float inverse[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) inverse[i][j] = rows[j][i];
        inverse[i][3] = 0;
    }
    Product(transform, rows, GR_MATRIX_ROTATION, inverse);
}

void GrTransformScale(uint32_t transform, float scale) {
    CheckSlot(transform);
    if (transform != GR_TRANSFORM_TEXTURE) {
        ASSERT_TEXT(scale > 0, "scale > 0");
        ASSERT_TEXT(scale < 10000.0f, "scale < 10000.0f");
        NotView(transform);
        if (transform == GR_TRANSFORM_PROJECTION) ASSERT(scale);
    }
    float rows[3][4], inverse[3][4];
    ScaleRows(rows, inverse, {scale, scale, scale}, {0, 0, 0});
    Product(transform, rows, GR_MATRIX_SCALE, inverse);
}

void GrTransformScaleVector(uint32_t transform, const MathVec3* scale) {
    CheckSlot(transform);
    if (transform != GR_TRANSFORM_TEXTURE && transform != GR_TRANSFORM_BUMP) {
        CheckScaleVector(transform, *scale);
        CheckNonZero(transform, *scale);
    }
    // A zero scale, possible on the texture and bump slots, makes the reciprocals infinite.
    // Product reads them only for the projection, whose scales were checked above.
    float rows[3][4], inverse[3][4];
    ScaleRows(rows, inverse, *scale, {0, 0, 0});
    Product(transform, rows, ScaleFlags(*scale), inverse);
}

void GrTransformScaleTranslate(uint32_t transform, const MathVec3* scale, const MathVec3* translate) {
    CheckSlot(transform);
    if (transform != GR_TRANSFORM_TEXTURE) {
        CheckScaleVector(transform, *scale);
        CheckNonZero(transform, *scale);
    }
    float rows[3][4], inverse[3][4];
    ScaleRows(rows, inverse, *scale, *translate);
    Product(transform, rows, ScaleFlags(*scale), inverse);
}

void GrTransformStrip(uint32_t transform, uint32_t mask) {
    CheckSlot(transform);
    GrMatrixStrip(Writable(transform), mask);
    if (transform == GR_TRANSFORM_PROJECTION) GrMatrixStrip(Writable(INVERSE_PROJECTION), mask);
    Changed(transform);
}

namespace {

// Pops one level and puts `top` × saved above the saved record.
void PopTimes(uint32_t index, const GrMatrix& top) {
    PopIndex(index, 1);
    // This pointer stays good across NewRecord, which writes only the record above it.
    GrMatrix* saved = Current(index);
    GrMatrix* out = NewRecord(index);
    GrMatrixMultiply(out, &top, saved);
}

}  // namespace

void GrTransformPopInverted(uint32_t transform) {
    CheckSlot(transform);
    // A copy is needed because the pop frees this record, and the new product may land on it.
    GrMatrix c = *Current(transform);
    GrMatrix inverse = c;
    if (c.flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))
        GrMatrixInverse(&inverse);
    else
        GrMatrixInverseOrthogonal(&inverse);
    PopTimes(transform, inverse);
    if (transform == GR_TRANSFORM_PROJECTION) PopTimes(INVERSE_PROJECTION, c);
    Changed(transform);
}

void GrTransformMultiplyInverseView(uint32_t transform) {
    // Copied before Product runs, since inverting works in place and the view's own record must
    // stay intact.
    GrMatrix view = *Current(GR_TRANSFORM_VIEW);
    GrMatrix inverse = view;
    GrMatrixInverseOrthogonal(&inverse);
    Product(transform, inverse.m, inverse.flags, view.m);
}

void GrTransformRemapRect(uint32_t transform, const MathRect* a, const MathRect* b, const MathVec2* offset,
                          const MathVec2* scale, uint32_t mode) {
    NotView(transform);
    // Rectangle a needs width and height, and both scales must be non-zero, as sx and sy are
    // divided by below. With a from -1 to 1, b from 0 to 1, scale 1 and no offset, sx and ox are
    // 0.5: -1 goes to 0 and 1 to 1.
    float sx = scale->x * (b->x1 - b->x0) / (a->x1 - a->x0);
    float sy = scale->y * (b->y1 - b->y0) / (a->y1 - a->y0);
    float ox = offset->x + ((b->x0 + b->x1) - (a->x0 + a->x1)) * 0.5f;
    float oy = offset->y + ((b->y0 + b->y1) - (a->y0 + a->y1)) * 0.5f;
    uint32_t flags = 0;
    if (sx != 1 || sy != 1) flags |= GR_MATRIX_SCALE;
    if (sx != sy) flags |= GR_MATRIX_NON_UNIFORM_SCALE;
    // Column 2 multiplies the shift by z, column 3 adds it as it is. Without an offset the centre
    // shift stays in column 3 whatever the mode.
    bool byDepth = mode != 0 && (offset->x != 0 || offset->y != 0);
    int col = byDepth ? 2 : 3;
    float rows[3][4] = {{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, 1, 0}};
    float inverse[3][4] = {{1 / sx, 0, 0, 0}, {0, 1 / sy, 0, 0}, {0, 0, 1, 0}};
    rows[0][col] = ox;
    rows[1][col] = oy;
    inverse[0][col] = -ox / sx;
    inverse[1][col] = -oy / sy;
    if (byDepth) flags |= GR_MATRIX_SHEAR;
    Product(transform, rows, flags, inverse);
}

void GrTransformPoints(uint32_t transform, bool inverse, uint32_t count, MathVec3* points) {
    CheckSlot(transform);
    const GrMatrix* m = Current(transform);
    // Going back on the projection uses its kept inverse; the other slots have none, so their own
    // matrix is applied backwards.
    for (uint32_t i = 0; i < count; ++i) {
        if (!inverse)
            GrMatrixTransformPoint(m, &points[i], &points[i]);
        else if (transform == GR_TRANSFORM_PROJECTION)
            GrMatrixTransformPoint(Current(INVERSE_PROJECTION), &points[i], &points[i]);
        else
            GrMatrixInvTransformPoint(m, &points[i], points[i].x, points[i].y, points[i].z);
    }
}

void GrTransformVectors(uint32_t transform, bool inverse, uint32_t count, MathVec3* vectors) {
    CheckSlot(transform);
    const GrMatrix* m = Current(transform);
    for (uint32_t i = 0; i < count; ++i) {
        if (!inverse)
            GrMatrixTransformVector(m, &vectors[i], &vectors[i]);
        else if (transform == GR_TRANSFORM_PROJECTION)
            GrMatrixTransformVector(Current(INVERSE_PROJECTION), &vectors[i], &vectors[i]);
        else
            GrMatrixInvTransformVector(m, &vectors[i], vectors[i].x, vectors[i].y, vectors[i].z);
    }
}

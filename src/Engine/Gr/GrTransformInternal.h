// The transform module's slot records, shared by its files and its tests.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrTransform.h"

namespace IGrTransform {

constexpr uint32_t PUSH_COUNT = 30;
constexpr uint32_t MATRIX_COUNT = 96;
constexpr uint32_t INVERSE_PROJECTION = GR_TRANSFORMS;  // the sixth record, named by no caller

struct GrTransformSlot {
    uint32_t m_push[PUSH_COUNT];
    uint32_t m_pushIndex;
    GrMatrix m_matrix[MATRIX_COUNT];
    uint32_t m_matrixIndex;
};

GrTransformSlot* Slot(uint32_t index);  // 0 to 5
// The start-up state of every slot: record 0 the identity, current, nothing pushed. Drops
// the cached frustum.
void Reset();
// Takes a new record above the current one (a copy of it) and returns it.
GrMatrix* NewRecord(uint32_t index);
// The current record of slot `transform` becomes current × rows; on slot 0 the inverse
// record becomes inverseRows × inverse.
void Product(uint32_t transform, const float (*rows)[4], uint32_t flags, const float (*inverseRows)[4]);
void DropFrustum();
// The frustum cache's release rule: a record held only by its last reference is recycled.
void FrustumCacheRelease(GrFrustum* frustum);

}  // namespace IGrTransform

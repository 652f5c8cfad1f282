/*
 * Decides how finely a chunk is textured and triangulated for a camera position.
 * TrnChunkDistanceClass turns distance into a texture class and sets or clears CHUNK_FLAG_NEAREST;
 * TrnChunkEvaluateLod reads that flag, so the class has to be worked out first. It then rebuilds
 * the chunk's tree of boxes from distance and stored errors, compares it with the previous tree,
 * and lists the chunk, plus neighbours across altered edges, for triangulation. Both steps depend
 * on one factor shared by all terrains.
 */
#include <cmath>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

// Scaled distance up to which a chunk stays in class 0, indexed by texture quality.
const float TRN_TEX_QUALITY_DISTANCE[5] = {1535.69287109375f, 1535.69287109375f, 3071.69287109375f,
                                           3071.69287109375f, 3071.69287109375f};

namespace {

float s_lodFactor = 1.0f;

constexpr uint32_t TRN_ERROR_CLIMB = 6;    // a parent within this of all four children stands for them
constexpr uint32_t TRN_ERROR_SPLIT = 40;  // a box at its allowed size still splits above this

// Back to one undivided box: one leaf, nothing split. The first byte of the map is left as it was.
void BoxStateReset(TrnBoxSet* set) {
    std::memset(set->m_boxMap + 1, 0, TRN_BOX_MAP_BYTES - 1);
    set->leafCount = 1;
    set->checksum = 0;
}

uint32_t ErrorOf(const TrnChunk* chunk, uint32_t box) { return box < TRN_BOXES ? chunk->m_errorField[box] : 0; }

// The largest box size the metric allows at a box: the largest power of two not above
// 2 floor(m) + 1, capped by the box's own size.
uint32_t AllowedSize(float m, uint32_t size) {
    double d = std::floor((double)m);
    // The negated test also catches NaN, which then allows only size 1. For m = 3.7 the limit is
    // 7, so the answer is 4 for any box of at least that size.
    if (!(d >= 0.0)) d = 0.0;
    double limit = 2.0 * d + 1.0;
    uint32_t f = 1;
    while (f < size && (double)(f * 2) <= limit) f *= 2;
    return f;
}

void ListChunk(TrnChunk* chunk, TrnCoordList* list) {
    chunk->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
    list->Add({chunk->coord[0], chunk->coord[1]});
}

}  // namespace

float TrnLodFactor() { return s_lodFactor; }

// The scale is held to at least 0.1, so the factor never exceeds 10 and TrnGetLodScale may return
// more than was set. Without a terrain the factor is still stored, but no reevaluation is
// requested.
void TrnSetLodScale(TrnTerrain* terrainPtr, float scale) {
    s_lodFactor = 1.0f / (scale > 0.1f ? scale : 0.1f);
    if (!terrainPtr) return;
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    terrainPtr->update.flags |= TRN_UPDATE_REEVALUATE;
}

float TrnGetLodScale() { return 1.0f / s_lodFactor; }

uint32_t TrnChunkDistanceClass(TrnChunk* chunk, const TrnTerrain* terrain, const MathVec3& camera) {
    const float x0 = chunk->origin.x, y0 = chunk->origin.y;
    // The gap to the chunk's square is zero inside its span. y falls towards the south, so the
    // square runs from y0 down to y0 - TRN_CHUNK_WORLD.
    float gapX = camera.x < x0 ? x0 - camera.x : camera.x > x0 + TRN_CHUNK_WORLD ? camera.x - (x0 + TRN_CHUNK_WORLD) : 0.0f;
    float gapY = camera.y < y0 - TRN_CHUNK_WORLD ? (y0 - TRN_CHUNK_WORLD) - camera.y : camera.y > y0 ? camera.y - y0 : 0.0f;
    float distance = s_lodFactor * (gapX > gapY ? gapX : gapY);
    chunk->distance = distance;
    uint32_t quality = terrain->texQuality < 5 ? terrain->texQuality : 4;
    int32_t cls = 0;
    if (distance != 0.0f) {
        float over = distance - TRN_TEX_QUALITY_DISTANCE[quality];
        // Each chunk width begun past the limit adds a class: one and a half widths beyond it give
        // class 2.
        double steps = std::ceil((double)(over > 0.0f ? over : 0.0f) / (double)TRN_CHUNK_WORLD);
        cls = steps < 3.0 ? (int32_t)steps : 3;
    }
    const bool wasNearest = chunk->FlagTest(CHUNK_FLAG_NEAREST), wasDetailed = chunk->FlagTest(CHUNK_FLAG_DETAILED);
    const bool classChanged = cls != chunk->distClass;
    uint32_t answer;
    if (quality >= 2) {
        if (cls == 0) {
            chunk->flags |= CHUNK_FLAG_NEAREST | CHUNK_FLAG_DETAILED;
            // Raised only on entering the detailed state, so a chunk that stays near does not ask
            // again.
            if (!wasDetailed) chunk->flags |= CHUNK_FLAG_DETAIL_PENDING;
            answer = wasNearest ? TRN_LOD_NOTHING : TRN_LOD_REBUILD;
        } else {
            chunk->flags &= ~(CHUNK_FLAG_NEAREST | CHUNK_FLAG_DETAILED | CHUNK_FLAG_DETAIL_PENDING);
            answer = wasNearest ? TRN_LOD_REBUILD : classChanged ? TRN_LOD_RETEXTURE : TRN_LOD_NOTHING;
        }
    } else {
        if (cls == 0) chunk->flags |= CHUNK_FLAG_NEAREST;
        else chunk->flags &= ~CHUNK_FLAG_NEAREST;
        chunk->flags &= ~(CHUNK_FLAG_DETAILED | CHUNK_FLAG_DETAIL_PENDING);
        answer = classChanged ? TRN_LOD_RETEXTURE : TRN_LOD_NOTHING;
    }
    chunk->distClass = cls;
    return answer;
}

// Grows almost linearly near the camera and steeply far out: with a factor of 1, a distance of
// 5000 gives about 1.01 and 20000 gives 7.2.
float TrnLodMetric(const MathVec3& camera, const MathVec3& point) {
    double dx = point.x - camera.x, dy = point.y - camera.y, dz = point.z - camera.z;
    double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    double d2 = d * d;
    return (float)((d + 1e-13 * d2 * d2) / (5000.0 * (double)s_lodFactor));
}

bool TrnChunkEvaluateBoxes(TrnChunk* chunk, const MathVec3& camera, uint32_t* edgeBits) {
    const float x0 = chunk->origin.x, y0 = chunk->origin.y;
    const float mNW = TrnLodMetric(camera, {x0, y0, chunk->bounds[0]});
    const float mNE = TrnLodMetric(camera, {x0 + TRN_CHUNK_WORLD, y0, chunk->bounds[1]});
    const float mSE = TrnLodMetric(camera, {x0 + TRN_CHUNK_WORLD, y0 - TRN_CHUNK_WORLD, chunk->bounds[3]});
    const float mSW = TrnLodMetric(camera, {x0, y0 - TRN_CHUNK_WORLD, chunk->bounds[2]});
    TrnBoxSet* cur = &chunk->boxSets[0];
    const TrnBoxSet* prev = &chunk->boxSets[1];
    BoxStateReset(cur);
    *edgeBits = 0;
    uint16_t stack[TRN_BOXES];
    uint32_t depth = 0;
    stack[depth++] = 0;
    while (depth) {
        const uint32_t k = stack[--depth];
        const uint32_t s = TrnBoxTable.size[k];
        ASSERT_TEXT(s >= 2, "boxSize >= 2");
        const float u = TrnBoxTable.pos[k][0] / 32.0f, v = TrnBoxTable.pos[k][1] / 32.0f;
        const float north = mNW + u * (mNE - mNW), south = mSW + u * (mSE - mSW);
        // The corner metrics are interpolated to the box's north-west corner. If all four are 7.2,
        // m is 4.8 and AllowedSize permits boxes of up to 8.
        const float m = (north + v * (south - north)) * (2.0f / 3.0f);
        uint32_t f = AllowedSize(m, s);
        if (f < s) {
            uint32_t cur_ = k;
            // Goes down through first children to a box of the allowed size, then climbs back
            // while the errors permit, so flat ground is not split merely for being near.
            for (uint32_t size = s; size > f; size /= 2) cur_ = 4 * cur_ + 1;
            while (f < s) {
                const uint32_t p = (cur_ - 1) / 4;
                const uint32_t pe = ErrorOf(chunk, p);
                bool close = true;
                // The subtraction is unsigned: a child with a larger error than its parent wraps
                // to a huge value and stops the climb. Boxes below the table's smallest size count
                // as error 0.
                for (uint32_t c = 4 * p + 1; c <= 4 * p + 4; ++c) close &= pe - ErrorOf(chunk, c) <= TRN_ERROR_CLIMB;
                if (!close) break;
                cur_ = p;
                f *= 2;
            }
        }
        const bool split = f < s || chunk->m_errorField[k] > TRN_ERROR_SPLIT;
        if (split) {
            if (TrnBoxIsSplit(cur, k)) continue;
            TrnBoxSetActivate(cur, k);
            // An edge bit is raised only where a box's split state differs from the previous set.
            if (!TrnBoxIsSplit(prev, k)) *edgeBits |= TrnBoxTable.edgeMask[k];
            if (s >= 4)
                for (uint32_t c = 4 * k + 4; c >= 4 * k + 1; --c) stack[depth++] = (uint16_t)c;
        } else if (TrnBoxIsSplit(prev, k)) {
            *edgeBits |= TrnBoxTable.edgeMask[k];
        }
    }
    return cur->leafCount != prev->leafCount || cur->checksum != prev->checksum;
}

void TrnChunkEvaluateLod(TrnChunk* chunk, const MathVec3& camera, TrnCoordList* triangulation) {
    TrnBoxSet* cur = &chunk->boxSets[0];
    TrnBoxSet* prev = &chunk->boxSets[1];
    // The old set is kept as the drawn one, so the triangles on screen still have their matching
    // boxes while the new set waits for triangulation.
    TrnBoxSetCopy(prev, cur);
    chunk->drawnBoxSet = prev;
    bool changed;
    uint32_t edgeBits;
    if (chunk->FlagTest(CHUNK_FLAG_NEAREST)) {
        TrnBoxSetClear(cur);
        changed = prev->checksum != cur->checksum;
        edgeBits = changed ? 15 : 0;
    } else {
        changed = TrnChunkEvaluateBoxes(chunk, camera, &edgeBits);
    }
    ASSERT_TEXT(!chunk->m_splitsToBeSent, "!m_splitsToBeSent");
    if (chunk->FlagTest(CHUNK_FLAG_GEOMETRY_CHANGED)) {
        chunk->flags &= ~CHUNK_FLAG_GEOMETRY_CHANGED;
        changed = true;
    }
    if (chunk->FlagTest(CHUNK_FLAG_NEW)) edgeBits = 15;
    if (changed) {
        // The flag keeps a chunk from being listed twice.
        if (!chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) ListChunk(chunk, triangulation);
    } else {
        TrnBoxSetCopy(cur, prev);
        chunk->drawnBoxSet = cur;
    }
    // Neighbours are listed even if this chunk did not change, as when it is new, because their
    // triangles must meet its edges.
    for (uint32_t d = 0; d < DIRECTIONS; ++d) {
        TrnChunk* n = chunk->neighbours[d];
        if ((edgeBits >> d) & 1 && n && ChunkIsBuilt(n) && !n->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION))
            ListChunk(n, triangulation);
    }
}

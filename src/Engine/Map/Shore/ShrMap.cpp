/*
 * Keeps a window of built shore cells around the camera and animates their surf.
 * ShrRendererUpdateEye clamps the eye to the map and, when it enters another cell,
 * ShrGridMoveWindow releases the cells left behind, shifts the kept ones and fills the new ones
 * from the shore's chains. ShrAnimate then moves two layers per strip half a period apart, in the
 * colour last set by ShrRendererSetLighting. Drawing gathers the models of the window's visible
 * cells. Cell coordinates count from the map's x0, y0, and the grid's origin must match the active
 * window's corner whenever a cell is looked up.
 */
#include "Engine/Map/Shore/ShrMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Shore/Shr.h"
#include "Engine/Map/Shore/ShrBuild.h"

namespace {

constexpr float SHR_PI = std::numbers::pi_v<float>;
constexpr float SHR_SECOND_LAYER_U = -0.65f;
constexpr int32_t SHR_VIS_CENTRE = 12;  // the level-4 bitmap reaches 12 blocks each way
constexpr uint32_t SHR_VIS_SIDE = 25;

bool Empty(const ShrCellRect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }
bool Equal(const ShrCellRect& a, const ShrCellRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
// Rectangles that do not meet give x0 > x1 or y0 > y1, which Empty counts as empty.
ShrCellRect Intersect(const ShrCellRect& a, const ShrCellRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

int32_t CellOf(float world, float origin) { return MathFloorToInt((world - origin) / SHR_CELL_WORLD); }

}  // namespace

void ShrRendererInit(ShrRenderer* r, const MathRect& mapRect) {
    // Starts the eye a full map size outside the map, where no clamped eye can be. The first
    // update therefore always sees a new cell and builds the window: on a map from 0 to 6144, x
    // starts at -6144.
    r->eye = {mapRect.x0 - (mapRect.x1 - mapRect.x0), mapRect.y1 + (mapRect.y1 - mapRect.y0), 0.0f};
    r->lightDirection = {0.0f, 0.0f, 0.0f};
    r->waveColour[0] = r->waveColour[1] = r->waveColour[2] = 255;
    r->waveTime = 0.0;
    // Has MakeMaterial try the two-stage material on the first strip.
    r->materialMode = 1;
    r->scratch.clear();
    r->visible.clear();
    r->mapRect = mapRect;
    r->active = {0, 0, 0, 0};
    r->gridMap = {0, 0, MathRoundToInt((mapRect.x1 - mapRect.x0) / SHR_CELL_WORLD),
                  MathRoundToInt((mapRect.y1 - mapRect.y0) / SHR_CELL_WORLD)};
    // Overwrites the handles without releasing them, so this is for a renderer that holds no
    // models.
    for (ShrCell& cell : r->grid) cell = ShrCell{0, {}, nullptr, nullptr};
    r->originX = r->originY = 0;
}

void ShrRendererDestroy(ShrRenderer* r) {
    // The list only borrows the cells' handles, so it is emptied, not released.
    r->visible.clear();
    for (uint32_t i = SHR_GRID_CELLS; i-- > 0;) ShrCellRelease(&r->grid[i]);
    r->scratch.clear();
}

void ShrCellRelease(ShrCell* cell) {
    HandleRelease(HandleOf(cell->model));
    HandleRelease(HandleOf(cell->second));
    // Cleared handles keep a second release of the same cell from touching the old models.
    cell->model = cell->second = nullptr;
    cell->waveRates.clear();
    cell->stripCount = 0;
}

ShrCell* ShrGridCell(ShrRenderer* r, int32_t x, int32_t y) {
    // As unsigned numbers, offsets below the origin become huge, so one comparison checks both
    // ends of the range.
    const uint32_t ox = (uint32_t)(x - r->originX), oy = (uint32_t)(y - r->originY);
    ASSERT_TEXT(ox < (uint32_t)SHR_GRID_SIDE, "offset.x < m_gridDims.x");
    ASSERT_TEXT(oy < (uint32_t)SHR_GRID_SIDE, "offset.y < m_gridDims.y");
    return &r->grid[oy * SHR_GRID_SIDE + ox];
}

void ShrRendererUpdateEye(ShrShore* shore, const MathVec3& eye) {
    ShrRenderer* r = &shore->renderer;
    const MathRect& m = r->mapRect;
    const float ex = std::min(std::max(eye.x, m.x0), m.x1);
    const float ey = std::min(std::max(eye.y, m.y0), m.y1);
    // A change of height alone ends here and is not stored.
    if (ex == r->eye.x && ey == r->eye.y) return;
    const int32_t oldX = CellOf(r->eye.x, m.x0), oldY = CellOf(r->eye.y, m.y0);
    r->eye = {ex, ey, eye.z};
    const int32_t newX = CellOf(ex, m.x0), newY = CellOf(ey, m.y0);
    if (oldX != newX || oldY != newY) ShrGridMoveWindow(shore, newX, newY);
}

// Cells are found through the origin, so the order is fixed: release under the old origin, shift,
// fill under the new one. Going from {0,0,8,8} to {2,1,10,9} releases {0,0,2,8} and {2,0,8,1},
// shifts by (2, 1), then fills {8,1,10,9} and {2,8,8,9}.
void ShrGridMoveWindow(ShrShore* shore, int32_t cx, int32_t cy) {
    ShrRenderer* r = &shore->renderer;
    const ShrCellRect old = r->active;
    const ShrCellRect fresh = Intersect({cx - SHR_WINDOW_HALF, cy - SHR_WINDOW_HALF, cx + SHR_WINDOW_HALF,
                                         cy + SHR_WINDOW_HALF},
                                        r->gridMap);
    if (Equal(fresh, old)) return;
    const ShrCellRect overlap = Intersect(fresh, old);
    if (!Empty(overlap)) {
        // Both ends of a window move the same way or rest at the map's edge, so an axis loses
        // cells on one side at most and else is enough. The y strips span just the overlap's
        // columns, so corner cells are not handled twice.
        if (old.x0 != overlap.x0) ShrGridClearRect(r, {old.x0, old.y0, overlap.x0, old.y1});
        else if (old.x1 != overlap.x1) ShrGridClearRect(r, {overlap.x1, old.y0, old.x1, old.y1});
        if (old.y0 != overlap.y0) ShrGridClearRect(r, {overlap.x0, old.y0, overlap.x1, overlap.y0});
        else if (old.y1 != overlap.y1) ShrGridClearRect(r, {overlap.x0, overlap.y1, overlap.x1, old.y1});
        ShrGridShift(r, fresh.x0 - old.x0, fresh.y0 - old.y0);
        if (fresh.x0 != overlap.x0) ShrGridFillRect(shore, {fresh.x0, fresh.y0, overlap.x0, fresh.y1});
        else if (fresh.x1 != overlap.x1) ShrGridFillRect(shore, {overlap.x1, fresh.y0, fresh.x1, fresh.y1});
        if (fresh.y0 != overlap.y0) ShrGridFillRect(shore, {overlap.x0, fresh.y0, overlap.x1, overlap.y0});
        else if (fresh.y1 != overlap.y1) ShrGridFillRect(shore, {overlap.x0, overlap.y1, overlap.x1, fresh.y1});
    } else {
        if (!Empty(old)) ShrGridClearRect(r, old);
        // Nothing is kept, so the origin is set outright; the fill below already looks its cells
        // up through it.
        r->originX = fresh.x0;
        r->originY = fresh.y0;
        for (ShrCell& cell : r->grid) ShrCellRelease(&cell);
        if (!Empty(fresh)) ShrGridFillRect(shore, fresh);
    }
    r->active = Empty(fresh) ? ShrCellRect{0, 0, 0, 0} : fresh;
}

void ShrGridShift(ShrRenderer* r, int32_t dx, int32_t dy) {
    r->originX += dx;
    r->originY += dy;
    // Walks towards the side the records come from, so a record is moved before its slot is
    // reused. With dx = 2, slot 0 takes slot 2, then slot 1 takes slot 3; with dx = -2 the walk
    // starts at the far end.
    auto walk = [](int32_t d, int32_t i) { return d >= 0 ? i : SHR_GRID_SIDE - 1 - i; };
    for (int32_t iy = 0; iy < SHR_GRID_SIDE; ++iy) {
        const int32_t y = walk(dy, iy);
        if (y + dy < 0 || y + dy >= SHR_GRID_SIDE) continue;
        for (int32_t ix = 0; ix < SHR_GRID_SIDE; ++ix) {
            const int32_t x = walk(dx, ix);
            if (x + dx < 0 || x + dx >= SHR_GRID_SIDE) continue;
            // Swapping keeps one owner per model and carries the released, empty records to the
            // slots that are filled next.
            std::swap(r->grid[y * SHR_GRID_SIDE + x], r->grid[(y + dy) * SHR_GRID_SIDE + x + dx]);
        }
    }
}

void ShrGridFillRect(ShrShore* shore, const ShrCellRect& rect) {
    ShrRenderer* r = &shore->renderer;
    for (int32_t y = rect.y0; y < rect.y1; ++y)
        for (int32_t x = rect.x0; x < rect.x1; ++x) {
            // The far edge uses the same expression as the next cell's near edge, so the two agree
            // exactly and the half-open cell test leaves no gap between them.
            const MathRect world{r->mapRect.x0 + SHR_CELL_WORLD * (float)x, r->mapRect.y0 + SHR_CELL_WORLD * (float)y,
                                 r->mapRect.x0 + SHR_CELL_WORLD * (float)(x + 1),
                                 r->mapRect.y0 + SHR_CELL_WORLD * (float)(y + 1)};
            // ShrCollectChains appends, so the previous cell's chains have to go first.
            r->scratch.clear();
            ShrCollectChains(shore, world, &r->scratch);
            ShrBuildCell(ShrGridCell(r, x, y), r, world, r->scratch);
        }
}

void ShrGridClearRect(ShrRenderer* r, const ShrCellRect& rect) {
    for (int32_t y = rect.y0; y < rect.y1; ++y)
        for (int32_t x = rect.x0; x < rect.x1; ++x) ShrCellRelease(ShrGridCell(r, x, y));
}

// For p from 0 to 1, alpha climbs from 0.5 to 0.9 at the middle, staying near 0.5 for long because
// of the eighth power, then falls to 0. The offset goes from -1 up to 0.0625 and back to about
// -0.249. Both halves meet at p = 0.5 with alpha 0.9 and s = 1, so the wave does not jump there.
void ShrWaveShape(float p, float* alpha, float* offset) {
    float s = 0.0f;
    if (p < 0.5f) {
        *alpha = powf(2.0f * p, 8.0f) * 0.4f + 0.5f;
        s = sinf(p * SHR_PI);
    } else {
        const float x = (p - 0.5f) * SHR_PI;
        *alpha = cosf(x) * 0.9f;
        s = cosf(x / 2.0f);
    }
    *offset = s * 1.0625f - 1.0f;
}

void ShrWaveApply(ShrRenderer* r, ShrCell* cell, float phase, uint32_t layer, uint32_t strip) {
    HGrModel model = layer ? cell->second : cell->model;
    if (!model) return;
    float alpha = 0.0f, offset = 0.0f;
    ShrWaveShape(phase, &alpha, &offset);
    float scaled = alpha * 255.0f;
    // Limits the value to what a byte holds; a NaN fails the comparison and becomes 0. The peak
    // alpha of 0.9 gives 229.
    scaled = scaled >= 0.0f ? std::min(scaled, 255.0f) : 0.0f;
    const uint32_t alphaByte = MathFloorToUnsigned(scaled);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    const MathVec3 shift{layer ? SHR_SECOND_LAYER_U : 0.0f, offset, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
    // The shift has to be in the texture transform before this call; strip is the transform index
    // that MakeMaterial put in the material.
    GrModelSetMatrix(model, strip);
    const uint32_t colour = alphaByte << 24 | (uint32_t)r->waveColour[2] << 16 | (uint32_t)r->waveColour[1] << 8 |
                            r->waveColour[0];
    GrModelSetSubmodelColor(model, strip, &colour);
}

void ShrAnimate(ShrRenderer* r, float dt, float waterLevel) {
    r->waveTime += dt;
    const MathVec3 lift{0.0f, 0.0f, waterLevel <= 0.0f ? waterLevel : 0.0f};
    for (ShrCell& cell : r->grid) {
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &lift);
        if (cell.model) GrModelSetTransform(cell.model, 0);
        if (cell.second) GrModelSetTransform(cell.second, 0);
        for (uint32_t i = 0; i < cell.stripCount; ++i) {
            // A period in seconds, not a rate. With a period of 4 at time 1 the layers stand at
            // 0.25 and 0.75, so one swells while the other fades. A period of 0 holds both at 0.5,
            // the peak.
            const double v = cell.waveRates[i];
            float first = 0.5f, second = 0.5f;
            if (v != 0.0) {
                first = (float)fmod(r->waveTime / v, 1.0);
                second = (float)fmod((r->waveTime + 0.5 * v) / v, 1.0);
            }
            ShrWaveApply(r, &cell, first, 0, i);
            ShrWaveApply(r, &cell, second, 1, i);
        }
    }
}

void ShrRendererSetLighting(ShrRenderer* r, const MathVec3& direction, const float light[3], const float ambient[3]) {
    r->lightDirection = direction;
    // Only the vertical part of the direction counts. Light 0.5 at z = 0.5 with ambient 0.25 gives
    // 0.5, stored as 127. The models take the new colour at the next ShrAnimate.
    const float f = direction.z;
    for (uint32_t c = 0; c < 3; ++c) {
        // A light from below the ground (negative z) would take a channel under 0.
        float value = (light[c] * f + ambient[c]) * 255.0f;
        value = value >= 0.0f ? std::min(value, 255.0f) : 0.0f;
        r->waveColour[c] = (uint8_t)MathFloorToUnsigned(value);
    }
}

void ShrCollectVisibleCells(ShrRenderer* r, const uint32_t* visLevel4) {
    r->visible.clear();
    if (Empty(r->active) || !visLevel4) return;
    // A block is 96 * 32 = 3072 world units. Negative distances are raised to 0 before the
    // unsigned conversion.
    const int32_t bx = (int32_t)(MathFloorToUnsigned(std::max((r->eye.x - r->mapRect.x0) / 96.0f, 0.0f)) >> 5);
    const int32_t by = (int32_t)(MathFloorToUnsigned(std::max((r->mapRect.y1 - r->eye.y) / 96.0f, 0.0f)) >> 5);
    const int32_t h = r->gridMap.y1;
    for (int32_t y = r->active.y1 - 1; y >= r->active.y0; --y) {
        // Bitmap rows count down from the map's y1 edge while cell rows count up from y0, hence
        // the flip. With h = 10 and the eye in block row 2, cell row 7 lands on row 12, the
        // centre.
        const int32_t row = (h - 1 - y) - by + SHR_VIS_CENTRE;
        if (row < 0 || row >= (int32_t)SHR_VIS_SIDE) continue;
        for (int32_t x = r->active.x0; x < r->active.x1; ++x) {
            const int32_t column = x - bx + SHR_VIS_CENTRE;
            if (column < 0 || column >= (int32_t)SHR_VIS_SIDE || !(visLevel4[row] >> column & 1u)) continue;
            const ShrCell* cell = ShrGridCell(r, x, y);
            if (cell->model) r->visible.push_back(cell->model);
            if (cell->second) r->visible.push_back(cell->second);
        }
    }
}

void ShrRendererGetModels(ShrRenderer* r, const uint32_t* visLevel4, Array<HGrModel>* models) {
    // The list is rebuilt on each call, so it carries over no handles of cells released since the
    // last one.
    ShrCollectVisibleCells(r, visLevel4);
    for (HGrModel model : r->visible) models->Add(model);
}

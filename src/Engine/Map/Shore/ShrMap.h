// The shore renderer: a window of 10 x 10 shore cells (3072 world units, a terrain chunk,
// each) round the camera whose strips are built as cells enter it, two layers of waves
// animated on every strip, the scene light's colour on them, and the visible cells' models
// handed to the map. Part of the shore object; game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

struct ShrChain;
struct ShrShore;

constexpr float SHR_CELL_WORLD = 3072.0f;
constexpr int32_t SHR_WINDOW_HALF = 5;  // the window reaches this many cells each way
constexpr int32_t SHR_GRID_SIDE = 11;
constexpr uint32_t SHR_GRID_CELLS = SHR_GRID_SIDE * SHR_GRID_SIDE;

// The strips of one cell: two models (the second a clone sharing geometry and materials)
// carrying one submodel per strip, and each strip's wave period (1 / rate, 0 for none).
struct ShrCell {
    uint32_t stripCount;
    std::vector<float> waveRates;
    HGrModel model;
    HGrModel second;
};

struct ShrCellRect {
    int32_t x0, y0, x1, y1;  // cells; x1 and y1 exclusive
};

struct ShrRenderer {
    MathVec3 eye;  // clamped to the map in x and y
    std::vector<ShrChain*> scratch;
    ShrCellRect active;
    ShrCellRect gridMap;  // {0, 0, W, H}
    ShrCell grid[SHR_GRID_CELLS];
    int32_t originX, originY;
    double waveTime;
    MathVec3 lightDirection;
    uint8_t waveColour[3];
    MathRect mapRect;
    uint32_t materialMode;  // bit 0: try the two-stage material; bit 1: it was accepted
    std::vector<HGrModel> visible;
};

void ShrRendererInit(ShrRenderer* renderer, const MathRect& mapRect);
void ShrRendererDestroy(ShrRenderer* renderer);
// Follows the camera; moves the window when its cell changes.
void ShrRendererUpdateEye(ShrShore* shore, const MathVec3& eye);
void ShrGridMoveWindow(ShrShore* shore, int32_t cx, int32_t cy);
void ShrGridFillRect(ShrShore* shore, const ShrCellRect& rect);
void ShrGridClearRect(ShrRenderer* renderer, const ShrCellRect& rect);
void ShrGridShift(ShrRenderer* renderer, int32_t dx, int32_t dy);
ShrCell* ShrGridCell(ShrRenderer* renderer, int32_t x, int32_t y);
void ShrCellRelease(ShrCell* cell);
void ShrAnimate(ShrRenderer* renderer, float dt, float waterLevel);
// One wave layer (0 first, 1 second) of strip i at phase 0..1.
void ShrWaveApply(ShrRenderer* renderer, ShrCell* cell, float phase, uint32_t layer, uint32_t strip);
// The alpha and texture offset of a wave at that phase.
void ShrWaveShape(float phase, float* alpha, float* offset);
void ShrRendererSetLighting(ShrRenderer* renderer, const MathVec3& direction, const float light[3],
                            const float ambient[3]);
// visLevel4: the map's normal visibility bitmap of mip level 4 (25 rows of one word).
void ShrCollectVisibleCells(ShrRenderer* renderer, const uint32_t* visLevel4);
void ShrRendererGetModels(ShrRenderer* renderer, const uint32_t* visLevel4, Array<HGrModel>* models);

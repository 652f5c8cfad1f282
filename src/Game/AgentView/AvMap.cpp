/*
 * Holds the current map's type and mission record, and a coarse grid of where the player walked.
 * AvTrailInit sizes the grid from the map's rectangle, AvTrailMark then stores at most one point
 * per cell, and AvTrailGetGrid lends the cells out for drawing. The map record and the trail have
 * separate init and destroy calls and share no state.
 */
#include "Game/AgentView/AvMap.h"

#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Const/ConstMission.h"

namespace {

constexpr uint32_t MAP_TYPE_NONE = 2;
constexpr uint32_t TRAIL_SUB_STEPS = 63;

struct MapState {
    uint32_t type = MAP_TYPE_NONE;
    const ConstMissionClientData* mission = nullptr;
};

struct Trail {
    MathRect rect = {};
    uint32_t width = 0;
    uint32_t height = 0;
    Array<uint16_t> cells;
};

MapState s_map;
Trail s_trail;

}  // namespace

void AvMapInit() {
    s_map.type = MissionCliGetMap();
    uint32_t mission = MissionCliGetMissionId();
    // A mission id outside the table leaves the record null, and the flags and kind then read as
    // 0.
    s_map.mission = mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
}

void AvMapDestroy() {
    s_map.type = MAP_TYPE_NONE;
    s_map.mission = nullptr;
}

uint32_t AvMapGetType() { return s_map.type; }
uint32_t AvMapGetMissionFlags() { return s_map.mission ? s_map.mission->flags : 0; }
uint32_t AvMapGetMissionKind() { return s_map.mission ? s_map.mission->kind : 0; }

void AvMapGroundPoint(float* out, const float* mapPoint, uint32_t plane) {
    out[0] = mapPoint[0];
    out[1] = mapPoint[1];
    out[2] = MapQueryAltitudeAt({mapPoint[0], mapPoint[1], plane, 0}, 1.0f);
}

void AvTrailInit() {
    MapGetRect(&s_trail.rect);
    const MathRect& r = s_trail.rect;
    s_trail.width = s_trail.height = 0;
    s_trail.cells.SetCount(0);
    if (!MathRectIsValid(&r)) return;
    // The extra column takes in the remainder: a rectangle 3000 wide gives floor(2.6) + 1 = 3
    // columns.
    s_trail.width = (uint32_t)std::floor((r.x1 - r.x0) / AV_TRAIL_CELL) + 1;
    s_trail.height = (uint32_t)std::floor((r.y1 - r.y0) / AV_TRAIL_CELL) + 1;
    s_trail.cells.SetCount(s_trail.width * s_trail.height);
    for (uint32_t i = 0; i < s_trail.cells.Count(); ++i) s_trail.cells[i] = 0;
}

void AvTrailDestroy() {
    s_trail.cells.Free();
    s_trail.width = s_trail.height = 0;
}

// Marks a cell only if no point stored in the eight cells around it lies within one cell length,
// which keeps the points spread out. A cell refused this way stays unvisited and can still be
// marked from a spot farther off; a visited cell keeps its first point.
void AvTrailMark(const float* position) {
    const MathRect& r = s_trail.rect;
    float x = position[0], y = position[1];
    // Written as a negated range test so that a NaN coordinate is refused too, before the casts to
    // integer.
    if (!(r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1)) return;
    float fx = (x - r.x0) / AV_TRAIL_CELL, fy = (y - r.y0) / AV_TRAIL_CELL;
    int32_t column = (int32_t)std::floor(fx), row = (int32_t)std::floor(fy);
    // AvTrailDestroy leaves the rectangle in place, so the zero width and height are what stop a
    // mark after it.
    if (column < 0 || row < 0 || (uint32_t)column >= s_trail.width || (uint32_t)row >= s_trail.height) return;
    uint16_t& cell = s_trail.cells[(uint32_t)row * s_trail.width + (uint32_t)column];
    if (cell & AV_TRAIL_VISITED) return;
    uint32_t subX = (uint32_t)std::floor((fx - (float)column) * TRAIL_SUB_STEPS);
    uint32_t subY = (uint32_t)std::floor((fy - (float)row) * TRAIL_SUB_STEPS);
    for (int32_t ny = row - 1; ny <= row + 1; ++ny) {
        for (int32_t nx = column - 1; nx <= column + 1; ++nx) {
            if (nx < 0 || ny < 0 || (uint32_t)nx >= s_trail.width || (uint32_t)ny >= s_trail.height) continue;
            uint16_t other = s_trail.cells[(uint32_t)ny * s_trail.width + (uint32_t)nx];
            if (!(other & AV_TRAIL_VISITED)) continue;
            float px = r.x0 + ((float)nx + (float)(other & 63) / TRAIL_SUB_STEPS) * AV_TRAIL_CELL;
            float py = r.y0 + ((float)ny + (float)((other >> 6) & 63) / TRAIL_SUB_STEPS) * AV_TRAIL_CELL;
            float dx = px - x, dy = py - y;
            if (dx * dx + dy * dy < AV_TRAIL_CELL * AV_TRAIL_CELL) return;
        }
    }
    // A point 1728 past x0 and y0 is 1.5 cells in: column and row 1, both sub-steps floor(0.5 *
    // 63) = 31, stored as 0x87DF.
    cell = (uint16_t)(AV_TRAIL_VISITED | (subY << 6) | subX);
}

const uint16_t* AvTrailGetGrid(uint32_t* width, uint32_t* height) {
    *width = s_trail.width;
    *height = s_trail.height;
    // Points into the trail's own array, so it must not be kept across AvTrailInit or
    // AvTrailDestroy.
    return s_trail.cells.Ptr();
}

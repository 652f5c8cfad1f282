/*
 * Computes the geometry and values for what lies over the map: the edge fade, the player's trail
 * and the quest marker. The functions keep no state and write to buffers or values that the caller
 * supplies. Positions come in as map pixels with y growing downwards, and the trail quads and
 * marker angle negate y for the drawing plane; the edge rectangles must arrive already negated.
 */
#include "Game/Ui/Game/Map/GmMapOverlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Game/Ui/Game/Map/GmMapHelpers.h"

// Falls evenly from 255 in row 0 to exactly 0 in the last row.
uint8_t GmMapEdgeTexel(uint32_t row) {
    return (uint8_t)(255 - (255 * row) / (GM_MAP_EDGE_TEXELS - 1));
}

// The wide fade needs a real overlap on both axes; rectangles that only touch get the narrow one.
float GmMapEdgeFadeWidth(const MathRect& content, const MathRect& bounds) {
    const bool x = std::min(content.x1, bounds.x1) > std::max(content.x0, bounds.x0);
    const bool y = std::min(content.y1, bounds.y1) > std::max(content.y0, bounds.y0);
    return x && y ? GM_MAP_EDGE_WIDE : GM_MAP_EDGE_NARROW;
}

// Builds a band of width w running inwards from the edge of inner, plus a surround from that edge
// out to fade. The band goes from the texture's first row to its last, while the surround stays on
// the first row throughout. Vertices 0 to 11 belong to the band and 12 to 15 are the corners of
// fade.
void GmMapViewEdgeGeoset(float* vertices, uint16_t* indices, const MathRect& inner, float w, const MathRect& fade) {
    const float x0 = inner.x0, y0 = inner.y0, x1 = inner.x1, y1 = inner.y1;
    const float pos[GM_MAP_EDGE_VERTICES][2] = {
        {x0, y1},     {x0 + w, y1}, {x0, y0},     {x0 + w, y0}, {x1 - w, y1},     {x1, y1},
        {x1 - w, y0}, {x1, y0},     {x0, y1 - w}, {x1, y1 - w}, {x0, y0 + w},     {x1, y0 + w},
        {fade.x0, fade.y1}, {fade.x1, fade.y1}, {fade.x0, fade.y0}, {fade.x1, fade.y0}};
    // The edge takes the texture's first row, the inside of the band its last.
    const float outer = 0.5f / GM_MAP_EDGE_TEXELS, innerT = 31.5f / GM_MAP_EDGE_TEXELS;
    // Has to follow the order of pos: true marks the points that lie w inside the edge.
    const bool inside[GM_MAP_EDGE_VERTICES] = {false, true, false, true, true, false, true, false,
                                               true,  true, true,  true, false, false, false, false};
    for (uint32_t i = 0; i < GM_MAP_EDGE_VERTICES; ++i) {
        float* v = vertices + i * GM_MAP_EDGE_VERTEX_FLOATS;
        const float t = inside[i] ? innerT : outer;
        v[0] = pos[i][0];
        v[1] = pos[i][1];
        v[2] = 0.0f;
        v[3] = t;
        v[4] = t;
    }
    // The first two lines are the left, right, top and bottom strips of the band, which overlap in
    // the corners. The last two lines join the band's outer edge to the corners of fade.
    static const uint16_t s_indices[GM_MAP_EDGE_INDICES] = {0,  1, 3, 0,  3, 2,  4,  5,  7, 4, 7,  6,
                                                            0,  5, 9, 0,  9, 8,  10, 11, 7, 10, 7, 2,
                                                            12, 0, 2, 12, 2, 14, 13, 15, 5, 5, 15, 7,
                                                            12, 13, 5, 12, 5, 0, 14, 2, 15, 2, 7, 15};
    std::copy(s_indices, s_indices + GM_MAP_EDGE_INDICES, indices);
}

// Finds the trail cell under the player. Columns count from the left edge and rows from mapRect[3]
// towards smaller y. Both counts must be at least 1, because the subtraction below is unsigned.
void GmMapTrailCell(const uint32_t mapRect[4], const MathVec2& player, uint32_t columns, uint32_t rows,
                    uint32_t* column, uint32_t* row) {
    const float scale = GM_MAP_WORLD_UNITS_PER_PIXEL / GM_MAP_TRAIL_CELL_UNITS;
    // Clamping comes before the conversion, as a negative float can't be turned into an unsigned
    // number. A player outside the map lands in a border cell.
    const float cx = std::clamp((player.x - (float)mapRect[0]) * scale, 0.0f, (float)(columns - 1));
    const float cy = std::clamp(((float)mapRect[3] - player.y) * scale, 0.0f, (float)(rows - 1));
    *column = (uint32_t)std::floor(cx);
    *row = (uint32_t)std::floor(cy);
}

void GmMapTrailPoints(const uint16_t* grid, uint32_t columns, uint32_t rows, const uint32_t mapRect[4],
                      Array<MathVec2>* points) {
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < columns; ++j) {
            // A word holds a position within its cell: the low six bits for x, the next six for y,
            // each from 0 to 63 across the cell. Zero means an empty cell. The value 63 lies at
            // the full cell width in x and at 0 in y.
            const uint16_t word = grid[(size_t)i * columns + j];
            if (!word) continue;
            const float fx = (float)(word & 63) / 63.0f * GM_MAP_TRAIL_CELL_UNITS;
            const float fy = (float)((word >> 6) & 63) / 63.0f * GM_MAP_TRAIL_CELL_UNITS;
            MathVec2 p;
            p.x = (float)mapRect[0] + (fx + (float)j * GM_MAP_TRAIL_CELL_UNITS) / GM_MAP_WORLD_UNITS_PER_PIXEL;
            // Rows are counted from mapRect[3] as in GmMapTrailCell, so y is subtracted.
            p.y = (float)mapRect[3] - (fy + (float)i * GM_MAP_TRAIL_CELL_UNITS) / GM_MAP_WORLD_UNITS_PER_PIXEL;
            points->Add(p);
        }
}

// The caller provides 20 floats and 6 indices a point. At most 16384 points fit, since the last
// quad's indices then reach 65535.
void GmMapTrailQuads(const MathVec2* points, uint32_t n, float* vertices, uint16_t* indices) {
    const float h = GM_MAP_TRAIL_MARK_HALF;
    for (uint32_t k = 0; k < n; ++k) {
        const float x = points[k].x, y = points[k].y;
        const float quad[4][5] = {{x - h, -y - h, 0, 0, 0}, {x + h, -y - h, 0, 1, 0},
                                  {x - h, h - y, 0, 0, 1},  {x + h, h - y, 0, 1, 1}};
        std::copy(&quad[0][0], &quad[0][0] + 20, vertices + (size_t)k * 20);
        const uint16_t base = (uint16_t)(4 * k);
        // For the third point, base is 8 and the indices are 8, 11, 10, 8, 9, 11.
        const uint16_t order[6] = {0, 3, 2, 0, 1, 3};
        for (uint32_t e = 0; e < 6; ++e) indices[(size_t)k * 6 + e] = (uint16_t)(base + order[e]);
    }
}

// Gives the direction in which the marker points, or 0 for an empty map rectangle. It normally
// points away from the map's centre, but away from the player when the two directions oppose each
// other. On a 100 x 100 map at the origin, a marker at (50, 20) and a player at (50, 40) both give
// upwards, so the result is pi / 2.
float GmMapMarkerAngle(const MathVec2& a, const uint32_t mapRect[4], const MathVec2& player) {
    if (!(mapRect[0] < mapRect[2] && mapRect[1] < mapRect[3])) return 0.0f;
    const MathVec2 c = {a.x - (float)(mapRect[0] + mapRect[2]) / 2.0f, a.y - (float)(mapRect[1] + mapRect[3]) / 2.0f};
    const MathVec2 p = {a.x - player.x, a.y - player.y};
    const MathVec2 d = c.x * p.x + c.y * p.y < 0.0f ? p : c;
    return std::atan2(-d.y, d.x);
}

float GmMapMarkerSpin(float angle, float seconds) {
    const float turn = 2.0f * std::numbers::pi_v<float>;
    angle -= seconds * GM_MAP_MARKER_SPIN_TURNS * turn;
    // A long frame may pass more than one turn; the angle stays in [0, 2 pi) all the same.
    angle = std::fmod(angle, turn);
    // The remainder keeps the sign of the angle, so a negative one is moved up by a turn.
    if (angle < 0.0f) angle += turn;
    // A tiny negative angle plus a turn can round to the full turn, which is outside the range.
    if (angle >= turn) angle = 0.0f;
    return angle;
}

// Fades the marker as the player gets close: unchanged beyond the fade distance, then in
// proportion to the distance down to 0. An alpha of 200 becomes 100 at half the fade distance.
uint8_t GmMapMarkerNearAlpha(const MathVec2& marker, const MathVec2& player, uint8_t alpha) {
    const float dx = marker.x - player.x, dy = marker.y - player.y;
    const float d2 = dx * dx + dy * dy;
    if (d2 > GM_MAP_MARKER_FADE_PIXELS * GM_MAP_MARKER_FADE_PIXELS) return alpha;
    return (uint8_t)std::floor(std::sqrt(d2) * (float)alpha / GM_MAP_MARKER_FADE_PIXELS);
}

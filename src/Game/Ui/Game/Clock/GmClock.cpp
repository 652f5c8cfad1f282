/*
 * Shows the time left as a rectangle that is wiped away clockwise from twelve o'clock. Rebuild
 * turns elapsed and total into triangles around the centre and writes them to the clock's dynamic
 * vertex set; setting the rect, setting the time and advancing all go through it. The rect starts
 * empty, so GmClockSetRect has to be called before there is an area to draw, and it also returns
 * the model. All clocks share one colour material, made with the first clock and closed with the
 * last.
 */
#include "Game/Ui/Game/Clock/GmClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"

struct GmClock {
    HGrDynaset geometry = nullptr;
    float elapsed = 0.0f;
    float rect[4] = {};  // left, bottom, right, top
    float total = 0.0f;
    // Three per triangle, as of the last rebuild.
    Array<MathVec2> points;
};

namespace {

constexpr float PI = std::numbers::pi_v<float>;
enum Side : uint32_t { SIDE_LEFT = 0, SIDE_BOTTOM = 1, SIDE_RIGHT = 2, SIDE_TOP = 3 };
// One stretch of the sweep: the side it runs along, the angle where it ends and the tangent of
// that angle.
struct Corner {
    float angleLimit;
    float tangent;
    uint32_t side;
};
// Clockwise from straight up: each entry ends where the sweep turns a corner (and the last
// closes at twelve o'clock again).
constexpr Corner CORNERS[] = {
    {PI / 4, 1.0f, SIDE_TOP},
    {3 * PI / 4, -1.0f, SIDE_RIGHT},
    {5 * PI / 4, 1.0f, SIDE_BOTTOM},
    {7 * PI / 4, -1.0f, SIDE_LEFT},
    {2 * PI, 0.0f, SIDE_TOP},
};
constexpr uint32_t CORNER_COUNT = sizeof(CORNERS) / sizeof(CORNERS[0]);
constexpr uint32_t TRANSFORM_WORLD = 2;

// Clocks alive; the material exists while this is above zero.
uint32_t s_count;
HGrMaterial s_material;

// Where the ray from the centre at the angle whose tangent is t meets the side.
MathVec2 EdgePoint(const float rect[4], uint32_t side, float t) {
    ASSERT_TEXT(rect[2] >= rect[0] && rect[3] >= rect[1], "MathRectIsValid(rect)");
    const float cx = (rect[0] + rect[2]) * 0.5f, cy = (rect[1] + rect[3]) * 0.5f;
    const float w2 = (rect[2] - rect[0]) * 0.5f, h2 = (rect[3] - rect[1]) * 0.5f;
    // Angles run clockwise from straight up, so x grows with the tangent at the top, and the signs
    // flip on the left and bottom. The upright sides divide because the tangent grows without
    // limit near three and nine o'clock. For a 64 x 64 rect at the origin, the top with t 1 gives
    // (64, 64).
    switch (side) {
    case SIDE_LEFT: return {rect[0], cy - w2 / t};
    case SIDE_BOTTOM: return {cx - h2 * t, rect[1]};
    case SIDE_RIGHT: return {rect[2], cy + w2 / t};
    case SIDE_TOP: return {cx + h2 * t, rect[3]};
    default: ASSERT_TEXT(false, "No valid case for switch variable 'side'");
    }
    return {0.0f, 0.0f};
}

// Writes 24 bytes: position 12, colour 4, uv 8. This has to match the layout of GM_CLOCK_FVF,
// whose size is the step between vertices.
void WriteVertex(uint8_t* at, const MathVec2& p) {
    const float position[3] = {p.x, p.y, 0.0f};
    const uint32_t color = 0xFFFFFFFF;  // the material gives the tint
    const float uv[2] = {0.0f, 0.0f};   // the colour material samples no texture
    memcpy(at, position, sizeof(position));
    memcpy(at + sizeof(position), &color, sizeof(color));
    memcpy(at + sizeof(position) + sizeof(color), uv, sizeof(uv));
}

void Rebuild(GmClock* clock) {
    // A clock without a span has run out.
    if (!(clock->total > 0.0f)) return;
    const float angle = clock->elapsed / clock->total * 2.0f * PI;
    // Finds the stretch the hand is in. At 15 of 60 seconds the angle is a quarter turn, past the
    // first limit but below the second, so first is 1 and four triangles remain. At 0 seconds all
    // five are built.
    uint32_t first = 0;
    while (first < CORNER_COUNT && !(CORNERS[first].angleLimit > angle)) ++first;
    if (first == CORNER_COUNT) return;  // the time has run out: the last geometry stays

    const float* r = clock->rect;
    const MathVec2 centre = {(r[0] + r[2]) * 0.5f, (r[1] + r[3]) * 0.5f};
    // The first triangle starts at the hand itself; each later one starts where the one before
    // ended.
    MathVec2 previous = EdgePoint(r, CORNERS[first].side, std::sin(angle) / std::cos(angle));
    clock->points.SetCount(0);
    for (uint32_t i = first; i < CORNER_COUNT; ++i) {
        const MathVec2 end = EdgePoint(r, CORNERS[i].side, CORNERS[i].tangent);
        clock->points.Add(centre);
        clock->points.Add(previous);
        clock->points.Add(end);
        previous = end;
    }
    const uint32_t count = clock->points.Count(), size = GrFvfGetVertexSize(GM_CLOCK_FVF);
    uint8_t* vertices = GrDynasetLockVertices(clock->geometry, count);
    for (uint32_t i = 0; i < count; ++i) WriteVertex(vertices + i * size, clock->points[i]);
    // The bounds are the whole rect, however little of it is still covered.
    const MathVec3 min = {r[0], r[1], 0.0f}, max = {r[2], r[3], 0.0f};
    GrDynasetUnlockVertices(clock->geometry, &min, &max);
}

}  // namespace

// The vertex set stays unfilled until a rect or time is set.
GmClock* GmClockCreate(float total) {
    GmClock* clock = new GmClock;
    clock->total = total;
    clock->geometry = GrDynasetCreate(GM_CLOCK_FVF, 0);
    if (s_count++ == 0) {
        const uint32_t color = GM_CLOCK_COLOR;
        s_material = GrMaterialCreateColor(&color, GM_CLOCK_MATERIAL_FLAGS, 0);
    }
    return clock;
}

void GmClockDestroy(GmClock* clock) {
    if (!clock) return;
    // Closed before the delete, because the handle is stored in the clock.
    HandleClose(HandleOf(clock->geometry));
    delete clock;
    ASSERT_TEXT(s_count, "s_count");
    if (--s_count == 0 && s_material) {
        HandleClose(HandleOf(s_material));
        s_material = nullptr;
    }
}

// Makes a new model on each call and keeps no handle to it, so it is the caller's to release.
// Later time changes write into the same vertex set and make no model.
HGrModel GmClockSetRect(GmClock* clock, const float rect[4]) {
    memcpy(clock->rect, rect, sizeof(clock->rect));
    Rebuild(clock);
    HGrGeoset geometry = (HGrGeoset)clock->geometry;
    HGrModel model = GrModelCreate(1, &geometry, &s_material, nullptr, nullptr);
    GrTransformIdentity(TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrModelSetLayer(model, GM_CLOCK_LAYER);
    return model;
}

// With elapsed equal to total the shape stays as last built.
void GmClockSet(GmClock* clock, float elapsed, float total) {
    ASSERT_TEXT(elapsed <= total, "elapsedSeconds <= seconds");
    clock->elapsed = elapsed;
    clock->total = total;
    Rebuild(clock);
}

// Returns true while time is left. From 59.5 of 60, one more second stops at 60 and returns false;
// a total of zero returns false at once.
bool GmClockAdvance(GmClock* clock, float seconds) {
    clock->elapsed = std::min(clock->elapsed + seconds, clock->total);
    Rebuild(clock);
    return clock->elapsed < clock->total;
}

float GmClockGetElapsed(const GmClock* clock) { return clock->elapsed; }
float GmClockGetTotal(const GmClock* clock) { return clock->total; }

// Replaces whatever out held; once the time has run out these are still the points of the last
// shape built.
void GmClockGetPoints(const GmClock* clock, Array<MathVec2>* out) {
    out->SetCount(0);
    for (uint32_t i = 0; i < clock->points.Count(); ++i) out->Add(clock->points[i]);
}

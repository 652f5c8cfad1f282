/*
 * Runs the map view as a state machine: press, move, release, timer, key and step calls change the
 * state and return action bits for the caller to carry out. What is visible follows from the
 * smoothed centre and a blend that is 1 in the local view and 0 in the whole view; a zoom steps
 * the blend between them. Changes to centre, blend, size or bounds clear viewValid, so the next
 * request recomputes the rectangle that coordinate conversion and tag culling use. The start call
 * must come first, because the default bounds are empty and give an empty rectangle.
 */
#include "Game/Ui/Game/Map/GmMapWorldCore.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"

namespace {

constexpr uint32_t KEY_ZOOM = 314, KEY_INSET = 182;
constexpr uint32_t BUTTON_MAIN = 0, BUTTON_DRAG = 2;
constexpr uint32_t HELD_MAIN = 0x1, HELD_RELEASE_MASK = 0x5;
constexpr uint32_t KIND_GUILD_HALL = 4;
constexpr float INSET_GAP = 28.0f;

// Eases 0..1 with no slope at either end: 0.25 gives 0.15625. Callers keep p within 0..1, since
// the curve turns back outside it.
float Smooth(float p) { return 3.0f * p * p - 2.0f * p * p * p; }

// Keeps a view of the given extent inside lo..hi. With 0..3000 and extent 1000 the centre stays in
// 500..2500, so 200 becomes 500. A range no wider than the view is centred, as its two limits
// would otherwise cross.
float ClampAxis(float target, float extent, float lo, float hi) {
    if (hi - lo <= extent) return (lo + hi) * 0.5f;
    return std::min(std::max(target, lo + extent * 0.5f), hi - extent * 0.5f);
}

bool AllZero(const uint32_t* r) { return !r[0] && !r[1] && !r[2] && !r[3]; }

}  // namespace

void GmMapWorldCoreStart(GmMapWorldCore* w, const GmMapRect& bounds, const MathVec2& size, bool playerKnown,
                         const MathVec2& player) {
    w->bounds = bounds;
    w->size = size;
    // One side over the limit is enough. Only a large world offers zooming out, by held press or
    // key.
    w->large = (float)(bounds.x1 - bounds.x0) > GM_MAP_WORLD_LARGE_PIXELS ||
               (float)(bounds.y1 - bounds.y0) > GM_MAP_WORLD_LARGE_PIXELS;
    w->viewValid = false;
    if (w->large && !playerKnown) {
        w->state = GM_MAP_WORLD_WHOLE;
        w->blend = 0.0f;
        return;
    }
    w->state = GM_MAP_WORLD_LOCAL;
    w->blend = 1.0f;
    const MathVec2 c =
        playerKnown ? player : MathVec2{(float)(bounds.x0 + bounds.x1) * 0.5f, (float)(bounds.y0 + bounds.y1) * 0.5f};
    if (c.x != w->smooth.value.x || c.y != w->smooth.value.y) GmMapWorldSetCentre(w, c, true);
}

const MathRect& GmMapWorldGetViewRect(GmMapWorldCore* w) {
    if (w->viewValid) return w->viewRect;
    const float W = w->size.x, H = w->size.y, t = w->blend;
    const GmMapRect& b = w->bounds;
    // Map pixels per frame pixel in the whole view, fitted along the frame's shorter side. Bounds
    // of 4096 x 4096 in a 1600 x 800 frame give 5.12, so the whole view spans 8192 x 4096.
    const float s = H <= W ? (float)(b.y1 - b.y0) / H : (float)(b.x1 - b.x0) / W;
    const MathVec2 mid = {(float)(b.x0 + b.x1) * 0.5f, (float)(b.y0 + b.y1) * 0.5f};
    const MathVec2 c = {w->smooth.value.x * t + mid.x * (1.0f - t), w->smooth.value.y * t + mid.y * (1.0f - t)};
    // Half extents mix the two views linearly: in that example a blend of 0.5 shows 4896 x 2448
    // map pixels.
    const float hx = (W * s * (1.0f - t) + W * t) * 0.5f, hy = (H * t + H * s * (1.0f - t)) * 0.5f;
    w->viewRect = {c.x - hx, c.y - hy, c.x + hx, c.y + hy};
    w->viewValid = true;
    return w->viewRect;
}

// The vertical axis flips: map y0 lands at frame y = size.y. The assert keeps an empty rectangle
// from dividing by zero.
MathVec2 GmMapWorldMapToFrame(const GmMapWorldCore& w, const MathRect& r, const MathVec2& p) {
    ASSERT_TEXT(r.x0 < r.x1 && r.y0 < r.y1, "MathRectIsValid(rect)");
    const float u = (p.x - r.x0) / (r.x1 - r.x0), v = (p.y - r.y0) / (r.y1 - r.y0);
    return {u * w.size.x, (1.0f - v) * w.size.y};
}

MathVec2 GmMapWorldFrameToMap(const GmMapWorldCore& w, const MathRect& r, const MathVec2& q) {
    ASSERT_TEXT(r.x0 < r.x1 && r.y0 < r.y1, "MathRectIsValid(rect)");
    const float u = q.x / w.size.x, v = 1.0f - q.y / w.size.y;
    return {r.x0 + u * (r.x1 - r.x0), r.y0 + v * (r.y1 - r.y0)};
}

// Limits use the frame size as map pixels, which holds at the local view's scale. Without jump
// only the target is limited and the current value stays where it is.
void GmMapWorldClampView(GmMapWorldCore* w, bool jump) {
    const GmMapRect& b = w->bounds;
    w->smooth.target = {ClampAxis(w->smooth.target.x, w->size.x, (float)b.x0, (float)b.x1),
                        ClampAxis(w->smooth.target.y, w->size.y, (float)b.y0, (float)b.y1)};
    if (jump) w->smooth.value = w->smooth.target;
    w->viewValid = false;
}

void GmMapWorldSetCentre(GmMapWorldCore* w, const MathVec2& c, bool jump) {
    if (jump) w->smooth.value = c;
    w->smooth.target = c;
    w->viewValid = false;
    // Must follow the target assignment, because clamping reads the target and writes it back.
    GmMapWorldClampView(w, jump);
}

uint32_t GmMapWorldPan(GmMapWorldCore* w, const MathVec2& d) {
    const MathVec2 c = {w->smooth.value.x - d.x, w->smooth.value.y - d.y};
    // The comparison is made before clamping, so a pan past the edge still goes through and is
    // pulled back to the limit.
    if (c.x != w->smooth.value.x || c.y != w->smooth.value.y) GmMapWorldSetCentre(w, c, true);
    return GM_MAP_WORLD_DO_PANNED;
}

uint32_t GmMapWorldStartDrag(GmMapWorldCore* w) {
    w->state = GM_MAP_WORLD_DRAG;
    return GM_MAP_WORLD_DO_DRAG | GM_MAP_WORLD_DO_STYLES;
}

uint32_t GmMapWorldPress(GmMapWorldCore* w, uint32_t button, const MathVec2& q, bool gamepad) {
    if (w->state == GM_MAP_WORLD_LOCAL) {
        // A main press does not act yet: moving far enough turns it into a drag, and the timer
        // turns it into a zoom out.
        if (button == BUTTON_MAIN && w->large && !gamepad) {
            w->press = q;
            return GM_MAP_WORLD_DO_PRESS_TIMER;
        }
        if (button == BUTTON_DRAG) return GmMapWorldStartDrag(w);
        return 0;
    }
    if (w->state == GM_MAP_WORLD_WHOLE && button == BUTTON_MAIN) return GmMapWorldZoomIn(w, q);
    return 0;
}

uint32_t GmMapWorldMove(GmMapWorldCore* w, const MathVec2& q, uint32_t held) {
    // The first move seeds both points; an infinite press point would otherwise pass the drag
    // distance at once while the button is held.
    if (std::isinf(w->lastMouse.x)) w->press = w->lastMouse = q;
    uint32_t actions = 0;
    const float dx = q.x - w->press.x, dy = q.y - w->press.y;
    // The distance is squared: an offset of (2, 2) gives 8 and stays a press, (3, 0) gives 9 and
    // drags. Panning begins with the following move.
    if (w->state == GM_MAP_WORLD_LOCAL && (held & HELD_MAIN) && dx * dx + dy * dy >= GM_MAP_WORLD_DRAG_SQ) {
        actions = GM_MAP_WORLD_DO_KILL_TIMER | GmMapWorldStartDrag(w);
    } else if (w->state == GM_MAP_WORLD_DRAG) {
        const MathRect r = GmMapWorldGetViewRect(w);
        // Both points go through the same rectangle, so their difference is the pointer's travel
        // in map pixels. Moving 10 right lowers the centre's x by 10, and the map follows the
        // pointer.
        const MathVec2 a = GmMapWorldFrameToMap(*w, r, q), b = GmMapWorldFrameToMap(*w, r, w->lastMouse);
        actions = GmMapWorldPan(w, {a.x - b.x, a.y - b.y});
    }
    w->lastMouse = q;
    return actions;
}

uint32_t GmMapWorldRelease(GmMapWorldCore* w, uint32_t held) {
    // The drag lasts until both masked bits are clear; with 0x4 still held, letting go of main
    // does not end it.
    if (w->state != GM_MAP_WORLD_DRAG || (held & HELD_RELEASE_MASK)) return 0;
    w->state = GM_MAP_WORLD_LOCAL;
    return GM_MAP_WORLD_DO_LOCAL | GM_MAP_WORLD_DO_STYLES;
}

uint32_t GmMapWorldPressTimer(GmMapWorldCore* w) {
    // The state check makes a timer that fires after a drag has begun do nothing.
    return w->state == GM_MAP_WORLD_LOCAL && w->large ? GmMapWorldZoomOut(w) : 0;
}

uint32_t GmMapWorldKey(GmMapWorldCore* w, uint32_t key, bool insetButton) {
    if (key == KEY_INSET)
        return w->state == GM_MAP_WORLD_LOCAL && insetButton ? (uint32_t)GM_MAP_WORLD_DO_TOGGLE_INSET : 0u;
    if (key != KEY_ZOOM) return 0;
    if (w->state == GM_MAP_WORLD_LOCAL && w->large) return GmMapWorldZoomOut(w);
    if (w->state == GM_MAP_WORLD_WHOLE) {
        // Before any mouse move there is no usable pointer position, so the zoom aims at the
        // frame's middle.
        const MathVec2 q = std::isinf(w->lastMouse.x) ? MathVec2{w->size.x * 0.5f, w->size.y * 0.5f} : w->lastMouse;
        return GmMapWorldZoomIn(w, q);
    }
    return 0;
}

uint32_t GmMapWorldZoomIn(GmMapWorldCore* w, const MathVec2& q) {
    // Converted before the centre changes, while the rectangle still matches what q was picked on.
    const MathVec2 c = GmMapWorldFrameToMap(*w, GmMapWorldGetViewRect(w), q);
    w->progress = 0.0f;
    w->state = GM_MAP_WORLD_ZOOM_IN;
    w->phase = 2;
    // Jumping is not visible at blend 0, where the centre has no weight; it takes effect gradually
    // as the blend rises.
    if (c.x != w->smooth.value.x || c.y != w->smooth.value.y) GmMapWorldSetCentre(w, c, true);
    return GM_MAP_WORLD_DO_ZOOM_IN | GM_MAP_WORLD_DO_STYLES;
}

uint32_t GmMapWorldZoomOut(GmMapWorldCore* w) {
    w->state = GM_MAP_WORLD_ZOOM_OUT;
    w->progress = 0.0f;
    w->phase = 0;
    return GM_MAP_WORLD_DO_ZOOM_OUT | GM_MAP_WORLD_DO_STYLES;
}

uint32_t GmMapWorldStep(GmMapWorldCore* w, float seconds) {
    if (w->state != GM_MAP_WORLD_ZOOM_IN && w->state != GM_MAP_WORLD_ZOOM_OUT) return 0;
    w->progress += seconds / GM_MAP_WORLD_ZOOM_SECONDS;
    const float p = w->progress;
    uint32_t actions = GM_MAP_WORLD_DO_PANNED;
    float blend;
    if (w->state == GM_MAP_WORLD_ZOOM_IN) {
        if (w->phase == 2 && p >= 0.4f) {
            w->phase = 1;
            actions |= GM_MAP_WORLD_DO_STYLES;
        } else if (w->phase == 1 && p >= 0.8f) {
            w->phase = 0;
            actions |= GM_MAP_WORLD_DO_FADE_IN | GM_MAP_WORLD_DO_STYLES;
        }
        // The end value is set exactly because a long step can overshoot: Smooth(1.5) is 0, which
        // would throw the view back to the whole world.
        if (p < 1.0f) {
            blend = Smooth(p);
        } else {
            w->state = GM_MAP_WORLD_LOCAL;
            blend = 1.0f;
            actions |= GM_MAP_WORLD_DO_LOCAL | GM_MAP_WORLD_DO_STYLES;
        }
    } else {
        if (w->phase == 0 && p >= 0.2f) {
            w->phase = 1;
            actions |= GM_MAP_WORLD_DO_STYLES;
        } else if (w->phase == 1 && p >= 0.6f) {
            w->phase = 2;
            actions |= GM_MAP_WORLD_DO_FADE_IN | GM_MAP_WORLD_DO_STYLES;
        }
        if (p < 1.0f) {
            blend = Smooth(1.0f - p);
        } else {
            w->state = GM_MAP_WORLD_WHOLE;
            blend = 0.0f;
            actions |= GM_MAP_WORLD_DO_WHOLE | GM_MAP_WORLD_DO_STYLES;
        }
    }
    if (blend != w->blend) {
        w->blend = blend;
        w->viewValid = false;
    }
    return actions;
}

bool GmMapWorldTagsWhole(const GmMapWorldCore& w) {
    return w.state == GM_MAP_WORLD_WHOLE || (w.state == GM_MAP_WORLD_ZOOM_IN && w.phase == 2) ||
           (w.state == GM_MAP_WORLD_ZOOM_OUT && (w.phase == 1 || w.phase == 2));
}

// Dragging and both zooms leave the tags without input.
bool GmMapWorldTagsEnabled(const GmMapWorldCore& w) {
    return w.state == GM_MAP_WORLD_LOCAL || w.state == GM_MAP_WORLD_WHOLE;
}

// Margins are scaled from frame to map pixels, so they stay the same on screen at every zoom: a
// view 8192 wide in a 1600 frame is widened by 1024 on either side.
MathRect GmMapWorldCullRect(GmMapWorldCore* w) {
    const MathRect r = GmMapWorldGetViewRect(w);
    const float mx = GM_MAP_WORLD_CULL_X * (r.x1 - r.x0) / w->size.x;
    const float my = GM_MAP_WORLD_CULL_Y * (r.y1 - r.y0) / w->size.y;
    return {r.x0 - mx, r.y0 - my, r.x1 + mx, r.y1 + my};
}

MathVec2 GmMapWorldGetMissionPos(uint32_t mission) {
    const ConstMissionClientData* m = IGmMap::ReadMission(mission);
    // Only both coordinates being zero counts as unplaced; a position on one axis is still used.
    if (m->mapX || m->mapY) return {(float)m->mapX, (float)m->mapY};
    GmMapRect r;
    GmMapGetMissionRect(&r, mission);
    return {(float)(r.x0 + r.x1) * 0.5f, (float)(r.y0 + r.y1) * 0.5f};
}

bool GmMapWorldShowsTag(uint32_t mission, const GmMapWorldTagContext& context) {
    const ConstMissionClientData* m = IGmMap::ReadMission(mission);
    if (!m->mapX && !m->mapY && AllZero(m->rectA) && AllZero(m->rectB)) return false;
    if ((m->flags & GM_MAP_MISSION_PORTS) && !context.portCount) return false;
    if (context.ownHallOnly && m->kind != KIND_GUILD_HALL) return false;
    // Applies with or without ownHallOnly, so another guild's hall never gets a tag.
    if (m->kind == KIND_GUILD_HALL && mission != context.hallMission) return false;
    if (!(GmMapGetTravelFlags(mission) & (GM_MAP_UNLOCKED | GM_MAP_SHOWN))) return false;
    if (!context.cull) return true;
    const MathVec2 p = GmMapWorldGetMissionPos(mission);
    const MathRect& c = *context.cull;
    // Half-open test: a point exactly on the x1 or y1 edge is left out.
    return c.x0 <= p.x && p.x < c.x1 && c.y0 <= p.y && p.y < c.y1;
}

GmMapWorldTravelKind GmMapWorldTravelKindOf(uint32_t mission) {
    const ConstMissionClientData* m = IGmMap::ReadMission(mission);
    // Tested before the kind, so a port place yields no travel even if it is a guild hall.
    if (m->flags & GM_MAP_MISSION_PORTS) return GM_MAP_WORLD_TRAVEL_NONE;
    return m->kind == KIND_GUILD_HALL ? GM_MAP_WORLD_TRAVEL_GUILD : GM_MAP_WORLD_TRAVEL_MISSION;
}

uint32_t GmMapWorldTravelTarget(uint32_t mission) {
    const ConstMissionClientData* m = IGmMap::ReadMission(mission);
    if (!(m->flags & GM_MAP_MISSION_SUCCESSOR)) return mission;
    ASSERT_TEXT(m->relatedMission != MISSIONS, "MISSIONS != successor");
    // Follows a single link; the successor's own successor is not looked up.
    return m->relatedMission;
}

MathRect GmMapWorldInsetRect(const MathVec2& p, const MathVec2& mapSize, const GmMapRect& b) {
    const float bw = (float)(b.x1 - b.x0), bh = (float)(b.y1 - b.y0);
    // Places the inset on the side with more room. With bounds 0..4000 and a map 500 wide, a
    // location at 3000 gives 2472..2972, and one at 1000 gives 1028..1528.
    const float x0 = p.x >= bw * 0.5f ? p.x - mapSize.x - INSET_GAP : p.x + INSET_GAP;
    const float y0 = p.y >= bh * 0.5f ? p.y - mapSize.y - INSET_GAP : p.y + INSET_GAP;
    return {x0, y0, x0 + mapSize.x, y0 + mapSize.y};
}

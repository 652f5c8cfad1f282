/*
 * Computes which part of the world map the window shows and converts between frame, map pixel and
 * world coordinates. Creation places the camera over the current mission and fixes the bounds that
 * later targets are clamped to. In each frame GmMapCameraFollow reads the focus, steps the
 * smoothing towards the target and may then set a new one. The floating form reads its zoom
 * through IGmMap, so a zoom change has to be written there before the target is clamped again.
 */
#include "Game/Ui/Game/Map/GmMapCamera.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"

namespace {

// A threshold of 0.02 pixels, squared so that no root is needed.
constexpr float GM_MAP_MOVED_SQ = 0.0004f;  // squared map pixels that count as a move
constexpr float GM_MAP_INNER_SHARE = 8.0f;  // observers recentre outside the view less 1/8

class CGmMapCameraFloating final : public CGmMapCamera {
public:
    // The floating window shows its client rectangle as laid out: nothing to correct.
    void AdjustView(MathVec2*, MathVec2*) const override {}
    float Zoom() const override { return IGmMap::ReadMapZoom(); }
    bool IsFloating() const override { return true; }
    void SetTarget(const MathVec2& point, bool jump) override {
        m_smooth.target = GmMapCameraClamp(this, point);
        if (jump) m_smooth.value = m_smooth.target;
    }
};

class CGmMapCameraInset final : public CGmMapCamera {
public:
    void AdjustView(MathVec2* size, MathVec2* centre) const override {
        MathRect laidOut;
        IGmMap::ReadFrameRect(m_frame, &laidOut);
        GmMapInsetCompensate(laidOut, size, centre);
    }
    float Zoom() const override { return 1.0f; }
    bool IsFloating() const override { return false; }
    // The inset always shows the whole mission area.
    void SetTarget(const MathVec2&, bool) override {
        const MathVec2 centre{(float)(m_missionRect.x0 + m_missionRect.x1) * 0.5f,
                              (float)(m_missionRect.y0 + m_missionRect.y1) * 0.5f};
        m_smooth.target = GmMapCameraClamp(this, centre);
        m_smooth.value = m_smooth.target;
    }
};

bool AllZero(const GmMapRect& r) { return !r.x0 && !r.y0 && !r.x1 && !r.y1; }

// The comparisons are strict, so rectangles that merely share an edge do not overlap, and one
// without width or height overlaps nothing.
bool Overlap(const GmMapRect& a, const GmMapRect& b) {
    return std::max(a.x0, b.x0) < std::min(a.x1, b.x1) && std::max(a.y0, b.y0) < std::min(a.y1, b.y1);
}

float ClampAxis(float p, float extent, float lo, float hi) {
    // Without this return the two limits below would cross. With bounds 0 to 1000, an extent of
    // 200 turns p = 950 into 900, while an extent of 1200 gives 500 for any p.
    if (extent >= hi - lo) return (lo + hi) * 0.5f;
    p = std::min(p, hi - extent * 0.5f);
    return std::max(p, lo + extent * 0.5f);
}

void Place(CGmMapCamera* c) {
    const uint32_t mission = IGmMap::ReadCurrentMissionId();
    if (mission >= MISSIONS) return;  // no mission yet: an empty rectangle at the origin
    const ConstMissionClientData* record = IGmMap::ReadMission(mission);
    c->m_world = record->region;
    GmMapGetMissionRect(&c->m_missionRect, mission);
    if (GmMapUsesMissionImage()) {
        MathRect map;
        IGmMap::ReadMapRect(&map);
        // A reversed map rectangle counts as zero here, because the result of the conversion is
        // unsigned.
        const uint32_t w = MathFloorToUnsigned(std::max(0.0f, map.x1 - map.x0) / GM_MAP_WORLD_UNITS_PER_PIXEL);
        const uint32_t h = MathFloorToUnsigned(std::max(0.0f, map.y1 - map.y0) / GM_MAP_WORLD_UNITS_PER_PIXEL);
        c->m_missionRect = c->m_bounds = {0, 0, w, h};
    } else {
        if (AllZero(c->m_missionRect)) c->m_missionRect = {record->mapX, record->mapY, record->mapX, record->mapY};
        uint32_t world[4];
        IGmMap::ReadWorldBounds(c->m_world, world);
        c->m_bounds = {world[0], world[1], world[2], world[3]};
        // If the mission lies outside its world's bounds, clamping to them would push the view
        // away from it, so the mission's own rectangle takes over.
        if (!Overlap(c->m_missionRect, c->m_bounds)) c->m_bounds = c->m_missionRect;
    }
    c->m_focus = {(float)(c->m_missionRect.x0 + c->m_missionRect.x1) * 0.5f,
                  (float)(c->m_missionRect.y0 + c->m_missionRect.y1) * 0.5f};
}

}  // namespace

// The caller owns the camera. Only the frame, the smoothing time and the placement are set here:
// m_size and the smoothed centre are still zero, so set the size first and then a target with a
// jump.
CGmMapCamera* GmMapCameraCreate(uint32_t frame, bool inset) {
    CGmMapCamera* c = inset ? (CGmMapCamera*)new CGmMapCameraInset : (CGmMapCamera*)new CGmMapCameraFloating;
    c->m_frame = frame;
    c->m_smooth.smoothTime = GM_MAP_CAMERA_SMOOTH_SECONDS;
    Place(c);
    return c;
}

void GmMapCameraDestroy(CGmMapCamera* camera) { delete camera; }

MathVec2 GmMapCameraClamp(const CGmMapCamera* c, const MathVec2& p) {
    const float zoom = c->Zoom();
    return {ClampAxis(p.x, c->m_size.x / zoom, (float)c->m_bounds.x0, (float)c->m_bounds.x1),
            ClampAxis(p.y, c->m_size.y / zoom, (float)c->m_bounds.y0, (float)c->m_bounds.y1)};
}

MathVec2 GmMapCameraScreenToMap(const CGmMapCamera* c, const MathVec2& n) {
    const float zoom = c->Zoom();
    // Half the visible extent is the reach of n = 1: a 400 pixel frame at zoom 2 shows 200 map
    // pixels, so the right edge lies 100 from the centre. y is negated because map pixels run
    // down.
    return {n.x * (c->m_size.x / zoom) * 0.5f + c->m_smooth.value.x,
            -n.y * (c->m_size.y / zoom) * 0.5f + c->m_smooth.value.y};
}

MathVec2 GmMapCameraMapToWorld(const CGmMapCamera* c, const MathVec2& m) {
    MathRect map;
    IGmMap::ReadMapRect(&map);
    // World y runs up, so the top of the mission rectangle matches map.y1 and y is subtracted from
    // it.
    return {(m.x - (float)c->m_missionRect.x0) * GM_MAP_WORLD_UNITS_PER_PIXEL + map.x0,
            map.y1 - (m.y - (float)c->m_missionRect.y0) * GM_MAP_WORLD_UNITS_PER_PIXEL};
}

MathVec2 GmMapCameraGetFocus(CGmMapCamera* c) {
    MathVec2 world;
    if (IGmMap::ReadFocusWorld(&world)) GmMapWorldToMap(&c->m_focus, c->m_missionRect, world);
    return c->m_focus;
}

void GmMapCameraSetZoom(CGmMapCamera* c, float zoom) {
    IGmMap::WriteMapZoom(std::clamp(zoom, GM_MAP_ZOOM_MIN, GM_MAP_ZOOM_MAX));
    // Must follow the write, since clamping reads the zoom back. The jump also ends any glide
    // under way.
    c->SetTarget(c->m_smooth.target, true);
}

void GmMapCameraVisible(const CGmMapCamera* c, MathVec2* size, MathVec2* centre) {
    const float zoom = c->Zoom();
    *size = {c->m_size.x / zoom, c->m_size.y / zoom};
    *centre = c->m_smooth.value;
    c->AdjustView(size, centre);
}

void GmMapCameraStep(CGmMapCamera* c, float seconds) { MathSmoothDamp2d(&c->m_smooth, seconds); }

void GmMapCameraFollow(CGmMapCamera* c, GmMapFollow* follow, float seconds, bool observing) {
    const MathVec2 f = GmMapCameraGetFocus(c);
    const float dx = f.x - follow->lastFocus.x, dy = f.y - follow->lastFocus.y;
    const bool moved = dx * dx + dy * dy > GM_MAP_MOVED_SQ;
    // Stored even while dragging or holding, so movement in that time is not saved up: a player's
    // view recentres on the next move after the hold.
    follow->lastFocus = f;
    // Stops at exactly zero, which the comparison at the end relies on.
    if (follow->hold != 0.0f) follow->hold = std::max(0.0f, follow->hold - seconds);
    GmMapCameraStep(c, seconds);
    if (follow->dragging) {
        // While playing, a drag arms the hold only in frames where the focus moves; while
        // observing, every dragged frame renews it.
        if (moved) follow->hold = observing ? GM_MAP_HOLD_OBSERVING : GM_MAP_HOLD_PLAYING;
        else if (observing) follow->hold = GM_MAP_HOLD_OBSERVING;
        return;
    }
    bool recentre = moved;
    if (observing) {
        const float zoom = c->Zoom();
        const float w = c->m_size.x / zoom, h = c->m_size.y / zoom;
        const float m = std::min(w, h) / GM_MAP_INNER_SHARE;
        const MathVec2 centre = c->m_smooth.value;
        // With 800 x 600 at zoom 2 the view is 400 x 300 and the margin 37.5, so the focus may
        // stray 162.5 sideways and 112.5 up or down before the view follows.
        const bool inside = f.x > centre.x - w * 0.5f + m && f.x < centre.x + w * 0.5f - m &&
                            f.y > centre.y - h * 0.5f + m && f.y < centre.y + h * 0.5f - m;
        recentre = !inside;
    }
    if (recentre && follow->hold == 0.0f) c->SetTarget(f, false);
}

// Keeps the visible part of a clipped frame showing the same map area. If a 200 wide frame loses
// 50 at the left edge, x first gains 50 and then gives back 25, a net shift of 25 right; a loss at
// the right edge shifts it 25 left.
void GmMapInsetCompensate(const MathRect& r, MathVec2* s, MathVec2* c) {
    const MathVec2 old = *s;
    const float oldCx = c->x;
    const MathVec2 now{r.x1 - r.x0, r.y1 - r.y0};
    if (r.x0 < 1.0f) c->x += old.x - now.x;
    if (r.y0 < 1.0f) c->y -= old.y - now.y;
    if (now.x < old.x) c->x += oldCx <= c->x ? (now.x - old.x) * 0.5f : -(now.x - old.x) * 1.5f;
    if (now.y < old.y) c->y += (old.y - now.y) * 0.5f;
    *s = now;
}

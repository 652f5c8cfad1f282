// How the gamepad cursor moves: directional jumps between navigable frames, flicks of the
// left stick, the stick's own motion with dead zones and acceleration, and scrolling with
// the right stick.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouseInternal.h"
#include "Engine/Frame/FramePadInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTreePart.h"

void FrGamepadFollowFocus();

namespace {

using namespace IFrame;

FrameGamepadState& s_pad = FrGamepadState();

constexpr float STICK_AT_REST = 0.0001f;  // squared magnitude below which the cursor stays

// The flick message's direction vectors, by FrameGamepadDir.
constexpr MathVec2 FLICK_VECTORS[FLICK_DIR_COUNT] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};

bool Clickable(const Frame* frame) {
    return (frame->mouse.m_flags & (FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER)) &&
           (frame->gamepad.m_flags & FRAME_GAMEPAD_NAVIGABLE);
}

bool Inside(const MathRect& r, const MathVec2& p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

MathVec2 ClientPoint(const Frame* frame, const MathVec2& p) {
    const MathRect& c = frame->rect.m_client;
    MathVec2 q = {p.x - c.x0, p.y - c.y0};
    if (!(frame->style & FRAME_STYLE_RENDER_3D)) return q;
    float w = c.x1 - c.x0, h = c.y1 - c.y0;
    return {w > 0 ? q.x / w * 2 - 1 : 0, h > 0 ? q.y / h * 2 - 1 : 0};
}

bool InsideModal(Frame* frame) {
    Frame* modal = FrGamepadTopModal();
    return !modal || FrameIsAncestor(modal->msg.m_id, frame->msg.m_id);
}

// The frame that bounds the move: the nearest ancestor that is a cursor user or a
// container (none past a modal frame), else the highest-drawn cursor user under the cursor.
Frame* FindContainer(Frame* current) {
    for (Frame* f = current ? FrameGetParentRecord(current) : nullptr; f; f = FrameGetParentRecord(f)) {
        if (f->gamepad.m_enabled || (f->gamepad.m_flags & FRAME_GAMEPAD_CONTAINER)) return f;
        if (f->style & FRAME_STYLE_MODAL) return nullptr;
    }
    uint32_t count = 0;
    Frame* const* order = FrameCacheGetDrawList(&count);
    for (uint32_t i = count; i-- > 0;) {
        Frame* f = order[i];
        if (f->gamepad.m_enabled && InsideModal(f) && Inside(f->rect.m_client, s_pad.point)) return f;
    }
    return nullptr;
}

struct Search {
    uint32_t dir;
    Frame* current;
    MathRect query;
    MathRect cursor;
    Frame* best = nullptr;
    FrameGamepadScore bestScore = {0, 0};
};

// Depth first, each child's subtree before the child; a frame whose subtree gave a
// candidate is not one itself. Returns whether the subtree gave one.
bool Walk(Search* s, Frame* parent) {
    bool any = false;
    CFrameChildWalk walk(parent, false);
    while (Frame* child = walk.Next()) {
        if (Walk(s, child)) {
            any = true;
            continue;
        }
        if (child == s->current || !Clickable(child) || !FrameIsVisible(child->msg.m_id)) continue;
        MathRect clip;
        FrameGetParentClip(&clip, child);
        const MathRect& c = child->rect.m_client;
        if (!Inside(clip, {(c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2})) continue;
        any = true;
        FrameGamepadScore score;
        bool flicks = child->gamepad.m_flags & FRAME_GAMEPAD_FLICKS;
        if (!FrGamepadScore(s->dir, &s->query, &s->cursor, &child->rect.m_outer, child->gamepad.m_margin, flicks,
                            &score))
            continue;
        if (FrGamepadBetter(&score, s->best ? &s->bestScore : nullptr)) {
            s->best = child;
            s->bestScore = score;
        }
    }
    return any;
}

}  // namespace

bool IFrame::FrGamepadNavigate(uint32_t dir) {
    ASSERT_TEXT(dir < FLICK_DIR_COUNT, "flickDir < FLICK_DIR_COUNT");
    if (!s_pad.cursorMode) return false;
    Frame* current = FrGamepadPointerFrame();
    if (current && (current->gamepad.m_flags & FRAME_GAMEPAD_FLICKS)) {
        FrameGamepadFlickMsg msg = {0, 0, FLICK_VECTORS[dir].x, FLICK_VECTORS[dir].y};
        MathVec2 client = ClientPoint(current, s_pad.point);
        msg.x = client.x;
        msg.y = client.y;
        uint32_t consumed = 0;
        uint32_t currentId = current->msg.m_id;
        FrameSendRecord(current, FRAME_MSG_GAMEPAD_FLICK, &msg, &consumed);
        if (consumed) return true;
        if (!FrMouseAlive(currentId, current)) current = nullptr;
    }
    Frame* container = FindContainer(current);
    if (!container) return false;
    Search s;
    s.dir = dir;
    s.current = current;
    s.cursor = FrGamepadCursorRect();
    s.query = current && Clickable(current) ? current->rect.m_outer : s.cursor;
    Walk(&s, container);
    if (s.best) FrGamepadSnap(s.best);
    return true;
}

void IFrame::FrGamepadCursorTick(uint32_t ms) {
    if (s_pad.snapTarget) {
        Frame* target = FrameFromIdOrNull(s_pad.snapTarget);
        if (!target) s_pad.snapTarget = 0;
        else if (target->state.Test(FRAME_STATE_LAID_OUT)) FrGamepadSnap(target);
    }
    // 1. Flicks of the left stick.
    Frame* pointerFrame = FrGamepadPointerFrame();
    uint32_t dir = 0;
    if (FrGamepadFlickDetect(&s_pad.flick, ms / 1000.0f, &s_pad.left, pointerFrame ? pointerFrame->msg.m_id : 0,
                             s_pad.flickThreshold, s_pad.flickMaxSeconds, &dir) &&
        FrGamepadNavigate(dir))
        return;
    // 2. The pointer reached another frame while the stick was pushed: it may snap there.
    if (s_pad.flick.changed) {
        s_pad.flick.changed = false;
        if (FrGamepadAutoSnap(FrGamepadPointerFrame(), false)) return;
    }
    // 3. The stick's motion: dead zones, then speed by the cube of the tilt, limited by the
    // acceleration.
    auto dead = [](float v, float dz) {
        if (std::fabs(v) <= dz) return 0.0f;
        return std::copysign((std::fabs(v) - dz) / (1 - dz), v);
    };
    MathVec2 v = {dead(s_pad.left.x, s_pad.deadzoneX), dead(s_pad.left.y, s_pad.deadzoneY)};
    float m2 = v.x * v.x + v.y * v.y;
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    if (m2 <= STICK_AT_REST) {
        s_pad.currentSpeed = 0;
    } else {
        float m = std::sqrt(m2);
        float speed = m * m2 * s_pad.speed;
        if (speed > s_pad.currentSpeed && s_pad.acceleration > 0)
            speed = std::min(speed, s_pad.currentSpeed + s_pad.acceleration * ms / 1000.0f);
        s_pad.currentSpeed = speed;
        float step = speed * ms / m;
        MathVec2 next = {s_pad.point.x + v.x * step, s_pad.point.y + v.y * step};
        FrGamepadPlaceCursor(&next);
        MathVec2 fraction;
        FrameGetScreenFraction(&fraction, &s_pad.point);
        FrMouseMove(&fraction);
        if (!s_pad.cursorMode) return;
    }
    // 4. A snap moved the cursor: the pointer follows.
    if (s_pad.moved) {
        s_pad.moved = false;
        MathVec2 fraction;
        FrameGetScreenFraction(&fraction, &s_pad.point);
        FrMouseMove(&fraction);
        if (!s_pad.cursorMode) return;
    }
    // 5. Scrolling with the right stick.
    if (s_pad.right.x != 0 || s_pad.right.y != 0) {
        float scale = GAMEPAD_SCROLL_RATE * ms;
        FrMouseScroll(s_pad.right.y * scale, s_pad.right.x * scale);
        if (!s_pad.cursorMode) return;
    }
    // 6. The focus group follows the cursor.
    FrGamepadFollowFocus();
}

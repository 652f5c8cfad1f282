/*
 * Turns a press on a region frame into a temporary stick frame, and the drag that follows into a
 * two-axis deflection. The region's procedure takes the touch and mouse messages, creates the
 * stick under the pointer and sends it motion deltas. The stick sums, clamps and shapes them and
 * notifies the region, which passes the value on to its own parent. Both records hang from their
 * frames' class words between the create and destroy messages. The region remembers which press
 * made the stick, so a second press makes none until the first one is released.
 */
#include "Game/Ui/Game/Controls/GmCtlVirtualJoystick.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTouch.h"
#include "Engine/Gr/GrMat.h"

// The region keeps one record per frame in its class word; the stick is its child 1 with a
// record of its own, made at a press and destroyed at its release.

namespace {

// Used when a region is created without a parameter.
constexpr GmCtlVirtualJoystickParam GM_CTL_JOYSTICK_DEFAULT = {1, 3.0f};
constexpr uint32_t GM_CTL_JOYSTICK_CHILD_STICK = 1;
constexpr uint32_t GM_CTL_JOYSTICK_MODE_SHAPED = 1;
// Touch ids and mouse button numbers share the owner field, so "nobody" needs a value of its own.
constexpr int32_t GM_CTL_JOYSTICK_NO_OWNER = -1;
constexpr uint32_t GM_CTL_JOYSTICK_SOURCE_TOUCH = 0;
constexpr uint32_t GM_CTL_JOYSTICK_SOURCE_MOUSE = 1;
// Below this squared length the stick counts as centred.
constexpr float GM_CTL_JOYSTICK_DEAD_SQ = 0.00001f;

// The stick's layers: 0 its dark background, 5 the thumb.
constexpr uint32_t GM_CTL_JOYSTICK_LAYER_BACK = 0;
constexpr uint32_t GM_CTL_JOYSTICK_LAYER_THUMB = 5;
// Build and invalidate calls take layers as bits: layer 5 is 1 << 5 = 0x20.
constexpr uint32_t GM_CTL_JOYSTICK_LAYER_BIT_THUMB = 1u << GM_CTL_JOYSTICK_LAYER_THUMB;
constexpr uint32_t GM_CTL_JOYSTICK_BACK_COLOR = 0x80202020;
constexpr uint32_t GM_CTL_JOYSTICK_THUMB_COLOR = 0xFFFFFFFF;
constexpr uint32_t GM_CTL_JOYSTICK_MATERIAL_FLAGS = 0x020003E0;
constexpr float GM_CTL_JOYSTICK_THUMB_HALF = 13.0f;

// The stick field is 0 while no press is held, and owner and source count only while it is not.
// The last field is the pointer position from which the next touch or mouse move is measured.
struct Region {
    uint32_t frame;
    GmCtlVirtualJoystickParam config;
    uint32_t stick;
    int32_t owner;
    uint32_t source;
    MathVec2 last;
    uint32_t enabled;
};

// The accumulated field keeps the unclamped sum of the motion, while value keeps the last reported
// result, which the thumb is drawn from.
struct Stick {
    uint32_t frame;
    MathVec2 press;
    MathVec2 accumulated;
    GmCtlVirtualJoystickValue value;
    GmCtlVirtualJoystickParam config;
};

// Lives on CreateStick's stack, so the stick's create handler copies what it needs while
// FrameCreate runs.
struct StickCreate {
    MathVec2 press;
    GmCtlVirtualJoystickParam config;
};

// Shared by all sticks: made when the class loads and closed when it unloads. Without it
// StickBuild leaves the thumb out.
HGrMaterial s_joystickRectMaterial;
// Frame ids rather than records, so that GmCtlVirtualJoystickEnable can test each for validity
// before sending to it.
std::vector<uint32_t> s_regions;

// The class word holds the record's address. It is 0 before the create handler has run and again
// after the destroy handler, and a message that needs the record then trips the assertion.
template <typename T>
T* RecordOf(const FrameMsgHdr* hdr) {
    T* record = hdr->param ? (T*)(void*)*hdr->param : nullptr;
    ASSERT_TEXT(record, "ptr");
    return record;
}

// --- The stick ---------------------------------------------------------------------------------

void StickMove(Stick* s, const GmCtlVirtualJoystickMove* move) {
    // Only a move of no motion at all is nothing: a drag along one axis moves the stick.
    if (!move || (move->dx == 0.0f && move->dy == 0.0f)) return;
    // The sum is not clamped. A drag of 90 units right and then 30 back leaves 60, which is 2
    // radii and still full deflection; the thumb comes off the rim only when the sum is back
    // within 30 units.
    s->accumulated.x += move->dx;
    s->accumulated.y += move->dy;
    float vx = s->accumulated.x / GM_CTL_VIRTUAL_JOYSTICK_RADIUS;
    float vy = s->accumulated.y / GM_CTL_VIRTUAL_JOYSTICK_RADIUS;
    float sx = 0.0f, sy = 0.0f;
    const float lengthSq = vx * vx + vy * vy;
    // Near the centre the shaped value stays exactly zero, while the small raw value is still
    // reported.
    if (lengthSq > GM_CTL_JOYSTICK_DEAD_SQ) {
        float length = std::sqrt(lengthSq);
        // Scaling by the length clamps to a circle and keeps the direction, which clamping each
        // axis would not. A sum of (90, 120) gives (3, 4) with length 5, and so (0.6, 0.8).
        if (length > 1.0f) {
            vx /= length;
            vy /= length;
            length = 1.0f;
        }
        // The scale multiplies a vector that already has this length. With exponent 3, a drag of
        // 15 units right gives vx = 0.5, scale = 0.125 and sx = 0.0625. At full deflection the
        // scale is 1, so raw and shaped values agree.
        const float scale = s->config.mode == GM_CTL_JOYSTICK_MODE_SHAPED ? std::pow(length, s->config.exponent) : 1.0f;
        sx = vx * scale;
        sy = vy * scale;
    }
    s->value = {vx, vy, sx, sy};
    // Only the thumb depends on the value, so the background layer is not rebuilt.
    FrameInvalidateFlags(s->frame, GM_CTL_JOYSTICK_LAYER_BIT_THUMB);
    // The pointer leads into the stick's record, so a receiver that wants to keep the value must
    // copy it. This stays the last step: nothing here touches the record after the parent has been
    // told.
    FrameNotifyParent(s->frame, GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_VALUE, &s->value, nullptr);
}

// Builds just the layers the message asks for; a move invalidates the thumb alone.
void StickBuild(const Stick* s, const FrameContentBuildMsg* msg) {
    if (msg->layers & (1u << GM_CTL_JOYSTICK_LAYER_BACK)) {
        HGrMaterial back = GrMaterialCreateColor(&GM_CTL_JOYSTICK_BACK_COLOR, GM_CTL_JOYSTICK_MATERIAL_FLAGS, 0);
        FrameContentAddMaterial(s->frame, &msg->client, back, {1.0f, 1.0f}, {0.0f, 0.0f}, GM_CTL_JOYSTICK_LAYER_BACK,
                                nullptr);
        // The background material is made anew at each build, so its handle is closed here, unlike
        // the shared thumb material.
        HandleClose(HandleOf(back));
    }
    if ((msg->layers & GM_CTL_JOYSTICK_LAYER_BIT_THUMB) && s_joystickRectMaterial) {
        // Maps -1..1 onto 0..60. For vx = 0.5 the centre is at 45 and the thumb spans 32 to 58; at
        // vx = 1 the centre sits on the edge and half the thumb reaches past the stick's side.
        const float cx = (s->value.vx + 1.0f) / 2.0f * GM_CTL_VIRTUAL_JOYSTICK_SIDE;
        const float cy = (s->value.vy + 1.0f) / 2.0f * GM_CTL_VIRTUAL_JOYSTICK_SIDE;
        const MathRect thumb = {cx - GM_CTL_JOYSTICK_THUMB_HALF, cy - GM_CTL_JOYSTICK_THUMB_HALF,
                                cx + GM_CTL_JOYSTICK_THUMB_HALF, cy + GM_CTL_JOYSTICK_THUMB_HALF};
        FrameContentAddMaterial(s->frame, &thumb, s_joystickRectMaterial, {1.0f, 1.0f}, {0.0f, 0.0f},
                                GM_CTL_JOYSTICK_LAYER_THUMB, nullptr);
    }
}

// Centres the stick on the press: a press at (100, 80) puts the corner at (70, 50). It runs again
// on each size message, which keeps the stick at that place.
void PlaceStick(const Stick* s) {
    const MathVec2 corner = {s->press.x - GM_CTL_VIRTUAL_JOYSTICK_RADIUS, s->press.y - GM_CTL_VIRTUAL_JOYSTICK_RADIUS};
    const MathVec2 size = {GM_CTL_VIRTUAL_JOYSTICK_SIDE, GM_CTL_VIRTUAL_JOYSTICK_SIDE};
    FrameSetRect(s->frame, &corner, &size);
}

void StickProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            s_joystickRectMaterial =
                GrMaterialCreateColor(&GM_CTL_JOYSTICK_THUMB_COLOR, GM_CTL_JOYSTICK_MATERIAL_FLAGS, 0);
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            if (s_joystickRectMaterial) HandleClose(HandleOf(s_joystickRectMaterial));
            s_joystickRectMaterial = nullptr;
            break;
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            // At creation p1 points to the create parameter's pointer, hence the double
            // indirection.
            const StickCreate* create = p1 ? *(const StickCreate* const*)p1 : nullptr;
            ASSERT_TEXT(create, "createParam");
            Stick* s = new Stick{hdr->frameId, create->press, {0.0f, 0.0f}, {}, create->config};
            *hdr->param = (uintptr_t)s;
            // Clears the stick's mouse flags, so that a frame appearing right under the pointer
            // does not take the mouse from the region.
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
            PlaceStick(s);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete RecordOf<Stick>(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED: PlaceStick(RecordOf<Stick>(hdr)); break;
        case FRAME_MSG_MEASURE:
            if (p1 && ((FrameMeasureMsg*)p1)->result)
                *((FrameMeasureMsg*)p1)->result = {GM_CTL_VIRTUAL_JOYSTICK_SIDE, GM_CTL_VIRTUAL_JOYSTICK_SIDE};
            return;
        case FRAME_MSG_CONTENT_BUILD: StickBuild(RecordOf<Stick>(hdr), (const FrameContentBuildMsg*)p1); break;
        case GM_CTL_VIRTUAL_JOYSTICK_MSG_MOVE:
            StickMove(RecordOf<Stick>(hdr), (const GmCtlVirtualJoystickMove*)p1);
            // Measure and move are fully answered here and skip the default procedure; the other
            // messages go on to it.
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- The region --------------------------------------------------------------------------------

void Notify(Region* r, uint32_t shown) {
    FrameNotifyParent(r->frame, GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_STICK, &shown, nullptr);
}

// The region's fields are filled before the frame exists. The position is in the region's
// coordinates and serves both as the stick's centre and as the start for the first delta. Callers
// check that no stick is up and notify the parent afterwards.
void CreateStick(Region* r, int32_t owner, uint32_t source, float x, float y) {
    r->owner = owner;
    r->source = source;
    r->last = {x, y};
    StickCreate create = {{x, y}, r->config};
    r->stick = FrameCreate(r->frame, 0, GM_CTL_JOYSTICK_CHILD_STICK, StickProc, &create, nullptr);
}

// Puts the record back to idle before destroying the frame and telling the parent, so whatever
// runs during those two calls already finds the region free for a new press.
void DestroyStick(Region* r) {
    const uint32_t stick = r->stick;
    r->stick = 0;
    r->owner = GM_CTL_JOYSTICK_NO_OWNER;
    r->source = GM_CTL_JOYSTICK_SOURCE_TOUCH;
    FrameDestroy(stick);
    Notify(r, 0);
}

void MoveStick(Region* r, float dx, float dy) {
    GmCtlVirtualJoystickMove move = {dx, dy};
    if (r->stick) FrameSendMsg(r->stick, GM_CTL_VIRTUAL_JOYSTICK_MSG_MOVE, &move, nullptr);
}

// Compares truth values, so repeating a state does nothing, and 2 counts the same as 1. Touch
// handling does not look at this state.
void Enable(Region* r, const uint32_t* enabled) {
    if (!enabled || (*enabled != 0) == (r->enabled != 0)) return;
    r->enabled = *enabled ? 1 : 0;
    if (r->enabled) FrameSetMouseFlags(r->frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_MIDDLE | FRAME_MOUSE_RIGHT, 0);
    else FrameSetMouseFlags(r->frame, 0, 0xFFFFFFFF);
}

// The source must match as well as the owner, because a touch id and a mouse button may be the
// same number.
bool OwnsTouch(const Region* r, const FrameTouchMsg* t) {
    return t && r->stick && r->source == GM_CTL_JOYSTICK_SOURCE_TOUCH && r->owner == (int32_t)t->touch;
}

// A touch that is not over the region, was passed up, or comes while a stick is up is left
// unclaimed. The claim is written only once a stick has been made.
void TouchDown(Region* r, const FrameTouchMsg* t, uint32_t* claim) {
    if (!t || !t->over || t->passedUp || r->stick) return;
    CreateStick(r, (int32_t)t->touch, GM_CTL_JOYSTICK_SOURCE_TOUCH, t->x, t->y);
    if (claim) *claim = 1;
    Notify(r, 1);
}

void TouchMove(Region* r, const FrameTouchMsg* t) {
    if (!OwnsTouch(r, t)) return;
    // The delta is taken before last is overwritten; the other way round it would always be zero.
    const float dx = t->x - r->last.x, dy = t->y - r->last.y;
    r->last = {t->x, t->y};
    MoveStick(r, dx, dy);
}

void MouseDown(Region* r, const FrameMouseMsg* m) {
    if (!m || !r->enabled || r->stick) return;
    CreateStick(r, (int32_t)m->button, GM_CTL_JOYSTICK_SOURCE_MOUSE, m->x, m->y);
    Notify(r, 1);
}

// A held button's moves reach the frame that took the press; relative motion comes the
// same way while the pointer is captured.
void MouseMove(Region* r, const FrameMouseMsg* m) {
    // The button is not compared here: while a mouse-made stick is up, each mouse move drives it.
    // Only its release is tied to the button.
    if (!m || !r->stick || r->source != GM_CTL_JOYSTICK_SOURCE_MOUSE) return;
    const float dx = m->x - r->last.x, dy = m->y - r->last.y;
    r->last = {m->x, m->y};
    MoveStick(r, dx, dy);
}

// Only the button that made the stick ends it; releasing another one during the drag changes
// nothing.
void MouseUp(Region* r, const FrameMouseMsg* m) {
    if (m && r->stick && r->source == GM_CTL_JOYSTICK_SOURCE_MOUSE && r->owner == (int32_t)m->button) DestroyStick(r);
}

// Copies the parameter, so the caller need not keep it. Touch is accepted from the start, while
// the mouse flags are cleared to match enabled = 0, the state Enable compares against.
void RegionCreate(const FrameMsgHdr* hdr, void* p1) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    const GmCtlVirtualJoystickParam* param = p1 ? *(const GmCtlVirtualJoystickParam* const*)p1 : nullptr;
    Region* r = new Region{hdr->frameId,
                           param ? *param : GM_CTL_JOYSTICK_DEFAULT,
                           0,
                           GM_CTL_JOYSTICK_NO_OWNER,
                           GM_CTL_JOYSTICK_SOURCE_TOUCH,
                           {0.0f, 0.0f},
                           0};
    *hdr->param = (uintptr_t)r;
    FrameSetTouchFlags(hdr->frameId, FRAME_TOUCH_ACCEPT, 0);
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    s_regions.push_back(hdr->frameId);
}

void RegionDestroy(const FrameMsgHdr* hdr) {
    delete RecordOf<Region>(hdr);
    *hdr->param = 0;
    s_regions.erase(std::remove(s_regions.begin(), s_regions.end(), hdr->frameId), s_regions.end());
}

}  // namespace

void GmCtlVirtualJoystickRegionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: RegionCreate(hdr, p1); break;
        case FRAME_MSG_DESTROY: RegionDestroy(hdr); break;
        case GM_CTL_VIRTUAL_JOYSTICK_MSG_ENABLE: Enable(RecordOf<Region>(hdr), (const uint32_t*)p1); return;
        case FRAME_MSG_MOUSE_DOWN: MouseDown(RecordOf<Region>(hdr), (const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_MOVE: MouseMove(RecordOf<Region>(hdr), (const FrameMouseMsg*)p1); break;
        // Here x and y are the motion itself, not a position, so they go on as the delta and last
        // stays as it is.
        case FRAME_MSG_MOUSE_LOOK:
            if (p1 && RecordOf<Region>(hdr)->stick)
                MoveStick(RecordOf<Region>(hdr), ((const FrameMouseMsg*)p1)->x, ((const FrameMouseMsg*)p1)->y);
            break;
        case FRAME_MSG_MOUSE_UP: MouseUp(RecordOf<Region>(hdr), (const FrameMouseMsg*)p1); break;
        case FRAME_MSG_TOUCH_DOWN: TouchDown(RecordOf<Region>(hdr), (const FrameTouchMsg*)p1, (uint32_t*)p2); break;
        case FRAME_MSG_TOUCH_MOVE: TouchMove(RecordOf<Region>(hdr), (const FrameTouchMsg*)p1); break;
        case FRAME_MSG_TOUCH_UP:
        case FRAME_MSG_TOUCH_CANCEL:
            if (OwnsTouch(RecordOf<Region>(hdr), (const FrameTouchMsg*)p1)) DestroyStick(RecordOf<Region>(hdr));
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n && n->childCode == GM_CTL_JOYSTICK_CHILD_STICK &&
                n->notifyId == GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_VALUE) {
                // Passes the stick's value on as the region's own notification, so the parent
                // never deals with the short-lived child.
                FrameNotifyParent(hdr->frameId, GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_VALUE, n->p1, nullptr);
                return;
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Reaches only regions that exist now; one created later starts with the mouse off until the next
// call.
void GmCtlVirtualJoystickEnable(uint32_t enable) {
    // A copy: a region may go while it is told.
    const std::vector<uint32_t> regions = s_regions;
    // The copied list may name a frame destroyed by an earlier message of this loop, hence the
    // test.
    for (uint32_t region : regions)
        if (FrameIsValid(region)) FrameSendMsg(region, GM_CTL_VIRTUAL_JOYSTICK_MSG_ENABLE, &enable, nullptr);
}

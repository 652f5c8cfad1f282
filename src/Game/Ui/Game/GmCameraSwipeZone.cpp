/*
 * Follows one finger over a frame and reports its gesture to the parent: a down, then a tap, or a
 * drag with its begin, moves and end. The window procedure makes a Zone when the frame is created,
 * frees it with the frame, and hands it to the touch, tick and configuration handlers. The tap
 * tracker's state decides which notification a move, a tick or a release sends. These three do
 * nothing until a touch down has claimed a finger.
 */
#include "Game/Ui/Game/GmCameraSwipeZone.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTouch.h"

// One record per zone in its class word. The tap tracker tells a tap from a drag (moved far
// enough, or held long enough); once dragging, the swipe tracker turns the finger's
// positions into per-move deltas.

namespace {

constexpr int32_t GM_SWIPE_NO_TOUCH = -1;

using Config = GmCameraSwipeZoneConfig;
// The two scales take two of these words, so the units must fill exactly six. A field added to
// either one stops the build here.
static_assert(sizeof(Config) == 8 * sizeof(uint32_t), "the control messages carry 8 words");

struct Zone {
    uint32_t frame;
    // Id of the finger being followed, or GM_SWIPE_NO_TOUCH between gestures.
    int32_t touch;
    CtlTapTracker tracker;
    MathVec2 last;
    CtlSwipeUnitConfig units;
    CtlSwipeTracker swipe;
    float scales[2];
};

// A message that needs the zone before creation or after destruction finds an empty class word and
// fails the assertion.
Zone* ZoneOf(const FrameMsgHdr* hdr) {
    Zone* zone = hdr->param ? (Zone*)(void*)*hdr->param : nullptr;
    ASSERT_TEXT(zone, "ptr");
    return zone;
}

void Notify(const Zone* z, uint32_t notifyId, float x, float y) {
    // The note lives on the stack, so its address is good only until this call returns.
    GmCameraSwipeNote note = {(uint32_t)z->touch, x, y};
    FrameNotifyParent(z->frame, notifyId, &note, nullptr);
}

void Create(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    Zone* z = new Zone{};
    z->frame = hdr->frameId;
    z->touch = GM_SWIPE_NO_TOUCH;
    // Scales in force until a control message sets others: a raw delta of 3 by 3 is reported as 24
    // by 12.
    z->scales[0] = 8.0f;
    z->scales[1] = 4.0f;
    *hdr->param = (uintptr_t)z;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    FrameSetTouchFlags(hdr->frameId, FRAME_TOUCH_ACCEPT, 0);
    // Ticks are needed because a finger held still sends no moves that could end the press.
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
}

void TouchDown(Zone* z, const FrameTouchMsg* t, uint32_t* claim) {
    // A second finger is refused while the first is down, and its claim is left unset.
    if (!t || z->touch != GM_SWIPE_NO_TOUCH || t->passedUp) return;
    if (claim) *claim = 1;
    z->touch = (int32_t)t->touch;
    const MathVec2 at = {t->x, t->y};
    CtlTapTrackerBegin(&z->tracker, t->touch, &at);
    // Only the tap tracker is fed while the press is undecided, so the swipe tracker still holds
    // the down point when the drag starts.
    CtlSwipeTrackerBegin(&z->swipe, &at);
    z->last = at;
    Notify(z, GM_CAMERA_SWIPE_NOTIFY_DOWN, t->x, t->y);
}

bool Tracked(const Zone* z, const FrameTouchMsg* t) {
    return t && z->touch != GM_SWIPE_NO_TOUCH && (int32_t)t->touch == z->touch;
}

void TouchMove(Zone* z, const FrameTouchMsg* t) {
    if (!Tracked(z, t)) return;
    const MathVec2 at = {t->x, t->y};
    if (z->tracker.state == CTL_TRACK_PRESSED) {
        // The move that turns the press into a drag sends only the begin; deltas start with the
        // next move.
        if (CtlTapTrackerMove(&z->tracker, &at)) Notify(z, GM_CAMERA_SWIPE_NOTIFY_DRAG_BEGIN, at.x, at.y);
    } else if (z->tracker.state == CTL_TRACK_PROMOTED) {
        // The tracker's raw delta: its unit delta is kept only until the swipe is established.
        CtlSwipeTrackerMove(&z->swipe, &z->units, &at);
        Notify(z, GM_CAMERA_SWIPE_NOTIFY_DRAG, z->swipe.deltaX * z->scales[0], z->swipe.deltaY * z->scales[1]);
    }
    z->last = at;
}

void TouchEnd(Zone* z, const FrameTouchMsg* t) {
    if (!Tracked(z, t)) return;
    if (z->tracker.state == CTL_TRACK_PRESSED)
        Notify(z, GM_CAMERA_SWIPE_NOTIFY_TAP, z->tracker.startX, z->tracker.startY);
    else if (z->tracker.state == CTL_TRACK_PROMOTED)
        Notify(z, GM_CAMERA_SWIPE_NOTIFY_DRAG_END, z->tracker.startX, z->tracker.startY);
    // Reset after the notifications, which still read the start point and the touch id.
    CtlTapTrackerReset(&z->tracker);
    CtlSwipeTrackerReset(&z->swipe);
    z->touch = GM_SWIPE_NO_TOUCH;
}

// Held still long enough, a press becomes a drag without a move.
void Tick(Zone* z, const FrameTickMsg* tick) {
    if (!tick || z->touch == GM_SWIPE_NO_TOUCH || z->tracker.state != CTL_TRACK_PRESSED) return;
    if (CtlTapTrackerTick(&z->tracker, tick->smoothed))
        Notify(z, GM_CAMERA_SWIPE_NOTIFY_DRAG_BEGIN, z->tracker.lastX, z->tracker.lastY);
}

void Configure(Zone* z, const Config* c, bool withUnits) {
    if (!c) return;
    if (withUnits) z->units = c->units;
    else z->units.valid = 0;
    z->scales[0] = c->scales[0];
    z->scales[1] = c->scales[1];
}

}  // namespace

void GmCameraSwipeZoneProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Create(hdr); break;
        case FRAME_MSG_DESTROY:
            delete ZoneOf(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_MEASURE: {
            FrameMeasureMsg* m = (FrameMeasureMsg*)p1;
            if (m && m->result) *m->result = {m->availW, m->availH};
            return;
        }
        case FRAME_MSG_TOUCH_DOWN: TouchDown(ZoneOf(hdr), (const FrameTouchMsg*)p1, (uint32_t*)p2); return;
        case FRAME_MSG_TOUCH_MOVE: TouchMove(ZoneOf(hdr), (const FrameTouchMsg*)p1); return;
        case FRAME_MSG_TOUCH_UP:
        case FRAME_MSG_TOUCH_CANCEL: TouchEnd(ZoneOf(hdr), (const FrameTouchMsg*)p1); return;
        case FRAME_MSG_TICK: Tick(ZoneOf(hdr), (const FrameTickMsg*)p1); return;
        case GM_CAMERA_SWIPE_ZONE_MSG_SCALES: Configure(ZoneOf(hdr), (const Config*)p1, false); return;
        case GM_CAMERA_SWIPE_ZONE_MSG_CONFIGURE: Configure(ZoneOf(hdr), (const Config*)p1, true); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

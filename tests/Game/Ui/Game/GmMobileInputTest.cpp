/*
 * Drives each control by sending touch, mouse and tick messages straight to its frame, then
 * compares what its parent heard. Mobile owns the HUD, the control and the list of notes; its
 * handler turns each control notification into an id and some floats, and Take hands the list over
 * and empties it. A check therefore covers only what arrived since the last Take. The child code
 * given at creation also decides how a payload is read: 84 means the stick, anything else the
 * swipe zone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTouch.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Controls/GmCtlVirtualJoystick.h"
#include "Game/Ui/Game/GmCameraSwipeZone.h"
#include "GmHudKit.h"

using namespace GmHudKit;

// The mobile HUD's on-screen stick and camera swipe zone under a recording parent: touches
// and presses as the frame system delivers them, and what the parent is told.

namespace {

// The payload is copied into floats while the notification is being handled, so a note keeps no
// pointer into the sender's data.
struct Note {
    uint32_t id;
    std::vector<float> values;
};

// The notify handler goes in before the control is created, so nothing sent during creation is
// missed. It captures this, so a Mobile must stay where it was built and not be copied or moved.
struct Mobile {
    Hud hud;
    std::vector<Note> notes;
    uint32_t frame = 0;
    Mobile(FrameProc proc, uint32_t code, void* param) {
        hud.h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) { Record(p1); });
        frame = FrameCreate(hud.parent, 0, code, proc, param, nullptr);
    }
    void Record(void* p1) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId < FRAME_NOTIFY_EX) return;  // the frame system's own (created, ...)
        Note note = {n->notifyId, {}};
        // A stick created under another code would have its payload read as a GmCameraSwipeNote.
        // The stick's value note carries four floats; its other note is a single number, 1 when
        // the stick appears and 0 when it ends.
        if (n->childCode == 84 && n->notifyId == GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_VALUE) {
            const GmCtlVirtualJoystickValue* v = (const GmCtlVirtualJoystickValue*)n->p1;
            note.values = {v->vx, v->vy, v->sx, v->sy};
        } else if (n->childCode == 84) {
            note.values = {(float)*(const uint32_t*)n->p1};
        } else {
            const GmCameraSwipeNote* s = (const GmCameraSwipeNote*)n->p1;
            note.values = {(float)s->touch, s->x, s->y};
        }
        notes.push_back(note);
    }
    std::vector<Note> Take() {
        std::vector<Note> out;
        out.swap(notes);
        return out;
    }
    uint32_t Send(uint32_t msg, void* p1, void* p2 = nullptr) {
        IFrame::FrameSendRecord(IFrame::FrameFromId(frame), msg, p1, p2);
        return 0;
    }
    // Returns the claim the control wrote, or 0 if it left it alone. The last field is a bit for
    // the touch, so touch 2 gives 4, and the id must stay below 32.
    uint32_t Touch(uint32_t msg, uint32_t touch, float x, float y, uint32_t passedUp = 0) {
        FrameTouchMsg t = {touch, 0, x, y, 1, passedUp, 1u << touch};
        uint32_t claim = 0;
        Send(msg, &t, &claim);
        return claim;
    }
    void Mouse(uint32_t msg, uint32_t button, float x, float y) {
        FrameMouseMsg m = {};
        m.button = button;
        m.x = x;
        m.y = y;
        m.over = 1;
        // Only a press carries its button's bit. Moves and releases send 0, so FRAME_BUTTON_NONE
        // is never used as a shift count.
        m.buttonState = msg == FRAME_MSG_MOUSE_DOWN ? 1u << button : 0u;
        Send(msg, &m);
    }
    void Tick(float seconds) {
        FrameTickMsg tick = {seconds, seconds};
        Send(FRAME_MSG_TICK, &tick);
    }
};

// The size check leaves this helper, not the calling test, before the loop could index past the
// end. The tolerance allows for expected values written to four decimals.
void ExpectNote(const Note& n, uint32_t id, std::vector<float> values) {
    EXPECT_EQ(n.id, id);
    ASSERT_EQ(n.values.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(n.values[i], values[i], 1e-4f) << i;
}

GmCtlVirtualJoystickParam s_response = {1, 3.0f};

}  // namespace

// --- The on-screen stick ---------------------------------------------------------------------------

struct DragCase {
    // The drag in frame units, then the raw and shaped values expected. Thirty units are full
    // deflection, so 15 gives 0.5. The shaped pair is the raw pair times the cube of its length:
    // for (15, 15) that is 0.5 * 0.3536 = 0.1768, and for (15, 0) it is 0.5 * 0.125 = 0.0625. At
    // full length the two pairs are equal.
    float dx, dy;
    float vx, vy, sx, sy;
};
constexpr DragCase DRAG_CASES[] = {
    {15.0f, 15.0f, 0.5f, 0.5f, 0.1768f, 0.1768f},        // length 0.7071, shaped by its cube
    {30.0f, 30.0f, 0.7071f, 0.7071f, 0.7071f, 0.7071f},  // clamped to the circle
    {15.0f, 0.0f, 0.5f, 0.0f, 0.0625f, 0.0f},            // along one axis only: it moves
    {0.0f, -30.0f, 0.0f, -1.0f, 0.0f, -1.0f},
};

TEST(GmCtlVirtualJoystick, ATouchDragReportsTheRawAndShapedDeflection) {
    for (const DragCase& c : DRAG_CASES) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        Mobile m(GmCtlVirtualJoystickRegionProc, 84, &s_response);
        EXPECT_EQ(m.Touch(FRAME_MSG_TOUCH_DOWN, 2, 100.0f, 100.0f), 1u);
        // The stick is child 1 of the region and exists only while a press holds it.
        ASSERT_TRUE(FrameGetChild(m.frame, 1));
        std::vector<Note> notes = m.Take();
        ASSERT_EQ(notes.size(), 1u);
        ExpectNote(notes[0], GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_STICK, {1.0f});
        m.Touch(FRAME_MSG_TOUCH_MOVE, 2, 100.0f + c.dx, 100.0f + c.dy);
        notes = m.Take();
        ASSERT_EQ(notes.size(), 1u);
        ExpectNote(notes[0], GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_VALUE, {c.vx, c.vy, c.sx, c.sy});
    }
}

TEST(GmCtlVirtualJoystick, AMoveOfNoMotionIsNothing) {
    Mobile m(GmCtlVirtualJoystickRegionProc, 84, &s_response);
    m.Touch(FRAME_MSG_TOUCH_DOWN, 0, 50.0f, 50.0f);
    // Drops the note of the press itself, so that only the move is judged.
    m.Take();
    m.Touch(FRAME_MSG_TOUCH_MOVE, 0, 50.0f, 50.0f);
    EXPECT_TRUE(m.Take().empty());
}

TEST(GmCtlVirtualJoystick, OnlyTheOwningTouchEndsTheStickAndASecondTouchIsIgnored) {
    Mobile m(GmCtlVirtualJoystickRegionProc, 84, &s_response);
    m.Touch(FRAME_MSG_TOUCH_DOWN, 1, 50.0f, 50.0f);
    // The id is kept so the end of the test can show that this very frame is gone, and before
    // that, that the second touch did not replace it.
    const uint32_t stick = FrameGetChild(m.frame, 1);
    m.Take();
    EXPECT_EQ(m.Touch(FRAME_MSG_TOUCH_DOWN, 3, 80.0f, 80.0f), 0u);
    m.Touch(FRAME_MSG_TOUCH_MOVE, 3, 95.0f, 95.0f);
    m.Touch(FRAME_MSG_TOUCH_UP, 3, 95.0f, 95.0f);
    EXPECT_TRUE(m.Take().empty());
    EXPECT_EQ(FrameGetChild(m.frame, 1), stick);
    // A cancel ends the stick just as lifting the finger would: the parent hears 0 and the frame
    // is destroyed.
    m.Touch(FRAME_MSG_TOUCH_CANCEL, 1, 50.0f, 50.0f);
    const std::vector<Note> notes = m.Take();
    ASSERT_EQ(notes.size(), 1u);
    ExpectNote(notes[0], GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_STICK, {0.0f});
    EXPECT_FALSE(FrameIsValid(stick));
}

TEST(GmCtlVirtualJoystick, MousePressesMakeAStickOnlyWhileEnabled) {
    Mobile m(GmCtlVirtualJoystickRegionProc, 84, nullptr);
    m.Mouse(FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_LEFT, 40.0f, 40.0f);
    EXPECT_FALSE(FrameGetChild(m.frame, 1));
    // The switch is global and takes effect on a region that already exists. The first press
    // relies on it being off, so the test turns it off again at its end.
    GmCtlVirtualJoystickEnable(1);
    m.Mouse(FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_LEFT, 40.0f, 40.0f);
    EXPECT_TRUE(FrameGetChild(m.frame, 1));
    m.Mouse(FRAME_MSG_MOUSE_MOVE, FRAME_BUTTON_NONE, 55.0f, 55.0f);
    std::vector<Note> notes = m.Take();
    // One note from the accepted press and one from the move; the press made while disabled left
    // none.
    ASSERT_EQ(notes.size(), 2u);
    ExpectNote(notes[1], GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_VALUE, {0.5f, 0.5f, 0.1768f, 0.1768f});  // the default response
    // Releasing a button other than the one that made the stick must not end it.
    m.Mouse(FRAME_MSG_MOUSE_UP, FRAME_BUTTON_RIGHT, 55.0f, 55.0f);
    EXPECT_TRUE(FrameGetChild(m.frame, 1));
    m.Mouse(FRAME_MSG_MOUSE_UP, FRAME_BUTTON_LEFT, 55.0f, 55.0f);
    EXPECT_FALSE(FrameGetChild(m.frame, 1));
    GmCtlVirtualJoystickEnable(0);
}

// --- The camera swipe zone -------------------------------------------------------------------------

TEST(GmCameraSwipeZone, AShortTouchIsATapNeverADrag) {
    Mobile m(GmCameraSwipeZoneProc, 12, nullptr);
    EXPECT_EQ(m.Touch(FRAME_MSG_TOUCH_DOWN, 1, 50.0f, 50.0f), 1u);
    m.Touch(FRAME_MSG_TOUCH_MOVE, 1, 51.0f, 50.0f);  // under the drag distance
    m.Tick(0.1f);                                    // under the hold time
    m.Touch(FRAME_MSG_TOUCH_UP, 1, 51.0f, 50.0f);
    const std::vector<Note> notes = m.Take();
    ASSERT_EQ(notes.size(), 2u);
    ExpectNote(notes[0], GM_CAMERA_SWIPE_NOTIFY_DOWN, {1.0f, 50.0f, 50.0f});
    // The tap carries the place of the press, not the 51 where the finger was lifted.
    ExpectNote(notes[1], GM_CAMERA_SWIPE_NOTIFY_TAP, {1.0f, 50.0f, 50.0f});
}

TEST(GmCameraSwipeZone, ADragReportsScaledDeltasAndItsEnd) {
    Mobile m(GmCameraSwipeZoneProc, 12, nullptr);
    m.Touch(FRAME_MSG_TOUCH_DOWN, 1, 50.0f, 50.0f);
    // The move that passes the drag distance only begins the drag, at the finger's place; deltas
    // follow from the next move on.
    m.Touch(FRAME_MSG_TOUCH_MOVE, 1, 60.0f, 50.0f);
    m.Touch(FRAME_MSG_TOUCH_MOVE, 1, 70.0f, 55.0f);
    GmCameraSwipeZoneConfig scales = {{}, {1000.0f, 500.0f}};
    // New scales sent in the middle of a drag apply from the next move.
    FrameSendMsg(m.frame, GM_CAMERA_SWIPE_ZONE_MSG_SCALES, &scales, nullptr);
    m.Touch(FRAME_MSG_TOUCH_MOVE, 1, 71.0f, 54.0f);
    m.Touch(FRAME_MSG_TOUCH_UP, 1, 71.0f, 54.0f);
    const std::vector<Note> notes = m.Take();
    ASSERT_EQ(notes.size(), 5u);
    ExpectNote(notes[1], GM_CAMERA_SWIPE_NOTIFY_DRAG_BEGIN, {1.0f, 60.0f, 50.0f});
    // The first drag move counts from the press: nothing of the way is lost. Scales (8, 4).
    ExpectNote(notes[2], GM_CAMERA_SWIPE_NOTIFY_DRAG, {1.0f, 160.0f, 20.0f});
    // Later moves count from the one before: (70, 55) to (71, 54) is (1, -1), times (1000, 500).
    // The move before it was (20, 5) from the press, times (8, 4).
    ExpectNote(notes[3], GM_CAMERA_SWIPE_NOTIFY_DRAG, {1.0f, 1000.0f, -500.0f});
    // The end reports the press position again, not the place where the finger left.
    ExpectNote(notes[4], GM_CAMERA_SWIPE_NOTIFY_DRAG_END, {1.0f, 50.0f, 50.0f});
}

TEST(GmCameraSwipeZone, HoldingStillStartsADrag) {
    Mobile m(GmCameraSwipeZoneProc, 12, nullptr);
    m.Touch(FRAME_MSG_TOUCH_DOWN, 4, 30.0f, 30.0f);
    // The ticks add up to 0.4 seconds, past the hold time, though none reaches it alone. The drag
    // begins without a move, at the press point, and is reported once.
    m.Tick(0.1f);
    m.Tick(0.15f);
    m.Tick(0.15f);
    const std::vector<Note> notes = m.Take();
    ASSERT_EQ(notes.size(), 2u);
    ExpectNote(notes[1], GM_CAMERA_SWIPE_NOTIFY_DRAG_BEGIN, {4.0f, 30.0f, 30.0f});
}

TEST(GmCameraSwipeZone, ASecondFingerIsNotConsumed) {
    Mobile m(GmCameraSwipeZoneProc, 12, nullptr);
    EXPECT_EQ(m.Touch(FRAME_MSG_TOUCH_DOWN, 1, 50.0f, 50.0f), 1u);
    EXPECT_EQ(m.Touch(FRAME_MSG_TOUCH_DOWN, 2, 90.0f, 90.0f), 0u);
    m.Touch(FRAME_MSG_TOUCH_UP, 2, 90.0f, 90.0f);
    // The one note is the first finger's press; the second finger's down and up added nothing.
    EXPECT_EQ(m.Take().size(), 1u);
    // A touch a child passed up is not the zone's either.
    m.Touch(FRAME_MSG_TOUCH_UP, 1, 50.0f, 50.0f);
    // The first finger is already up, so the zone is free and only the passed-up flag can explain
    // the refusal.
    EXPECT_EQ(m.Touch(FRAME_MSG_TOUCH_DOWN, 5, 10.0f, 10.0f, 1), 0u);
}

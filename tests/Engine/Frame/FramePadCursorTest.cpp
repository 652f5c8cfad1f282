#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Time.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePadInternal.h"
#include "FrameMouseKit.h"

// The gamepad cursor as the event loop drives it: the mode switches between mouse and
// gamepad, flicks and directional moves between frames, snaps, a focus group's overrides,
// button A as a click, and the stick's motion.

namespace {

using namespace IFrame;

// A cursor user "A" at {100, 100, 700, 500} holding three navigable frames:
//   D {150, 350, 250, 450}
//   B {150, 150, 250, 250}      C {400, 150, 500, 250}
// The gamepad cursor has 32 x 32 art whose hotspot is its top-left pixel.
struct CursorScene {
    CPointerKit kit;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    CursorScene() {
        static bool s_clockSet = false;
        if (!s_clockSet) TimeSetReal(TimeToFileTime(86400), 1000);
        s_clockSet = true;
        TimeUseContextClock();
        FrameGamepadEnableSupport();
        MathVec2 dims = {32, 32}, hotspot = {0, 0};
        FrameGamepadSetCursorArt(u"pad.tga", &dims, &hotspot, 16);
        a = kit.Make(0, 0, {100, 100, 700, 500});
        b = kit.Make(1, a, {50, 50, 150, 150});
        c = kit.Make(2, a, {300, 50, 400, 150});
        d = kit.Make(3, a, {50, 250, 150, 350});
        for (uint32_t id : {b, c, d}) FrameSetGamepadFlags(id, FRAME_GAMEPAD_NAVIGABLE, 0);
        FrameGamepadEnable(a);
        uint32_t listener = FrameCreate(0, 0, 0, CFrameHarness::Proc(9), nullptr, nullptr);
        FrameSubscribeMsg(listener, FRAME_MSG_GAMEPAD_CURSOR);
        FrameSubscribeMsg(listener, FRAME_MSG_GAMEPAD_MAPPING);
        kit.H().Frames().On(9, FRAME_MSG_GAMEPAD_CURSOR, [](const FrameMsgHdr*, void* p1, void*) {
            CallLogAdd("cursor " + std::to_string((uintptr_t)p1));
        });
        kit.H().Frames().On(9, FRAME_MSG_GAMEPAD_MAPPING,
                            [](const FrameMsgHdr*, void*, void*) { CallLogAdd("mapping"); });
        Step(16);
        kit.Take();
    }
    ~CursorScene() { TimeUseSystemClock(); }
    void Step(uint32_t ms) {
        TimeAdvance(ms);
        kit.H().Run(ms);
    }
    void Down(uint32_t button) { kit.H().Post(EVENT_PAD_BUTTON_DOWN, {0, button}); }
    void Up(uint32_t button) { kit.H().Post(EVENT_PAD_BUTTON_UP, {0, button}); }
    void Press(uint32_t button) {
        Down(button);
        Up(button);
    }
    void Stick(float x, float y) {
        uint32_t words[4] = {0, 0, 0, 0};
        memcpy(&words[2], &x, 4);
        memcpy(&words[3], &y, 4);
        FrameEventPost(EVENT_PAD_AXIS, words, sizeof(words));
    }
    // Into cursor mode, the cursor on a point and the pointer following it.
    void EnterAt(float x, float y) {
        Press(11);
        MathVec2 at = {x, y};
        FrameGamepadSetCursorPos(&at);
        Step(16);
        kit.Take();
    }
    MathVec2 Point() { return FrGamepadState().point; }
};

}  // namespace

// The first gamepad input takes the pointer. Mouse use within 1000 ms of a gamepad input
// leaves the gamepad cursor alone (and its presses are ignored); later it ends it. A
// gamepad input within 2000 ms of mouse use does not take the pointer back; later it does.
TEST(FramePadCursor, MouseAndGamepadTakeTurns) {
    CursorScene s;
    s.Press(11);
    EXPECT_TRUE(FrameGamepadIsCursorMode());
    EXPECT_EQ(FrameGetInputMode(), FRAME_INPUT_GAMEPAD);
    EXPECT_NE(s.kit.Take().find("cursor 1"), std::string::npos);

    s.Step(999);
    s.kit.Move(200, 200);
    s.kit.Press(FRAME_BUTTON_LEFT, 200, 200);
    s.kit.Release(FRAME_BUTTON_LEFT, 200, 200);
    EXPECT_TRUE(FrameGamepadIsCursorMode());
    EXPECT_EQ(s.kit.Take().find("B down"), std::string::npos);

    s.Step(1);
    s.kit.Move(200, 200);
    EXPECT_FALSE(FrameGamepadIsCursorMode());
    EXPECT_EQ(FrameGetInputMode(), FRAME_INPUT_MOUSE);
    EXPECT_NE(s.kit.Take().find("cursor 0"), std::string::npos);

    s.Step(2000);
    s.Press(11);
    EXPECT_FALSE(FrameGamepadIsCursorMode());
    s.Step(1);
    s.Press(11);
    EXPECT_TRUE(FrameGamepadIsCursorMode());
    // Without cursor users (or the forced cursor) there is no cursor mode.
    FrameGamepadDisable(s.a);
    EXPECT_FALSE(FrameGamepadIsCursorMode());
    FrameGamepadToggleCursor();
    EXPECT_TRUE(FrameGamepadIsCursorMode());
}

// A quick flick of the left stick jumps from B to C, the nearest navigable frame to the
// right; the pointer follows. A slow push only moves the cursor.
TEST(FramePadCursor, AFlickMovesTheCursorBetweenFrames) {
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick);
        CursorScene s;
        s.EnterAt(200, 200);
        EXPECT_EQ(FrameGetMouseFocus(), s.b);
        s.Stick(1, 0);
        for (int i = 0; i < (quick ? 2 : 20); ++i) s.Step(16);
        s.Stick(0, 0);
        for (int i = 0; i < 5; ++i) s.Step(16);
        if (quick) {
            EXPECT_EQ(FrameGetMouseFocus(), s.c);
            EXPECT_FLOAT_EQ(s.Point().x, 450);
            EXPECT_FLOAT_EQ(s.Point().y, 200);
        } else {
            EXPECT_FLOAT_EQ(s.Point().x, 200 + 20 * 16);  // full tilt: a unit a millisecond
            EXPECT_EQ(FrameGetMouseFocus(), s.a);
        }
    }
}

// The pad's arrows move between navigable frames by direction; where there is none the
// cursor stays. A frame may answer the snap with a point of its own.
TEST(FramePadCursor, DirectionalMovesAndSnaps) {
    struct {
        const char* name;
        MathVec2 from;
        uint32_t button;  // 13 down, 14 left, 15 up, 16 right
        MathVec2 to;
    } const cases[] = {
        {"B right to C", {200, 200}, 16, {450, 200}},      {"B up to D", {200, 200}, 15, {200, 400}},
        {"D down to B", {200, 400}, 13, {200, 200}},       {"C left to B", {450, 200}, 14, {200, 200}},
        {"nothing left of B", {200, 200}, 14, {200, 200}}, {"nothing above C", {450, 200}, 15, {450, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CursorScene s;
        s.EnterAt(c.from.x, c.from.y);
        s.Press(c.button);
        EXPECT_FLOAT_EQ(s.Point().x, c.to.x);
        EXPECT_FLOAT_EQ(s.Point().y, c.to.y);
        // The arrow was taken: no key press reaches the key focus.
        EXPECT_EQ(s.kit.Take().find("key down"), std::string::npos);
    }
    // D answers with a point of its client space.
    CursorScene s;
    s.kit.H().Frames().On(3, FRAME_MSG_GAMEPAD_SNAP, [](const FrameMsgHdr*, void*, void* p2) {
        FrameGamepadSnapMsg* answer = (FrameGamepadSnapMsg*)p2;
        answer->x = 10;
        answer->y = 20;
    });
    s.EnterAt(200, 200);
    s.Press(15);
    EXPECT_FLOAT_EQ(s.Point().x, 160);
    EXPECT_FLOAT_EQ(s.Point().y, 370);
    s.Step(16);
    EXPECT_EQ(FrameGetMouseFocus(), s.d);
}

// While the cursor is in a focus group its overrides bind the buttons: D binds button 11
// to key 500 in place of 183. The mapping broadcast marks each change; a modal frame
// suspends the focus until it dies.
TEST(FramePadCursor, AFocusGroupOverridesTheBindings) {
    CursorScene s;
    static const FrameGamepadOverride overrides[] = {{11, 500}};
    FrameSetGamepadFlags(s.d, FRAME_GAMEPAD_GROUP, 0);
    FrameSetGamepadBindings(s.d, 1, overrides);
    FrameSetKeyFocus(s.a);
    s.EnterAt(200, 400);
    s.Press(11);
    EXPECT_EQ(s.kit.Take(), "A key down 500\nA key up 500\n");
    // A modal frame takes the focus away while it lives (and the keys: 183 reaches no
    // frame); its death gives it back.
    uint32_t modal = FrameCreate(0, FRAME_STYLE_MODAL, 0, CFrameHarness::Proc(4), nullptr, nullptr);
    s.Press(11);
    FrameDestroy(modal);
    s.Press(11);
    EXPECT_EQ(s.kit.Take(), "mapping\nmapping\nA key down 500\nA key up 500\n");
    MathVec2 b = {200, 200};
    FrameGamepadSetCursorPos(&b);
    s.Step(16);
    s.Press(11);
    EXPECT_EQ(s.kit.Take(),
              "D move over 1\nD focus 0\nB focus 1\nB move over 1\nmapping\nA key down 183\nA key up 183\n");
}

// Button A clicks at the cursor; a second press less than 400 ms after the first is a
// double click, which ends the pairing.
TEST(FramePadCursor, ButtonAClicksAndDoubleClicks) {
    struct {
        uint32_t gapMs;
        bool doubleClick;
    } const cases[] = {{399, true}, {400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gapMs);
        CursorScene s;
        std::string sources;
        s.kit.Also(1, FRAME_MSG_MOUSE_DOWN, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
            uint32_t source = ((const FrameMouseMsg*)p1)->source;
            sources += (source & FRAME_POINTER_DOUBLE_CLICK) ? "2" : "1";
            EXPECT_NE(source & FRAME_POINTER_GAMEPAD, 0u);
            FrameDefProc(hdr, p1, p2);
        });
        s.EnterAt(200, 200);
        s.Press(1);
        EXPECT_EQ(s.kit.Take(), "B down 0 over 1\nB notify 5\nB up 0 over 1\n");
        s.Step(c.gapMs);
        s.Press(1);
        s.Step(100);
        s.Press(1);
        EXPECT_EQ(sources, c.doubleClick ? "121" : "112");
    }
}

// The stick moves the cursor by the cube of its tilt past the dead zone, a unit a
// millisecond at full tilt; acceleration limits how fast the speed grows.
TEST(FramePadCursor, StickMotionThroughTheDeadZone) {
    struct {
        const char* name;
        float x;
        float acceleration;
        float dx;  // after one 16 ms tick
    } const cases[] = {
        {"inside the dead zone", 0.05f, 0, 0},
        {"half past the dead zone", 0.525f, 0, 0.125f * 16},
        {"full tilt", 1, 0, 16},
        {"full tilt accelerating", 1, 0.5f, 0.5f * 0.016f * 16},
        {"full tilt to the left", -1, 0, -16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CursorScene s;
        FrameGamepadSetCursorSpeed(1, c.acceleration);
        s.EnterAt(400, 300);
        s.Stick(c.x, 0);
        s.Step(16);
        EXPECT_NEAR(s.Point().x - 400, c.dx, 1e-3);
        EXPECT_FLOAT_EQ(s.Point().y, 300);
        FrameGamepadSetCursorSpeed(1, 0);
    }
}

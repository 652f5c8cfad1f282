#include "Engine/Frame/FrameTouch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Base/Rtl/Time.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameCursor.h"
#include "FrameMouseKit.h"

// Touches as the event loop delivers them: touch messages to the frames under the fingers,
// and the first unclaimed finger playing the pointer.

namespace {

class CTouchKit {
public:
    CTouchKit() {
        // The interactive context's clock, set once for the process and advanced by tests.
        static bool s_clockSet = false;
        if (!s_clockSet) TimeSetReal(TimeToFileTime(86400), 1000);
        s_clockSet = true;
        TimeUseContextClock();
    }
    ~CTouchKit() { TimeUseSystemClock(); }

    // A frame of class cls at r that logs its touch messages ("A touch down 0 over 1 up 0").
    uint32_t Make(int cls, uint32_t parent, MathRect r, uint32_t touchFlags, bool claims = false) {
        uint32_t id = m_kit.Make(cls, parent, r);
        FrameSetTouchFlags(id, touchFlags, 0);
        std::string who(1, (char)('A' + cls));
        static const char* const NAMES[] = {"cancel", "down", "move", "up"};
        for (uint32_t msg = FRAME_MSG_TOUCH_CANCEL; msg <= FRAME_MSG_TOUCH_UP; ++msg) {
            m_kit.H().Frames().On(cls, msg, [who, msg, claims](const FrameMsgHdr*, void* p1, void* p2) {
                const FrameTouchMsg* t = (const FrameTouchMsg*)p1;
                CallLogAdd(who + " touch " + NAMES[msg - FRAME_MSG_TOUCH_CANCEL] + " " + std::to_string(t->touch) +
                           " over " + std::to_string(t->over) + " up " + std::to_string(t->passedUp) + " state " +
                           std::to_string(t->touchState));
                if (msg == FRAME_MSG_TOUCH_DOWN && claims) *(uint32_t*)p2 = 1;
            });
        }
        return id;
    }
    void Touch(uint32_t eventId, uint32_t contact, float x, float y) {
        MathVec2 screen;
        FrameGetScreenSize(&screen);
        EventTouch t = {contact, x / screen.x, y / screen.y, 0, 0};
        FrameEventPost(eventId, &t, sizeof(t));
    }
    void Down(uint32_t c, float x, float y) { Touch(EVENT_TOUCH_DOWN, c, x, y); }
    void Up(uint32_t c, float x, float y) { Touch(EVENT_TOUCH_UP, c, x, y); }
    std::string Take() { return m_kit.Take(); }
    CPointerKit& Kit() { return m_kit; }

private:
    CPointerKit m_kit;
};

}  // namespace

// A frame that claims the touch gets the touch messages; the frames the pointer reaches see
// no press. An unclaimed touch plays the pointer.
TEST(FrameTouch, AClaimKeepsTheTouchFromThePointer) {
    for (bool claims : {true, false}) {
        SCOPED_TRACE(claims);
        CTouchKit t;
        t.Make(0, 0, {100, 100, 300, 300}, FRAME_TOUCH_ACCEPT, claims);
        t.Take();
        t.Down(0, 200, 200);
        t.Up(0, 200, 200);
        std::string want = claims ? "A touch down 0 over 1 up 0 state 1\nA notify 6\nA touch up 0 over 0 up 0 state 0\n"
                                  : "A touch down 0 over 1 up 0 state 1\nA notify 6\nA focus 1\nA down 0 over 1\n"
                                    "A notify 5\nA touch up 0 over 0 up 0 state 0\nA up 0 over 1\n";
        EXPECT_EQ(t.Take(), want);
        EXPECT_EQ(FrameGetInputMode(), claims ? FRAME_INPUT_MOUSE : FRAME_INPUT_TOUCH);
    }
}

// A touch on a frame without touch flags goes up to the accepting parent, marked passed up;
// unclaimed, it also plays the pointer on the child.
TEST(FrameTouch, AnUntouchableChildPassesTheTouchUp) {
    CTouchKit t;
    uint32_t parent = t.Make(0, 0, {100, 100, 400, 400}, FRAME_TOUCH_ACCEPT);
    t.Make(1, parent, {50, 50, 150, 150}, 0);
    t.Take();
    t.Down(3, 200, 200);
    EXPECT_EQ(t.Take(), "B focus 1\nB down 0 over 1\nB notify 5\nA touch down 3 over 1 up 1 state 8\nA notify 6\n");
}

// A second finger on a frame that holds one and takes no more sends no touch message; it
// plays the pointer only while no other touch does.
TEST(FrameTouch, ASecondFingerOnASingleTouchFrame) {
    for (bool firstClaims : {true, false}) {
        SCOPED_TRACE(firstClaims);
        CTouchKit t;
        t.Make(0, 0, {100, 100, 300, 300}, FRAME_TOUCH_ACCEPT, firstClaims);
        t.Down(0, 150, 150);
        t.Take();
        t.Down(1, 250, 250);
        EXPECT_EQ(t.Take(), firstClaims ? "A focus 1\nA down 0 over 1\nA notify 5\n" : "");
    }
}

// Two taps of the same index less than 500 ms apart make a double click of the pointer.
TEST(FrameTouch, TwoQuickTapsAreADoubleClick) {
    struct {
        uint32_t gapMs;
        uint32_t secondIndex;
        bool doubleClick;
    } const cases[] = {{499, 0, true}, {500, 0, false}, {100, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gapMs);
        CTouchKit t;
        uint32_t a = t.Kit().Make(0, 0, {100, 100, 300, 300});
        uint32_t source = 0;
        t.Kit().Also(0, FRAME_MSG_MOUSE_DOWN, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
            source = ((const FrameMouseMsg*)p1)->source;
            FrameDefProc(hdr, p1, p2);
        });
        t.Down(0, 200, 200);
        t.Up(0, 200, 200);
        TimeAdvance(c.gapMs);
        t.Down(c.secondIndex, 200, 200);
        EXPECT_EQ((source & FRAME_POINTER_DOUBLE_CLICK) != 0, c.doubleClick);
        EXPECT_NE(source & FRAME_POINTER_TOUCH, 0u);
        (void)a;
    }
}

// A frame that dies holding two touches is sent both ups first.
TEST(FrameTouch, ADyingFrameIsToldOfItsTouches) {
    CTouchKit t;
    uint32_t a = t.Make(0, 0, {100, 100, 300, 300}, FRAME_TOUCH_ACCEPT | FRAME_TOUCH_MULTI, true);
    t.Down(0, 150, 150);
    t.Down(1, 250, 250);
    t.Take();
    FrameDestroy(a);
    // After the destroying notification (3), while its classes still listen.
    EXPECT_EQ(t.Take(), "A notify 3\nA touch up 0 over 0 up 0 state 2\nA touch up 1 over 0 up 0 state 0\n");
    t.Up(0, 150, 150);  // nothing holds it any more
    EXPECT_EQ(t.Take(), "");
}

// A press outside every popup deactivates the top popup and activates nothing, whether the
// mouse makes it or a touch (one a frame claims, and one that plays the pointer, which may
// pass the word on twice); the root behind every window counts as outside too.
TEST(FrameTouch, APressOutsideEveryPopupDeactivatesTheTopOne) {
    enum Input { MOUSE, TOUCH_CLAIMED, TOUCH_POINTER };
    struct {
        const char* what;
        Input input;
        float x, y;  // where the press lands
    } const cases[] = {
        {"mouse on a frame", MOUSE, 100, 100},
        {"claimed touch on a frame", TOUCH_CLAIMED, 100, 100},
        {"touch playing the pointer", TOUCH_POINTER, 100, 100},
        {"mouse on the root", MOUSE, 250, 250},
        {"touch on the root", TOUCH_POINTER, 250, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTouchKit t;
        t.Make(0, 0, {0, 0, 200, 200}, FRAME_TOUCH_ACCEPT, c.input == TOUCH_CLAIMED);
        t.Kit().Make(1, 0, {300, 300, 400, 400}, FRAME_STYLE_POPUP);
        std::string activations;
        t.Kit().H().Frames().On(1, FRAME_MSG_ACTIVATE, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
            activations += std::to_string((uintptr_t)p1);
            FrameDefProc(hdr, p1, p2);
        });
        if (c.input == MOUSE) {
            t.Kit().Click(c.x, c.y);
        } else {
            t.Down(0, c.x, c.y);
            t.Up(0, c.x, c.y);
        }
        EXPECT_FALSE(activations.empty());
        EXPECT_EQ(activations.find('1'), std::string::npos) << activations;
    }
}

// A touch that plays the pointer hides the mouse arrow, with one hide however many taps
// follow; the next use of the mouse shows it again. A claimed touch leaves it alone.
TEST(FrameTouch, APointerTouchHidesTheArrowUntilTheMouseIsUsed) {
    CTouchKit t;
    t.Make(0, 0, {0, 0, 200, 200}, FRAME_TOUCH_ACCEPT, true);
    t.Kit().Make(1, 0, {300, 300, 400, 400});
    t.Down(0, 100, 100);
    t.Up(0, 100, 100);
    EXPECT_TRUE(FrameIsCursorShown()) << "claimed";
    for (int tap = 0; tap < 2; ++tap) {
        t.Down(0, 350, 350);
        t.Up(0, 350, 350);
        EXPECT_FALSE(FrameIsCursorShown()) << tap;
    }
    t.Kit().Move(350, 350);
    EXPECT_TRUE(FrameIsCursorShown());
}

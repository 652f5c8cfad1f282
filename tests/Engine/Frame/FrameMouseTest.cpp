/*
 * Drives the pointer code with simulated moves, presses, wheel turns and drags, and compares what
 * the frames hear with an exact text. The kit turns each action into an event, the frames' classes
 * write a line per message they hear, and Take hands back the lines since the last Take. Tables
 * pair a short script with the expected log, so order counts as much as content. Later tests cover
 * focus broadcasts, the nearest-frame search, ephemeral frames and drag and drop, reading frame
 * ids and message fields where the log says too little.
 */
#include "Engine/Frame/FrameMouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "FrameMouseKit.h"
#include "support/FrameHarness.h"

// The pointer as a player drives it: events of the event loop through the frame system's
// driver, frames placed by layout passes, and what each frame's classes hear.

namespace {

// A and B overlap on {300..400} x {300..400}; B, made later, is drawn on top.
struct Scene {
    // Must stay the first member: a and b are initialised in declaration order, and both call into
    // the kit.
    CPointerKit kit;
    uint32_t a = kit.Make(0, 0, {100, 100, 400, 400});
    uint32_t b = kit.Make(1, 0, {300, 300, 600, 600});
};

// One scripted run on a new scene. The want text must match in full, so a message too many fails
// the case just like a missing one.
struct ClickCase {
    const char* name;
    std::function<void(Scene&)> script;
    const char* want;
};

// How to read the logs: the letter is the class number given to Make (0 is A, 1 is B, 2 is C), the
// number after down or up is the button, with 0 for left and 2 for right, and the one after over
// tells whether the pointer was on the frame that hears the message.
const ClickCase CLICK_CASES[] = {
    {"a click goes to the top frame under the pointer, which takes the focus",
     [](Scene& s) {
         s.kit.Move(350, 350);
         s.kit.Click(350, 350);
         s.kit.Move(150, 150);
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 5\nB up 0 over 1\n"
     "B focus 0\nA focus 1\nA move over 1\n"},
    {"press, move out, release: the pressed frame keeps the pointer and hears over 0",
     [](Scene& s) {
         s.kit.Move(350, 350);
         s.kit.Press(FRAME_BUTTON_LEFT, 350, 350);
         s.kit.Move(150, 150);
         // The release lies on A, yet the log ends without A taking the focus: the up goes to B,
         // which held the button, with over 0.
         s.kit.Release(FRAME_BUTTON_LEFT, 150, 150);
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 5\nB move over 0\nB up 0 over 0\n"},
    {"a frame without hover gets the focus only by a press of its button",
     [](Scene& s) {
         // Without hover on B, a move at (350, 350) passes through to A below it. The press there
         // still finds B, and the move to (351, 351) gives the focus back to A.
         FrameSetMouseFlags(s.b, 0, FRAME_MOUSE_HOVER);
         s.kit.Move(350, 350);
         s.kit.Click(350, 350);
         s.kit.Move(351, 351);
     },
     "A focus 1\nA move over 1\n"
     "A focus 0\nB focus 1\nB down 0 over 1\nB notify 5\nB up 0 over 1\n"
     "B focus 0\nA focus 1\nA move over 1\n"},
    {"a second button keeps the focus; moves reach the holder once",
     [](Scene& s) {
         FrameSetMouseFlags(s.a, FRAME_MOUSE_RIGHT, 0);
         s.kit.Move(350, 350);
         s.kit.Press(FRAME_BUTTON_LEFT, 350, 350);
         // (150, 150) is on A, which takes the right button here, but B still holds the left one
         // and so hears this press as well.
         s.kit.Press(FRAME_BUTTON_RIGHT, 150, 150);
         // B holds two buttons by now; the log must show one move line, not one per button.
         s.kit.Move(160, 160);
         s.kit.Release(FRAME_BUTTON_RIGHT, 160, 160);
         s.kit.Release(FRAME_BUTTON_LEFT, 350, 350);
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 5\nB down 2 over 1\nB notify 5\nB move over 0\n"
     "B up 2 over 0\nB up 0 over 1\n"},
    {"a disabled frame counts as none",
     [](Scene& s) {
         // A also covers (350, 350), but the empty log shows that the search does not fall through
         // a disabled B to the frame below.
         FrameEnable(s.b, false);
         s.kit.Move(350, 350);
         s.kit.Click(350, 350);
     },
     ""},
    {"disabling a frame that holds a button releases it",
     [](Scene& s) {
         s.kit.Move(350, 350);
         s.kit.Press(FRAME_BUTTON_LEFT, 350, 350);
         // The up comes from this call, with over 0 although the pointer has not moved, and before
         // the loss of focus. The release that follows must add no second up.
         FrameEnable(s.b, false);
         s.kit.Release(FRAME_BUTTON_LEFT, 350, 350);
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 5\nB up 0 over 0\nB focus 0\n"},
    {"nothing below a modal frame is found, even away from it",
     [](Scene& s) {
         s.kit.Make(2, 0, {700, 100, 750, 150}, FRAME_STYLE_MODAL);
         s.kit.Move(150, 150);
         // This point is on both A and B, yet neither hears the click while C is modal. The first
         // lines appear when the pointer gets to C itself.
         s.kit.Click(350, 350);
         s.kit.Move(720, 120);
     },
     "C focus 1\nC move over 1\n"},
    {"the wheel goes to the frame under the last move, not to the focus",
     [](Scene& s) {
         uint32_t c = s.kit.Make(2, 0, {700, 100, 800, 200});
         FrameSetMouseFlags(s.b, FRAME_MOUSE_WHEEL, 0);
         FrameSetMouseFlags(c, FRAME_MOUSE_WHEEL, 0);
         s.kit.Move(350, 350);
         s.kit.Press(FRAME_BUTTON_LEFT, 350, 350);
         // B keeps the focus through its held button and hears this move with over 0, while the
         // wheel turn after it goes to C, the frame at (750, 150).
         s.kit.Move(750, 150);
         s.kit.Wheel(240.0f);
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 5\nB move over 0\nC wheel 240\n"},
    {"a frame hidden under the pointer is left at the next frame",
     [](Scene& s) {
         s.kit.Move(350, 350);
         FrameShow(s.b, false);
         // No pointer event follows the hide, so running a frame has to be enough to find A at the
         // resting point.
         s.kit.H().Run(16);
     },
     "B focus 1\nB move over 1\nB focus 0\nA focus 1\nA move over 1\n"},
    {"a change of input mode lets every held button go",
     [](Scene& s) {
         s.kit.Move(350, 350);
         s.kit.Press(FRAME_BUTTON_LEFT, 350, 350);
         FrMouseSetInputMode(FRAME_INPUT_TOUCH);
         s.kit.Release(FRAME_BUTTON_LEFT, 350, 350);  // outside the mouse mode: dropped
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 5\nB up 0 over 1\n"},
    {"a frame that dies taking the press is not notified and leaves the focus",
     [](Scene& s) {
         // B destroys itself inside its own handler, so the code that sent the press must cope
         // with a frame that is gone on return. The log then has no notify 5, no up and no focus 0
         // for B; A takes the focus next.
         s.kit.Also(1, FRAME_MSG_MOUSE_DOWN, [](const FrameMsgHdr* hdr, void*, void*) { FrameDestroy(hdr->frameId); });
         s.kit.Move(350, 350);
         s.kit.Click(350, 350);
         s.kit.Move(351, 351);
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 3\nA focus 1\nA move over 1\n"},
    {"a second press of a held button (its release lost) changes nothing",
     [](Scene& s) {
         s.kit.Move(350, 350);
         s.kit.Press(FRAME_BUTTON_LEFT, 350, 350);
         // Over A this time, but neither A nor B hears a down. The release at the same point then
         // gives B one up, with over 0.
         s.kit.Press(FRAME_BUTTON_LEFT, 150, 150);
         s.kit.Release(FRAME_BUTTON_LEFT, 150, 150);
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 5\nB up 0 over 0\n"},
    {"a cancelled touch lets go without a search",
     [](Scene& s) {
         s.kit.Move(350, 350);
         s.kit.Press(FRAME_BUTTON_LEFT, 350, 350);
         // The pointer still rests on B, yet the up says over 0, where an ordinary release at this
         // point would say over 1: without a search nothing is known to be under the pointer.
         FrMouseReleaseNoSearch(FRAME_BUTTON_LEFT);
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 5\nB up 0 over 0\n"},
    {"leaving the window takes the focus away",
     [](Scene& s) {
         s.kit.Move(350, 350);
         FrameEventPost(EVENT_MOUSE_LEAVE, nullptr, 0);
     },
     "B focus 1\nB move over 1\nB focus 0\n"},
    {"the extra buttons are keys, for the key focus",
     [](Scene& s) {
         // The key focus is put on A while the pointer goes to B, so the log can tell the two
         // apart: the mouse lines name B, the key lines A.
         FrameSetKeyFocus(s.a);
         s.kit.Move(350, 350);
         s.kit.Press(FRAME_BUTTON_X1, 350, 350);
         s.kit.Release(FRAME_BUTTON_X1, 350, 350);
         s.kit.Press(FRAME_BUTTON_X2, 350, 350);
         FrMouseSetInputMode(FRAME_INPUT_GAMEPAD);  // lets it go
     },
     "B focus 1\nB move over 1\nA key down 110\nA key up 110\nA key down 111\nA key up 111\n"},
    {"relative motion reaches the frames holding a button, and only them",
     [](Scene& s) {
         s.kit.Move(350, 350);
         s.kit.Press(FRAME_BUTTON_LEFT, 350, 350);
         // Asked for while the left button is down; the motion after it reaches B as a look line
         // instead of a move.
         EXPECT_EQ(FrameBeginMouseLook(FRAME_BUTTON_LEFT), 1);
         s.kit.Look(0.01f, 0.0f);
         s.kit.Release(FRAME_BUTTON_LEFT, 350, 350);
         s.kit.Look(0.01f, 0.0f);  // nobody holds a button: dropped
     },
     "B focus 1\nB move over 1\nB down 0 over 1\nB notify 5\nB look over 0\nB up 0 over 1\n"},
};

}  // namespace

TEST(FrameMouse, ClickSemantics) {
    for (const ClickCase& c : CLICK_CASES) {
        SCOPED_TRACE(c.name);
        Scene s;
        // Drops what building the scene logged, so that want begins with the script's first event.
        s.kit.Take();
        c.script(s);
        EXPECT_EQ(s.kit.Take(), c.want);
    }
}

TEST(FrameMouse, MessagesCarryTheClientPointAndTheHeldButtons) {
    Scene s;
    FrameMouseMsg seen = {};
    // Copies the whole message, since p1 is looked at again only after the handler has returned.
    // The capture by reference needs seen to outlive the press below.
    s.kit.Also(1, FRAME_MSG_MOUSE_DOWN, [&](const FrameMsgHdr*, void* p1, void*) { seen = *(FrameMouseMsg*)p1; });
    s.kit.Move(350, 340);
    // x and y differ on purpose: 350 - 300 = 50 and 340 - 300 = 40, so swapped coordinates would
    // show. The last argument marks the press as a double click.
    s.kit.Press(FRAME_BUTTON_LEFT, 350, 340, true);
    EXPECT_EQ(seen.button, (uint32_t)FRAME_BUTTON_LEFT);
    EXPECT_EQ(seen.source, FRAME_POINTER_DOUBLE_CLICK);
    EXPECT_FLOAT_EQ(seen.x, 50.0f);  // from B's client corner {300, 300}
    EXPECT_FLOAT_EQ(seen.y, 40.0f);
    // The state already counts the button whose press is being reported.
    EXPECT_EQ(seen.buttonState, 1u);
    EXPECT_EQ(FrameGetMouseFocus(), s.b);
    EXPECT_TRUE(FrameHasMouseFocus(s.b));
    EXPECT_FALSE(FrameHasMouseFocus(s.a));
}

namespace {
// Static because the frame procedure is a plain function and can't capture a local. It keeps the
// last broadcast heard.
FrameMouseFocusMsg s_changed;
void FocusListener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MOUSE_FOCUS_CHANGED) s_changed = *(FrameMouseFocusMsg*)p1;
    FrameDefProc(hdr, p1, p2);
}
}  // namespace

TEST(FrameMouse, AFocusChangeIsBroadcastWithTheOldFocusWhileItLives) {
    Scene s;
    // The listener is hidden and never under the pointer; the broadcast reaches it through the
    // subscription alone.
    uint32_t listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, FocusListener, nullptr, nullptr);
    FrameSubscribeMsg(listener, FRAME_MSG_MOUSE_FOCUS_CHANGED);
    s.kit.Move(350, 350);
    EXPECT_EQ(s_changed.newFocus, s.b);
    EXPECT_EQ(s_changed.oldFocus, 0u);
    s.kit.Move(150, 150);
    EXPECT_EQ(s_changed.newFocus, s.a);
    EXPECT_EQ(s_changed.oldFocus, s.b);
    FrameDestroy(s.a);
    EXPECT_EQ(s_changed.newFocus, 0u);
    EXPECT_EQ(s_changed.oldFocus, s.a);  // its id still names it while it goes
}

// Distances are measured to the frame's rectangle. At (405, 200) A's right edge is 5 away and B's
// top edge 100, outside the radius of 10. At (405, 295) A and B are both 5 away, and B wins by
// being drawn on top. At (205, 175) the point is inside A, yet the inner frame 5 away is chosen.
TEST(FrameMouse, TheGamepadCursorFindsTheNearestFrame) {
    struct NearCase {
        const char* name;
        MathVec2 point;
        float radius;
        int want;  // 0 A, 1 B, 2 C (inside A), -1 the root
    };
    const NearCase cases[] = {
        {"inside two: the one drawn on top", {350, 350}, 10, 1},
        {"near one only", {405, 200}, 10, 0},
        {"as near to two: the one drawn on top", {405, 295}, 10, 1},
        {"a frame drawn below that contains the best is passed over", {205, 175}, 10, 2},
        {"too far from every window: the root", {700, 100}, 10, -1},
    };
    for (const NearCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        uint32_t inner = s.kit.Make(2, s.a, {50, 50, 100, 100});  // {150..200} on the screen
        uint32_t ids[3] = {s.a, s.b, inner};
        int32_t element = 0;
        Frame* found = IFrame::FrameFindNearPoint(&c.point, c.radius, FRAME_MOUSE_HOVER, &element);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(element, 1);
        // A want of -1 stands for the root, whose id is 1; the others index the ids array.
        EXPECT_EQ(found->msg.m_id, c.want < 0 ? 1u : ids[c.want]);
    }
}

TEST(FrameMouse, EphemeralFramesCloseOnAPressOutsideOrEscape) {
    struct EphemeralCase {
        const char* name;
        // The press cases use the comma operator to drop the click's result and return true, so
        // one check on the answer serves the whole table.
        std::function<bool(Scene&, uint32_t eph)> act;  // returns what Escape answered, else true
        bool kept;
    };
    const EphemeralCase cases[] = {
        {"a press on it", [](Scene& s, uint32_t) { return s.kit.Click(130, 130), true; }, true},
        {"a press on its parent", [](Scene& s, uint32_t) { return s.kit.Click(250, 250), true; }, true},
        {"a press on another frame", [](Scene& s, uint32_t) { return s.kit.Click(550, 550), true; }, false},
        {"a press on nothing", [](Scene& s, uint32_t) { return s.kit.Click(900, 50), true; }, false},
        {"Escape", [](Scene&, uint32_t) { return FrMouseOnEscape(); }, false},
        {"a new one elsewhere",
         [](Scene& s, uint32_t) {
             return s.kit.Make(3, s.b, {0, 0, 10, 10}, FRAME_STYLE_EPHEMERAL) != 0;
         },
         false},
        {"a new one inside it",
         [](Scene& s, uint32_t eph) {
             return s.kit.Make(3, eph, {0, 0, 10, 10}, FRAME_STYLE_EPHEMERAL) != 0;
         },
         true},
    };
    for (const EphemeralCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // Placed in A's client space, so it covers {110..160} on the screen: (130, 130) hits it,
        // (250, 250) hits A beside it, (550, 550) hits B alone.
        uint32_t eph = s.kit.Make(2, s.a, {10, 10, 60, 60}, FRAME_STYLE_EPHEMERAL);
        EXPECT_TRUE(c.act(s, eph));
        EXPECT_EQ(FrameIsValid(eph), c.kept ? 1u : 0u);
    }
    // Without a drag or an open ephemeral frame, Escape goes on to the keys.
    Scene s;
    EXPECT_FALSE(FrMouseOnEscape());
}

// Opening the inner frame must not close the outer one, its parent. Each Escape then closes one
// frame, the innermost first, and answers true because it was used up.
TEST(FrameMouse, ClosingTheInnerEphemeralFrameLeavesTheOuterOneOpen) {
    Scene s;
    uint32_t outer = s.kit.Make(2, s.a, {10, 10, 200, 200}, FRAME_STYLE_EPHEMERAL);
    uint32_t inner = s.kit.Make(3, outer, {0, 0, 10, 10}, FRAME_STYLE_EPHEMERAL);
    EXPECT_TRUE(FrMouseOnEscape());
    EXPECT_FALSE(FrameIsValid(inner));
    EXPECT_TRUE(FrameIsValid(outer));
    EXPECT_TRUE(FrMouseOnEscape());
    EXPECT_FALSE(FrameIsValid(outer));
}

namespace {

// S at {100..200}, T at {300..400} taking drops; the pointer rests on S and S starts a drag
// with value 7 when pressed.
struct DragScene : Scene {
    // Read by the handler below when the press arrives, not when the scene is built, so a test may
    // set flags, data and bytes any time before it presses.
    uint32_t flags = 0;
    const void* data = nullptr;
    uint32_t bytes = 0;
    DragScene() {
        FrameSetMouseFlags(b, FRAME_MOUSE_DROP, 0);
        // Captures this, so the scene must stay where it was built; a copy would leave the handler
        // reading the old object.
        kit.Also(0, FRAME_MSG_MOUSE_DOWN, [this](const FrameMsgHdr* hdr, void*, void*) {
            FrameBeginDrag(hdr->frameId, FRAME_BUTTON_LEFT, flags, 7, data, bytes);
        });
        // Gives A the focus ahead of time and clears the log, so the tests' logs start at the
        // press.
        kit.Move(150, 150);
        kit.Take();
    }
};

}  // namespace

// The drag starts inside A's press handler, so its first drag move comes before A's notify. B's
// answer to drag over is passed to the source as the number in drag move. The release asks B once
// more: 5 gives a drop with value 7 and answer 5, while 0 gives no drop and ends the drag with 0.
TEST(FrameMouse, DragAndDrop) {
    struct DropCase {
        const char* name;
        int32_t accept;
        uint32_t flags;
        const char* want;
    };
    const DropCase cases[] = {
        {"an accepted drop", 5, 0,
         "A down 0 over 1\nA drag move 0\nA notify 5\nB target 1\nB drag over\nA drag move 5\n"
         "B drag over\nB drop 7 5\nA drag end 5\nB target 0\nA up 0 over 0\n"},
        {"a refused drop", 0, 0,
         "A down 0 over 1\nA drag move 0\nA notify 5\nB target 1\nB drag over\nA drag move 0\n"
         "B drag over\nA drag end 0\nB target 0\nA up 0 over 0\n"},
        // The release keeps the drag; the next press drops and is used up by it.
        {"a drag that ends at the next press", 5, FRAME_DRAG_END_ON_PRESS,
         "A down 0 over 1\nA drag move 0\nA notify 5\nB target 1\nB drag over\nA drag move 5\n"
         "A up 0 over 0\nB drag over\nA drag move 5\nB drag over\nB drop 7 5\nA drag end 5\nB target 0\n"},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        DragScene s;
        s.flags = c.flags;
        s.kit.Accept(1, c.accept);
        s.kit.Press(FRAME_BUTTON_LEFT, 150, 150);
        s.kit.Move(350, 350);
        s.kit.Release(FRAME_BUTTON_LEFT, 350, 350);
        // Here the release has only sent A its up, and the drag is still running; the second press
        // is what drops, and B hears no down for it.
        if (c.flags) {
            s.kit.Move(351, 351);
            s.kit.Press(FRAME_BUTTON_LEFT, 351, 351);
        }
        EXPECT_EQ(s.kit.Take(), c.want);
        EXPECT_EQ(FrameGetDragSource(), 0u);
        EXPECT_EQ(FrameGetDragTarget(), 0u);
    }
}

TEST(FrameMouse, ADragStartsAtOnceOverTheFrameUnderThePointer) {
    Scene s;
    FrameSetMouseFlags(s.b, FRAME_MOUSE_DROP, 0);
    s.kit.Move(350, 350);
    s.kit.Take();
    // Called outside any handler with no button pressed, and with a source that is not under the
    // pointer.
    FrameBeginDrag(s.a, FRAME_BUTTON_LEFT, 0, 1, nullptr, 0);
    // The source takes the mouse focus; the first drop question goes out before the return.
    EXPECT_EQ(s.kit.Take(), "B focus 0\nA focus 1\nB target 1\nB drag over\nA drag move 0\n");
    EXPECT_EQ(FrameGetDragSource(), s.a);
    EXPECT_EQ(FrameGetDragTarget(), s.b);
    // A new drag ends the running one with result 0 first.
    FrameBeginDrag(s.a, FRAME_BUTTON_LEFT, 0, 2, nullptr, 0);
    EXPECT_EQ(s.kit.Take(), "A drag end 0\nB target 0\nB target 1\nB drag over\nA drag move 0\n");
    // Escape is used up by the running drag and ends it with result 0, as a new drag does.
    EXPECT_TRUE(FrMouseOnEscape());
    EXPECT_EQ(s.kit.Take(), "A drag end 0\nB target 0\n");
    FrameCancelDrag();  // none running: nothing
    EXPECT_EQ(s.kit.Take(), "");
}

TEST(FrameMouse, DragDataGivenWithItsSizeIsTheDragsOwnCopy) {
    DragScene s;
    char data[8] = "payload";
    s.data = data;
    s.bytes = sizeof(data);
    const void* seen = nullptr;
    std::string text;
    s.kit.Accept(1, 1);
    s.kit.Also(1, FRAME_MSG_DROP, [&](const FrameMsgHdr*, void* p1, void*) {
        // The pointer is kept just to compare addresses later; the text is copied while the drop
        // message is being handled.
        seen = ((const FrameDragMsg*)p1)->data;
        text = (const char*)seen;
    });
    s.kit.Press(FRAME_BUTTON_LEFT, 150, 150);
    // Overwrites the caller's buffer after the press has begun the drag and before the drop. Both
    // words are 7 letters and a terminator, which fills the 8 bytes exactly.
    memcpy(data, "changed", 8);
    s.kit.Move(350, 350);
    s.kit.Release(FRAME_BUTTON_LEFT, 350, 350);
    EXPECT_NE(seen, (const void*)data);
    EXPECT_EQ(text, "payload");
}

TEST(FrameMouse, AFrameThatDiesLeavesTheDragAndItsButtons) {
    DragScene s;
    s.kit.Press(FRAME_BUTTON_LEFT, 150, 150);
    s.kit.Move(350, 350);
    s.kit.Take();
    // The target goes first, to show that the drag outlives it with no target; the source's death
    // then ends the drag.
    FrameDestroy(s.b);  // the target
    EXPECT_EQ(FrameGetDragTarget(), 0u);
    EXPECT_EQ(FrameGetDragSource(), s.a);
    FrameDestroy(s.a);  // the source, holding the button
    EXPECT_EQ(FrameGetDragSource(), 0u);
    EXPECT_EQ(FrameGetMouseFocus(), 0u);
    s.kit.Take();
    // The button was held by a frame that is gone, so its release must reach nobody.
    s.kit.Release(FRAME_BUTTON_LEFT, 350, 350);
    EXPECT_EQ(s.kit.Take(), "");
}

// EXPECT_DEATH runs its statement in a child process, so the scene here stays usable for the next
// check. The second call passes a valid source so that the missing data is what stops it. The bars
// are escaped because the text is a regular expression.
TEST(FrameMouse, MisuseIsFatal) {
    Scene s;
    EXPECT_DEATH(FrameBeginDrag(0, 0, 0, 0, nullptr, 0), "sourceFrameId");
    EXPECT_DEATH(FrameBeginDrag(s.a, 0, 0, 0, nullptr, 4), "!bytes \\|\\| data");
    EXPECT_DEATH(FrameSetMouseFlags(0, 0, 0), "frameId");
}

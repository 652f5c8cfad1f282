/*
 * Drives the frame record calls (create, destroy, show, enable, close) and checks the resulting
 * ids, state and message order. Each scenario but one builds its own CFrameHarness, so ids start
 * afresh: the root is 1 and the first frame made is 2. Handlers installed with On act from inside
 * a message, LogOnly narrows the log, and Take returns the log so far and empties it. Expected
 * logs spell out ids, so the order of the Make calls matters. The death tests at the end cover
 * misuse that stops the process.
 */
#include "Engine/Frame/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Frame/FrameInternal.h"
#include "support/FrameHarness.h"

namespace {

// Indices into the harness's window of test procedures. The log prints them as the letters A, B
// and C.
constexpr int A = 0, B = 1, C = 2;

// The class comes first here, and the defaults suit tests that need neither parent, style nor
// code.
uint32_t Make(int cls, uint32_t parent = 0, uint32_t style = 0, uint32_t code = 0) {
    return FrameCreate(parent, style, code, CFrameHarness::Proc(cls), nullptr, nullptr);
}

}  // namespace

// Frames 2 and 3 die in that order, yet the next id is 4 because both still wait. Once released
// they come back in reverse, 3 and then 2, and only then does the count go on to 5.
TEST(FrameRecord, RootIsOneAndDeadIdsWaitForTheNextTick) {
    CFrameHarness h;
    EXPECT_EQ(FrameIsValid(0), 0u);
    EXPECT_EQ(FrameIsValid(1), 1u);
    uint32_t a = Make(A), b = Make(A);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 3u);
    FrameDestroy(a);
    FrameDestroy(b);
    EXPECT_EQ(FrameIsValid(a), 0u);
    FrameDestroy(a);  // dead: ignored
    EXPECT_EQ(Make(A), 4u) << "an id is not reused before the next tick";
    // Does by hand what the next tick would do, since no tick runs in this test.
    IFrame::FrameReleasePendingIds();
    EXPECT_EQ(Make(A), b) << "the last released id comes first";
    EXPECT_EQ(Make(A), a);
    EXPECT_EQ(Make(A), 5u);
}

// B is based on A, which shows the direction of each message through the class chain.
// FRAME_MSG_CREATE goes from the base up (A, then B), while the self notification,
// FRAME_MSG_CREATED and FRAME_MSG_DESTROY go from B down to A. The parent hears of the child
// before FRAME_MSG_CREATED.
TEST(FrameRecord, CreateAndDestroyRunInOrder) {
    CFrameHarness h;
    h.SetBase(B, A);
    uint32_t parent = Make(C);
    // Drops what creating the parent logged, so the next log holds only the child's messages.
    h.Take();
    uint32_t child = Make(B, parent, 0, 7);
    EXPECT_EQ(h.Take(),
              "B 0 FRAME_MSG_CLASS_LOAD\n"
              "B 0 FRAME_MSG_CLASS_CREATE\n"
              "A 0 FRAME_MSG_CLASS_LOAD\n"
              "A 0 FRAME_MSG_CLASS_CREATE\n"
              "A 3 FRAME_MSG_CREATE\n"
              "B 3 FRAME_MSG_CREATE\n"
              "B 3 FRAME_MSG_NOTIFY_SELF 2 from 3\n"
              "A 3 FRAME_MSG_NOTIFY_SELF 2 from 3\n"
              "C 2 FRAME_MSG_NOTIFY 2 from 3\n"
              "B 3 FRAME_MSG_CREATED\n"
              "A 3 FRAME_MSG_CREATED\n");
    // This second child gets id 4, so the log can show which sibling goes first.
    Make(A, parent);
    h.LogOnly({FRAME_MSG_NOTIFY_SELF, FRAME_MSG_DESTROY});
    h.Take();
    // The parent's self notification comes before its children are touched, but its
    // FRAME_MSG_DESTROY comes after both subtrees are finished.
    FrameDestroy(parent);
    EXPECT_EQ(h.Take(),
              "C 2 FRAME_MSG_NOTIFY_SELF 3 from 2\n"
              "A 4 FRAME_MSG_NOTIFY_SELF 3 from 4\n"
              "A 4 FRAME_MSG_DESTROY\n"
              "B 3 FRAME_MSG_NOTIFY_SELF 3 from 3\n"
              "A 3 FRAME_MSG_NOTIFY_SELF 3 from 3\n"
              "B 3 FRAME_MSG_DESTROY\n"
              "A 3 FRAME_MSG_DESTROY\n"
              "C 2 FRAME_MSG_DESTROY\n")
        << "children last first, classes from the top down";
    EXPECT_EQ(FrameIsValid(child), 0u);
}

TEST(FrameRecord, StyleHiddenHoldsBeforeTheFirstCreate) {
    CFrameHarness h;
    // Starts as true so that the test also fails if the create handler never runs.
    bool shownInCreate = true;
    h.On(A, FRAME_MSG_CREATE,
         [&](const FrameMsgHdr* hdr, void*, void*) { shownInCreate = FrameIsShown(hdr->frameId); });
    h.LogOnly({FRAME_MSG_SHOW});
    uint32_t f = Make(A, 0, FRAME_STYLE_HIDDEN | FRAME_STYLE_DISABLED);
    EXPECT_FALSE(shownInCreate);
    EXPECT_FALSE(FrameIsEnabled(f));
    EXPECT_EQ(h.Take(), "");
}

// Whether FrameShow / FrameEnable with `on` sends its message, from either start state.
struct ToggleCase {
    // Stands for hidden in the show half of the test and for disabled in the enable half.
    bool startOff;
    bool on;
    bool sends;
};
// A message is due exactly when startOff equals on: starting off and turning on, or starting on
// and turning off.
constexpr ToggleCase TOGGLE_CASES[] = {
    {false, true, false},
    {false, false, true},
    {true, false, false},
    {true, true, true},
};

TEST(FrameRecord, ShowAndEnableSendOnlyOnChange) {
    for (const ToggleCase& c : TOGGLE_CASES) {
        SCOPED_TRACE(testing::Message() << "start off " << c.startOff << ", on " << c.on);
        CFrameHarness h;
        for (uint32_t msg : {(uint32_t)FRAME_MSG_SHOW, (uint32_t)FRAME_MSG_ENABLE}) {
            // The message id is captured by value because the handler runs after this loop has
            // ended.
            h.On(A, msg, [msg](const FrameMsgHdr* hdr, void* p1, void*) {
                // The state is stored before the message goes out.
                bool on = msg == FRAME_MSG_SHOW ? FrameIsShown(hdr->frameId) : FrameIsEnabled(hdr->frameId);
                EXPECT_EQ(on, (uintptr_t)p1 != 0);
            });
        }
        h.LogOnly({FRAME_MSG_SHOW, FRAME_MSG_ENABLE});
        // The two frames get ids 2 and 3, which the expected log names.
        uint32_t shown = Make(A, 0, c.startOff ? FRAME_STYLE_HIDDEN : 0);
        uint32_t enabled = Make(A, 0, c.startOff ? FRAME_STYLE_DISABLED : 0);
        FrameShow(shown, c.on);
        FrameEnable(enabled, c.on);
        EXPECT_EQ(h.Take(), c.sends ? "A 2 FRAME_MSG_SHOW\nA 3 FRAME_MSG_ENABLE\n" : "");
        EXPECT_EQ(FrameIsShown(shown), c.on);
        EXPECT_EQ(FrameIsEnabled(enabled), c.on);
    }
}

// The two walks treat a popup differently. Hiding outer also makes inner invisible through the
// popup, but disabling outer does not reach past it.
TEST(FrameRecord, VisibilityAndEnabledFollowTheTree) {
    CFrameHarness h;
    uint32_t outer = Make(A);
    uint32_t popup = Make(A, outer, FRAME_STYLE_POPUP);
    uint32_t inner = Make(A, popup);
    EXPECT_TRUE(FrameIsVisible(inner));
    FrameShow(outer, false);
    EXPECT_TRUE(FrameIsShown(inner));
    EXPECT_FALSE(FrameIsVisible(inner));
    FrameShow(outer, true);
    // Outer is shown again first, so the transparent state on the popup is the only thing left
    // that can make inner invisible.
    IFrame::FrameSetState(IFrame::FrameFromId(popup), FRAME_STATE_TRANSPARENT, 0, 0);
    EXPECT_FALSE(FrameIsVisible(inner));

    FrameEnable(outer, false);
    EXPECT_TRUE(FrameIsEnabledInTree(inner)) << "the popup ends the walk";
    EXPECT_FALSE(FrameIsEnabledInTree(Make(A, outer)));
    // The popup's own state still counts, because the walk ends after looking at it and not
    // before.
    FrameEnable(popup, false);
    EXPECT_FALSE(FrameIsEnabledInTree(inner));
}

TEST(FrameRecord, CloseAsksTheFrameThenItsParent) {
    struct CloseCase {
        const char* name;
        bool selfVeto, parentVeto, destroyInQuery;
        bool closed;
    };
    const CloseCase cases[] = {
        {"nobody objects", false, false, false, true},
        {"the frame vetoes", true, false, false, false},
        {"the parent vetoes", false, true, false, false},
        {"the query destroys the frame", false, false, true, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameHarness h;
        uint32_t parent = Make(B);
        uint32_t f = Make(A, parent);
        // A veto is a nonzero value written through p2. Destroying the frame here instead leaves
        // FrameClose holding an id that has died during its own query.
        h.On(A, FRAME_MSG_CLOSE_QUERY, [&](const FrameMsgHdr* hdr, void*, void* p2) {
            if (c.selfVeto) *(uint32_t*)p2 = 1;
            if (c.destroyInQuery) FrameDestroy(hdr->frameId);
        });
        // The parent gets the same question wrapped in a notification, so its veto goes through
        // the p2 inside FrameNotifyMsg and not through the handler's own p2.
        h.On(B, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
            FrameNotifyMsg* n = (FrameNotifyMsg*)p1;
            if (n->notifyId == FRAME_NOTIFY_CLOSE_QUERY && c.parentVeto) *(uint32_t*)n->p2 = 1;
        });
        h.LogOnly({FRAME_MSG_DESTROY});
        FrameClose(f);
        EXPECT_EQ(FrameIsValid(f) == 0, c.closed);
        EXPECT_EQ(h.Take(), c.closed ? "A 3 FRAME_MSG_DESTROY\n" : "") << "destroyed at most once";
    }
}

TEST(FrameRecord, ASecondDestroyDuringDestructionIsSafe) {
    // Frames: 2 (C) holds 3 (B), which holds 4 and 5 (A). The handler of frame 4 destroys
    // a frame while frame 4 is being destroyed.
    struct Case {
        const char* name;
        uint32_t msgId;    // frame 4's handler that destroys
        uint32_t inner;    // what it destroys
        uint32_t outer;    // what the test destroys
        const char* want;  // FRAME_MSG_DESTROY deliveries
    };
    // In the third case 4 is already in its FRAME_MSG_DESTROY when it destroys 3, so 5 goes next
    // and 3 last. In the fourth, 3 is already dying, so the nested call adds no delivery.
    const Case cases[] = {
        {"itself inside notify 3", FRAME_MSG_NOTIFY_SELF, 4, 4, "A 4 FRAME_MSG_DESTROY\n"},
        {"itself inside its destroy", FRAME_MSG_DESTROY, 4, 4, "A 4 FRAME_MSG_DESTROY\n"},
        {"its parent, which then waits for it", FRAME_MSG_DESTROY, 3, 4,
         "A 4 FRAME_MSG_DESTROY\nA 5 FRAME_MSG_DESTROY\nB 3 FRAME_MSG_DESTROY\n"},
        {"its dying parent", FRAME_MSG_DESTROY, 3, 2,
         "A 5 FRAME_MSG_DESTROY\nA 4 FRAME_MSG_DESTROY\nB 3 FRAME_MSG_DESTROY\nC 2 FRAME_MSG_DESTROY\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameHarness h;
        uint32_t grand = Make(C);
        uint32_t parent = Make(B, grand);
        Make(A, parent);
        Make(A, parent);
        // Installed only after all four frames exist, because creation also sends
        // FRAME_MSG_NOTIFY_SELF and would set off the first case too early.
        h.On(A, c.msgId, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
            // Frame 5 shares class A and runs this handler too, so the id check keeps the nested
            // destroy to frame 4.
            if (hdr->frameId == 4) FrameDestroy(c.inner);
            FrameDefProc(hdr, p1, p2);
        });
        h.LogOnly({FRAME_MSG_DESTROY});
        FrameDestroy(c.outer);
        EXPECT_EQ(h.Take(), c.want);
        // The subtree of the higher of the two frames is gone (4 and 5 are leaves).
        uint32_t top = std::min(c.inner, c.outer);
        // With top 4 only frame 4 is gone and its sibling 5 lives on. With top 3, frames 3 to 5
        // are gone and 2 remains; with top 2 all four are gone.
        for (uint32_t id = 2; id <= 5; ++id) EXPECT_EQ(FrameIsValid(id) == 0, id == top || (top < 4 && id > top)) << id;
    }
}

TEST(FrameRecord, DestroyChildrenGoesLastFirst) {
    CFrameHarness h;
    uint32_t parent = Make(B);
    Make(A, parent);
    Make(A, parent);
    h.LogOnly({FRAME_MSG_DESTROY});
    FrameDestroyChildren(parent);
    EXPECT_EQ(h.Take(), "A 4 FRAME_MSG_DESTROY\nA 3 FRAME_MSG_DESTROY\n");
    EXPECT_EQ(FrameIsValid(parent), 1u);
    FrameDestroyChildren(99);  // no such frame: ignored
}

// Each statement runs in a child process, so the harness is built inside it and the abort leaves
// this process untouched. GoogleTest runs suites whose names end in DeathTest before the others.
TEST(FrameRecordDeathTest, MisuseIsFatal) {
    EXPECT_DEATH(
        {
            CFrameHarness h;
            FrameShow(0, true);
        },
        "Assertion: frameId\n");
    // FrameIsValid answers 0 for a dead id, but the state readers assert on it, so callers must
    // check first.
    EXPECT_DEATH(
        {
            CFrameHarness h;
            uint32_t f = Make(A);
            FrameDestroy(f);
            FrameIsShown(f);
        },
        "Assertion: Validate\\(id\\)\n");
    // A frame may not be destroyed from its own FRAME_MSG_CREATE, as its created state is not set
    // until later.
    EXPECT_DEATH(
        {
            CFrameHarness h;
            h.On(A, FRAME_MSG_CREATE, [](const FrameMsgHdr* hdr, void*, void*) { FrameDestroy(hdr->frameId); });
            Make(A);
        },
        "Assertion: frame->state.Test\\(FRAME_STATE_CREATED\\)\n");
    EXPECT_DEATH(FrameCreate(0, 0, 0, nullptr, nullptr, nullptr), "Assertion: s_codeTable.Head\\(\\)\n");
}

/*
 * Exercises how a frame's stack of class procedures is built, messaged and taken apart. A test
 * sets bases and handlers on the harness by class index, creates a frame, sends messages and
 * compares the log, whose lines give class, frame id and message. Creation runs from the base
 * upwards, while a sent message starts at the top class and moves down. A class without a handler
 * passes the message on; one with a handler must call FrameDefProc to do so. Bases and handlers
 * must be set before the call that triggers them.
 */
#include "Engine/Frame/Frame.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameTestHooks.h"
#include "support/FrameHarness.h"

namespace {

constexpr int A = 0, B = 1, C = 2, D = 3;
// FrameSendMsg asserts msgId >= FRAME_MSG_EX, so a test's own message has to lie in that range.
// The log prints this one as msg 86.
constexpr uint32_t MSG_PING = FRAME_MSG_EX + 1;

uint32_t Make(int cls, void* createParam = nullptr) {
    return FrameCreate(0, 0, 0, CFrameHarness::Proc(cls), createParam, nullptr);
}

}  // namespace

TEST(FrameClass, ChainLoadsOnceAndCreatesFromTheBase) {
    // Each class reads its create parameter; C names A as its base with a parameter of
    // its own, B names A without one (A gets B's).
    CFrameHarness h;
    // These serve as distinct addresses; their values are never read.
    int paramOfC = 0, paramOfA = 0, paramOfB = 0;
    h.SetBase(C, A, &paramOfA);
    h.SetBase(B, A);
    std::vector<std::pair<int, void*>> created;
    for (int cls : {A, B, C})
        h.On(cls, FRAME_MSG_CREATE, [&created, cls](const FrameMsgHdr*, void* p1, void*) {
            // p1 points to the create parameter rather than being it, hence the extra dereference.
            created.push_back({cls, *(void**)p1});
        });
    h.LogOnly({FRAME_MSG_CLASS_LOAD});
    Make(C, &paramOfC);
    Make(B, &paramOfB);
    EXPECT_EQ(h.Take(), "C 0 FRAME_MSG_CLASS_LOAD\nA 0 FRAME_MSG_CLASS_LOAD\nB 0 FRAME_MSG_CLASS_LOAD\n");
    // Loading goes from the derived class to its base, creation the other way. A appears twice
    // here but loads once, because the second frame finds it loaded already.
    std::vector<std::pair<int, void*>> want = {{A, &paramOfA}, {C, &paramOfC}, {A, &paramOfB}, {B, &paramOfB}};
    EXPECT_EQ(created, want);
}

TEST(FrameClass, MessagesDuringABaseCreateReachTheBase) {
    CFrameHarness h;
    h.SetBase(B, A);
    // A's create runs before B can receive messages, so this ping logs A alone; the one sent after
    // Make goes through B and then A.
    h.On(A, FRAME_MSG_CREATE,
         [](const FrameMsgHdr* hdr, void*, void*) { FrameSendMsg(hdr->frameId, MSG_PING, nullptr, nullptr); });
    h.LogOnly({MSG_PING});
    uint32_t f = Make(B);
    FrameSendMsg(f, MSG_PING, nullptr, nullptr);
    EXPECT_EQ(h.Take(), "A 2 msg 86\nB 2 msg 86\nA 2 msg 86\n");
}

TEST(FrameClass, DefProcWalksDownToTheBaseOnly) {
    CFrameHarness h;
    h.SetBase(C, B);
    h.SetBase(B, A);
    // Starts non-zero so that the 0 expected later proves B's handler ran.
    uintptr_t seenParam = 1;
    h.On(C, FRAME_MSG_CREATE, [](const FrameMsgHdr* hdr, void*, void*) { *hdr->param = 0xC; });
    // B answers without passing on; A would log if reached.
    h.On(B, MSG_PING, [&](const FrameMsgHdr* hdr, void*, void*) { seenParam = *hdr->param; });
    h.On(B, FRAME_MSG_CREATE, [](const FrameMsgHdr* hdr, void*, void*) { FrameDefProc(hdr, nullptr, nullptr); });
    h.LogOnly({MSG_PING, FRAME_MSG_CREATE});
    uint32_t f = Make(C);
    EXPECT_EQ(h.Take(), "A 2 FRAME_MSG_CREATE\nB 2 FRAME_MSG_CREATE\nC 2 FRAME_MSG_CREATE\n")
        << "FRAME_MSG_CREATE is never passed on";
    FrameSendMsg(f, MSG_PING, nullptr, nullptr);
    EXPECT_EQ(h.Take(), "C 2 msg 86\nB 2 msg 86\n");
    EXPECT_EQ(seenParam, 0u) << "each class sees its own param word";
    // From the base, FrameDefProc has nowhere to go.
    h.On(A, MSG_PING, [](const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); });
    // Leaves A as the one class dispatch can reach: C is popped from the top, then B's entry at
    // index 1 is emptied. Emptying is allowed because B's param word is still 0.
    FramePopClass(f, 2);
    FrameSetClass(f, 1, nullptr, 0);
    FrameSendMsg(f, MSG_PING, nullptr, nullptr);
    EXPECT_EQ(h.Take(), "A 2 msg 86\n");
}

TEST(FrameClass, PushSetAndPopChangeTheStack) {
    CFrameHarness h;
    uint32_t f = Make(A);
    // Starts non-null so that reading nullptr shows D's create ran, and with no parameter.
    void* pushedParam = &h;
    h.On(D, FRAME_MSG_CREATE, [&](const FrameMsgHdr*, void* p1, void*) { pushedParam = *(void**)p1; });
    h.LogOnly({FRAME_MSG_CREATE, FRAME_MSG_DESTROY, FRAME_MSG_CLASS_LOAD, MSG_PING});
    // The result is the new entry's index: A holds 0, D gets 1.
    EXPECT_EQ(FramePushClass(f, CFrameHarness::Proc(D), 5), 1u);
    EXPECT_EQ(pushedParam, nullptr);
    h.On(D, MSG_PING, [](const FrameMsgHdr* hdr, void* p1, void* p2) {
        EXPECT_EQ(hdr->classFlags, 5u | CLASS_FLAG_DISPATCHABLE);
        EXPECT_EQ(hdr->reserved, 1u);
        FrameDefProc(hdr, p1, p2);
    });
    FrameSendMsg(f, MSG_PING, nullptr, nullptr);
    EXPECT_EQ(FrameHasClass(f, CFrameHarness::Proc(D)), 1u);
    FrameSetClass(f, 1, nullptr, 0);  // an empty entry that dispatch skips
    FrameSendMsg(f, MSG_PING, nullptr, nullptr);
    EXPECT_EQ(FrameHasClass(f, CFrameHarness::Proc(D)), 0u);
    // The emptied entry still occupies index 1 and has to be popped; D's destroy was already sent
    // when it was replaced, so none follows here.
    FramePopClass(f, 1);
    EXPECT_EQ(h.Take(),
              "D 0 FRAME_MSG_CLASS_LOAD\nD 2 FRAME_MSG_CREATE\n"
              "D 2 msg 86\nA 2 msg 86\n"
              "D 2 FRAME_MSG_DESTROY\n"
              "A 2 msg 86\n");
}

TEST(FrameClass, SubclassChangesEveryEntryOfTheProcedure) {
    CFrameHarness h;
    h.SetBase(A, B);
    uint32_t f = Make(A);
    FramePushClass(f, CFrameHarness::Proc(B), 0x3);
    // Sets 0x10 and clears 0x1 on both B entries. The pushed one goes from 0x3 to 0x12, the base
    // one from 0 to 0x10, and the ping meets the pushed one first.
    FrameSubclass(f, CFrameHarness::Proc(B), 0x10, 0x1);
    std::vector<uint32_t> flags;
    h.On(B, MSG_PING, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
        flags.push_back(hdr->classFlags & ~CLASS_FLAG_DISPATCHABLE);
        FrameDefProc(hdr, p1, p2);
    });
    FrameSendMsg(f, MSG_PING, nullptr, nullptr);
    EXPECT_EQ(flags, (std::vector<uint32_t>{0x12, 0x10}));
}

TEST(FrameClass, DuringDestructionMessagesReachTheClassesLeft) {
    CFrameHarness h;
    h.SetBase(C, B);
    h.SetBase(B, A);
    h.On(B, FRAME_MSG_DESTROY,
         [](const FrameMsgHdr* hdr, void*, void*) { FrameSendMsg(hdr->frameId, MSG_PING, nullptr, nullptr); });
    h.LogOnly({MSG_PING});
    // Classes are destroyed from the top down, so C is gone when B's handler sends its ping, while
    // B itself still receives it.
    FrameDestroy(Make(C));
    EXPECT_EQ(h.Take(), "B 2 msg 86\nA 2 msg 86\n") << "C, destroyed already, is passed over";
}

TEST(FrameClass, TheLastFrameUnloadsEveryProcedure) {
    {
        CFrameHarness h;
        Make(A);
        h.LogOnly({FRAME_MSG_CLASS_UNLOAD});
        FrameTestCoreStop();  // the root goes, and with it the last frame
        EXPECT_EQ(h.Take(), "A 0 FRAME_MSG_CLASS_UNLOAD\n");
    }
    CFrameHarness h;
    h.LogOnly({FRAME_MSG_CLASS_LOAD});
    Make(A);
    EXPECT_EQ(h.Take(), "A 0 FRAME_MSG_CLASS_LOAD\n") << "loaded again after the unload";
}

TEST(FrameClassDeathTest, MisuseIsFatal) {
    struct Case {
        const char* name;
        void (*run)(CFrameHarness& h);
        // EXPECT_DEATH matches this as a regular expression, so literal parentheses and brackets
        // are escaped.
        const char* message;
    };
    const Case cases[] = {
        {"built-in id", [](CFrameHarness&) { FrameSendMsg(Make(A), FRAME_MSG_SHOW, nullptr, nullptr); },
         "Assertion: msgId >= FRAME_MSG_EX\n"},
        {"base is itself",
         [](CFrameHarness& h) {
             h.SetBase(A, A);
             Make(A);
         },
         "Assertion: baseProc != proc\n"},
        {"pop below the top",
         [](CFrameHarness& h) {
             h.SetBase(B, A);
             // The stack is A at 0 and B at 1, so index 0 is not the last entry.
             FramePopClass(Make(B), 0);
         },
         "Assertion: index == m_classes.Count\\(\\) - 1\n"},
        {"subclass the dispatchable bit",
         [](CFrameHarness&) { FrameSubclass(Make(A), CFrameHarness::Proc(A), CLASS_FLAG_DISPATCHABLE, 0); },
         "Assertion: !\\(set & CLASS_FLAG_DISPATCHABLE\\)\n"},
        {"replace a class that kept its param",
         [](CFrameHarness& h) {
             // A non-zero param word left behind by the class is what makes FrameSetClass refuse
             // to replace it.
             h.On(A, FRAME_MSG_CREATE, [](const FrameMsgHdr* hdr, void*, void*) { *hdr->param = 1; });
             FrameSetClass(Make(A), 0, nullptr, 0);
         },
         "Assertion: !m_classes\\[index\\].param\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness is built inside the statement, so it lives in the child process that dies
        // and each case starts afresh.
        EXPECT_DEATH(
            {
                CFrameHarness h;
                c.run(h);
            },
            c.message);
    }
}

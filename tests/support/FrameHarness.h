// The headless harness of the UI tests: it starts the frame system for one test and gives
// the test recording frame classes. Each of the ten classes "A" to "J" writes every
// message it receives to the call log as "<class> <frame id> <message>" (the message by
// its name, FRAME_MSG_EX and up as "msg <number>", with the notify id for notifications),
// then runs the test's reaction for that message or, without one, passes the message on
// with FrameDefProc. A class answers FRAME_MSG_CLASS_CREATE with the base the test set.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"

constexpr int FRAME_TEST_CLASSES = 10;

using FrameTestReaction = std::function<void(const FrameMsgHdr* hdr, void* p1, void* p2)>;

// Starts the frame core (root id 1) and forgets every class setting; the destructor
// destroys every frame and empties the call log.
class CFrameHarness {
public:
    CFrameHarness();
    // startCore false: no root is made here (the frame system's start makes it, see
    // FrameDriverHarness.h); the destructor stops the core only while a root is alive.
    explicit CFrameHarness(bool startCore);
    ~CFrameHarness();
    CFrameHarness(const CFrameHarness&) = delete;
    CFrameHarness& operator=(const CFrameHarness&) = delete;

    // The procedure of class index (0 = "A").
    static FrameProc Proc(int index);
    // The base class index answers at its class creation (-1: none), with the create
    // parameter for it (null: the derived class's own).
    void SetBase(int index, int baseIndex, void* baseCreateParam = nullptr);
    // Runs in place of FrameDefProc when class index receives msgId; replaces an earlier one.
    void On(int index, uint32_t msgId, FrameTestReaction reaction);
    // From now on only these messages go to the call log (empty: all); what it held so far
    // is dropped.
    void LogOnly(std::initializer_list<uint32_t> msgIds);
    // The call log since the last call, one entry a line.
    std::string Take();
};

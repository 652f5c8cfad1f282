#include "Engine/Event/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Event/EventTestHooks.h"
#include "Engine/Event/EvtRec.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/fakes/Fakes.h"

// The event loop against a fake executive: the test runs the scheduler's idle turns itself,
// as worker 1, on a fake clock. Contexts and the quit state live once per process, so each
// test runs in a child.

namespace {

constexpr uint32_t MS_BASE = 0xFFFFFF00;  // the clock wraps while the tests run
uint64_t s_us = 1000500;                  // half-way through a millisecond

uint64_t FakeUs() { return ++s_us; }  // every read moves on, so a spin on the counter ends
uint32_t FakeMs() { return MS_BASE + (uint32_t)(s_us / 1000); }

uint32_t Turn() { return FakeExeIdleTurn(FakeMs(), 1); }

void AdvanceMs(int64_t ms) { s_us += ms * 1000; }

EventHandler s_onStart;  // what the start handler does besides adding the log handlers
uint32_t s_frameRate;
std::vector<uint32_t> s_elapsed;
std::vector<uint64_t> s_frameTimes;

void LogFrame(const EventRecord*, const void* payload) {
    s_elapsed.push_back(*(const uint32_t*)payload);
    s_frameTimes.push_back(s_us);
    CallLogAdd("Frame");
}
void LogAfterFrame(const EventRecord*, const void*) { CallLogAdd("AfterFrame"); }
void LogQuit(const EventRecord*, const void*) { CallLogAdd("Quit"); }
void LogApp(const EventRecord* event, const void* payload) {
    const uint32_t* words = (const uint32_t*)payload;
    CallLogAdd("App " + std::to_string(words[0]) + " " + std::to_string(words[1]) + " " +
               std::to_string(event->bytes - 12));
}

void Start(const EventRecord*, const void*) {
    EventAddHandler(EVENT_FRAME, LogFrame, 0);
    EventAddHandler(EVENT_AFTER_FRAME, LogAfterFrame, 0);
    EventAddHandler(EVENT_QUIT, LogQuit, 0);
    EventAddHandler(EVENT_APP, LogApp, 0);
    EventSetFrameRate(s_frameRate);
    CallLogAdd("Start");
    if (s_onStart) s_onStart(nullptr, nullptr);
}

// Creates the game context and runs its first turn, which delivers the start event.
void CreateAndStart(uint32_t frameRate, EventHandler onStart = nullptr) {
    EventTestSetClock(FakeMs, FakeUs);
    s_frameRate = frameRate;
    s_onStart = onStart;
    EventCreate(Start, 0, nullptr, nullptr);
    EXPECT_EQ(Turn(), 0u);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"ExeIdleProcAdd", "Start"}));
}

struct ElapsedCase {
    int64_t advanceMs;
    uint32_t want;
};
constexpr ElapsedCase ELAPSED_CASES[] = {
    {0, 0}, {16, 16}, {599999, 599999}, {600000, 600000}, {600001, 600000}, {0x7FFFFFFF, 600000},
};

TEST(EventLoop, FrameTicksCarryTheElapsedTimeClamped) {
    EXPECT_IN_CHILD({
        CreateAndStart(0);
        for (const ElapsedCase& c : ELAPSED_CASES) {
            SCOPED_TRACE(c.advanceMs);
            size_t frames = s_elapsed.size();
            AdvanceMs(c.advanceMs);
            Turn();
            ASSERT_EQ(s_elapsed.size(), frames + 1);
            EXPECT_EQ(s_elapsed.back(), c.want);
        }
        // A clock that went back runs no frame until it has caught up.
        size_t frames = s_elapsed.size();
        AdvanceMs(-5);
        EXPECT_EQ(Turn(), 0u);
        EXPECT_EQ(s_elapsed.size(), frames);
        AdvanceMs(8);
        Turn();
        EXPECT_EQ(s_elapsed.back(), 3u);
    });
}

TEST(EventLoop, EachIdleCallRunsTheContextOnce) {
    EXPECT_IN_CHILD({
        CreateAndStart(0);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Turn(), 0u);  // never hands the game thread a wait
        EXPECT_EQ(s_elapsed.size(), 5u);
    });
}

TEST(EventLoop, OnlyTheBoundWorkerRunsTheGameContext) {
    EXPECT_IN_CHILD({
        CreateAndStart(0);
        EXPECT_EQ(FakeExeIdleTurn(FakeMs(), 2), 1u);  // another worker waits 1 ms and retries
        EXPECT_TRUE(s_elapsed.empty());
        Turn();
        EXPECT_EQ(s_elapsed.size(), 1u);
    });
}

TEST(EventLoop, PacedFramesKeepTheFramePeriod) {
    EXPECT_IN_CHILD({
        CreateAndStart(100);  // a period of 10000 us
        uint64_t start = s_us;
        for (int step = 0; step < 20000; ++step) {  // two seconds in steps of 100 us
            s_us += 100;
            EXPECT_EQ(Turn(), 0u);
        }
        // The spins at the ends of the frames move the fake counter on too.
        double periods = (double)(s_us - start) / 10000;
        EXPECT_NEAR((double)s_frameTimes.size(), periods, 1.0);
        for (size_t i = 2; i < s_frameTimes.size(); ++i) {
            int64_t spacing = (int64_t)(s_frameTimes[i] - s_frameTimes[i - 1]);
            EXPECT_NEAR(spacing, 10000, 50) << "frame " << i;
        }
    });
}

TEST(EventLoop, QuitEndsTheContextAndSignalsTheQuitEvent) {
    EXPECT_IN_CHILD({
        CreateAndStart(0);
        EventSetExitCallback([] { CallLogAdd("ExitCallback"); });
        Turn();
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Frame", "AfterFrame"}));
        EventQuit();  // as the signal thread does
        EXPECT_TRUE(CallLogTake().empty());
        Turn();
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Quit", "ExitCallback", "ExeIdleProcRemove", "IoQuit"}));
        EXPECT_FALSE(FakeExeHasIdleProcs());
    });
}

TEST(EventLoop, QuitWithoutAContextSignalsAtOnceAndALaterContextEndsAtOnce) {
    EXPECT_IN_CHILD({
        EventQuit();
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"IoQuit"}));
        EventCreate(Start, 0, nullptr, nullptr);
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"ExeIdleProcAdd", "ExeIdleProcRemove", "IoQuit"}));
    });
}

void QuitOnSecondFrame(const EventRecord*, const void*) {
    static int frames;
    uint32_t data = 0xABCD;
    if (++frames == 1) {
        EXPECT_TRUE(EventPost(EventContextGetActive(), 3, 7, &data, sizeof(data)));
        return;
    }
    EventContextQuit();
    EXPECT_FALSE(EventPost(EventContextGetActive(), 3, 8, &data, sizeof(data)));
}

TEST(EventLoop, TheQueueClosesWithTheQuitEvent) {
    EXPECT_IN_CHILD({
        CreateAndStart(0, [](const EventRecord*, const void*) { EventAddHandler(EVENT_FRAME, QuitOnSecondFrame, 1); });
        Turn();
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Frame", "App 7 3 4", "AfterFrame"}));
        Turn();
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Frame", "Quit", "ExeIdleProcRemove", "IoQuit"}));
    });
}

void LogTimer(const EventRecord* event, const void* payload) {
    const EventTimerPayload* timer = (const EventTimerPayload*)payload;
    EXPECT_EQ(event->id, (uint32_t)EVENT_TIMER);
    CallLogAdd("Timer " + std::to_string(timer->param));
    if (timer->param == 1) EventTimerAdd(0.0004f, LogTimer, 2);  // under a millisecond: due now
}

void AddTimersOnFirstFrame(const EventRecord*, const void*) {
    EventRemoveHandler(EVENT_FRAME, AddTimersOnFirstFrame);
    EventTimerAdd(0, LogTimer, 1);
    EventTimerAdd(0.016f, LogTimer, 3);
    EventTimerAdd(0.016f, LogTimer, 4);
    EventTimerRemove(LogTimer, 5);  // no timer has this param
    EventTimerRemove(LogTimer, 4);
}

TEST(EventLoop, TimersRunBeforeTheAfterFrameTick) {
    EXPECT_IN_CHILD({
        CreateAndStart(0,
                       [](const EventRecord*, const void*) { EventAddHandler(EVENT_FRAME, AddTimersOnFirstFrame, 1); });
        AdvanceMs(10);
        Turn();
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Frame", "Timer 1", "Timer 2", "AfterFrame"}));
        AdvanceMs(10);
        Turn();
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Frame", "AfterFrame"}));
        AdvanceMs(6);
        Turn();
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Frame", "Timer 3", "AfterFrame"}));
    });
}

// Handlers of one id: descending priority, equal ones in the order added; a handler added
// behind the running one runs in the same dispatch, one added in front waits for the next;
// a handler that sets the stop flag ends the dispatch.
void HandlerD(const EventRecord*, const void*) { CallLogAdd("D"); }
void HandlerE(const EventRecord*, const void*) { CallLogAdd("E"); }
void HandlerA(const EventRecord*, const void*) {
    CallLogAdd("A");
    static bool added;
    if (!added) EventAddHandler(EVENT_APP, HandlerD, 0);
    added = true;
}
void HandlerB(const EventRecord*, const void*) {
    CallLogAdd("B");
    static bool added;
    if (!added) EventAddHandler(EVENT_APP, HandlerE, 10);
    added = true;
}
void HandlerC(const EventRecord* event, const void*) {
    CallLogAdd("C");
    static int calls;
    if (++calls == 3) *event->stop = 1;
}
EventContext* s_context;

TEST(EventLoop, HandlersRunByPriorityAndMayChangeTheListMeanwhile) {
    EXPECT_IN_CHILD({
        CreateAndStart(0, [](const EventRecord*, const void*) {
            s_context = EventContextGetActive();
            EventAddHandler(EVENT_APP, HandlerA, 1);
            EventAddHandler(EVENT_APP, HandlerB, 5);
            EventAddHandler(EVENT_APP, HandlerC, 1);
        });
        const std::vector<std::vector<std::string>> dispatches = {
            {"B", "A", "C", "App 0 0 0", "D"},
            {"E", "B", "A", "C", "App 0 0 0", "D"},
            {"E", "B", "A", "C"},
        };
        for (const std::vector<std::string>& want : dispatches) {
            EXPECT_TRUE(EventPost(s_context, 0, 0, nullptr, 0));  // from another thread, as it may be
            Turn();
            std::vector<std::string> calls = CallLogTake();
            EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end() - 1), want);
        }
    });
}

// A secret-bearing event reaches its handlers whole; its payload is wiped once they ran,
// before the next event of the same pass (which looks back at it).
const char* s_secretSeen;
std::string s_secretAfter;
void KeepSecret(const EventRecord* event, const void* payload) {
    const char* bytes = (const char*)payload;
    if (*(const uint32_t*)payload == 0x5EC) {
        s_secretSeen = bytes;
        CallLogAdd(std::string(bytes + 12, event->bytes - 12));
    } else if (s_secretSeen) {
        s_secretAfter = std::string(s_secretSeen, 12 + 7);
    }
}

TEST(EventLoop, ASecretEventIsWipedOnceItsHandlersRan) {
    EXPECT_IN_CHILD({
        EvtRecMarkSecretApp(0x5EC);
        CreateAndStart(0, [](const EventRecord*, const void*) {
            s_context = EventContextGetActive();
            EventAddHandler(EVENT_APP, KeepSecret, 1);
        });
        EXPECT_TRUE(EventPost(s_context, 0, 0x5EC, "hunter2", 7));
        EXPECT_TRUE(EventPost(s_context, 0, 1, nullptr, 0));
        Turn();
        std::vector<std::string> calls = CallLogTake();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "hunter2"), calls.end());
        EXPECT_EQ(s_secretAfter, std::string(12 + 7, '\0'));
    });
}

}  // namespace

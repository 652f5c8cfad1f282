#include "Engine/Event/Event.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "Base/Os/Win32/Exe/Exe.h"
#include "support/CrashRun.h"
#include "support/InChild.h"

// The event loop on the real executive: the game context runs frame by frame on one worker
// while the first thread waits for the quit event.

namespace {

struct Seen {
    std::atomic<int> frames{0};
    std::atomic<int> timers{0};
    std::atomic<int> quits{0};
    std::atomic<bool> otherThread{false};
    std::atomic<bool> notAWorker{false};
    std::thread::id gameThread;
};
Seen* s_seen;

void OnTimer(const EventRecord*, const void*) { ++s_seen->timers; }

void OnFrame(const EventRecord*, const void*) {
    if (s_seen->frames == 0) {
        s_seen->gameThread = std::this_thread::get_id();
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        if (strcmp(name, "NtWorker")) s_seen->notAWorker = true;
    } else if (s_seen->gameThread != std::this_thread::get_id()) {
        s_seen->otherThread = true;
    }
    if (++s_seen->frames == 10) EventQuit();
}

void OnQuit(const EventRecord*, const void*) { ++s_seen->quits; }

void Start(const EventRecord*, const void*) {
    EventSetFrameRate(200);
    EventAddHandler(EVENT_FRAME, OnFrame, 0);
    EventAddHandler(EVENT_QUIT, OnQuit, 0);
    EventTimerAdd(0.01f, OnTimer, 0);
}

TEST(EventLoopOnTheExecutive, TheGameRunsOnOneWorkerUntilItQuits) {
    EXPECT_IN_CHILD({
        Seen seen;
        s_seen = &seen;
        EventCreate(Start, 0, nullptr, nullptr);
        IoWaitForQuit();
        EXPECT_GE(seen.frames.load(), 10);
        EXPECT_EQ(seen.quits.load(), 1);
        EXPECT_EQ(seen.timers.load(), 1);
        EXPECT_FALSE(seen.otherThread.load());
        EXPECT_FALSE(seen.notAWorker.load());
        ExeIoShutdown();  // fails when the loop left its idle procedure behind
    });
}

void CrashOnFrame(const EventRecord*, const void*) {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *(volatile int*)page = 1;
}

void CrashStart(const EventRecord*, const void*) { EventAddHandler(EVENT_FRAME, CrashOnFrame, 0); }

// A fault in a running game context: the report carries what the context was doing.
TEST(EventLoopOnTheExecutive, FaultInTheGameReportsTheGameContext) {
    CrashRun run = CrashRunInChild([] {
        EventCreate(CrashStart, 0, nullptr, nullptr);
        IoWaitForQuit();
    });
    EXPECT_TRUE(WIFSIGNALED(run.status)) << run.status << " " << run.errors;
    size_t at = run.log.find("*--> Game Context <--*\r\nMapId: 0\r\nFlags: 0x");
    EXPECT_NE(at, std::string::npos) << run.log.substr(0, 300);
    EXPECT_NE(run.log.find("ElapsedTime: 00:00:0", at), std::string::npos);
}

}  // namespace

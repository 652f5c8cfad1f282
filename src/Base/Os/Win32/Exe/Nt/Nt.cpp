// The engine behind the executive's operation table: the completion port, its workers and
// their idle turns, the quit event, sleeping and posted procedures. Files and sockets fill
// their slots of the table from NtFile.cpp and NtSock.cpp.
//
// A worker never blocks except in the port wait. After each completion it polls the port
// once more before it tries an idle turn, so completions drain before idle work; at most
// half the workers hold an idle ticket at a time, so idle work never starves completions.
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Os/Win32/Exe/Nt/NtInternal.h"
#include "Base/Rtl/Prop.h"
#include "Platform/Iocp/Iocp.h"
#include "Platform/Sync/Sync.h"

constexpr uint32_t NT_MAX_WORKERS = 32;
constexpr uint32_t NT_WAIT_INFINITE = 0xFFFFFFFF;

static std::atomic<bool> s_running;
static std::atomic<CSyncEvent*> s_quitEvent;  // manual reset, initially clear
static std::atomic<HIocp> s_port;
static uint32_t s_pageSizeMask;
static uint32_t s_workerCount;
static HThread s_workers[NT_MAX_WORKERS];
static std::atomic<int32_t> s_idleTickets;
static uint32_t s_testProcessors;

static void NtPostWake() { IocpPost(s_port, IocpPacket{IOCP_PACKET_WAKE, 0, 0}); }

static void NtQuit() {
    if (CSyncEvent* quit = s_quitEvent.load()) quit->Set();
}

static void NtWaitForQuit() {
    CSyncEvent* quit = s_quitEvent.load();
    if (!s_port.load() || !quit) return;
    for (uint32_t i = 0; i < s_workerCount; ++i) NtPostWake();
    quit->Wait(SYNC_WAIT_INFINITE);
}

static void NtSleep(uint32_t ms) {
    IExe::AssertCanWait();
    if (!ms) sched_yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

static void NtPostProc(ExeApiProc proc, void* param) {
    NtProcOp* op = NtOpNew<NtProcOp>(OP_PROC);
    op->proc = proc;
    op->param = param;
    NtPostCompletion(op, 0);
}

void NtPostCompletion(NtOp* op, uint32_t bytes) {
    ASSERT(s_port);
    IocpPost(s_port, IocpPacket{IOCP_PACKET_OP, bytes, (uintptr_t)op});
}

// One idle turn: every idle procedure once, with blocking allowed and no current context.
// Returns the smallest wait any of them asked for.
static uint32_t NtIdleTurn(uint32_t nowMs, uint32_t workerNumber) {
    static thread_local Array<ExeIdleProc> procs;  // kept, so a turn allocates nothing
    PropContextSet(nullptr);
    IExe::IdleProcsCopy(&procs);
    IExe::SetFailWaitCall(0);
    uint32_t wait = NT_WAIT_INFINITE;
    for (uint32_t i = 0; i < procs.Count(); ++i) {
        uint32_t next = procs[i](nowMs, workerNumber);
        if (next < wait) wait = next;
    }
    IExe::SetFailWaitCall(1);
    PropContextSet(nullptr);
    return wait;
}

static void NtSetLastWake(ExeThread* thread, uint32_t ms) {
    std::atomic_ref<uint32_t>(thread->lastWakeMs).store(ms, std::memory_order_relaxed);
}

static uint32_t NtWorkerProc(ExeThread* thread) {
    IExe::SetFailWaitCall(1);
    IExe::WorkerClock clock;
    IExe::WorkerClockInit(&clock);
    uint32_t workerNumber = (uint32_t)(uintptr_t)thread->param + 1;
    uint32_t wait = NT_WAIT_INFINITE;
    bool ticket = false;
    while (s_running.load()) {
        NtSetLastWake(thread, 0xFFFFFFFF);
        IocpPacket packet;
        bool arrived = IocpWait(s_port, &packet, wait);
        NtSetLastWake(thread, ExeTimeGetMs());
        // A completion taken is always finished, stopping or not: dropped, it would keep
        // its object's reference, and the object, for ever.
        if (arrived && packet.kind == IOCP_PACKET_OP) {
            NtCompleteOp((NtOp*)packet.key, packet.bytes);
            wait = 0;
            continue;
        }
        if (!s_running.load()) break;
        if (!ticket) {
            if (s_idleTickets.fetch_add(1) + 1 > 0) {
                s_idleTickets.fetch_sub(1);
                wait = NT_WAIT_INFINITE;
                continue;
            }
            ticket = true;
        }
        wait = NtIdleTurn(IExe::WorkerClockRead(&clock), workerNumber);
        if (wait) {
            s_idleTickets.fetch_sub(1);
            ticket = false;
        }
    }
    if (ticket) s_idleTickets.fetch_sub(1);
    return 0;
}

static uint32_t NtProcessorCount() {
    if (s_testProcessors) return s_testProcessors;
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? (uint32_t)count : 1;
}

static void NtInitialize() {
    if (s_running.exchange(true)) return;
    s_quitEvent.store(new CSyncEvent(true, false));
    s_port.store(IocpCreate());
    s_pageSizeMask = (uint32_t)sysconf(_SC_PAGESIZE) - 1;
    uint32_t workers = 2 * NtProcessorCount();
    s_workerCount = workers < NT_MAX_WORKERS ? workers : NT_MAX_WORKERS;
    s_idleTickets.store(-(int32_t)(s_workerCount / 2));
    for (uint32_t i = 0; i < s_workerCount; ++i)
        s_workers[i] = ExeThreadCreate(NtWorkerProc, (void*)(uintptr_t)i, u"NtWorker");
    NtFileStartup();
    NtSockStartup();
}

// With the workers gone: finishes every completion still queued, and those they post in
// turn, on this thread. A socket closed late in the shutdown (an idle accepted one, say)
// has its last reference in such a completion; only finishing it frees the socket.
static void NtDrainPort() {
    IocpPacket packet;
    while (IocpWait(s_port, &packet, 0)) {
        if (packet.kind == IOCP_PACKET_OP) NtCompleteOp((NtOp*)packet.key, packet.bytes);
    }
}

static void NtShutdown(uint32_t timeoutMs) {
    (void)timeoutMs;  // joining a thread has no time limit here; a worker ends at its next packet
    if (!s_running.load()) return;
    NtFileShutdown();
    NtSockShutdown();
    s_running.store(false);
    for (uint32_t i = 0; i < s_workerCount; ++i) NtPostWake();
    for (uint32_t i = 0; i < s_workerCount; ++i) {
        ExeThreadJoin(s_workers[i]);
        s_workers[i] = nullptr;
    }
    NtDrainPort();
    IocpDestroy(s_port.exchange(nullptr));
    delete s_quitEvent.exchange(nullptr);
}

static void NtApiFill(ExeApi* api) {
    ASSERT_TEXT(!api->initialize, "!s_api.initialize");
    api->quit = NtQuit;
    api->waitForQuit = NtWaitForQuit;
    api->initialize = NtInitialize;
    api->shutdown = NtShutdown;
    api->sleep = NtSleep;
    api->postProc = NtPostProc;
    NtSockApiFill(api);
    NtFileApiFill(api);
}

void NtRegister() {
    static std::once_flag s_registered;
    std::call_once(s_registered, [] { IExe::ApiFill(NtApiFill); });
}

void ExeTestSetProcessorCount(uint32_t processors) { s_testProcessors = processors; }

uint32_t ExeTestWorkerCount() { return s_workerCount; }

void ExeTestPostProc(ExeApiProc proc, void* param) { IExe::Api().postProc(proc, param); }

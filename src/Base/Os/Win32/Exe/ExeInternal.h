// Inside the executive: the operation table through which the front end reaches the
// engine, and what the front-end files share. The engine in Nt/ fills the table once at
// start-up (NtRegister); callers only ever use the front-end functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Array.h"

typedef void (*ExeApiProc)(void* param);
// A slot whose operation the file or socket layer gives its own signature when it fills it.
typedef void (*ExeApiSlot)();

// The operation table: 30 slots in this order.
struct ExeApi {
    void (*quit)();
    void (*waitForQuit)();
    void (*initialize)();
    void (*shutdown)(uint32_t timeoutMs);
    void (*sleep)(uint32_t ms);
    void (*postProc)(ExeApiProc proc, void* param);  // a worker calls proc(param)
    void* (*allocPages)(size_t bytes);
    void (*freePages)(void* pages);
    // Files.
    ExeApiSlot fileOpen;
    ExeApiSlot fileOpenWin32;
    ExeApiSlot fileClose;
    ExeApiSlot fileRead;
    ExeApiSlot fileWrite;
    ExeApiSlot fileTruncate;
    ExeApiSlot fileSectorSize;
    ExeApiSlot fileWait;
    ExeApiSlot fileQueueNotify;
    ExeApiSlot fileSetLastWriteTime;
    // Sockets.
    ExeApiSlot sockConnect;
    ExeApiSlot sockConnectCancel;
    ExeApiSlot sockSend;
    ExeApiSlot sockSendNotify;
    ExeApiSlot sockDisconnect;
    ExeApiSlot sockDelete;
    ExeApiSlot sockSetNotifyProc;
    ExeApiSlot sockSetMinSendBlock;
    ExeApiSlot sockEnableNagle;
    ExeApiSlot listen;
    ExeApiSlot listenStop;
    ExeApiSlot listenSetBuffers;
};
static_assert(sizeof(ExeApi) == 30 * sizeof(void*), "the table has 30 slots");

namespace IExe {

// The engine's fill of the table; the slot initialize must still be empty then
// ("!s_api.initialize"). On the first thread, before any front-end call.
void ApiFill(void (*fill)(ExeApi* api));
// The table; fatal ("s_api.initialize") while no engine filled it.
const ExeApi& Api();

// The calling thread's "must never block" flag (s_tlsFailWaitCall): set on the workers for
// their whole life, cleared while their idle procedures run.
void SetFailWaitCall(uint32_t value);
// Fails "AssertCanWait" on a thread whose flag is set.
void AssertCanWait();

// Registers ExeIoShutdown to run at process exit, once.
void RegisterAtExit();

// The idle procedures as they are now, copied under the idle lock; and how many there are.
void IdleProcsCopy(Array<ExeIdleProc>* procs);
uint32_t IdleProcCount();

// Adds delta to an I/O performance counter.
void PerfCounterAdd(uint32_t id, int32_t delta);

// Thread shutdown: stops the deadlock watch, waits up to 10 s for the named threads to end
// and writes a "Check Deadlock" report when some are left.
void ThreadShutdown();

// The clock a worker passes to its idle turns: the performance counter anchored to the
// process clock, never running backwards. One per worker, on its stack.
struct WorkerClock {
    uint64_t frequency;    // counts per second
    uint64_t counterBase;  // counter at msBase
    uint32_t msBase;
    uint32_t last;  // the last reading returned
};
void WorkerClockInit(WorkerClock* clock);
uint32_t WorkerClockRead(WorkerClock* clock);

// Test support: the process clock reads `ms` while fake is set.
void TimeSetFake(bool fake, uint32_t ms);
// Test support: the timer thread looks at its queue again.
void TimerWake();

}  // namespace IExe

// The executive: the process main function, the completion-port engine whose workers run
// every completion and, in their idle turns, the idle procedures, the quit event the first
// thread waits on, the named threads of the program and the deadlock watch. The first
// thread starts the program, waits for the quit event and shuts the program down;
// everything else runs on other threads. Fault signals of every thread go to the crash
// report from before main. Timers are in ExeTimer.h, the clocks in ExeTime.h.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/ErrReport.h"

typedef void (*ExeProgramProc)();

// The process main function, on the first thread: runs start, waits for the quit event and
// runs end. SIGINT and SIGTERM are taken from every thread by a thread of the executive
// that calls quitRequest (the program's own quit path, which ends in IoQuit) for each of
// them; quitRequest must not wait for locks a stuck thread may hold. Then shuts the
// executive down (ExeIoShutdown) and returns the exit code (ExeSetExitCode; 0 unless set).
int ExeMain(ExeProgramProc start, ExeProgramProc end, ExeProgramProc quitRequest);
// The code ExeMain returns: a start that fails, after telling the user why, sets one that
// is not 0. Any thread; the last call wins.
void ExeSetExitCode(int code);

// Makes sure the engine runs: the port and its workers ("NtWorker", two per processor, at
// most 32). File, socket and idle-procedure users call it first. Any thread.
void ExeIoStart();
// Stops the engine, the timer service and the named threads; registered to run at process
// exit by the first ExeIoStart or ExeTimerCreate. Fails when timers or idle procedures are
// left. Only the first call does anything.
void ExeIoShutdown();
// Sets the quit event: the first thread's wait ends. Any thread; nothing before the engine
// was started.
void IoQuit();
// Wakes every worker for its first idle turn, then blocks until IoQuit. Returns at once
// when the engine was never started.
void IoWaitForQuit();
// Sleeps ms milliseconds (0 gives up the time slice). A worker outside its idle procedures
// must never block: there it fails "AssertCanWait".
void IoSleep(uint32_t ms);

// Formats at most 256 characters and stops the process through the assertion path, for
// kernel objects the engine cannot run without.
[[noreturn]] void ExeFatalError(const char* format, ...);

// The I/O error class of the calling thread's last system error (errno): IO_ERROR_*.
// An error outside the classes is logged ("Unexpected Win32 error [%#x]") and counts as
// IO_ERROR_PATH.
uint32_t ExeIoErrorFromWin32();

// Idle procedures: run by the workers when the port is empty, by at most half of them at
// once, with blocking allowed and no current context. A procedure returns the milliseconds
// until it wants to run again: 0 at once, 0xFFFFFFFF only when something else wakes the
// worker. Adding starts the engine. A procedure removed while a turn runs may still be
// called once in that turn. Any thread.
typedef uint32_t (*ExeIdleProc)(uint32_t nowMs, uint32_t workerNumber);
void ExeIdleProcAdd(ExeIdleProc proc);
void ExeIdleProcRemove(ExeIdleProc proc);  // the first equal entry; absent ones are ignored

// Named threads. The procedure receives its own record (the creator's parameter is in it);
// while it runs the thread is in the thread list that deadlock reports read, and its
// record is freed when it returns. Creation failure is fatal. Any thread.
struct ExeThread;
struct ExeThreadHandle;
typedef ExeThreadHandle* HThread;
typedef uint32_t (*ExeThreadProc)(ExeThread* thread);
HThread ExeThreadCreate(ExeThreadProc proc, void* param, const char16_t* name);
// Waits without limit for the thread to end and closes the handle. Not from the thread itself.
void ExeThreadJoin(HThread thread);

// flags = (flags | set) & ~clear; a non-zero set starts the deadlock watch once. With flag
// 1 set the watch writes a "Check Deadlock" report when D, L, Alt, Shift and Ctrl are held
// together (checked every 5 s).
void ExeThreadSetWatchFlags(uint32_t set, uint32_t clear);

// I/O performance counters (IOPERF_*); ids from NUM_IOPERF_COUNTERS on are fatal.
int32_t IoPerfCounterGet(uint32_t id);

struct ExeThread {
    ErrThreadEntry entry;  // the list link, the system's thread id and the name
    ExeThreadProc proc;
    void* param;
    uint32_t lastWakeMs;  // 0xFFFFFFFF while blocked or not yet running; read with std::atomic_ref
};

enum : uint32_t {
    IOPERF_UNUSED = 0,
    IOPERF_THREADS_RUNNING = 1,  // started by ExeThreadCreate and not yet ended
    IOPERF_THREADS_STARTED = 2,  // in total
    NUM_IOPERF_COUNTERS = 17,
};

// I/O error classes.
enum IoError : uint32_t {
    IO_ERROR_NONE = 0,
    IO_ERROR_NOT_FOUND = 2,  // no such file
    IO_ERROR_PATH = 3,       // path, network or host unreachable, bad name; also the unexpected
    IO_ERROR_ACCESS = 4,     // access denied, or the name exists already
    IO_ERROR_SHARING = 5,    // another user holds the file
    IO_ERRORS
};

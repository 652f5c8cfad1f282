// The executive: the process main function, the quit event the first thread waits on, the
// named threads of the program and the deadlock watch. The first thread starts the program,
// waits for the quit event and shuts the program down; everything else runs on other
// threads. Fault signals of every thread go to the crash report from before main.
#pragma once

#include <cstdint>

#include "Base/Rtl/Err.h"

typedef void (*ExeProgramProc)();

// The process main function: runs start, waits for the quit event, runs end. Returns 0.
int ExeMain(ExeProgramProc start, ExeProgramProc end);

// Makes sure the engine runs; file, socket and idle-procedure users call it first.
void ExeIoStart();
// Sets the quit event: the first thread's wait ends. Any thread.
void IoQuit();
// Blocks until IoQuit; returns at once when the engine was never started.
void IoWaitForQuit();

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

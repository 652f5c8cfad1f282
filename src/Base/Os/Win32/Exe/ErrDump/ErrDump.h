// Machine state for crash reports on Linux x86-64: fault signals, register contexts, stack
// walks, guarded memory reads, the loaded modules and the pausing of other threads for a
// deadlock report. Unless its comment says otherwise a function here allocates nothing and
// takes no lock, so it may run in a signal handler or while other threads are paused.
// This system has no minidump writer.
#pragma once

#include <cstdint>

constexpr uint32_t ERR_DUMP_MAX_FRAMES = 100;  // the crash report's longest trace

// Exception codes of the crash report. Signals are named by the codes the report format
// and its readers already know.
constexpr uint32_t ERR_DUMP_CODE_ACCESS_VIOLATION = 0xC0000005;
constexpr uint32_t ERR_DUMP_CODE_IN_PAGE_ERROR = 0xC0000006;
constexpr uint32_t ERR_DUMP_CODE_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr uint32_t ERR_DUMP_CODE_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr uint32_t ERR_DUMP_CODE_FLT_INVALID = 0xC0000090;
constexpr uint32_t ERR_DUMP_CODE_FLT_OVERFLOW = 0xC0000091;
constexpr uint32_t ERR_DUMP_CODE_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr uint32_t ERR_DUMP_CODE_INT_OVERFLOW = 0xC0000095;
constexpr uint32_t ERR_DUMP_CODE_STACK_OVERFLOW = 0xC00000FD;
constexpr uint32_t ERR_DUMP_CODE_FATAL_APP_EXIT = 0x40000015;  // abort()
constexpr uint32_t ERR_DUMP_CODE_BREAKPOINT = 0x80000003;

// Top-level filter results.
constexpr int ERR_DUMP_EXECUTE_HANDLER = 1;      // the process ends by the signal's default action
constexpr int ERR_DUMP_CONTINUE_EXECUTION = -1;  // the thread goes on

enum ErrDumpReg : uint32_t {
    ERR_DUMP_REG_RAX,
    ERR_DUMP_REG_RBX,
    ERR_DUMP_REG_RCX,
    ERR_DUMP_REG_RDX,
    ERR_DUMP_REG_RSI,
    ERR_DUMP_REG_RDI,
    ERR_DUMP_REG_RIP,
    ERR_DUMP_REG_RSP,
    ERR_DUMP_REG_RBP,
    ERR_DUMP_REG_R8,
    ERR_DUMP_REG_R9,
    ERR_DUMP_REG_R10,
    ERR_DUMP_REG_R11,
    ERR_DUMP_REG_R12,
    ERR_DUMP_REG_R13,
    ERR_DUMP_REG_R14,
    ERR_DUMP_REG_R15,
    ERR_DUMP_REG_EFL,
    ERR_DUMP_REG_CS,
    ERR_DUMP_REG_SS,
    ERR_DUMP_REG_DS,
    ERR_DUMP_REG_ES,
    ERR_DUMP_REG_FS,
    ERR_DUMP_REG_GS,
    ERR_DUMP_REGS
};

// The registers of one thread and its stack walk, innermost frame first. A register the
// capture could not see is 0.
struct ErrDumpFrame {
    uint64_t pc;
    uint64_t frame;  // the canonical frame address: the stack pointer before the call
};
struct ErrDumpContext {
    uint64_t regs[ERR_DUMP_REGS];
    uint32_t frameCount;
    ErrDumpFrame frames[ERR_DUMP_MAX_FRAMES];
};

// A fault signal as the crash report reads it.
struct ErrDumpException {
    uint32_t code;     // ERR_DUMP_CODE_*
    const char* name;  // the signal's name, "SIGSEGV" ...
    uint64_t address;  // the faulting address of an access violation
    uint32_t write;    // access violation: 1 the access was a write, 0 a read
    ErrDumpContext context;
};

// Fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP) of every thread go to
// `filter`, on the thread's alternate stack when it has one. ERR_DUMP_EXECUTE_HANDLER ends
// the process by the signal's default action once the filter returns. Gives the calling
// thread an alternate stack. Call once, at start-up.
typedef int (*ErrDumpFilterProc)(const ErrDumpException* exception);
void ErrDumpInstallFilter(ErrDumpFilterProc filter);
// A filter of the calling thread that sees its faults before the process's filter, as a
// guarded block around a piece of work would: it may return ERR_DUMP_CONTINUE_EXECUTION
// (the thread goes on) or anything else (the process's filter decides). Runs in the fault
// signal's handler. Set it around the work and put the previous one back after; returns
// the previous filter and its parameter.
typedef int (*ErrDumpThreadFilterProc)(const ErrDumpException* exception, void* param);
struct ErrDumpThreadFilter {
    ErrDumpThreadFilterProc proc;
    void* param;
};
ErrDumpThreadFilter ErrDumpSetThreadFilter(ErrDumpThreadFilter filter);

// The alternate signal stack of the calling thread, so that a stack overflow can still be
// reported; a thread gives it back before it ends. Both allocate (from the system).
void ErrDumpThreadStart();
void ErrDumpThreadEnd();

// The caller's registers as they are in the function that calls this one, and the stack
// walk from `callerPc` (that function's return address) outwards.
void ErrDumpCaptureCaller(ErrDumpContext* context, const void* callerPc);

// Copies `bytes` at `address` into dst without faulting; false when any of them cannot be
// read.
bool ErrDumpReadMemory(uint64_t address, void* dst, uint32_t bytes);

uint32_t ErrDumpGetThreadId();  // the system's id of the calling thread

// The loaded modules in load order, the executable first: load address and full file name
// (null when it cannot be read). Takes the dynamic loader's lock.
typedef void (*ErrDumpModuleProc)(void* param, uint64_t base, const char* name);
void ErrDumpForEachModule(ErrDumpModuleProc proc, void* param);
uint64_t ErrDumpGetExeBase();  // takes the dynamic loader's lock
// The executable's full file name; false and an empty dst when it cannot be read.
bool ErrDumpGetExePath(char* dst, uint32_t dstBytes);

// The host name, cut to dstChars - 1; false when it cannot be read.
bool ErrDumpGetComputerName(char* dst, uint32_t dstChars);
// The IPv4 addresses of `host`, joined by single spaces as far as whole addresses fit; empty
// when the lookup fails. Allocates and may wait for the resolver: never in a signal handler.
void ErrDumpGetHostAddresses(const char* host, char* dst, uint32_t dstChars);

// Pausing threads for a deadlock report. A paused thread records its own registers and
// stack walk, then waits in a signal handler until the pause is released; system calls it
// was blocked in may return EINTR. Create, request every thread, wait for each, release.
// Only one thread may use a pause. The room comes from the system, never from the heap,
// which a paused thread may hold.
struct ErrDumpPause;
ErrDumpPause* ErrDumpPauseCreate(uint32_t count);  // null when the system refuses
// Asks thread `threadId` to pause into place `index` (below count). The calling thread
// itself is captured at once. Does not wait.
void ErrDumpPauseRequest(ErrDumpPause* pause, uint32_t index, uint32_t threadId);
// The context of place `index` once its thread has paused; null when the thread did not
// answer within two seconds of the first wait.
const ErrDumpContext* ErrDumpPauseWait(ErrDumpPause* pause, uint32_t index);
// Lets every paused thread go on and frees the pause (null does nothing).
void ErrDumpPauseRelease(ErrDumpPause* pause);

// Register contexts, stack walks and guarded memory reads.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"
#include "Base/Os/Win32/Exe/ErrDump/ErrDumpInternal.h"

namespace {

// The kernel sets this flag in uc_flags when the top word of REG_CSGSFS holds ss.
constexpr unsigned long UC_SIGCONTEXT_SS_FLAG = 0x2;
constexpr int DWARF_REG_RBP = 6;

// A frame the walk passed before it reached its start.
struct PassedFrame {
    uint64_t pc;
    uint64_t cfa;
    uint64_t rbp;
};

struct WalkState {
    ErrDumpContext* context;
    uint64_t startPc;
    bool started;
    uint32_t passed;
    PassedFrame last[2];  // [1] the frame just before the start, [0] the one before that
};

constexpr uint32_t WALK_MAX_PASSED = 64;  // a start not met within this many frames is not on the stack

_Unwind_Reason_Code ErrDumpWalkFrame(_Unwind_Context* unwind, void* param) {
    WalkState* state = (WalkState*)param;
    uint64_t pc = _Unwind_GetIP(unwind);
    if (!state->started) {
        if (state->startPc && pc != state->startPc) {
            if (++state->passed > WALK_MAX_PASSED) return _URC_END_OF_STACK;
            state->last[0] = state->last[1];
            state->last[1] = {pc, (uint64_t)_Unwind_GetCFA(unwind), (uint64_t)_Unwind_GetGR(unwind, DWARF_REG_RBP)};
            return _URC_NO_REASON;
        }
        state->started = true;
    }
    ErrDumpContext* context = state->context;
    if (!pc || context->frameCount >= ERR_DUMP_MAX_FRAMES) return _URC_END_OF_STACK;
    context->frames[context->frameCount++] = {pc, (uint64_t)_Unwind_GetCFA(unwind)};
    return _URC_NO_REASON;
}

// Walks into `state`; a start that was never met walks again from the innermost frame.
__attribute__((noinline)) void ErrDumpWalkInto(WalkState* state) {
    state->context->frameCount = 0;
    _Unwind_Backtrace(ErrDumpWalkFrame, state);
    if (!state->started) {
        state->startPc = 0;
        state->context->frameCount = 0;
        _Unwind_Backtrace(ErrDumpWalkFrame, state);
    }
}

// A fresh pipe per read: the kernel refuses to copy from unreadable memory with EFAULT
// instead of raising a fault.
bool ErrDumpReadThroughPipe(uint64_t address, void* dst, uint32_t bytes) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    bool ok =
        write(fds[1], (const void*)address, bytes) == (ssize_t)bytes && read(fds[0], dst, bytes) == (ssize_t)bytes;
    close(fds[0]);
    close(fds[1]);
    return ok;
}

}  // namespace

namespace IErrDump {

void ErrDumpContextFromSignal(ErrDumpContext* context, const void* ucontext) {
    const ucontext_t* uc = (const ucontext_t*)ucontext;
    const greg_t* g = uc->uc_mcontext.gregs;
    uint64_t* r = context->regs;
    r[ERR_DUMP_REG_RAX] = (uint64_t)g[REG_RAX];
    r[ERR_DUMP_REG_RBX] = (uint64_t)g[REG_RBX];
    r[ERR_DUMP_REG_RCX] = (uint64_t)g[REG_RCX];
    r[ERR_DUMP_REG_RDX] = (uint64_t)g[REG_RDX];
    r[ERR_DUMP_REG_RSI] = (uint64_t)g[REG_RSI];
    r[ERR_DUMP_REG_RDI] = (uint64_t)g[REG_RDI];
    r[ERR_DUMP_REG_RIP] = (uint64_t)g[REG_RIP];
    r[ERR_DUMP_REG_RSP] = (uint64_t)g[REG_RSP];
    r[ERR_DUMP_REG_RBP] = (uint64_t)g[REG_RBP];
    r[ERR_DUMP_REG_R8] = (uint64_t)g[REG_R8];
    r[ERR_DUMP_REG_R9] = (uint64_t)g[REG_R9];
    r[ERR_DUMP_REG_R10] = (uint64_t)g[REG_R10];
    r[ERR_DUMP_REG_R11] = (uint64_t)g[REG_R11];
    r[ERR_DUMP_REG_R12] = (uint64_t)g[REG_R12];
    r[ERR_DUMP_REG_R13] = (uint64_t)g[REG_R13];
    r[ERR_DUMP_REG_R14] = (uint64_t)g[REG_R14];
    r[ERR_DUMP_REG_R15] = (uint64_t)g[REG_R15];
    r[ERR_DUMP_REG_EFL] = (uint64_t)g[REG_EFL];
    // cs, gs and fs share one word; ds and es are not saved in 64-bit mode.
    uint64_t segments = (uint64_t)g[REG_CSGSFS];
    r[ERR_DUMP_REG_CS] = segments & 0xFFFF;
    r[ERR_DUMP_REG_GS] = (segments >> 16) & 0xFFFF;
    r[ERR_DUMP_REG_FS] = (segments >> 32) & 0xFFFF;
    r[ERR_DUMP_REG_SS] = (uc->uc_flags & UC_SIGCONTEXT_SS_FLAG) ? segments >> 48 : 0;
    r[ERR_DUMP_REG_DS] = 0;
    r[ERR_DUMP_REG_ES] = 0;
}

void ErrDumpWalk(ErrDumpContext* context, uint64_t startPc) {
    WalkState state = {};
    state.context = context;
    state.startPc = startPc;
    ErrDumpWalkInto(&state);
}

}  // namespace IErrDump

__attribute__((noinline)) void ErrDumpCaptureCaller(ErrDumpContext* context, const void* callerPc) {
    ucontext_t uc;
    memset(&uc, 0, sizeof(uc));
    getcontext(&uc);
    IErrDump::ErrDumpContextFromSignal(context, &uc);
    WalkState state = {};
    state.context = context;
    state.startPc = (uint64_t)callerPc;
    ErrDumpWalkInto(&state);
    // The walk passed this capture and the function that called it: that function's own
    // frame gives the registers, so the report points into it rather than in here.
    if (state.startPc && state.passed >= 2) {
        context->regs[ERR_DUMP_REG_RIP] = state.last[1].pc;
        context->regs[ERR_DUMP_REG_RBP] = state.last[1].rbp;
        context->regs[ERR_DUMP_REG_RSP] = state.last[0].cfa;
    }
}

bool ErrDumpReadMemory(uint64_t address, void* dst, uint32_t bytes) {
    if (!bytes) return true;
    if (address + bytes < address) return false;
    int savedErrno = errno;
    iovec local = {dst, bytes};
    iovec remote = {(void*)address, bytes};
    ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    bool ok = n == (ssize_t)bytes;
    // Sandboxes may forbid reading through the process interface; a pipe does the same job.
    if (n < 0 && (errno == ENOSYS || errno == EPERM)) ok = ErrDumpReadThroughPipe(address, dst, bytes);
    errno = savedErrno;
    return ok;
}

uint32_t ErrDumpGetThreadId() { return (uint32_t)gettid(); }

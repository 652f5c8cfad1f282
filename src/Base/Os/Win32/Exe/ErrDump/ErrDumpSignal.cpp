// Fault signals and the alternate stacks they run on. The handler turns a fault into the
// crash report's exception record and hands it to the installed filter; it does not try to
// recover. There is no crash stub here: a fault the filter does not continue from ends the
// process by the signal's own default action, so its exit status names the signal.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"
#include "Base/Os/Win32/Exe/ErrDump/ErrDumpInternal.h"

namespace {

// A stack overflow is reported on this much fresh stack, and so is every other fault.
constexpr size_t ALT_STACK_BYTES = 0x10000;
// A fault this close to the stack pointer struck the stack's guard page.
constexpr uint64_t STACK_OVERFLOW_REACH = 0x10000;
// Page-fault error code bit: the access was a write.
constexpr uint64_t PAGE_FAULT_WRITE = 0x2;

struct FaultSignal {
    int signal;
    const char* name;
};
constexpr FaultSignal FAULT_SIGNALS[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"},
};

std::atomic<ErrDumpFilterProc> s_filter;
thread_local ErrDumpThreadFilter t_threadFilter;
thread_local void* s_altStack;

uint32_t ErrDumpCodeFromSignal(int signal, const siginfo_t* info, uint64_t rsp) {
    switch (signal) {
        case SIGSEGV: {
            uint64_t address = (uint64_t)info->si_addr;
            bool nearStack = address + STACK_OVERFLOW_REACH >= rsp && address < rsp + STACK_OVERFLOW_REACH;
            return nearStack ? ERR_DUMP_CODE_STACK_OVERFLOW : ERR_DUMP_CODE_ACCESS_VIOLATION;
        }
        case SIGBUS: return ERR_DUMP_CODE_IN_PAGE_ERROR;
        case SIGILL: return ERR_DUMP_CODE_ILLEGAL_INSTRUCTION;
        case SIGABRT: return ERR_DUMP_CODE_FATAL_APP_EXIT;
        case SIGTRAP: return ERR_DUMP_CODE_BREAKPOINT;
        case SIGFPE:
            switch (info->si_code) {
                case FPE_INTDIV: return ERR_DUMP_CODE_INT_DIVIDE_BY_ZERO;
                case FPE_INTOVF: return ERR_DUMP_CODE_INT_OVERFLOW;
                case FPE_FLTDIV: return ERR_DUMP_CODE_FLT_DIVIDE_BY_ZERO;
                case FPE_FLTOVF: return ERR_DUMP_CODE_FLT_OVERFLOW;
                default: return ERR_DUMP_CODE_FLT_INVALID;
            }
        default: return ERR_DUMP_CODE_ACCESS_VIOLATION;
    }
}

void ErrDumpOnFault(int signal, siginfo_t* info, void* ucontext) {
    int savedErrno = errno;
    ErrDumpException exception;
    exception.name = "";
    for (const FaultSignal& f : FAULT_SIGNALS)
        if (f.signal == signal) exception.name = f.name;
    IErrDump::ErrDumpContextFromSignal(&exception.context, ucontext);
    const ucontext_t* uc = (const ucontext_t*)ucontext;
    exception.code = ErrDumpCodeFromSignal(signal, info, exception.context.regs[ERR_DUMP_REG_RSP]);
    exception.address = (uint64_t)info->si_addr;
    exception.write = (uc->uc_mcontext.gregs[REG_ERR] & PAGE_FAULT_WRITE) ? 1 : 0;
    IErrDump::ErrDumpWalk(&exception.context, exception.context.regs[ERR_DUMP_REG_RIP]);

    int result = ERR_DUMP_EXECUTE_HANDLER;
    ErrDumpThreadFilter threadFilter = t_threadFilter;
    if (threadFilter.proc) result = threadFilter.proc(&exception, threadFilter.param);
    if (result != ERR_DUMP_CONTINUE_EXECUTION) {
        ErrDumpFilterProc filter = s_filter.load();
        result = filter ? filter(&exception) : ERR_DUMP_EXECUTE_HANDLER;
    }
    if (result != ERR_DUMP_CONTINUE_EXECUTION) {
        // The signal is blocked while this handler runs: raised again with the default
        // action it ends the process as soon as the handler returns, also when it came from
        // kill() rather than from the faulting instruction.
        struct sigaction dfl = {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(signal, &dfl, nullptr);
        raise(signal);
    }
    errno = savedErrno;
}

}  // namespace

ErrDumpThreadFilter ErrDumpSetThreadFilter(ErrDumpThreadFilter filter) {
    ErrDumpThreadFilter previous = t_threadFilter;
    t_threadFilter = filter;
    return previous;
}

void ErrDumpInstallFilter(ErrDumpFilterProc filter) {
    s_filter.store(filter);
    // Settle the time zone now: the report's local time must not load it inside a fault.
    tzset();
    ErrDumpThreadStart();
#ifdef TV_FUZZ_BUILD
    // Under libFuzzer the sanitizers' and the fuzzer's own handlers must see a fault: they
    // report it and keep the input that caused it, which a report of ours would lose by
    // ending the process first. (The fuzzer leaves a signal alone once a handler holds it.)
    return;
#endif
    struct sigaction action = {};
    action.sa_sigaction = ErrDumpOnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // A second fault while a report is written kills the process at once rather than
    // starting a report inside a report.
    for (const FaultSignal& f : FAULT_SIGNALS) sigaddset(&action.sa_mask, f.signal);
    for (const FaultSignal& f : FAULT_SIGNALS) sigaction(f.signal, &action, nullptr);
}

void ErrDumpThreadStart() {
    if (s_altStack) return;
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    // One inaccessible page below the stack, so that overflowing it faults instead of
    // writing over whatever lies there.
    void* block = mmap(nullptr, ALT_STACK_BYTES + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    mprotect(block, page, PROT_NONE);
    stack_t stack = {};
    stack.ss_sp = (char*)block + page;
    stack.ss_size = ALT_STACK_BYTES;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(block, ALT_STACK_BYTES + page);
        return;
    }
    s_altStack = block;
}

void ErrDumpThreadEnd() {
    if (!s_altStack) return;
    stack_t stack = {};
    stack.ss_flags = SS_DISABLE;
    if (sigaltstack(&stack, nullptr) != 0) return;  // still in use: leave it mapped
    munmap(s_altStack, ALT_STACK_BYTES + (size_t)sysconf(_SC_PAGESIZE));
    s_altStack = nullptr;
}

/*
 * Checks the filter that decides what happens after an exception. One test calls it directly with
 * made-up exceptions; the others install it in a child process and run a real int3. A breakpoint
 * followed by a return or another breakpoint goes to the handler, and one amid running code is
 * stepped over.
 */
#include "Base/Rtl/ErrFilter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"

// A breakpoint in a stub: the instruction followed by a return.
extern "C" void ErrFilterTestStub();
// Written in assembly so that the byte after int3 (0xCC) is certain to be ret (0xC3).
__asm__(
    ".pushsection .text\n"
    ".globl ErrFilterTestStub\n"
    ".type ErrFilterTestStub, @function\n"
    "ErrFilterTestStub:\n"
    "    int3\n"
    "    ret\n"
    ".size ErrFilterTestStub, . - ErrFilterTestStub\n"
    ".popsection\n");

namespace {

struct FilterCase {
    const char* name;
    uint32_t code;
    uint8_t bytes[2];  // the breakpoint's byte and the one after it
    bool readable;
    int result;
};
constexpr FilterCase FILTER_CASES[] = {
    {"access violation", ERR_DUMP_CODE_ACCESS_VIOLATION, {0xCC, 0x90}, true, ERR_DUMP_EXECUTE_HANDLER},
    {"stack overflow", ERR_DUMP_CODE_STACK_OVERFLOW, {0xCC, 0x90}, true, ERR_DUMP_EXECUTE_HANDLER},
    {"breakpoint before a return", ERR_DUMP_CODE_BREAKPOINT, {0xCC, 0xC3}, true, ERR_DUMP_EXECUTE_HANDLER},
    {"breakpoint in padding", ERR_DUMP_CODE_BREAKPOINT, {0xCC, 0xCC}, true, ERR_DUMP_EXECUTE_HANDLER},
    {"breakpoint in running code", ERR_DUMP_CODE_BREAKPOINT, {0xCC, 0x90}, true, ERR_DUMP_CONTINUE_EXECUTION},
    {"trap sent by a signal", ERR_DUMP_CODE_BREAKPOINT, {0x90, 0xC3}, true, ERR_DUMP_CONTINUE_EXECUTION},
    {"unreadable code", ERR_DUMP_CODE_BREAKPOINT, {0xCC, 0xC3}, false, ERR_DUMP_CONTINUE_EXECUTION},
};

// The nop (0x90) fixes the byte after the breakpoint, so it cannot be taken for a stub's return.
__attribute__((noinline)) void BreakInRunningCode() { __asm__ volatile("int3\n\tnop"); }

}  // namespace

TEST(ErrFilter, DecidesByCodeAndInstructionBytes) {
    // The thread of a trap stands after the breakpoint's byte.
    for (const FilterCase& c : FILTER_CASES) {
        SCOPED_TRACE(c.name);
        static uint8_t code[2];
        code[0] = c.bytes[0];
        code[1] = c.bytes[1];
        ErrDumpException exception = {};
        exception.code = c.code;
        // For the unreadable case, 0x10 lies in the first page, which is normally not mapped.
        exception.context.regs[ERR_DUMP_REG_RIP] = c.readable ? (uint64_t)(code + 1) : 0x10;
        EXPECT_EQ(ErrFilterBreakpoint(&exception), c.result);
    }
}

// Exit code 7 is reached only if the thread goes on after the int3.
TEST(ErrFilter, BreakpointInRunningCodeIsSteppedOver) {
    EXPECT_EXIT(
        {
            ErrDumpInstallFilter(ErrFilterBreakpoint);
            BreakInRunningCode();
            _exit(7);
        },
        testing::ExitedWithCode(7), "");
}

// Death by SIGTRAP shows that the thread did not return from the stub to _exit(7).
TEST(ErrFilter, BreakpointInStubGoesToTheHandler) {
    EXPECT_EXIT(
        {
            ErrDumpInstallFilter(ErrFilterBreakpoint);
            ErrFilterTestStub();
            _exit(7);
        },
        testing::KilledBySignal(SIGTRAP), "");
}

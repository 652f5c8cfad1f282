#include "Base/Rtl/ErrFilter.h"

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"

namespace {

constexpr uint8_t OPCODE_BREAKPOINT = 0xCC;
constexpr uint8_t OPCODE_RETURN = 0xC3;

}  // namespace

int ErrFilterBreakpoint(const ErrDumpException* exception) {
    if (exception->code != ERR_DUMP_CODE_BREAKPOINT) return ERR_DUMP_EXECUTE_HANDLER;
    // The trap reports the address after the instruction; a breakpoint raised by other
    // means (a signal sent to the thread) has no 0xCC before it and simply goes on.
    uint64_t next = exception->context.regs[ERR_DUMP_REG_RIP];
    uint8_t bytes[2];
    if (next && ErrDumpReadMemory(next - 1, bytes, sizeof(bytes)) && bytes[0] == OPCODE_BREAKPOINT &&
        (bytes[1] == OPCODE_RETURN || bytes[1] == OPCODE_BREAKPOINT))
        return ERR_DUMP_EXECUTE_HANDLER;
    return ERR_DUMP_CONTINUE_EXECUTION;
}

// The event loop's filter for breakpoints: a stray breakpoint instruction in running code
// is stepped over, one in a stub or in padding is left to the handler. Runs where the
// fault runs (the fault signal's handler): it allocates nothing and takes no lock.
#pragma once

#include <cstdint>

struct ErrDumpException;

// ERR_DUMP_EXECUTE_HANDLER for anything but a breakpoint, and for a breakpoint instruction
// (0xCC) followed by a return (0xC3) or another 0xCC; ERR_DUMP_CONTINUE_EXECUTION for any
// other breakpoint, also one whose bytes cannot be read. On this system the thread of a
// breakpoint already stands after its one-byte instruction, so continuing steps over it.
int ErrFilterBreakpoint(const ErrDumpException* exception);

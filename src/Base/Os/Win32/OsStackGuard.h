// The stack guard after a stack overflow the event loop's handler caught. Any thread, for
// its own stack; never from a fault signal's handler.
#pragma once

#include <cstdint>

// False for any exception code but a stack overflow (ERR_DUMP_CODE_STACK_OVERFLOW). For a
// stack overflow: true when the calling thread's stack is guarded again with room for a
// guard of two pages below the page it stands on, false when the stack is too nearly
// used up or its bounds cannot be read. The guard of a stack on this system is never used
// up by a fault (the kernel's gap below the first thread's stack, a page without access
// below every other thread's), so nothing has to be re-armed; only the room is checked.
bool OsResetStackGuard(uint32_t exceptionCode);

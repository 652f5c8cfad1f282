// Wiping of secrets: passwords and keys are cleared before their memory is dropped, in a
// way the compiler may not remove as a dead store. Any thread.
#pragma once

#include <cstddef>

// Sets every byte of buffer to 0. A null buffer with 0 bytes does nothing.
void MemClearBytes(void* buffer, size_t bytes);

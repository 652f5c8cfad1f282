// Test knobs of the I/O pool.
#pragma once

#include <cstdint>

// Counting write transfers from this call on, the process kills itself with SIGKILL when
// the nth one (from 1) runs: before any byte of it is written, or, when torn is set and the
// write spans two or more 512-byte sectors, after the first half of its whole sectors.
// A crash of the program at that point looks the same to the file. 0 turns it off.
void AioTestKillAtWrite(uint32_t nth, bool torn);

// The next `count` transfers end with AIO_ERROR_SHORTAGE and move no bytes.
void AioTestFailWithShortage(uint32_t count);

// Random bytes for the network layer: a process-wide pool stirred with clocks, I/O
// counters and the system's random source, hashed out through SHA-1. They seed the
// connection handshake, so they must not be predictable. Any thread.
#pragma once

#include <cstdint>

// XORs random bytes into buffer; the buffer's old contents are stirred into the pool first.
void GmRandomBytes(uint32_t bytes, void* buffer);
void GmRandomU32(uint32_t* out);

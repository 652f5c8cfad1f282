// The program's byte hash over one shared table of 256 values. The hash tables' 32-bit and
// byte keys, text placeholders and several caches use it; its values are part of stored
// data, so the table and the formula never change. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint32_t HASH_DATA_TABLE[256];

// The empty input hashes to 0x325D1EAE.
uint32_t HashData(const void* data, size_t bytes);

// CRC-32: the standard reflected CRC (polynomial 0xEDB88320, initial and final
// complement), chained through a seed. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The seed is the CRC of the data before: seed 0 starts a new CRC, and the CRC of a
// passed as the seed for b gives the CRC of a followed by b. Null data with a non-zero
// length is fatal.
uint32_t Crc32(uint32_t seed, const void* data, size_t bytes);

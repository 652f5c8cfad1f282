/*
 * Folds each input byte into a running 32-bit sum through the shared table.
 */
#include "Base/Rtl/HashData.h"

uint32_t HashData(const void* data, size_t bytes) {
    const uint8_t* p = (const uint8_t*)data;
    uint32_t h = 0x325D1EAE;
    for (size_t i = 0; i < bytes; ++i) h += HASH_DATA_TABLE[h >> 24] ^ HASH_DATA_TABLE[p[i]] ^ (h >> 6);
    return h;
}

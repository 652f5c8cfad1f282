#include "Base/Rtl/MemClear.h"

// Stores through a volatile pointer are observable behaviour, so they stay even when the
// buffer is never read again, which is exactly when a plain memset may be dropped.
void MemClearBytes(void* buffer, size_t bytes) {
    volatile unsigned char* p = (volatile unsigned char*)buffer;
    for (size_t i = 0; i < bytes; ++i) p[i] = 0;
}

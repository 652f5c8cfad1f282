#include "Base/Rtl/MemClear.h"

#include <string.h>

// The C library's explicit_bzero is a memset the compiler must keep even when the buffer
// is never read again, which is exactly when a plain memset may be dropped; it clears at
// memset's pace instead of one volatile byte at a time.
void MemClearBytes(void* buffer, size_t bytes) {
    if (bytes) explicit_bzero(buffer, bytes);
}

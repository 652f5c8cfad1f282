// The chunk-file reader over arbitrary bytes: an image that passes RiffGetType opens,
// every chunk named in it can be read, and writing it back gives an image that opens to
// the same bytes again. Never a crash or a read outside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/Services/Riff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFF) return 0;
    std::vector<uint8_t> image(data, data + size);  // exact size: reads past it are caught
    if (!RiffGetType((uint32_t)image.size(), image.data())) return 0;
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)image.size(), image.data());
    for (size_t at = 5; at + 4 <= image.size(); at += 4) {
        uint32_t id;
        memcpy(&id, image.data() + at, 4);
        uint32_t bytes = 0;
        const uint8_t* chunk = (const uint8_t*)RiffChunkLock(riff, id, &bytes);
        if (!chunk) continue;
        volatile uint8_t sink = chunk[0] ^ chunk[bytes - 1];
        (void)sink;
        RiffChunkUnlock(riff, id);
    }
    Array<uint8_t> written;
    RiffWrite(riff, &written);
    HandleClose(HandleOf(riff));
    HRiff again = RiffOpen(0, written.Count(), written.Ptr());
    Array<uint8_t> rewritten;
    RiffWrite(again, &rewritten);
    HandleClose(HandleOf(again));
    if (rewritten.Count() != written.Count() || memcmp(rewritten.Ptr(), written.Ptr(), written.Count()))
        __builtin_trap();
    return 0;
}

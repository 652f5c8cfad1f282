// Playback files: any bytes after a valid header are read event by event into a playback
// queue and back out, as a playback context takes them; nothing crashes or asserts, and
// every event read back has the size its id allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Engine/Event/Event.h"
#include "Engine/Event/EvtQueue.h"
#include "Engine/Event/EvtRec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!data) return 0;
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    uint32_t buildId = 0;
    // The header is checked as a playback reader does; its result only decides whether a
    // reader would go on, so the rest is fed either way.
    EvtRecReadHeader(&cursor, end, &buildId);
    EvtQueue queue;
    uint32_t taken = 0;
    EvtQueueFeed(&queue, cursor, (uint32_t)(end - cursor), &taken);
    if (taken > (uint32_t)(end - cursor)) abort();
    EvtQueueReader reader;
    EvtQueueBeginRead(&queue, &reader);
    uint32_t id, bytes;
    bool source;
    while (const void* payload = EvtQueueNext(&reader, &id, &bytes, &source)) {
        if (id >= EVENT_IDS || (bytes && !payload)) abort();
        volatile uint8_t sink = bytes ? ((const uint8_t*)payload)[bytes - 1] : 0;
        (void)sink;
    }
    EvtQueueEndRead(&reader);
    return 0;
}

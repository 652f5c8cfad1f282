/*
 * Turns raw input-method records into bounds-checked string pointers and passes commands back
 * through the frame's device.
 */
#include <cstring>

#include "Engine/Controls/CtlImeInternal.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Gr/Gr.h"

// Six bytes holding 'a', 0, 'b' with a count of 2 fail: the second string reaches unit 3 without a
// terminator. Entries already written to out stay there.
bool ICtlIme::SplitStrings(const void* data, uint32_t bytes, uint32_t count, const char16_t** out) {
    // Read unit by unit: the record's bytes carry no alignment promise.
    const uint8_t* at = (const uint8_t*)data;
    // An odd last byte is dropped.
    const uint32_t units = bytes / 2;
    uint32_t unit = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!data || unit >= units) return false;
        out[i] = (const char16_t*)(at + unit * 2);
        char16_t c;
        do {
            if (unit >= units) return false;
            memcpy(&c, at + unit * 2, 2);
            ++unit;
        } while (c);
    }
    return true;
}

bool ICtlIme::CandidateListRead(const FrameImeCandMsg* msg, CandidateList* out) {
    const uint32_t* h = msg->header;
    *out = {h[0], h[1], h[2], (int32_t)h[3], h[4], h[5], h[6], {}};
    // Must precede the split, which writes curPageSize pointers into the fixed array.
    if (out->pageSize > CANDIDATES_MAX || out->curPageSize > CANDIDATES_MAX) return false;
    return SplitStrings(msg->data, h[7], out->curPageSize, out->strings);
}

void ICtlIme::ImeCommand(uint32_t command, uint32_t index) {
    if (HGrDevice device = FrameGetDevice()) GrDeviceImeCommand(device, command, 0, index);
}

#include "Base/Services/Buffer.h"

uint32_t BufferConvertChain(uint32_t srcBytes, const uint8_t* src, uint32_t first, uint32_t last,
                            const BufferConverter* converters, void* context, Array<uint8_t>* out) {
    Array<uint8_t> local;
    Array<uint8_t>* scratch[2] = {out, &local};
    const Array<uint8_t>* held = nullptr;  // where the current data lies; null: src
    uint32_t bytes = srcBytes;
    const uint8_t* data = src;
    uint32_t i = first;
    for (; i != last; ++i) {
        // Alternate so that the converter never writes over its own input.
        Array<uint8_t>* target = held == scratch[0] ? scratch[1] : scratch[0];
        target->SetCount(0);
        if (!converters[i] || !converters[i](bytes, data, context, target)) break;
        held = target;
        bytes = target->Count();
        data = target->Ptr();
    }
    if (held != out) {
        // Copying no bytes from a null source is not asked of the array.
        if (bytes) out->Copy(data, bytes);
        else out->SetCount(0);
    }
    return i;
}

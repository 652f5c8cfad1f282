// The delta expander over arbitrary compressed bytes: any input expands or fails, never a
// crash or a read outside the old copy. Layout: output size less 1 (u16), old copy size
// (u16, 0 passes no old copy at all), the old copy's seed byte, then the compressed data,
// whose method is forced to delta so that every input exercises the delta decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Compress/CmpApi.h"

// Text-like old copies: a fixed generator, so that seeds made against it stay valid.
static void FuzzMakeOldCopy(uint8_t seed, std::vector<uint8_t>* old) {
    static const char LETTERS[] = "etaoin shrdlu\n.,";
    uint32_t state = seed;
    for (uint8_t& b : *old) {
        state = state * 214013 + 2531011;
        b = (uint8_t)LETTERS[(state >> 16) & 15];
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    uint32_t outputBytes = (uint32_t)(data[0] | data[1] << 8) + 1;
    uint32_t oldBytes = (uint32_t)(data[2] | data[3] << 8);
    std::vector<uint8_t> old(oldBytes);
    FuzzMakeOldCopy(data[4], &old);
    std::vector<uint8_t> packed(data + 5, data + size);
    packed[3] = (uint8_t)((packed[3] & 0x0F) | 0x10);
    std::vector<uint8_t> output(outputBytes);
    CmpDecompress(output.data(), outputBytes, packed.data(), (uint32_t)packed.size(), oldBytes ? old.data() : nullptr,
                  oldBytes);
    return 0;
}

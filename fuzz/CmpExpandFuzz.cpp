// The expander over arbitrary compressed bytes: any input expands or fails, never a crash
// or a read or write outside the buffers. The first two bytes choose the output size
// (1 to 65536 bytes); the rest is the compressed data, any method.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Compress/CmpApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t outputBytes = (uint32_t)(data[0] | data[1] << 8) + 1;
    std::vector<uint8_t> packed(data + 2, data + size);  // exact size: reads past it are caught
    std::vector<uint8_t> output(outputBytes);
    CmpDecompress(output.data(), outputBytes, packed.data(), (uint32_t)packed.size(), nullptr, 0);
    return 0;
}

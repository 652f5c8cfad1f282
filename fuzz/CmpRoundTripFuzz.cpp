// The coder and the expander together: whatever the input, compressing it and expanding the
// result gives it back, plainly and as a delta. The first byte splits the rest into an old
// copy and a source (byte * rest / 256 bytes of old copy), so comparable sizes take the
// delta coder and others the plain one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/Compress/CmpApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const size_t rest = size - 1;
    const size_t oldBytes = data[0] * rest / 256;
    const uint8_t* old = data + 1;
    std::vector<uint8_t> source(data + 1 + oldBytes, data + size);  // exact sizes: stray reads are caught
    std::vector<uint8_t> oldCopy(old, old + oldBytes);
    const uint32_t sourceBytes = (uint32_t)source.size();
    std::vector<uint8_t> packed(sourceBytes);
    uint32_t packedBytes = 0;
    CmpCompress(packed.data(), &packedBytes, source.data(), sourceBytes, oldBytes ? oldCopy.data() : nullptr,
                (uint32_t)oldBytes, 0);
    packed.resize(packedBytes);
    std::vector<uint8_t> back(sourceBytes);
    if (!CmpDecompress(back.data(), sourceBytes, packed.data(), packedBytes, oldBytes ? oldCopy.data() : nullptr,
                       (uint32_t)oldBytes) ||
        back != source)
        __builtin_trap();
    return 0;
}

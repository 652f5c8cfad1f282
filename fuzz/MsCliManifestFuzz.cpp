// A manifest phase's id stream as the server sends it: the decoder accepts or refuses, never
// reads outside the bytes, appends nothing when it refuses, and never more ids than the stream
// counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Mission/Cli/MsCliRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MS_MANIFEST_MAX_BYTES + 1) return 0;
    std::vector<uint8_t> bytes(data, data + size);  // exact size: reads past it are caught
    std::vector<uint32_t> ids = {7};
    bool ok = MsCliManifestDecode(bytes.data(), (uint32_t)bytes.size(), &ids);
    if (!ok && ids.size() != 1) abort();
    uint32_t count = size >= 2 ? (uint32_t)(bytes[0] | bytes[1] << 8) : 0;
    if (ok && ids.size() - 1 > count) abort();
    return 0;
}

// The manifest cache file (archive file 5) as it may lie on disk: the reader accepts or
// refuses, never reads outside the bytes, and what it accepts writes back to a file it reads
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/Mission/Cli/MsCliRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    MsManifestCache cache;
    if (!MsCliCacheDecode(bytes.data(), (uint32_t)bytes.size(), &cache)) return 0;
    Array<uint8_t> image;
    MsCliCacheEncode(cache, &image);
    MsManifestCache back;
    if (!MsCliCacheDecode(image.Ptr(), image.Count(), &back)) abort();
    if (back.stamp != cache.stamp || memcmp(back.mask, cache.mask, sizeof(cache.mask)) ||
        memcmp(back.versions, cache.versions, sizeof(cache.versions)))
        abort();
    return 0;
}

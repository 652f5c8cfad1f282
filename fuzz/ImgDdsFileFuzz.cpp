// DDS files from outside: probe, the flat reader and the writer over what was read, and
// the cube reader for cube maps.
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzFile(data, size, ImgDdsProbe2d, ImgDdsRead, ImgDdsWrite);
    if (size > (1u << 24)) return 0;
    std::vector<uint8_t> input(data, data + size);
    uint32_t format, levels, kind;
    Coord2u dims;
    if (!ImgDdsProbe(input.data(), (uint32_t)size, &format, &dims, &levels, &kind) || kind != IMG_DDS_KIND_CUBE)
        return 0;
    uint8_t*** cube = ImgMemAllocCube(format, dims, 0);
    if (!ImgDdsReadCube(input.data(), (uint32_t)size, format, dims, levels, cube)) abort();  // six faces promised
    MemFree(cube);
    return 0;
}

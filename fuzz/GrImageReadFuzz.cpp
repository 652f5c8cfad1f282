// Image files from outside through the engine's entry: the probes in their order, the
// reader that won, and depalettising of paletted files, with and without a palette asked.
#include <cstdlib>
#include <vector>

#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgLevels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    std::vector<uint8_t> input(data, data + size);  // exact size: reads past it are caught
    const void* bytes = input.empty() ? nullptr : input.data();
    uint8_t** bits;
    uint32_t* palette;
    uint32_t format, levels, probedFormat;
    Coord2u dims;
    bool probed = GrImageReadMemory((uint32_t)size, bytes, nullptr, nullptr, &probedFormat, nullptr, nullptr);
    if (GrImageReadMemory((uint32_t)size, bytes, &bits, nullptr, &format, &dims, &levels)) {
        // A file that reads was recognised, as the same format as without bits.
        if (!probed || format != probedFormat || !ImgMemValidate(bits, format, dims, 0, false)) abort();
        GrImageFree(bits);
    }
    if (GrImageReadMemory((uint32_t)size, bytes, &bits, &palette, &format, &dims, &levels)) {
        if ((format == GR_FORMAT_P8) != (palette != nullptr)) abort();
        GrImageFree(bits);
    }
    return 0;
}

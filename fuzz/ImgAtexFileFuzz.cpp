// Texture files from outside: probe, reader, and the writer over what was read (its file
// must read back), then the mip completion over the same bytes, in slices as downloads
// run it (small textures only: large ones only take longer the same way).
#include "Engine/Gr/Img/ImgFileTex.h"
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzFile(data, size, ImgAtexProbe, ImgAtexRead, ImgAtexWriteAtex);
    if (size > (1u << 24)) return 0;
    std::vector<uint8_t> input(data, data + size);
    const void* bytes = input.empty() ? nullptr : input.data();
    uint32_t format, levels;
    Coord2u dims;
    if (!ImgAtexProbe(bytes, (uint32_t)size, &format, &dims, &levels) || dims.x * dims.y > 256 * 256) return 0;
    ImgAtexMipState* state = nullptr;
    Array<uint8_t> out;
    uint32_t result, steps = 0;
    do {
        out.SetCount(0);
        result = ImgAtexMipComplete((uint32_t)size, bytes, &out, &state);
    } while (state && ++steps < 64);
    if (state) abort();  // a job ends after read, copy, scaling and encoding of at most 13 levels, write
    if (result) {
        uint32_t format2, levels2;
        Coord2u dims2;
        if (!ImgAtexProbe(out.Ptr(), out.Count(), &format2, &dims2, &levels2)) abort();
        // The probe walks the halvings of the sides, which for sides that round up (12 ->
        // 16) is one level short of the chain written; never fewer than were received.
        if (format2 != format || dims2.x != dims.x || dims2.y != dims.y || levels2 < levels) abort();
    }
    return 0;
}

// The shared body of the image file fuzz targets: a probe over arbitrary bytes, the
// reader over what it accepts, and the format's writer over what was read. The writer's
// file must probe and read back to the same level bytes. Never a crash, a failed check or
// a byte touched outside the input and the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgLevels.h"

// Reads the bytes; returns the image (free with MemFree) or null. *palette gets the
// palette of a paletted image.
inline uint8_t** ImgFuzzRead(const std::vector<uint8_t>& bytes, ImgFileProbeProc probe, ImgFileReadProc read,
                             uint32_t* format, Coord2u* dims, uint32_t* levels, uint32_t** palette) {
    const void* data = bytes.empty() ? nullptr : bytes.data();
    if (!probe(data, (uint32_t)bytes.size(), format, dims, levels)) return nullptr;
    if (!ImgDimsValid(*dims) || !*levels || *levels > ImgCalcLevelCount(*dims)) abort();  // the probe's promise
    uint8_t** bits = ImgMemAlloc(*format, *dims, 0, palette);
    if (!read(data, (uint32_t)bytes.size(), *format, *dims, *levels, bits, *palette)) {
        MemFree(bits);
        return nullptr;
    }
    return bits;
}

inline void ImgFuzzFile(const uint8_t* data, size_t size, ImgFileProbeProc probe, ImgFileReadProc read,
                        ImgFileWriteProc write) {
    if (size > (1u << 24)) return;
    std::vector<uint8_t> input(data, data + size);  // exact size: reads past it are caught
    uint32_t format, levels, *palette = nullptr;
    Coord2u dims;
    uint8_t** bits = ImgFuzzRead(input, probe, read, &format, &dims, &levels, &palette);
    if (!bits) return;
    // The round trip of the largest images only repeats what smaller ones check, at a
    // cost that would starve the search.
    if (write && (uint64_t)dims.x * dims.y > (1u << 22)) write = nullptr;
    Array<uint8_t> out;
    if (write && write(bits, palette, format, dims, levels, &out)) {
        std::vector<uint8_t> file(out.Ptr(), out.Ptr() + out.Count());
        uint32_t format2, levels2, *palette2 = nullptr;
        Coord2u dims2;
        uint8_t** again = ImgFuzzRead(file, probe, read, &format2, &dims2, &levels2, &palette2);
        if (!again || dims2.x != dims.x || dims2.y != dims.y || levels2 < levels) abort();
        // A format the file cannot hold as it is (ImgAtex rebuilds uniform blocks its own
        // way) may change; the level bytes of the others come back.
        if (format2 == format && !(ImgFmtClassify(format) & IMG_FMT_COMPRESSED)) {
            for (uint32_t l = 0; l < levels; ++l) {
                if (memcmp(again[l], bits[l], ImgCalcFormatLevelSize(format, dims, l))) abort();
            }
        }
        MemFree(again);
    }
    MemFree(bits);
}

#include "Engine/Gr/Ddi/DdiFvf.h"

#include <bit>

uint32_t DdiFvfFieldSize(uint32_t bit) {
    switch (bit) {
        case GR_FVF_POSITION:
        case GR_FVF_NORMAL:
        case GR_FVF_TANGENT:
        case GR_FVF_BITANGENT:
        case GR_FVF_TANGENT_FRAME: return 12;
        case GR_FVF_GROUP:
        case GR_FVF_DIFFUSE: return 4;
        default: return (bit & 0xFF00) && std::has_single_bit(bit) ? 8 : 0;
    }
}

uint32_t DdiFvfFieldOffset(uint32_t fvf, uint32_t bit) {
    uint32_t offset = 0;
    for (uint32_t below = 1; below < bit && below <= 0x8000; below <<= 1)
        if (fvf & below) offset += DdiFvfFieldSize(below);
    return offset;
}

uint32_t DdiFvfStride(uint32_t fvf) {
    // Every set bit is a field in memory, also a texture set after a gap in the sets: the
    // engine's conversions write vertices this long.
    return DdiFvfFieldOffset(fvf, 0x10000);
}

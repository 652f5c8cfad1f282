#include "Base/Compress/CmpApi.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Game/Download/DnCtl.h"

// The built-in patterns of the download windows. Their pictures are authored here: BC1
// blocks made from a few colour ramps, packed with the archive codec as the windows expect.
// Built on first use and kept for the process.

namespace {

struct Packed {
    Array<uint8_t> compressed;
    DnPackedPattern pattern{};
};

// One BC1 block: c0 > c1 keeps all four colours opaque.
void DnBlock(uint8_t* out, uint16_t c0, uint16_t c1, uint32_t indices) {
    if (c0 <= c1) c0 = (uint16_t)(c1 + 1);
    ByteStoreLe16(out, c0);
    ByteStoreLe16(out + 2, c1);
    ByteStoreLe32(out + 4, indices);
}

void DnBuild(Packed* packed, uint32_t width, uint32_t height, uint32_t seed) {
    uint32_t blocksX = width / 4, blocksY = height / 4;
    Array<uint8_t> blocks;
    blocks.SetCount(blocksX * blocksY * 8);
    for (uint32_t by = 0; by < blocksY; ++by)
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            uint16_t shade = (uint16_t)((bx * 3 + by * 5 + seed) & 0x1F);
            uint16_t c0 = (uint16_t)(shade << 11 | (shade * 2) << 5 | (0x1F - shade));
            uint16_t c1 = (uint16_t)((shade / 2) << 11 | shade << 5 | (shade / 3));
            DnBlock(blocks.Ptr() + (by * blocksX + bx) * 8, c0, c1, 0x1B1B1B1Bu ^ (bx * 0x01010101u * seed));
        }
    packed->compressed.SetCount(blocks.Count());
    uint32_t bytes = 0;
    CmpCompress(packed->compressed.Ptr(), &bytes, blocks.Ptr(), blocks.Count(), nullptr, 0, 0);
    packed->compressed.SetCount(bytes);
    packed->pattern = {width, height, bytes, packed->compressed.Ptr(), blocks.Count()};
}

const DnPackedPattern& DnGet(Packed* packed, uint32_t width, uint32_t height, uint32_t seed) {
    if (!packed->pattern.width) DnBuild(packed, width, height, seed);
    return packed->pattern;
}

}  // namespace

const DnPackedPattern& DnCtlGetTilePattern() {
    static Packed* s_tile = new Packed;
    return DnGet(s_tile, 16, 16, 1);
}

const DnPackedPattern& DnCtlGetLogoPattern() {
    static Packed* s_logo = new Packed;
    return DnGet(s_logo, 80, 64, 2);
}

const DnPackedPattern& DnCtlGetPicturePattern() {
    // Traditional Chinese systems get the taller picture, which has room for its text.
    static Packed* s_picture = new Packed;
    if (OsGetCodePageClass() == 3 && OsGetUserLanguage() == 6) return DnGet(s_picture, 512, 360, 3);
    return DnGet(s_picture, 460, 136, 3);
}

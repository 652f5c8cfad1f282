/*
 * Builds a DDS cube texture of flat-coloured faces in memory, and serialises cube samples with
 * their texture bytes into one chunk. Both functions append fields to a CntBytes in the order they
 * are stored, so moving a line changes the format.
 */
#include "CntCubeMap.h"

#include "CntBytes.h"
#include "CntCodes.h"

std::vector<uint8_t> CntDdsCube(uint32_t side, const std::vector<uint32_t>& faceColours) {
    CntBytes d;
    d.U32(0x20534444);  // "DDS "
    d.U32(124);
    d.U32(0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    d.U32(side);
    d.U32(side);
    // Bytes in one row at 4 per texel: side 4 gives 16.
    d.U32(side * 4);
    d.U32(0);
    d.U32(1);
    for (int i = 0; i < 11; ++i) d.U32(0);
    d.U32(32);
    d.U32(0x41);  // RGB with alpha
    d.U32(0);
    d.U32(32);
    d.U32(0x00FF0000);
    d.U32(0x0000FF00);
    d.U32(0x000000FF);
    d.U32(0xFF000000);
    d.U32(0x1000 | 0x8);    // texture, complex
    d.U32(0x200 | 0xFC00);  // cube map with all six faces
    for (int i = 0; i < 3; ++i) d.U32(0);
    // The header announces six faces whatever is passed, so faceColours needs six entries.
    for (uint32_t colour : faceColours)
        for (uint32_t i = 0; i < side * side; ++i) d.U32(colour);
    return d.Data();
}

std::vector<uint8_t> CntCubeMapChunk(const std::vector<CntCubeSample>& samples) {
    CntBytes out;
    out.U32(0x45425543);  // "CUBE"
    out.U32(2);
    CntSubChunkBegin(CNT_STAGE_STRIP, 0, &out);
    out.U16((uint32_t)samples.size());
    for (const CntCubeSample& s : samples) {
        out.U32((uint32_t)s.texture.size());
        out.F32(s.x);
        out.F32(s.y);
        out.F32(s.z);
        out.U32(s.flags);
        out.Bytes(s.texture);
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, &out);
    return out.Data();
}

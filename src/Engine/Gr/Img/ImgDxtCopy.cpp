// Converters that work on DXT data block by block: copies between images of one format,
// transcoders between the alpha kinds of the family, and the copy of a source block's
// alpha that keeps the destination colour. A block goes through 16 pixels and the encoder
// only where it cannot be carried over as it is.
#include <cstddef>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgRegistry.h"

namespace {

// The blocks of one rectangle, walked row by row.
template <uint32_t DEST_BYTES, uint32_t SOURCE_BYTES, typename F>
void CopyWalk(uint8_t* destBits, uint32_t destPitch, const uint8_t* sourceBits, uint32_t sourcePitch, Coord2u dims,
              F&& perBlock) {
    // Partial blocks at the right and bottom edges count as whole ones: a 5 x 3 rectangle gives
    // two columns and one row. A zero dimension gives no blocks, so perBlock is not called.
    uint32_t columns = (dims.x + 3) / 4, rows = (dims.y + 3) / 4;
    for (uint32_t by = 0; by < rows; ++by) {
        // A pitch spans one row of blocks, that is four pixel rows. The cast to size_t keeps the
        // product from wrapping at 32 bits.
        uint8_t* dest = destBits + (size_t)by * destPitch;
        const uint8_t* source = sourceBits + (size_t)by * sourcePitch;
        for (uint32_t bx = 0; bx < columns; ++bx, dest += DEST_BYTES, source += SOURCE_BYTES) perBlock(dest, source);
    }
}

// Copies whole blocks without decoding them, so source and destination must share one block
// layout. BLOCK_BYTES is the only thing that differs between the formats served here.
template <uint32_t BLOCK_BYTES>
void CopyBlocksBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                   const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    uint32_t rowBytes = (dims.x + 3) / 4 * BLOCK_BYTES, rows = (dims.y + 3) / 4;
    // With no gap after a row on either side, the rows lie end to end and one copy covers them
    // all: 16 x 16 pixels of 8-byte blocks are 4 rows of 32 bytes, 128 in total.
    if (destPitch == rowBytes && sourcePitch == rowBytes) {
        MemCopy(destBits, sourceBits, (size_t)rowBytes * rows);
        return;
    }
    // Padded rows are copied one at a time, which leaves the bytes between destination rows
    // untouched.
    for (uint32_t by = 0; by < rows; ++by)
        MemCopy(destBits + (size_t)by * destPitch, sourceBits + (size_t)by * sourcePitch, rowBytes);
}

// `word` counts 32-bit little-endian words, not bytes. In a 16-byte block words 0 and 1 are the
// alpha half, 2 the colour ends and 3 the colour indices; an 8-byte DXT1 block has just the last
// two, as words 0 and 1.
uint32_t Load(const uint8_t* p, int word) { return ByteLoadLe32(p + 4 * word); }
void Store(uint8_t* p, int word, uint32_t value) { ByteStoreLe32(p + 4 * word, value); }

// The first end sits in the low 16 bits. Only a strictly larger first end selects the four-colour
// reading; equal ends count as three-colour, where index 3 is transparent.
bool ColorBlockOpaque(uint32_t endpointWord) { return (endpointWord & 0xFFFF) > (endpointWord >> 16); }

// True when a colour block decodes to the same texels under DXT1's one-bit alpha as under
// an alpha block that makes every texel opaque: a three-colour block that uses index 3
// would turn those texels transparent.
bool ColorBlockCopiesOpaque(uint32_t endpointWord, uint32_t indices) {
    if (ColorBlockOpaque(endpointWord)) return true;
    for (int k = 0; k < 16; ++k) {
        if (((indices >> (2 * k)) & 3) == 3) return false;
    }
    return true;
}

// A DXT1 block from 16 decoded pixels.
void CopyEncodeDxt1(uint8_t* dest, uint32_t pixels[16], uint32_t alphaEnc, uint32_t colorMode) {
    // Room for the largest block, although a DXT1 result fills just two words; the assertion holds
    // the callers to alpha modes that produce no alpha half.
    uint32_t words[4], resultCount;
    ImgDxtEncodeBlock(words, &resultCount, pixels, alphaEnc, colorMode);
    ASSERT(resultCount == 2);
    Store(dest, 0, words[0]);
    Store(dest, 1, words[1]);
}

void Dxt3FromDxt1(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                  const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    CopyWalk<16, 8>(destBits, destPitch, sourceBits, sourcePitch, dims, [](uint8_t* dest, const uint8_t* source) {
        uint32_t ends = Load(source, 0), indices = Load(source, 1);
        uint32_t alpha[2] = {0xFFFFFFFF, 0xFFFFFFFF};
        if (!ColorBlockOpaque(ends)) {
            alpha[0] = alpha[1] = 0;
            for (int k = 0; k < 16; ++k) {
                // Each texel has four alpha bits, eight texels to a word: texel 9 lands in word 1
                // at bit 4. Texels with index 3 keep the zero set above.
                if (((indices >> (2 * k)) & 3) != 3) alpha[k >> 3] |= 0xFu << (4 * (k & 7));
            }
        }
        Store(dest, 0, alpha[0]);
        Store(dest, 1, alpha[1]);
        Store(dest, 2, ends);
        Store(dest, 3, indices);
    });
}

void Dxt5FromDxt1(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                  const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    CopyWalk<16, 8>(destBits, destPitch, sourceBits, sourcePitch, dims, [](uint8_t* dest, const uint8_t* source) {
        uint32_t ends = Load(source, 0), indices = Load(source, 1);
        uint32_t alpha[2] = {0xFFFFFFFF, 0xFFFFFFFF};  // both ends 255, every index 7
        if (!ColorBlockOpaque(ends)) {
            uint32_t pixels[16];
            // Only the top byte matters to the alpha encoder, so the texels carry 0 or 255 there
            // and no colour.
            for (int k = 0; k < 16; ++k) pixels[k] = ((indices >> (2 * k)) & 3) == 3 ? 0 : 0xFF000000;
            ImgDxtEncodeAlphaBlock(alpha, pixels);
        }
        Store(dest, 0, alpha[0]);
        Store(dest, 1, alpha[1]);
        Store(dest, 2, ends);
        Store(dest, 3, indices);
    });
}

void Dxt3FromDxt5(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                  const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    CopyWalk<16, 16>(destBits, destPitch, sourceBits, sourcePitch, dims, [](uint8_t* dest, const uint8_t* source) {
        uint32_t block[2] = {Load(source, 0), Load(source, 1)};
        uint32_t pixels[16] = {};
        ImgDxtDecodeAlphaBlock(pixels, block);
        uint32_t alpha[2] = {0, 0};
        // Rounds 8-bit alpha to the nearest of 16 levels: 8 gives 248 / 255 = 0, 9 gives 263 / 255
        // = 1, and 255 gives 15, so a value never spills into the next texel's bits.
        for (int k = 0; k < 16; ++k) alpha[k >> 3] |= (((pixels[k] >> 24) * 15 + 128) / 255) << (4 * (k & 7));
        Store(dest, 0, alpha[0]);
        Store(dest, 1, alpha[1]);
        Store(dest, 2, Load(source, 2));
        Store(dest, 3, Load(source, 3));
    });
}

void Dxt1FromDxt3(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                  const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    CopyWalk<8, 16>(destBits, destPitch, sourceBits, sourcePitch, dims, [](uint8_t* dest, const uint8_t* source) {
        uint32_t a0 = Load(source, 0), a1 = Load(source, 1), ends = Load(source, 2), indices = Load(source, 3);
        if (a0 == 0xFFFFFFFF && a1 == 0xFFFFFFFF && ColorBlockCopiesOpaque(ends, indices)) {
            Store(dest, 0, ends);
            Store(dest, 1, indices);
        } else if (!a0 && !a1) {
            // Equal ends force the three-colour reading, in which index 3 is transparent. Keeping
            // the source's ends could leave a larger first end, and index 3 would then be an
            // opaque colour.
            Store(dest, 0, (ends & 0xFFFF) * 0x10001u);  // both ends the source's first
            Store(dest, 1, 0xFFFFFFFF);
        } else {
            // Reached by mixed alpha, and also by fully opaque blocks whose three-colour half uses
            // index 3. Re-encoding reduces the alpha to one bit.
            uint32_t words[4] = {a0, a1, ends, indices};
            uint32_t pixels[16];
            ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
            CopyEncodeDxt1(dest, pixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
        }
    });
}

// The 48 index bits of an interpolated alpha block all equal `code`.
bool AlphaIndicesAll(uint32_t word0, uint32_t word1, uint32_t code) {
    // Drops the two alpha ends in the low 16 bits of word0; its upper 16 bits and the 32 of word1
    // form the indices, three bits per texel with texel 0 lowest.
    uint64_t indices = (uint64_t)word1 << 16 | word0 >> 16;
    uint64_t all = 0;
    for (int k = 0; k < 16; ++k) all |= (uint64_t)code << (3 * k);
    return indices == all;
}

void Dxt1FromDxtl(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                  const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    CopyWalk<8, 16>(destBits, destPitch, sourceBits, sourcePitch, dims, [](uint8_t* dest, const uint8_t* source) {
        uint32_t w0 = Load(source, 0), w1 = Load(source, 1), ends = Load(source, 2), indices = Load(source, 3);
        uint32_t a0 = w0 & 0xFF, a1 = (w0 >> 8) & 0xFF;
        // Index 0 is the first end and index 1 the second; index 7 means 255 only while the first
        // end is not the larger. Other encodings of a uniform alpha, such as index 1 throughout
        // with a second end of 255, miss these tests and take the slower path below.
        bool full = (a0 == 255 && AlphaIndicesAll(w0, w1, 0)) || (a1 >= a0 && AlphaIndicesAll(w0, w1, 7));
        bool none = (a1 == 0 && AlphaIndicesAll(w0, w1, 1)) || (a0 == 0 && AlphaIndicesAll(w0, w1, 0));
        if (full && ColorBlockCopiesOpaque(ends, indices)) {
            Store(dest, 0, ends);
            Store(dest, 1, indices);
        } else if (none) {
            // Zero brightness means opaque black, not transparency. The first end is the larger,
            // so the block reads as four-colour, and 0x55555555 is index 1 for all 16 texels.
            Store(dest, 0, 0x0001);      // ends 1 and 0, every texel the black end
            Store(dest, 1, 0x55555555);
        } else {
            // Scale each colour by the brightness in the alpha block; the result is opaque.
            uint32_t words[4] = {w0, w1, ends, indices};
            uint32_t pixels[16];
            ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
            CopyEncodeDxt1(dest, pixels, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_PREMULTIPLIED);
        }
    });
}

// Keeping the destination colour of DXT3 and DXT5: the source's alpha half replaces the
// destination's.
void AlphaHalfBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                  const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    // The alpha half is the first 8 bytes of a block; bytes 8 to 15, the colour, are not written.
    CopyWalk<16, 16>(destBits, destPitch, sourceBits, sourcePitch, dims,
                     [](uint8_t* dest, const uint8_t* source) { MemCopy(dest, source, 8); });
}

// Keeping the destination colour of DXT1: only which texels are transparent comes from the
// source; a destination that must change becomes a three-colour block of its smaller end.
void Dxt1KeepColorBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                      const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    CopyWalk<8, 8>(destBits, destPitch, sourceBits, sourcePitch, dims, [](uint8_t* dest, const uint8_t* source) {
        uint32_t s = Load(source, 0), sIndices = Load(source, 1), d = Load(dest, 0), dIndices = Load(dest, 1);
        uint32_t s0 = s & 0xFFFF, s1 = s >> 16, d0 = d & 0xFFFF, d1 = d >> 16;
        bool keep;
        // The destination stays as it is in two cases: source and destination are both wholly
        // transparent three-colour blocks, or both are four-colour and thus opaque. A source with
        // equal ends always leads to a rewrite.
        if (s0 < s1) keep = sIndices == 0xFFFFFFFF && d0 < d1 && dIndices == 0xFFFFFFFF;
        else if (s0 == s1) keep = false;
        else keep = d0 > d1;
        if (keep) return;
        uint32_t indices = 0;
        // Index 3 means transparent only in a three-colour source, so a four-colour one leaves all
        // indices at 0, the first end. Source indices 0 to 2 also become 0, since just the
        // transparency is taken over.
        if (s0 <= s1) {
            for (int k = 0; k < 16; ++k) {
                if (((sIndices >> (2 * k)) & 3) == 3) indices |= 3u << (2 * k);
            }
        }
        // Putting the smaller end first guarantees the three-colour reading: ends 9 and 5 are
        // stored as 5 and 9, and opaque texels show 5.
        Store(dest, 0, (d0 < d1 ? d0 : d1) | (d0 < d1 ? d1 : d0) << 16);
        Store(dest, 1, indices);
    });
}

// Each row names the destination format first, then the source, the blit flags and the converter.
// DXTA and DXTL use the same plain copy for a blend as for an unflagged blit.
const ImgBltConverter s_converters[] = {
    {GR_FORMAT_DXT1, GR_FORMAT_DXT1, 0, CopyBlocksBlt<8>},
    {GR_FORMAT_DXTA, GR_FORMAT_DXTA, 0, CopyBlocksBlt<8>},
    {GR_FORMAT_DXTA, GR_FORMAT_DXTA, GR_BLT_BLEND, CopyBlocksBlt<8>},
    {GR_FORMAT_DXT2, GR_FORMAT_DXT2, 0, CopyBlocksBlt<16>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT3, 0, CopyBlocksBlt<16>},
    {GR_FORMAT_DXT4, GR_FORMAT_DXT4, 0, CopyBlocksBlt<16>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, 0, CopyBlocksBlt<16>},
    {GR_FORMAT_DXTL, GR_FORMAT_DXTL, 0, CopyBlocksBlt<16>},
    {GR_FORMAT_DXTN, GR_FORMAT_DXTN, 0, CopyBlocksBlt<16>},
    {GR_FORMAT_DXTL, GR_FORMAT_DXTL, GR_BLT_BLEND, CopyBlocksBlt<16>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, Dxt3FromDxt1},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT1, 0, Dxt5FromDxt1},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT5, 0, Dxt3FromDxt5},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, Dxt1FromDxt3},
    {GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, Dxt1FromDxtl},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT3, GR_BLT_PRESERVE_DEST_RGB, AlphaHalfBlt},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, GR_BLT_PRESERVE_DEST_RGB, AlphaHalfBlt},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_RGB, Dxt1KeepColorBlt},
};

}  // namespace

void ImgDxtCopyRegister(ImgRegistrar* registrar) { registrar->Add(s_converters); }

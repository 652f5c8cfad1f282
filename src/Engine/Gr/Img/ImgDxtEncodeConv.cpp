// Converters that compress ARGB 8888 pixels into the DXT formats: the plain encoders of
// every DXT format (also the second pass of any two-pass blit into a DXT image) and the
// encoders that keep part of each destination block. Pixels outside the rectangle are
// never read: a block at the right or bottom edge repeats the last pixel it gathered.
#include <cstddef>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgRegistry.h"

namespace {

// Per pixel as it is read from the image; `dest` is the decoded destination block.
enum EncodePrep { PREP_NONE, PREP_NORMAL_MAP, PREP_KEEP_DEST_RGB, PREP_KEEP_DEST_ALPHA };

uint32_t EncodePrepare(uint32_t p, EncodePrep prep, uint32_t dest) {
    switch (prep) {
    case PREP_NORMAL_MAP: return ((p >> 16) & 0xFF) << 24 | 0x800000 | (p & 0xFFFF);
    case PREP_KEEP_DEST_RGB: return (dest & 0xFFFFFF) | (p & 0xFF000000);
    case PREP_KEEP_DEST_ALPHA: return (p & 0xFFFFFF) | (dest & 0xFF000000);
    default: return p;
    }
}

// The 16 pixels of the block at (x0, y0). Rows below and columns right of the rectangle
// repeat the last pixel gathered.
void EncodeGather(uint32_t block[16], const uint8_t* source, uint32_t sourcePitch, Coord2u dims, uint32_t x0,
                  uint32_t y0, EncodePrep prep, const uint32_t* dest) {
    uint32_t last = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        bool inside = y0 + k < dims.y;
        const uint8_t* row = inside ? source + (size_t)(y0 + k) * sourcePitch + (size_t)x0 * 4 : nullptr;
        for (uint32_t i = 0; i < 4; ++i) {
            if (inside && x0 + i < dims.x) last = EncodePrepare(ByteLoadLe32(row + 4 * i), prep, dest[4 * k + i]);
            block[4 * k + i] = last;
        }
    }
}

// Blocks met earlier in the same blit: flat areas and repeated patterns encode once.
// Direct-mapped by a hash of the pixels; a slot holds the last block that fell into it.
class CEncodeCache {
public:
    // The words of an earlier block equal to `block`, or null.
    const uint32_t* Find(const uint32_t block[16]) {
        m_slot = &m_slots[EncodeCacheHash(block)];
        if (!m_slot->count || memcmp(m_slot->pixels, block, sizeof m_slot->pixels)) return nullptr;
        return m_slot->words;
    }
    // Keeps the words of the block last looked up.
    void Keep(const uint32_t block[16], const uint32_t* words, uint32_t count) {
        memcpy(m_slot->pixels, block, sizeof m_slot->pixels);
        memcpy(m_slot->words, words, count * sizeof *words);
        m_slot->count = count;
    }
    uint32_t Count() const { return m_slot->count; }

private:
    static constexpr uint32_t SLOTS = 32;
    struct Slot {
        uint32_t pixels[16];
        uint32_t words[4];
        uint32_t count = 0;
    };
    static uint32_t EncodeCacheHash(const uint32_t block[16]) {
        uint32_t h = 0;
        for (int k = 0; k < 16; ++k) h = (h ^ block[k]) * 0x9E3779B1u;
        return h >> 27;  // SLOTS = 32
    }
    Slot m_slots[SLOTS];
    Slot* m_slot = m_slots;
};

template <uint32_t ALPHA_ENC, uint32_t COLOR_MODE, EncodePrep PREP>
void EncodeBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
               const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    constexpr uint32_t BLOCK_BYTES = ALPHA_ENC == IMG_DXT_ALPHA_1BIT || COLOR_MODE == IMG_DXT_COLOR_NONE ? 8 : 16;
    static const uint32_t noDest[16] = {};
    CEncodeCache cache;
    for (uint32_t y0 = 0; y0 < dims.y; y0 += 4) {
        uint8_t* out = destBits + (size_t)(y0 / 4) * destPitch;
        for (uint32_t x0 = 0; x0 < dims.x; x0 += 4, out += BLOCK_BYTES) {
            uint32_t block[16];
            EncodeGather(block, sourceBits, sourcePitch, dims, x0, y0, PREP, noDest);
            const uint32_t* words = cache.Find(block);
            uint32_t encoded[4], count;
            if (words) {
                count = cache.Count();
            } else {
                uint32_t scratch[16];  // the encoder rewrites its pixels in some modes
                memcpy(scratch, block, sizeof scratch);
                ImgDxtEncodeBlock(encoded, &count, scratch, ALPHA_ENC, COLOR_MODE);
                cache.Keep(block, encoded, count);
                words = encoded;
            }
            for (uint32_t w = 0; w < count; ++w) ByteStoreLe32(out + 4 * w, words[w]);
        }
    }
}

// Onto DXT3 and DXT5 keeping the colour: only the alpha half of each block is written.
template <uint32_t ALPHA_ENC>
void EncodeAlphaHalfBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                        const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    static const uint32_t noDest[16] = {};
    for (uint32_t y0 = 0; y0 < dims.y; y0 += 4) {
        uint8_t* out = destBits + (size_t)(y0 / 4) * destPitch;
        for (uint32_t x0 = 0; x0 < dims.x; x0 += 4, out += 16) {
            uint32_t block[16];
            EncodeGather(block, sourceBits, sourcePitch, dims, x0, y0, PREP_NONE, noDest);
            uint32_t words[4], resultCount;
            ImgDxtEncodeBlock(words, &resultCount, block, ALPHA_ENC, IMG_DXT_COLOR_STRAIGHT);
            ASSERT(resultCount == 4);
            ByteStoreLe32(out, words[0]);
            ByteStoreLe32(out + 4, words[1]);
        }
    }
}

// Onto DXT1 keeping the destination's colour or its one-bit alpha: each source pixel is
// merged with the decoded destination texel before the block is encoded again.
template <EncodePrep PREP>
void EncodeDxt1KeepBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                       const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    for (uint32_t y0 = 0; y0 < dims.y; y0 += 4) {
        uint8_t* out = destBits + (size_t)(y0 / 4) * destPitch;
        for (uint32_t x0 = 0; x0 < dims.x; x0 += 4, out += 8) {
            uint32_t destWords[2] = {ByteLoadLe32(out), ByteLoadLe32(out + 4)};
            uint32_t dest[16];
            ImgDxtDecodeBlock(dest, destWords, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
            uint32_t block[16];
            EncodeGather(block, sourceBits, sourcePitch, dims, x0, y0, PREP, dest);
            uint32_t words[4], resultCount;
            ImgDxtEncodeBlock(words, &resultCount, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
            ASSERT(resultCount == 2);
            ByteStoreLe32(out, words[0]);
            ByteStoreLe32(out + 4, words[1]);
        }
    }
}

const ImgBltConverter s_converters[] = {
    {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0, EncodeBlt<IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT, PREP_NONE>},
    {GR_FORMAT_DXT2, GR_FORMAT_ARGB8888, 0, EncodeBlt<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED, PREP_NONE>},
    {GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, 0, EncodeBlt<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT, PREP_NONE>},
    {GR_FORMAT_DXT4, GR_FORMAT_ARGB8888, 0, EncodeBlt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED, PREP_NONE>},
    {GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, 0, EncodeBlt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT, PREP_NONE>},
    {GR_FORMAT_DXTA, GR_FORMAT_ARGB8888, 0, EncodeBlt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, PREP_NONE>},
    {GR_FORMAT_DXTL, GR_FORMAT_ARGB8888, 0, EncodeBlt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE, PREP_NONE>},
    {GR_FORMAT_DXTN, GR_FORMAT_ARGB8888, 0, EncodeBlt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT, PREP_NORMAL_MAP>},
    {GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_RGB, EncodeAlphaHalfBlt<IMG_DXT_ALPHA_EXPLICIT>},
    {GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_RGB, EncodeAlphaHalfBlt<IMG_DXT_ALPHA_INTERP>},
    {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_RGB, EncodeDxt1KeepBlt<PREP_KEEP_DEST_RGB>},
    {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_ALPHA, EncodeDxt1KeepBlt<PREP_KEEP_DEST_ALPHA>},
};

}  // namespace

void ImgDxtEncodeConvRegister(ImgRegistrar* registrar) { registrar->Add(s_converters); }

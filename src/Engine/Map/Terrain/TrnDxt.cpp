/*
 * Works on single 4 x 4 blocks and keeps no state between calls. Colour blocks are expanded to 16
 * texels by DecodeColours, mixed or averaged in integers, and packed again by EncodeColours, which
 * takes the darkest and brightest texels as endpoints. A merge first tests whole layers for full
 * or zero alpha, so that a deciding layer is copied without recoding. Light alpha has its own
 * path, with eight steps between the extremes.
 */
#include "Engine/Map/Terrain/TrnDxt.h"

#include <cstring>
#include <initializer_list>

#include "Base/Rtl/Byte.h"
#include "Engine/Map/Terrain/TrnPrefs.h"

namespace {

struct Rgb {
    uint32_t r, g, b;  // 5, 6 and 5 bits
};

Rgb Unpack(uint32_t c) { return {c >> 11, (c >> 5) & 63, c & 31}; }
uint32_t Pack(const Rgb& c) { return c.r << 11 | c.g << 5 | c.b; }
// Green weighs most. The greatest key is 3 * 31 + 5 * 63 + 31 = 439, which bounds the range used
// as a table index in EncodeColours.
uint32_t Key(const Rgb& c) { return 3 * c.r + 5 * c.g + c.b; }

// The 16 texel colours of a DXT1 colour block, always with the four-colour palette.
void DecodeColours(const uint8_t* block, Rgb texels[16]) {
    Rgb p[4];
    p[0] = Unpack(ByteLoadLe16(block));
    p[1] = Unpack(ByteLoadLe16(block + 2));
    // Adding 1 before dividing by 3 rounds to the nearest: fields 31 and 0 give 21 and 10.
    p[2] = {(2 * p[0].r + p[1].r + 1) / 3, (2 * p[0].g + p[1].g + 1) / 3, (2 * p[0].b + p[1].b + 1) / 3};
    p[3] = {(p[0].r + 2 * p[1].r + 1) / 3, (p[0].g + 2 * p[1].g + 1) / 3, (p[0].b + 2 * p[1].b + 1) / 3};
    uint32_t indices = ByteLoadLe32(block + 4);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = p[(indices >> (2 * i)) & 3];
}

void EncodeColours(const Rgb texels[16], uint8_t out[TRN_DXT1_BLOCK_BYTES]) {
    uint32_t keys[16], dark = 0, bright = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        keys[i] = Key(texels[i]);
        if (keys[i] < keys[dark]) dark = i;
        if (keys[i] >= keys[bright]) bright = i;
    }
    const uint32_t range = keys[bright] - keys[dark];
    const uint64_t a = TrnPackedRecipTables[0][range] & 0xFFFF, b = TrnPackedRecipTables[1][range] & 0xFFFF;
    static const uint32_t s_stepIndex[4] = {0, 2, 3, 1};
    const uint32_t d = Pack(texels[dark]), l = Pack(texels[bright]);
    // DXT1 uses four colours only when the first endpoint is the greater, so a smaller dark value
    // swaps the endpoints. The XOR with 1 then exchanges indices 0 with 1 and 2 with 3 to match.
    const uint32_t flip = d < l ? 1 : 0;
    uint32_t indices = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        // Multiply and shift turn the distance from the darkest key into a palette step; the
        // product can pass 32 bits. A range of 0 puts all texels on the dark endpoint.
        uint32_t p = range ? (uint32_t)(((keys[i] - keys[dark] + b) * a) >> 16) : 0;
        indices |= (s_stepIndex[p & 3] ^ flip) << (2 * i);
    }
    ByteStoreLe16(out, (uint16_t)(d < l ? l : d));
    ByteStoreLe16(out + 2, (uint16_t)(d < l ? d : l));
    ByteStoreLe32(out + 4, indices);
}

bool AlphaAll(const uint8_t* block, uint8_t value) {
    for (uint32_t i = 0; i < 8; ++i)
        if (block[i] != value) return false;
    return true;
}

}  // namespace

void TrnDxt5AlphaEncode(const uint8_t* src, uint32_t stride, uint32_t colourWord, uint8_t out[16], uint8_t* half) {
    uint8_t texels[16];
    for (uint32_t r = 0; r < 4; ++r) std::memcpy(texels + 4 * r, src + r * stride, 4);
    uint32_t lo = 255, hi = 0;
    for (uint8_t t : texels) {
        if (t < lo) lo = t;
        if (t > hi) hi = t;
    }
    // 0x8000 rounds to the nearest step. w may wrap below 0, which the unsigned sum with v * texel
    // undoes, as no texel is below lo.
    const uint32_t v = TrnRecip7Table[hi - lo], w = 0x8000 - lo * v;
    static const uint64_t s_index[8] = {0, 2, 3, 4, 5, 6, 7, 1};
    uint64_t bits = 0;
    for (uint32_t i = 0; i < 16; ++i) bits |= s_index[((v * texels[i] + w) >> 16) & 7] << (3 * i);
    // Inversion makes the smallest light the greater alpha: lights 40 to 200 store 215 and 55, the
    // order that selects DXT5's eight-value palette.
    out[0] = (uint8_t)(255 - lo);
    out[1] = (uint8_t)(255 - hi);
    for (uint32_t i = 0; i < 6; ++i) out[2 + i] = (uint8_t)(bits >> (8 * i));
    ByteStoreLe32(out + 8, colourWord);
    ByteStoreLe32(out + 12, 0);
    // Written after reading the whole block, so the half may overwrite the source.
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 2; ++c) {
            const uint8_t* q = texels + 8 * r + 2 * c;
            half[r * stride + c] = (uint8_t)((q[0] + q[1] + q[4] + q[5]) >> 2);
        }
}

void TrnDxtMergeColor(const uint8_t (*first)[TRN_DXT3_BLOCK_BYTES], const uint8_t (*end)[TRN_DXT3_BLOCK_BYTES],
                      uint8_t out[TRN_DXT1_BLOCK_BYTES]) {
    Rgb result[16], upper[16];
    // The first layer is the base; its alpha is not read.
    DecodeColours(*first + 8, result);
    for (const uint8_t(*layer)[TRN_DXT3_BLOCK_BYTES] = first + 1; layer < end; ++layer) {
        DecodeColours(*layer + 8, upper);
        for (uint32_t i = 0; i < 16; ++i) {
            // A 4-bit alpha times 17 spans 0 to 255. The factor 258 keeps full values whole: 255 *
            // 63 * 258 >> 16 is 63, where 257 would give 62.
            uint32_t s = (((*layer)[i / 2] >> (4 * (i % 2))) & 15) * 17;
            auto mix = [s](uint32_t up, uint32_t low) { return ((s * up + (255 - s) * low) * 258) >> 16; };
            result[i] = {mix(upper[i].r, result[i].r), mix(upper[i].g, result[i].g), mix(upper[i].b, result[i].b)};
        }
    }
    EncodeColours(result, out);
}

void TrnDxtMergeBlocks(const uint8_t layers[3][TRN_DXT3_BLOCK_BYTES], uint8_t out[TRN_DXT1_BLOCK_BYTES]) {
    auto opaque = [&](uint32_t k) { return AlphaAll(layers[k], 0xFF); };
    auto empty = [&](uint32_t k) { return AlphaAll(layers[k], 0); };
    if (opaque(2)) {
        std::memcpy(out, layers[2] + 8, TRN_DXT1_BLOCK_BYTES);
    } else if (!empty(2)) {
        // An opaque middle layer hides the bottom one, so mixing can start there.
        TrnDxtMergeColor(opaque(1) ? layers + 1 : layers, layers + 3, out);
    } else if (opaque(1)) {
        std::memcpy(out, layers[1] + 8, TRN_DXT1_BLOCK_BYTES);
    } else if (!empty(1)) {
        TrnDxtMergeColor(layers, layers + 2, out);
    } else {
        std::memcpy(out, layers[0] + 8, TRN_DXT1_BLOCK_BYTES);
    }
}

void TrnDxtBlend(const uint8_t* blocks, uint32_t strideBlocks, uint8_t out[TRN_DXT1_BLOCK_BYTES]) {
    Rgb quads[4][16], result[16];
    const uint32_t at[4] = {0, 1, strideBlocks, strideBlocks + 1};
    for (uint32_t q = 0; q < 4; ++q) DecodeColours(blocks + at[q] * TRN_DXT1_BLOCK_BYTES, quads[q]);
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c) {
            // For r = 1, c = 2 this is quad 1, texels 8, 9, 12 and 13; the average rounds down.
            const Rgb* src = quads[(r / 2) * 2 + c / 2];
            uint32_t sr = 2 * (r % 2), sc = 2 * (c % 2);
            Rgb sum = {0, 0, 0};
            for (uint32_t k : {sr * 4 + sc, sr * 4 + sc + 1, (sr + 1) * 4 + sc, (sr + 1) * 4 + sc + 1}) {
                sum.r += src[k].r;
                sum.g += src[k].g;
                sum.b += src[k].b;
            }
            result[4 * r + c] = {sum.r / 4, sum.g / 4, sum.b / 4};
        }
    EncodeColours(result, out);
}

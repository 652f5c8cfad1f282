// DXT block decoding, the alpha coders, solid blocks and the order of an encode. The
// colour search lives in ImgDxtColor.cpp.
#include "Engine/Gr/Img/ImgDxt.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgDxtInternal.h"
#include "Engine/Gr/Img/ImgPrec.h"

namespace {

// Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte stays 0, so that
// callers can OR an alpha in.
uint32_t DxtExpand565(uint32_t c) {
    return g_imgPrecTable[IMG_PREC_UP_8_5 + (c >> 11)] << 16 | g_imgPrecTable[IMG_PREC_UP_8_6 + ((c >> 5) & 0x3F)] << 8 |
           g_imgPrecTable[IMG_PREC_UP_8_5 + (c & 0x1F)];
}

uint32_t DxtChannel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// (a x wa + b x wb + round) / div per channel.
uint32_t DxtMix(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb, uint32_t round, uint32_t div) {
    // The callers' weights add up to div and round is below div, so no channel exceeds 255 or
    // spills into the next one. Mixing 255 and 0 with weights 2 and 1 gives (510 + 1) / 3 = 170.
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((DxtChannel(a, shift) * wa + DxtChannel(b, shift) * wb + round) / div) << shift;
    return out;
}

// Texel k has its nibble in word k / 8: texel 10 is bits 8 to 11 of word 1. Multiplying by 17
// spreads 0..15 over 0..255, so 9 becomes 153. The RGB bits are kept.
void DxtDecodeExplicitAlpha(uint32_t pixels[16], const uint32_t* block) {
    for (int k = 0; k < 16; ++k) {
        uint32_t nibble = (block[k >> 3] >> (4 * (k & 7))) & 0xF;
        pixels[k] = (pixels[k] & 0xFFFFFF) | (nibble * 17) << 24;
    }
}

}  // namespace

void ImgDxtColorPalette(uint32_t palette[4], uint32_t endpointWord, bool oneBitAlpha) {
    uint32_t e0 = endpointWord & 0xFFFF, e1 = endpointWord >> 16;
    uint32_t c0 = DxtExpand565(e0), c1 = DxtExpand565(e1);
    uint32_t alpha = oneBitAlpha ? 0xFF000000 : 0;
    palette[0] = c0 | alpha;
    palette[1] = c1 | alpha;
    // The packed ends are compared as plain numbers, and equal ends select three colours. Ends
    // 0xFFFF and 0x0000 give 170 and 85 per channel for entries 2 and 3; in the opposite order
    // both are 128.
    if (e0 > e1) {
        palette[2] = DxtMix(c0, 2, c1, 1, 1, 3) | alpha;
        palette[3] = DxtMix(c0, 1, c1, 2, 1, 3) | alpha;
    } else {
        // Three colours: the fourth is the midpoint's colour, transparent under DXT1.
        uint32_t mid = DxtMix(c0, 1, c1, 1, 1, 2);
        palette[2] = mid | alpha;
        palette[3] = mid;
    }
}

void ImgDxtAlphaPalette(uint32_t palette[8], uint32_t endpointWord) {
    uint32_t a0 = endpointWord & 0xFF, a1 = (endpointWord >> 8) & 0xFF;
    palette[0] = a0;
    palette[1] = a1;
    // The order of the ends selects the mode here too. 255 then 0 gives eight steps, with entry 2
    // at (6 x 255 + 3) / 7 = 219; 0 then 255 gives six steps, with entry 2 at 51, plus fixed 0 and
    // 255.
    if (a0 > a1) {
        for (uint32_t i = 1; i <= 6; ++i) palette[1 + i] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        for (uint32_t i = 1; i <= 4; ++i) palette[1 + i] = ((5 - i) * a0 + i * a1 + 2) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
}

void ImgDxtDecodeAlphaBlock(uint32_t pixels[16], const uint32_t block[2]) {
    uint32_t palette[8];
    ImgDxtAlphaPalette(palette, block[0]);
    // The 48 index bits start in the upper half of word 0. Joining them first matters because
    // texel 5 takes bits 15 to 17 and so straddles the two words.
    uint64_t indices = (uint64_t)block[1] << 16 | block[0] >> 16;
    for (int k = 0; k < 16; ++k)
        pixels[k] = (pixels[k] & 0xFFFFFF) | palette[(indices >> (3 * k)) & 7] << 24;
}

// The order is fixed: colour fills whole pixels, the alpha block then replaces their top bytes,
// and only then can the colour be divided or scaled by that alpha.
void ImgDxtDecodeBlock(uint32_t pixels[16], const uint32_t* block, uint32_t alphaEnc, uint32_t kind) {
    uint32_t colorWord;
    switch (alphaEnc) {
    case IMG_DXT_ALPHA_1BIT: colorWord = 0; break;
    case IMG_DXT_ALPHA_EXPLICIT:
    case IMG_DXT_ALPHA_INTERP: colorWord = 2; break;
    default: FATAL_SWITCH(alphaEnc);
    }

    // The colour words aren't read for this kind, so a two-word alpha block is enough.
    if (kind == IMG_DXT_COLOR_NONE) {
        for (int k = 0; k < 16; ++k) pixels[k] = 0;
    } else {
        uint32_t palette[4];
        // The three-colour mode is honoured for every alpha encoding, not just DXT1. Without
        // one-bit alpha the entries carry alpha 0, which the alpha step below fills in.
        ImgDxtColorPalette(palette, block[colorWord], alphaEnc == IMG_DXT_ALPHA_1BIT);
        uint32_t indices = block[colorWord + 1];
        for (int k = 0; k < 16; ++k) pixels[k] = palette[(indices >> (2 * k)) & 3];
    }

    if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT) DxtDecodeExplicitAlpha(pixels, block);
    else if (alphaEnc == IMG_DXT_ALPHA_INTERP) ImgDxtDecodeAlphaBlock(pixels, block);

    if (kind == IMG_DXT_COLOR_PREMULTIPLIED) {
        for (int k = 0; k < 16; ++k) {
            uint32_t a = pixels[k] >> 24;
            // Alpha 0 can't be divided by; such a pixel keeps its stored colour.
            if (!a) continue;
            uint32_t out = pixels[k] & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                // Undoes the premultiplication with rounding: 100 under alpha 128 becomes 199.
                // Lossy coding can leave a channel above its alpha, hence the clamp: 200 under 128
                // would give 398.
                uint32_t c = (255 * DxtChannel(pixels[k], shift) + a / 2) / a;
                out |= (c < 255 ? c : 255) << shift;
            }
            pixels[k] = out;
        }
    } else if (kind == IMG_DXT_COLOR_LUMINANCE) {
        // Here alpha is only a brightness scale, so it is multiplied into the colour and the
        // result is opaque.
        for (int k = 0; k < 16; ++k) {
            uint32_t a = pixels[k] >> 24;
            uint32_t out = 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) out |= ((DxtChannel(pixels[k], shift) * a + 128) / 255) << shift;
            pixels[k] = out;
        }
    }
}

void IImgDxt::EncodeAlphaInterp(uint32_t out[2], const uint32_t pixels[16]) {
    uint32_t alphas[16];
    uint32_t lo = 255, hi = 0, minNonZero = 255, max254 = 0;
    for (int k = 0; k < 16; ++k) {
        uint32_t a = pixels[k] >> 24;
        alphas[k] = a;
        if (a < lo) lo = a;
        if (a > hi) hi = a;
        if (a && a < minNonZero) minNonZero = a;
        if (a < 255 && a > max254) max254 = a;
    }

    uint32_t a0, a1;
    uint64_t codes = 0;
    // Compares step sizes: (hi - lo) / 7 against (max254 - minNonZero) / 5, and takes eight values
    // unless six are finer. Alphas 0, 100 and 200 give 700 against 1000, so six values span 100 to
    // 200 and 0 uses its own code. The first test also prevents unsigned wrap and a zero range.
    if (max254 > minNonZero && 7 * (max254 - minNonZero) >= 5 * (hi - lo)) {
        // Eight values from hi down to lo.
        static const uint32_t remapTable[8] = {1, 7, 6, 5, 4, 3, 2, 0};
        a0 = hi;
        a1 = lo;
        uint32_t range = hi - lo;
        for (int k = 0; k < 16; ++k) {
            // Counts sevenths up from lo, with half a step added to round. The table turns that
            // into the decoder's order, which runs down from hi: for 60 to 200, alpha 100 gives
            // index 2, code 6, which decodes to 100.
            uint32_t index = ((alphas[k] - lo + range / 14) * 7) / range;
            ASSERT(index < arrsize(remapTable));
            codes |= (uint64_t)remapTable[index] << (3 * k);
        }
    } else {
        // Six values between the extremes that are not 0 or 255, which have codes of their own.
        static const uint32_t remapTable[6] = {0, 2, 3, 4, 5, 1};
        // These limits keep lo6 below hi6, as the decoder needs for six values, and range above 0.
        // A block of 77 alone gets ends 77 and 78; one with only 0 and 255 gets 254 and 255.
        uint32_t lo6 = minNonZero < 254 ? minNonZero : 254;
        uint32_t hi6 = max254 > lo6 + 1 ? max254 : lo6 + 1;
        a0 = lo6;
        a1 = hi6;
        uint32_t range = hi6 - lo6;
        for (int k = 0; k < 16; ++k) {
            uint32_t a = alphas[k];
            uint32_t code;
            if (a == 0) {
                code = 6;
            } else if (a == 255) {
                code = 7;
            } else {
                // Same rounding in fifths, counted up from lo6: between 50 and 150, alpha 90 gives
                // index 2, code 3, which decodes to 90.
                uint32_t index = ((a - lo6 + range / 10) * 5) / range;
                ASSERT(index <= 5);
                code = remapTable[index];
            }
            codes |= (uint64_t)code << (3 * k);
        }
    }
    out[0] = a0 | a1 << 8 | (uint32_t)(codes & 0xFFFF) << 16;
    out[1] = (uint32_t)(codes >> 16);
}

void ImgDxtEncodeAlphaBlock(uint32_t out[2], const uint32_t pixels[16]) { IImgDxt::EncodeAlphaInterp(out, pixels); }

void ImgDxtEncodeBlock(uint32_t* out, uint32_t* outCount, uint32_t pixels[16], uint32_t alphaEnc, uint32_t colorMode) {
    *outCount = 0;
    // The largest channel replaces the pixel's own alpha, which is lost. Dividing by it later
    // stretches the colour towards 255, and the decoder multiplies it back.
    if (colorMode == IMG_DXT_COLOR_LUMINANCE) {
        for (int k = 0; k < 16; ++k) {
            uint32_t p = pixels[k];
            uint32_t m = DxtChannel(p, 0);
            if (DxtChannel(p, 8) > m) m = DxtChannel(p, 8);
            if (DxtChannel(p, 16) > m) m = DxtChannel(p, 16);
            pixels[k] = (p & 0xFFFFFF) | m << 24;
        }
    }

    bool alphaBlock = false;
    if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT) {
        out[0] = out[1] = 0;
        for (int k = 0; k < 16; ++k) out[k >> 3] |= (((pixels[k] >> 24) * 15 + 128) / 255) << (4 * (k & 7));
        alphaBlock = true;
    } else if (alphaEnc == IMG_DXT_ALPHA_INTERP) {
        IImgDxt::EncodeAlphaInterp(out, pixels);
        alphaBlock = true;
    }
    if (alphaBlock) *outCount = 2;
    if (colorMode == IMG_DXT_COLOR_NONE) return;

    // Alpha 128 coded in four bits comes back as 136, so the colour must be scaled by 136 for the
    // decoder's inverse step to cancel.
    if (alphaBlock && (colorMode == IMG_DXT_COLOR_PREMULTIPLIED || colorMode == IMG_DXT_COLOR_LUMINANCE)) {
        // Work against the alpha the decoder will see.
        if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT) DxtDecodeExplicitAlpha(pixels, out);
        else ImgDxtDecodeAlphaBlock(pixels, out);
    }
    if (colorMode == IMG_DXT_COLOR_PREMULTIPLIED) {
        for (int k = 0; k < 16; ++k) {
            uint32_t a = pixels[k] >> 24;
            uint32_t p = pixels[k] & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) p |= ((DxtChannel(pixels[k], shift) * a + 128) / 255) << shift;
            pixels[k] = p;
        }
    } else if (colorMode == IMG_DXT_COLOR_LUMINANCE) {
        for (int k = 0; k < 16; ++k) {
            uint32_t a = pixels[k] >> 24;
            // The decoder multiplies by this alpha, so the colour is lost anyway, and the division
            // below needs a nonzero one.
            if (!a) {
                pixels[k] = 0;
                continue;
            }
            uint32_t p = pixels[k] & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t c = (255 * DxtChannel(pixels[k], shift) + a / 2) / a;
                p |= (c < 255 ? c : 255) << shift;
            }
            pixels[k] = p;
        }
    }

    // The colour goes behind the alpha block if there is one. Threshold 0 leaves no pixel below
    // it, so only DXT1 gets transparent texels.
    IImgDxt::EncodeColor(out + *outCount, pixels, alphaEnc == IMG_DXT_ALPHA_1BIT ? 128 : 0);
    *outCount += 2;
}

uint32_t* ImgDxtEncodeSolidAlpha(uint32_t out[2], uint32_t alpha) {
    ASSERT(alpha <= 0xff);
    // Equal ends select the six-value mode, but index 0 is the first end in either mode, so zero
    // indices suffice.
    out[0] = alpha | alpha << 8;
    out[1] = 0;
    return out;
}

void ImgDxtEncodeSolidColor(uint32_t out[2], uint32_t color, bool allowThreeColour) {
    // Per channel (blue, green, red): the level just below the value, and how far towards
    // the next level the value lies, in twelfths.
    static const uint32_t bits[3] = {5, 6, 5};
    static const uint32_t fieldShift[3] = {0, 5, 11};
    uint32_t first = 0, second = 0, v = 0, w = 0;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t c = DxtChannel(color, 8 * ch);
        uint32_t l, e0, e1;
        if (bits[ch] == 5) {
            // The highest level that doesn't expand above c. For 255 this is 31 with f = 0, so the
            // level 32 used for e1 never reaches the block.
            l = (c - (c >> 5)) >> 3;
            e0 = 8 * l + (l >> 2);
            e1 = 8 * (l + 1) + ((l + 1) >> 2);
        } else {
            l = (c - (c >> 6)) >> 2;
            e0 = 4 * l + (l >> 4);
            e1 = 4 * (l + 1) + ((l + 1) >> 4);
        }
        uint32_t f = 12 * (c - e0) / (e1 - e0);
        // The first end takes the nearer level and the second the other one, or the same when c
        // lies within two twelfths of a level. For c = 102, levels 12 and 13 expand to 99 and 107,
        // so f = 4 and the ends differ.
        uint32_t a = f < 6 ? l : l + 1;
        uint32_t b = (f < 2 || f >= 10) ? a : (f < 6 ? l + 1 : l);
        first |= a << fieldShift[ch];
        second |= b << fieldShift[ch];
        if (a != b) {
            // Measures from the first end, whichever side it is on. Only channels with different
            // ends count towards the average, as the others come out the same at any index.
            v += a == l ? f : 12 - f;
            ++w;
        }
    }
    if (w) v = (v + w / 2) / w;
    uint32_t u = first, t = second;
    bool threeColour = allowThreeColour && (v == 5 || v == 6 || w == 0);
    // Equal ends would select three colours, so one end is moved by a step and v points at the
    // untouched one. 0xFFFF can't be raised, so there the first end is lowered instead.
    if (!threeColour && !w) {
        if (t == 0xFFFF) {
            u -= 1;
            v = 12;
        } else {
            t += 1;
            v = 0;
        }
    }
    // Four colours need the first end larger, three need it not larger. Swapping the ends mirrors
    // the distance, so v = 4 becomes 8.
    if ((t >= u) != threeColour) {
        uint32_t swap = u;
        u = t;
        t = swap;
        v = 12 - v;
    }
    out[0] = u | t << 16;
    // Indices 2 and 3 lie one and two thirds of the way from the first end, hence 2 for v near 4
    // and 3 for v near 8.
    uint32_t index = threeColour ? 2 : v < 2 ? 0 : v < 6 ? 2 : v < 10 ? 3 : 1;
    out[1] = index * 0x55555555u;
}

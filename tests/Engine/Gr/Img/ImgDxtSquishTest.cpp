// The DXT decoder against an outside one (libsquish) on seeded random blocks of every kind.
#include <gtest/gtest.h>
#include <squish.h>

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "ImgTestImages.h"

namespace {

struct SquishKind {
    const char* name;
    uint32_t alphaEnc, kind;  // of our decoder
    int squishFlags;
    uint32_t blockBytes;
    bool compareColor, compareAlpha;
};
// DXT2 and DXT4 are compared before their colour is unpremultiplied, DXTL before it is
// scaled, DXTA by the alpha half of a DXT5 block; DXTN has DXT5's layout.
constexpr SquishKind SQUISH_KINDS[] = {
    {"DXT1", IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT, squish::kDxt1, 8, true, true},
    {"DXT2/DXT3", IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT, squish::kDxt3, 16, true, true},
    {"DXT4/DXT5/DXTL/DXTN", IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT, squish::kDxt5, 16, true, true},
    {"DXTA", IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, squish::kDxt5, 16, false, true},
};

// A random block; the ends are put in either order, so both colour modes of DXT1 and
// both alpha modes come up often. Under an alpha block the outside decoder always reads
// four colours, where this library honours the three-colour order as DXT1 does (its own
// encoder never writes that order there), so those blocks keep the four-colour order.
void RandomBlock(CImgTestRandom* random, uint32_t words[4], uint32_t n, bool dxt1) {
    for (int w = 0; w < 4; ++w) words[w] = random->Next();
    auto order = [&](uint32_t* word, uint32_t mask, int shift, bool swap) {
        uint32_t a = *word & mask, b = (*word >> shift) & mask;
        if ((a > b) == swap) *word = (*word & ~(mask | mask << shift)) | b | a << shift;
    };
    uint32_t colorWord = dxt1 ? 0 : 2;
    if (!dxt1) order(&words[0], 0xFF, 8, n & 1);  // interpolated alpha ends
    order(&words[colorWord], 0xFFFF, 16, dxt1 && (n & 2));
    if (n % 7 == 0) words[colorWord] = (words[colorWord] & 0xFFFF) * 0x10001u;  // equal ends
}

TEST(ImgDxtSquish, DecodedBlocksAgreeWithAnOutsideDecoder) {
    CImgTestRandom random(2024);
    uint32_t compared = 0, roundedApart = 0;
    for (const SquishKind& k : SQUISH_KINDS) {
        SCOPED_TRACE(k.name);
        for (uint32_t n = 0; n < 2000; ++n) {
            uint32_t words[4];
            RandomBlock(&random, words, n, k.alphaEnc == IMG_DXT_ALPHA_1BIT);
            uint8_t bytes[16];
            for (int w = 0; w < 4; ++w) ByteStoreLe32(bytes + 4 * w, words[w]);
            uint32_t ours[16];
            ImgDxtDecodeBlock(ours, words, k.alphaEnc, k.kind);
            uint8_t theirs[64];
            squish::Decompress(theirs, bytes, k.squishFlags);
            for (int p = 0; p < 16; ++p) {
                const uint8_t* rgba = theirs + 4 * p;
                uint32_t alpha = ours[p] >> 24;
                if (k.compareAlpha) {
                    // Explicit and one-bit alpha agree exactly, interpolated alpha to within the
                    // rounding below.
                    int tolerance = k.alphaEnc == IMG_DXT_ALPHA_INTERP ? 1 : 0;
                    ASSERT_NEAR((int)alpha, rgba[3], tolerance) << "block " << n << " pixel " << p;
                    if ((int)alpha != rgba[3]) ++roundedApart;
                    ++compared;
                }
                // A transparent DXT1 texel has no colour to agree on.
                if (!k.compareColor || (k.alphaEnc == IMG_DXT_ALPHA_1BIT && !alpha)) continue;
                for (int ch = 0; ch < 3; ++ch) {
                    int mine = (int)((ours[p] >> (16 - 8 * ch)) & 0xFF);
                    ASSERT_NEAR(mine, rgba[ch], 1) << "block " << n << " pixel " << p << " channel " << ch;
                    if (mine != rgba[ch]) ++roundedApart;
                    ++compared;
                }
            }
        }
    }
    // Interpolated values round ((2 a + b + 1) / 3, (6 a + b + 3) / 7, ...) where the outside
    // decoder truncates: they may differ by one, never more, and most agree exactly.
    EXPECT_LT(roundedApart, compared / 4);
}

}  // namespace

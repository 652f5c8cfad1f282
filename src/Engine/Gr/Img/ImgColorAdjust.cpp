// Colour adjustment: the matrix builders and the adjusters that apply a 16.16 fixed-point
// 3 x 4 matrix to the blue, green and red of every pixel in place, alpha untouched.
// Luminance formats fold the result back into one value; DXT formats transform only their
// colour endpoints, except DXTL, which is decoded, adjusted and encoded again.
#include "Engine/Gr/Img/ImgColorAdjust.h"

#include <cmath>
#include <cstddef>

#include "Engine/Gr/Img/ImgConvInternal.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgRegistry.h"

using namespace IImgConv;

namespace {

// Rows 0 and 1 span the colour plane, row 2 is the grey axis.
constexpr ImgAdjMatrix s_adjToOpponent = {{{0.707107f, 0, -0.707107f, 0},
                                           {-0.408248f, 0.816497f, -0.408248f, 0},
                                           {0.57735f, 0.57735f, 0.57735f, 0}}};
constexpr ImgAdjMatrix s_adjFromOpponent = {{{0.707107f, -0.408248f, 0.57735f, 0},
                                             {0, 0.816497f, 0.57735f, 0},
                                             {-0.707107f, -0.408248f, 0.57735f, 0}}};

// --- The fixed-point transform ------------------------------------------------------------

// One output channel. The sums are formed in 64 bits: a large matrix overflows 32 bits,
// and the clamp gives the same result as 32 bits wherever those do not overflow.
uint32_t AdjChannel(const int32_t* row, uint32_t c0, uint32_t c1, uint32_t c2) {
    int64_t t = (int64_t)row[0] * c0 + (int64_t)row[1] * c1 + (int64_t)row[2] * c2 + row[3];
    if (t > 0xFFFFFF) t = 0xFFFFFF;
    if (t < 0) t = 0;
    return (uint32_t)(t >> 16);
}

// The B, G, R bytes of an ARGB 8888 pixel transformed; the top byte kept.
uint32_t AdjPixel(uint32_t p, const ImgAdjFixedMatrix* f) {
    uint32_t b = B(p), g = G(p), r = R(p);
    return (p & 0xFF000000) | AdjChannel(f->m[2], b, g, r) << 16 | AdjChannel(f->m[1], b, g, r) << 8 |
           AdjChannel(f->m[0], b, g, r);
}

// The luminance of a transformed grey value.
uint32_t AdjLuminance(uint32_t v, const ImgAdjFixedMatrix* f) {
    uint32_t o0 = AdjChannel(f->m[0], v, v, v), o1 = AdjChannel(f->m[1], v, v, v), o2 = AdjChannel(f->m[2], v, v, v);
    return (46649 * o1 + 14443 * o2 + 4701 * o0) >> 16;
}

size_t AdjPixelCount(const Coord2u* dims) { return (size_t)dims->x * dims->y; }
size_t AdjBlockCount(const Coord2u* dims) { return (size_t)((dims->x + 3) / 4) * ((dims->y + 3) / 4); }

// Colour formats through their codec, which narrows back exactly what it widened, so the
// alpha field comes back as it was (RGB 555 writes its top bit as 0).
template <typename F>
void AdjustPacked(uint8_t* bits, const Coord2u* dims, const ImgAdjFixedMatrix* f) {
    size_t n = AdjPixelCount(dims);
    for (size_t i = 0; i < n; ++i, bits += F::BYTES) F::Store(bits, AdjPixel(F::Load(bits, nullptr), f), nullptr);
}

void Adjust32(uint8_t* bits, const Coord2u* dims, const ImgAdjFixedMatrix* f) {
    size_t n = AdjPixelCount(dims);
    for (size_t i = 0; i < n; ++i, bits += 4) ByteStoreLe32(bits, AdjPixel(ByteLoadLe32(bits), f));
}

void AdjustAl88(uint8_t* bits, const Coord2u* dims, const ImgAdjFixedMatrix* f) {
    size_t n = AdjPixelCount(dims);
    for (size_t i = 0; i < n; ++i, bits += 2) bits[0] = (uint8_t)AdjLuminance(bits[0], f);
}

void AdjustAl44(uint8_t* bits, const Coord2u* dims, const ImgAdjFixedMatrix* f) {
    size_t n = AdjPixelCount(dims);
    for (size_t i = 0; i < n; ++i)
        bits[i] = (uint8_t)((bits[i] & 0xF0) | Dn4(AdjLuminance(Up4(bits[i] & 0xF), f)));
}

void Adjust8(uint8_t* bits, const Coord2u* dims, const ImgAdjFixedMatrix* f) {
    size_t n = AdjPixelCount(dims);
    for (size_t i = 0; i < n; ++i) bits[i] = (uint8_t)AdjLuminance(bits[i], f);
}

// An RGB 565 endpoint transformed.
uint32_t AdjEndpoint(uint32_t e, const ImgAdjFixedMatrix* f) {
    uint8_t p[2] = {(uint8_t)e, (uint8_t)(e >> 8)};
    Rgb565::Store(p, AdjPixel(Rgb565::Load(p, nullptr), f), nullptr);
    return ByteLoadLe16(p);
}

// Every texel keeps showing the same end or blend as before: when the transformed ends
// change order, the ends and the indices swap together.
void AdjustDxt1(uint8_t* bits, const Coord2u* dims, const ImgAdjFixedMatrix* f) {
    size_t n = AdjBlockCount(dims);
    for (size_t i = 0; i < n; ++i, bits += 8) {
        uint32_t e0 = ByteLoadLe16(bits), e1 = ByteLoadLe16(bits + 2), indices = ByteLoadLe32(bits + 4);
        uint32_t n0 = AdjEndpoint(e0, f), n1 = AdjEndpoint(e1, f);
        if (e0 > e1) {
            if (n0 == n1) indices = 0;
            else if (n0 < n1) {
                uint32_t t = n0;
                n0 = n1;
                n1 = t;
                indices ^= 0x55555555;
            }
        } else if (n0 >= n1) {
            uint32_t t = n0;
            n0 = n1;
            n1 = t;
            indices ^= ~(indices >> 1) & 0x55555555;  // 0 and 1 exchange; 2 and 3 stay
        }
        ByteStoreLe16(bits, (uint16_t)n0);
        ByteStoreLe16(bits + 2, (uint16_t)n1);
        ByteStoreLe32(bits + 4, indices);
    }
}

// The colour half under an alpha block always ends in four-colour order.
void AdjustDxtColorHalf(uint8_t* bits, const Coord2u* dims, const ImgAdjFixedMatrix* f) {
    size_t n = AdjBlockCount(dims);
    for (size_t i = 0; i < n; ++i, bits += 16) {
        uint8_t* color = bits + 8;
        uint32_t n0 = AdjEndpoint(ByteLoadLe16(color), f), n1 = AdjEndpoint(ByteLoadLe16(color + 2), f);
        uint32_t indices = ByteLoadLe32(color + 4);
        if (n0 == n1) indices = 0;
        else if (n0 < n1) {
            uint32_t t = n0;
            n0 = n1;
            n1 = t;
            indices ^= 0x55555555;
        }
        ByteStoreLe16(color, (uint16_t)n0);
        ByteStoreLe16(color + 2, (uint16_t)n1);
        ByteStoreLe32(color + 4, indices);
    }
}

void AdjustDxtl(uint8_t* bits, const Coord2u* dims, const ImgAdjFixedMatrix* f) {
    size_t n = AdjBlockCount(dims);
    for (size_t i = 0; i < n; ++i) {
        uint32_t words[4], pixels[16], count;
        for (int w = 0; w < 4; ++w) words[w] = ByteLoadLe32(bits + 4 * w);
        ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE);
        for (int k = 0; k < 16; ++k) pixels[k] = AdjPixel(pixels[k], f);
        ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE);
        for (uint32_t w = 0; w < count; ++w) ByteStoreLe32(bits + 4 * w, words[w]);
        bits += 4 * count;
    }
}

const ImgAdjEntry s_adjusters[] = {
    {GR_FORMAT_ARGB8888, Adjust32},
    {GR_FORMAT_XRGB8888, Adjust32},
    {GR_FORMAT_ARGB4444, AdjustPacked<Argb4444>},
    {GR_FORMAT_ARGB1555, AdjustPacked<Argb1555>},
    {GR_FORMAT_RGB888, AdjustPacked<Rgb888>},
    {GR_FORMAT_RGB565, AdjustPacked<Rgb565>},
    {GR_FORMAT_RGB555, AdjustPacked<Rgb555>},
    {GR_FORMAT_AL88, AdjustAl88},
    {GR_FORMAT_AL44, AdjustAl44},
    {GR_FORMAT_AL8, Adjust8},
    {GR_FORMAT_L8, Adjust8},
    {GR_FORMAT_DXT1, AdjustDxt1},
    {GR_FORMAT_DXT2, AdjustDxtColorHalf},
    {GR_FORMAT_DXT3, AdjustDxtColorHalf},
    {GR_FORMAT_DXT4, AdjustDxtColorHalf},
    {GR_FORMAT_DXT5, AdjustDxtColorHalf},
    {GR_FORMAT_DXTL, AdjustDxtl},
};

}  // namespace

void ImgColorAdjustRegister(ImgRegistrar* registrar) { registrar->Add(s_adjusters); }

// --- Matrix builders ----------------------------------------------------------------------

void ImgAdjMatrixIdentity(ImgAdjMatrix* matrix) {
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 4; ++j) matrix->m[k][j] = k == j ? 1.0f : 0.0f;
    }
}

void ImgAdjMatrixConcat(const ImgAdjMatrix* m, ImgAdjMatrix* matrix) {
    ImgAdjMatrix out;
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 4; ++j) {
            double v = (double)m->m[k][0] * matrix->m[0][j] + (double)m->m[k][1] * matrix->m[1][j] +
                       (double)m->m[k][2] * matrix->m[2][j];
            if (j == 3) v += m->m[k][3];
            out.m[k][j] = (float)v;
        }
    }
    *matrix = out;
}

void ImgAdjMatrixChannelBrightnessContrast(float brightness0, float brightness1, float brightness2, float contrast,
                                           ImgAdjMatrix* matrix) {
    const float brightness[3] = {brightness0, brightness1, brightness2};
    ImgAdjMatrix t = {};
    for (int k = 0; k < 3; ++k) {
        t.m[k][k] = contrast;
        t.m[k][3] = (float)((2.0 * brightness[k] + 1.0 - contrast) * 128.0);
    }
    ImgAdjMatrixConcat(&t, matrix);
}

void ImgAdjMatrixBrightnessContrast(float brightness, float contrast, ImgAdjMatrix* matrix) {
    ImgAdjMatrixChannelBrightnessContrast(brightness, brightness, brightness, contrast, matrix);
}

void ImgAdjMatrixScale(float scale0, float scale1, float scale2, ImgAdjMatrix* matrix) {
    ImgAdjMatrix t = {};
    t.m[0][0] = scale0;
    t.m[1][1] = scale1;
    t.m[2][2] = scale2;
    ImgAdjMatrixConcat(&t, matrix);
}

void ImgAdjMatrixHueSaturationValue(float hue, float saturation, float value, ImgAdjMatrix* matrix) {
    ImgAdjMatrixConcat(&s_adjToOpponent, matrix);
    float c = (float)(saturation * std::cos((double)hue)), s = (float)(saturation * std::sin((double)hue));
    ImgAdjMatrix t = {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, value, 0}}};
    ImgAdjMatrixConcat(&t, matrix);
    ImgAdjMatrixConcat(&s_adjFromOpponent, matrix);
}

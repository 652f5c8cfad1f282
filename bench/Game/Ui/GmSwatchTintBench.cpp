// The colour picker's swatch pictures: one DXT3 32 x 32 body copied once and tinted sixteen
// times (an alias per colour and the texture library's colour adjustment, as a rebuild of the
// picker does), against the plain way: decode the DXT3 body (libsquish's decoder), tint each
// copy in RGBA (hue turned in YIQ, saturation, value, brightness and contrast) and encode it
// again with stb_dxt (colour blocks) and 4-bit explicit alpha. Pickers rebuilt per second;
// the tints are the sixteen guild hues at one brightness.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cmath>
#include <cstring>  // stb_dxt's implementation uses memcpy
#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

#include <cstdint>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Game/Const/ConstColor.h"

namespace {

// SIDE is a multiple of 4, so the image splits evenly into 8 x 8 blocks of 4 x 4 texels; 64 blocks
// of BLOCK_BYTES give the 1024 bytes of DXT3_BYTES.
constexpr uint32_t SIDE = 32, TEXELS = SIDE * SIDE, SWATCHES = 16, BLOCK_BYTES = 16;
constexpr uint32_t DXT3_BYTES = TEXELS;  // one byte a texel

// A light grey body with a soft rim and a little noise, as ARGB words.
std::vector<uint32_t> Body() {
    std::vector<uint32_t> argb(TEXELS);
    uint32_t state = 17;
    for (uint32_t y = 0; y < SIDE; ++y)
        for (uint32_t x = 0; x < SIDE; ++x) {
            state = state * 1664525u + 1013904223u;
            // Distance to the nearest border, 0 at the rim and 15 in the middle; the outer two
            // rings get the lower alpha.
            const uint32_t edge = std::min(std::min(x, y), std::min(SIDE - 1 - x, SIDE - 1 - y));
            // The top four bits of the state add 0 to 15, so grey runs from 150 to at most 150 +
            // 60 + 15 = 225. It must stay below 256, or the shifts below would carry into the next
            // channel.
            const uint32_t grey = 150 + edge * 4 + (state >> 28);
            const uint32_t alpha = edge < 2 ? 0x60 : 0xFF;
            argb[y * SIDE + x] = alpha << 24 | grey << 16 | grey << 8 | grey;
        }
    return argb;
}

std::vector<uint8_t> BodyDxt3(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> blocks(DXT3_BYTES);
    uint8_t* dest[1] = {blocks.data()};
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(argb.data())};
    ImgBlt(dest, nullptr, GR_FORMAT_DXT3, nullptr, source, nullptr, GR_FORMAT_ARGB8888, nullptr, {SIDE, SIDE}, 1, 0,
           nullptr);
    return blocks;
}

std::vector<ConstColorTransform> Tints() {
    std::vector<ConstColorTransform> tints(SWATCHES);
    // Stepping by a whole run of brightnesses changes the hue and keeps the offset 10 within each
    // run.
    for (uint32_t i = 0; i < SWATCHES; ++i) ConstColorGuildUnpack(i * COLOR_COUNT_GUILD_BRIGHTNESS + 10, &tints[i]);
    return tints;
}

// --- The plain way ---------------------------------------------------------------------------

uint8_t Clamp(float v) { return (uint8_t)(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v + 0.5f); }

// The transform holds brightness, contrast, hue angle in radians, saturation and value in c[0] to
// c[4], the order GrTextureAdjustColor is given them below.
void TintRgba(const uint8_t* in, uint8_t* out, const ConstColorTransform& t) {
    const float cosH = std::cos(t.c[2]), sinH = std::sin(t.c[2]);
    for (uint32_t i = 0; i < TEXELS; ++i) {
        const float r = in[4 * i], g = in[4 * i + 1], b = in[4 * i + 2];
        const float y = 0.299f * r + 0.587f * g + 0.114f * b;
        // Each row of weights sums to zero, so a pure grey texel has no chroma for hue or
        // saturation to change.
        float ci = 0.596f * r - 0.274f * g - 0.322f * b, cq = 0.211f * r - 0.523f * g + 0.312f * b;
        const float ri = (ci * cosH - cq * sinH) * t.c[3], rq = (ci * sinH + cq * cosH) * t.c[3];
        const float yy = y * t.c[4];
        const float rgb[3] = {yy + 0.956f * ri + 0.621f * rq, yy - 0.272f * ri - 0.647f * rq, yy - 1.106f * ri + 1.703f * rq};
        // Contrast pivots on 128 and brightness is a fraction of full scale: a channel at 128 with
        // brightness 0.2 becomes 179 whatever the contrast.
        for (int c = 0; c < 3; ++c) out[4 * i + c] = Clamp((rgb[c] - 128.0f) * t.c[1] + 128.0f + t.c[0] * 255.0f);
        out[4 * i + 3] = in[4 * i + 3];
    }
}

void EncodeDxt3(const uint8_t* rgba, uint8_t* blocks) {
    uint8_t block[64];
    for (uint32_t by = 0; by < SIDE / 4; ++by)
        for (uint32_t bx = 0; bx < SIDE / 4; ++bx) {
            // Gathers four rows of four RGBA texels, 16 bytes each, because stb_dxt takes a block
            // as 64 contiguous bytes.
            for (uint32_t r = 0; r < 4; ++r) memcpy(block + 16 * r, &rgba[4 * ((by * 4 + r) * SIDE + bx * 4)], 16);
            uint8_t* out = blocks + BLOCK_BYTES * (by * (SIDE / 4) + bx);
            // Two texels share a byte, the left one in the low nibble: alphas 0x60 and 0xFF pack
            // to 0xF6.
            for (uint32_t p = 0; p < 16; p += 2) out[p / 2] = (uint8_t)((block[4 * p + 3] >> 4) | (block[4 * p + 7] & 0xF0));
            // The alpha argument of 0 makes stb write just the 8 colour bytes, which follow the 8
            // alpha bytes in a DXT3 block.
            stb_compress_dxt_block(out + 8, block, 0, STB_DXT_NORMAL);
        }
}

// --- Benchmarks ------------------------------------------------------------------------------

void BM_PickerTint(benchmark::State& st) {
    PropContext* interactive = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    // The context is made current before any texture is created and stays so until the last handle
    // is closed.
    PropContextSet(interactive);
    GrTextureSetModificationBudget(false);
    std::vector<uint8_t> dxt3 = BodyDxt3(Body());
    uint8_t* bits[1] = {dxt3.data()};
    HGrTexture art = GrTextureCreate(bits, GR_FORMAT_DXT3, {SIDE, SIDE}, 1,
                                     GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_SINGLE_LEVEL);
    const std::vector<ConstColorTransform> tints = Tints();
    uint32_t checksum = 0;
    for (auto _ : st) {
        // A fresh body for each picker puts its creation and the single copy from art inside the
        // measured time.
        HGrTexture body = GrTextureCreateEmpty(GR_FORMAT_DXT3, {SIDE, SIDE}, 0, GR_TEXTURE_SINGLE_LEVEL);
        GrTextureBltRect(body, {0, 0}, art, {0, 0, SIDE, SIDE}, 0, 0);
        for (const ConstColorTransform& t : tints) {
            HGrTexture tinted = GrTextureCreateAlias(body);
            GrTextureAdjustColor(tinted, t.c[0], t.c[1], t.c[2], t.c[3], t.c[4]);
            // Reading a texel back gives every tint a result that feeds the checksum kept alive
            // after the loop.
            checksum += GrTextureSampleAlpha(tinted, 0.5f, 0.5f, 0);
            HandleClose(HandleOf(tinted));
        }
        HandleClose(HandleOf(body));
    }
    benchmark::DoNotOptimize(checksum);
    // One item is a whole picker of sixteen swatches, here and in the peer, so the two rates
    // compare directly.
    st.SetItemsProcessed(st.iterations());
    st.SetLabel("ours: colour adjustment of a DXT3 alias, no decode or encode");
    HandleClose(HandleOf(art));
    GrTextureSetModificationBudget(true);
    PropContextSet(nullptr);
    PropContextDestroy(interactive);
}

void BM_DecodeTintStbDxt(benchmark::State& st) {
    const std::vector<uint8_t> dxt3 = BodyDxt3(Body());
    const std::vector<ConstColorTransform> tints = Tints();
    std::vector<uint8_t> rgba(TEXELS * 4), tinted(TEXELS * 4), out(DXT3_BYTES);
    for (auto _ : st) {
        squish::DecompressImage(rgba.data(), SIDE, SIDE, dxt3.data(), squish::kDxt3);
        for (const ConstColorTransform& t : tints) {
            // Writing to a separate buffer leaves the decoded body untouched, so each tint starts
            // from it and not from the previous swatch.
            TintRgba(rgba.data(), tinted.data(), t);
            EncodeDxt3(tinted.data(), out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    st.SetItemsProcessed(st.iterations());
    st.SetLabel("peer does other work: decodes, tints in RGBA and encodes the DXT3 again");
}

}  // namespace

BENCHMARK(BM_PickerTint);
BENCHMARK(BM_DecodeTintStbDxt);
BENCHMARK_MAIN();

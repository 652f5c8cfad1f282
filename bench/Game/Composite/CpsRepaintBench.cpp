// Repainting a player composite's blit textures: eight components (profession 1, sex 0), each
// with a DXT5 armour texture and a DXT5 skin texture, both masked and dyed, painted into the
// 512 x 256 DXT1 and 512 x 512 DXT5 blit textures; against a plain peer that decodes the
// same DXT5 textures (libsquish), composites in RGBA with plain loops and encodes the two
// blit images with stb_dxt (libstb-dev). Repaints per second.
#include <benchmark/benchmark.h>

#include <cstring>  // stb_dxt's implementation uses memcpy

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>
#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Game/Composite/CpsTex.h"
#include "Game/Const/ConstComposite.h"

namespace {

constexpr uint32_t PROFESSION = 1, SEX = 0, COMPONENTS = 8;
// These values are also array indices: blits, blitDims, blit and encoded all hold the skin entry
// first and the armour entry second, so they must stay 0 and 1.
constexpr uint32_t BLIT_SKIN = 0, BLIT_ARMOR = 1;
// In the order Adjust reads them: brightness added, contrast factor, hue turn in radians,
// saturation factor, value factor.
const ConstColorTransform s_dye = {{0.05f, 1.1f, 1.2f, 0.8f, 0.9f}};

// Messages logged while repainting: a refused blit would make the repaint look cheap.
uint32_t s_logged = 0;
void CountLog(uint32_t, const char16_t*) { ++s_logged; }

// DXT data is stored in 4 x 4 blocks, so sizes are rounded up to whole blocks: a width of 13 gives
// (13 + 3) & ~3 = 16, while 12 stays 12.
Coord2u RoundUp4(const ImgRect& r) { return {(r.x1 - r.x0 + 3) & ~3u, (r.y1 - r.y0 + 3) & ~3u}; }

// A DXT5 image of a pattern (opaque, or a mask of stripes in the alpha).
std::vector<uint8_t> Dxt5(Coord2u dims, uint32_t seed, bool mask) {
    std::vector<uint8_t> rgba(dims.x * dims.y * 4);
    for (uint32_t y = 0; y < dims.y; ++y)
        for (uint32_t x = 0; x < dims.x; ++x) {
            uint8_t* p = &rgba[(y * dims.x + x) * 4];
            p[0] = (uint8_t)(x * 3 + seed);
            p[1] = (uint8_t)(y * 5 + seed * 7);
            p[2] = (uint8_t)((x ^ y) + seed * 13);
            // The mask alternates in 8 x 8 squares: texel (8, 0) gets 255 and (8, 8) gets 0. As 8
            // is a multiple of the block size, no DXT5 block mixes the two alphas.
            p[3] = mask ? (((x / 8 + y / 8) % 2) ? 255 : 0) : 255;
        }
    std::vector<uint8_t> out(squish::GetStorageRequirements((int)dims.x, (int)dims.y, squish::kDxt5));
    squish::CompressImage(rgba.data(), (int)dims.x, (int)dims.y, out.data(), squish::kDxt5 | squish::kColourRangeFit);
    return out;
}

// One component's source images for one blit texture, kept compressed so that both benchmarks
// start from the same bytes. Texture and mask share dims, which lets one texel offset serve both.
struct Part {
    uint32_t blitId, component;
    Coord2u dims;
    std::vector<uint8_t> texture, mask;  // DXT5
};

std::vector<Part> Parts() {
    std::vector<Part> parts;
    for (uint32_t c = 0; c < COMPONENTS; ++c)
        for (uint32_t blitId : {BLIT_SKIN, BLIT_ARMOR}) {
            uint32_t count = 0;
            ConstCompositeGetComponents(PROFESSION, SEX, blitId, c, &count);
            // A component may have no rectangles in a blit texture, so there can be fewer than 16
            // parts; the "parts" counter reports how many were painted.
            if (!count) continue;
            const Coord2u dims = RoundUp4(ICpsTex::BlitBounds(PROFESSION, SEX, blitId, c, 0));
            // The first seed differs for each part (component 3 gives 6 for skin, 7 for armour).
            // The mask's seed changes only its colours, not its alpha.
            parts.push_back({blitId, c, dims, Dxt5(dims, c * 2 + blitId, false), Dxt5(dims, c, true)});
        }
    return parts;
}

HGrTexture TextureOf(const std::vector<uint8_t>& dxt5, Coord2u dims) {
    uint8_t* bits[1] = {const_cast<uint8_t*>(dxt5.data())};
    return GrTextureCreate(bits, GR_FORMAT_DXT5, dims, 1, GR_TEXTURE_ENABLE_MODIFICATION);
}

void BM_CpsRepaint(benchmark::State& st) {
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    GrTextureSetModificationBudget(false);
    const std::vector<Part> parts = Parts();
    std::vector<HGrTexture> textures, masks;
    for (const Part& p : parts) {
        textures.push_back(TextureOf(p.texture, p.dims));
        masks.push_back(TextureOf(p.mask, p.dims));
    }
    // Built once outside the timed loop, whereas the peer works out its adjustment for each texel.
    const CColorAdjust dye(s_dye);
    HGrTexture blits[2] = {CpsCreateBlitTexture(BLIT_SKIN, 0, GR_TEXTURE_ENABLE_MODIFICATION),
                           CpsCreateBlitTexture(BLIT_ARMOR, 0, GR_TEXTURE_ENABLE_MODIFICATION)};
    LogAddSink(CountLog);
    // The count is static and the library may call this function several times, so each run starts
    // again from zero.
    s_logged = 0;
    for (auto _ : st) {
        for (size_t i = 0; i < parts.size(); ++i) {
            const Part& p = parts[i];
            const uint32_t mode = p.blitId == BLIT_SKIN ? GR_BLT_BLEND : 0;
            ICpsTex::BlitAdjusted(blits[p.blitId], textures[i], PROFESSION, SEX, p.blitId, p.component, 0, mode, dye,
                                  masks[i]);
        }
        // Done once per blit texture after all parts are painted, and inside the measure, at the
        // point where the peer encodes its two images.
        for (HGrTexture blit : blits) IGrTextureResolve(IGrTextureFromHandle(blit));
    }
    LogRemoveSink(CountLog);
    st.counters["logged"] = s_logged;
    st.counters["parts"] = (double)parts.size();
    for (HGrTexture t : textures) HandleClose(HandleOf(t));
    for (HGrTexture t : masks) HandleClose(HandleOf(t));
    for (HGrTexture t : blits) HandleClose(HandleOf(t));
    GrTextureSetModificationBudget(true);
}

// The peer's colour adjustment: brightness, contrast, then hue, saturation and value in HSV.
void Adjust(uint8_t* p, const ConstColorTransform& t) {
    float c[3];
    for (int i = 0; i < 3; ++i) c[i] = std::clamp((p[i] / 255.0f - 0.5f) * t.c[1] + 0.5f + t.c[0], 0.0f, 1.0f);
    const float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]}), d = mx - mn;
    // Hue is counted in sixths of a turn, 0 to 6. Greys have no hue and keep 0, which also avoids
    // dividing by a zero d.
    float h = 0.0f;
    if (d > 0.0f) {
        // Adding 6 before fmod wraps hues just below red: -0.5 becomes 5.5.
        if (mx == c[0]) h = std::fmod((c[1] - c[2]) / d + 6.0f, 6.0f);
        else if (mx == c[1]) h = (c[2] - c[0]) / d + 2.0f;
        else h = (c[0] - c[1]) / d + 4.0f;
    }
    // Converts the turn from radians to sixths: 1.2 * 6 / 6.2831853 is about 1.15. The added 6
    // keeps the sum positive for negative turns of less than a full circle.
    h = std::fmod(h + t.c[2] * 6.0f / 6.2831853f + 6.0f, 6.0f);
    const float s = std::clamp((mx > 0.0f ? d / mx : 0.0f) * t.c[3], 0.0f, 1.0f), v = std::clamp(mx * t.c[4], 0.0f, 1.0f);
    // The largest channel is chroma + m, the middle one x + m and the smallest m. At h = 1.5,
    // sector 1 applies and x is half of chroma, so red is the middle channel, green the largest
    // and blue the smallest.
    const float chroma = v * s, x = chroma * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f)), m = v - chroma;
    const int sector = (int)h % 6;
    const float r[6] = {chroma, x, 0, 0, x, chroma}, g[6] = {x, chroma, chroma, x, 0, 0}, b[6] = {0, 0, x, chroma, chroma, x};
    p[0] = (uint8_t)((r[sector] + m) * 255.0f + 0.5f);
    p[1] = (uint8_t)((g[sector] + m) * 255.0f + 0.5f);
    p[2] = (uint8_t)((b[sector] + m) * 255.0f + 0.5f);
}

// Needs dims in multiples of 4, since a partial block at the edge would be dropped, and an output
// already sized: 512 x 256 without alpha takes 128 * 64 blocks of 8 bytes, 65536 in all.
void EncodeStb(const std::vector<uint8_t>& rgba, Coord2u dims, bool alpha, std::vector<uint8_t>* out) {
    const uint32_t blockBytes = alpha ? 16 : 8;
    uint8_t block[64];
    for (uint32_t by = 0; by < dims.y / 4; ++by)
        for (uint32_t bx = 0; bx < dims.x / 4; ++bx) {
            // Gathers the block's four rows, 16 bytes each, from rows that lie dims.x * 4 bytes
            // apart in the image.
            for (uint32_t y = 0; y < 4; ++y)
                std::memcpy(block + y * 16, &rgba[((by * 4 + y) * dims.x + bx * 4) * 4], 16);
            stb_compress_dxt_block(&(*out)[(by * (dims.x / 4) + bx) * blockBytes], block, alpha, STB_DXT_NORMAL);
        }
}

void BM_PlainRgbaRepaint(benchmark::State& st) {
    const std::vector<Part> parts = Parts();
    const Coord2u blitDims[2] = {{512, 256}, {512, 512}};
    // Kept across iterations without clearing. Blending reads only the part's texture, never the
    // old blit contents, so repeated repaints do not build up.
    std::vector<uint8_t> blit[2] = {std::vector<uint8_t>(512 * 256 * 4), std::vector<uint8_t>(512 * 512 * 4)};
    std::vector<uint8_t> encoded[2] = {std::vector<uint8_t>(512 * 256 / 2), std::vector<uint8_t>(512 * 512)};
    std::vector<uint8_t> texture, mask;
    for (auto _ : st) {
        for (const Part& p : parts) {
            texture.resize(p.dims.x * p.dims.y * 4);
            mask.resize(texture.size());
            squish::DecompressImage(texture.data(), (int)p.dims.x, (int)p.dims.y, p.texture.data(), squish::kDxt5);
            squish::DecompressImage(mask.data(), (int)p.dims.x, (int)p.dims.y, p.mask.data(), squish::kDxt5);
            const ImgRect bounds = ICpsTex::BlitBounds(PROFESSION, SEX, p.blitId, p.component, 0);
            uint32_t count = 0;
            const ConstCompositeRect* rects = ConstCompositeGetComponents(PROFESSION, SEX, p.blitId, p.component, &count);
            const Coord2u dims = blitDims[p.blitId];
            for (uint32_t r = 0; r < count; ++r)
                for (uint32_t y = rects[r].y0; y < rects[r].y1 && y < dims.y; ++y)
                    for (uint32_t x = rects[r].x0; x < rects[r].x1 && x < dims.x; ++x) {
                        // Rectangles are in blit coordinates while the part's texture begins at
                        // the corner of its bounds: with bounds.x0 = 64, blit column 70 reads
                        // texture column 6.
                        const uint32_t s = ((y - bounds.y0) * p.dims.x + (x - bounds.x0)) * 4;
                        // Dyes a copy, because the blend below still needs the undyed texel.
                        uint8_t px[4] = {texture[s], texture[s + 1], texture[s + 2], texture[s + 3]};
                        Adjust(px, s_dye);
                        const uint32_t a = mask[s + 3];
                        uint8_t* d = &blit[p.blitId][(y * dims.x + x) * 4];
                        for (int i = 0; i < 3; ++i)
                            d[i] = (uint8_t)((px[i] * a + texture[s + i] * (255 - a) + 127) / 255);
                        // Only the armour image is encoded with alpha, so the skin image's alpha
                        // is left alone.
                        if (p.blitId == BLIT_ARMOR) d[3] = texture[s + 3];
                    }
        }
        EncodeStb(blit[0], blitDims[0], false, &encoded[0]);
        EncodeStb(blit[1], blitDims[1], true, &encoded[1]);
        benchmark::DoNotOptimize(encoded[0].data());
        benchmark::DoNotOptimize(encoded[1].data());
    }
}

BENCHMARK(BM_CpsRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRgbaRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

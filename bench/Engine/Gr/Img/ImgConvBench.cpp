// The uncompressed converters against pixman on one 1024 x 1024 photo-like image with an
// alpha ramp: ARGB 8888 to and from RGB 565 and ARGB 4444 (pixman's SRC operator between
// its a8r8g8b8, r5g6b5 and a4r4g4b4 formats), and ARGB 8888 blended over ARGB 8888
// (pixman's OVER, which works on premultiplied colour where ours blends straight colour
// with a 4-bit weight: the same work, not the same numbers). Argument 0 runs ours, 1
// pixman. Throughput counts 4 bytes per pixel.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Engine/Gr/Img/ImgBlt.h"

namespace {

constexpr uint32_t SIDE = 1024;

std::vector<uint32_t> Photo() {
    std::vector<uint32_t> pixels(SIDE * SIDE);
    uint32_t state = 777;
    for (uint32_t y = 0; y < SIDE; ++y) {
        for (uint32_t x = 0; x < SIDE; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            double fx = (double)x / SIDE, fy = (double)y / SIDE;
            uint32_t r = (uint32_t)(128 + 100 * std::sin(6 * fx + 2 * fy)) + (state & 7);
            uint32_t g = (uint32_t)(128 + 90 * std::cos(5 * fy - 3 * fx)) + (state >> 3 & 7);
            uint32_t b = (uint32_t)(110 + 80 * std::sin(4 * (fx + fy))) + (state >> 6 & 7);
            pixels[y * SIDE + x] = (uint32_t)(255 * fx) << 24 | r << 16 | g << 8 | b;
        }
    }
    return pixels;
}

struct Images {
    std::vector<uint32_t> argb = Photo(), argbOut = std::vector<uint32_t>(SIDE * SIDE);
    std::vector<uint16_t> packed = std::vector<uint16_t>(SIDE * SIDE);
};
Images& Shared() {
    static Images images;
    return images;
}

pixman_image_t* Wrap(pixman_format_code_t format, void* bits, uint32_t bytesPerPixel) {
    return pixman_image_create_bits(format, SIDE, SIDE, (uint32_t*)bits, (int)(SIDE * bytesPerPixel));
}

// dest <- source through our converter (mode 0 or blend) or pixman's operator.
void Run(benchmark::State& state, uint32_t destFormat, void* dest, uint32_t destBytes, uint32_t sourceFormat,
         const void* source, uint32_t sourceBytes, uint32_t mode, pixman_format_code_t pixDest,
         pixman_format_code_t pixSource) {
    bool pixman = state.range(0);
    if (pixman) {
        pixman_image_t* s = Wrap(pixSource, (void*)source, sourceBytes);
        pixman_image_t* d = Wrap(pixDest, dest, destBytes);
        pixman_op_t op = mode ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
        for (auto _ : state) {
            pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, SIDE, SIDE);
            benchmark::ClobberMemory();
        }
        pixman_image_unref(s);
        pixman_image_unref(d);
    } else {
        const ImgBltConverter* c = ImgBltFindConverter(destFormat, sourceFormat, mode);
        for (auto _ : state) {
            c->Blt((uint8_t*)dest, nullptr, nullptr, SIDE * destBytes, (const uint8_t*)source, nullptr,
                   SIDE * sourceBytes, {SIDE, SIDE});
            benchmark::ClobberMemory();
        }
    }
    state.SetLabel(pixman ? "pixman" : "ours");
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE * 4);
}

void BM_ToRgb565(benchmark::State& state) {
    Images& im = Shared();
    Run(state, GR_FORMAT_RGB565, im.packed.data(), 2, GR_FORMAT_ARGB8888, im.argb.data(), 4, 0, PIXMAN_r5g6b5,
        PIXMAN_a8r8g8b8);
}
void BM_FromRgb565(benchmark::State& state) {
    Images& im = Shared();
    Run(state, GR_FORMAT_ARGB8888, im.argbOut.data(), 4, GR_FORMAT_RGB565, im.packed.data(), 2, 0, PIXMAN_a8r8g8b8,
        PIXMAN_r5g6b5);
}
void BM_ToArgb4444(benchmark::State& state) {
    Images& im = Shared();
    Run(state, GR_FORMAT_ARGB4444, im.packed.data(), 2, GR_FORMAT_ARGB8888, im.argb.data(), 4, 0, PIXMAN_a4r4g4b4,
        PIXMAN_a8r8g8b8);
}
void BM_FromArgb4444(benchmark::State& state) {
    Images& im = Shared();
    Run(state, GR_FORMAT_ARGB8888, im.argbOut.data(), 4, GR_FORMAT_ARGB4444, im.packed.data(), 2, 0, PIXMAN_a8r8g8b8,
        PIXMAN_a4r4g4b4);
}
void BM_Over(benchmark::State& state) {
    Images& im = Shared();
    im.argbOut = Photo();
    for (uint32_t& p : im.argbOut) p = (p & 0x00FFFFFF) | 0xFF000000;  // an opaque background
    Run(state, GR_FORMAT_ARGB8888, im.argbOut.data(), 4, GR_FORMAT_ARGB8888, im.argb.data(), 4, GR_BLT_BLEND,
        PIXMAN_a8r8g8b8, PIXMAN_a8r8g8b8);
}

BENCHMARK(BM_ToRgb565)->Arg(0)->Arg(1);
BENCHMARK(BM_FromRgb565)->Arg(0)->Arg(1);
BENCHMARK(BM_ToArgb4444)->Arg(0)->Arg(1);
BENCHMARK(BM_FromArgb4444)->Arg(0)->Arg(1);
BENCHMARK(BM_Over)->Arg(0)->Arg(1);

}  // namespace

// The DXT encoders and decoders against stb_dxt (normal and high quality) and libsquish on
// the same 1024 x 1024 images: a photo-like one (smooth colour with grain and an alpha
// ramp) and a synthetic one (flat areas, hard edges, stripes and text-like marks).
// Throughput counts the source pixels' bytes (4 per pixel) for encoders and the decoded
// bytes for decoders; "rmse" is over the colour channels (and alpha for DXT5) after
// decoding every encoder's output with the same decoder.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstring>  // stb_dxt's implementation uses memcpy

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"

namespace {

// Builds two generated images, regroups them into 4 x 4 blocks, and feeds those blocks to
// whichever coder a run selects. The images and the gathered blocks sit in function-level statics,
// so the first run that needs them pays for building them, before its timed loop. The encoding
// benchmark times the coder alone and afterwards decodes its last output to measure the error. The
// decoding benchmark first encodes the source with our block encoder, untimed, so both decoders
// work on identical blocks.
constexpr uint32_t SIDE = 1024;
// Evaluated left to right: 1024 / 4 * 1024 / 4 = 65536 blocks, 256 to a row.
constexpr uint32_t BLOCKS = SIDE / 4 * SIDE / 4;

// A xorshift generator. The state must start nonzero, since zero would stay zero for ever; the
// fixed seeds of the callers give the same images on every run.
uint32_t BenchRandom(uint32_t* state) {
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

// Keeps a channel within its byte: a larger value would spill into the next channel when the pixel
// is packed. The fraction is dropped, not rounded.
uint32_t Clamp(double v) { return v < 0 ? 0 : v > 255 ? 255 : (uint32_t)v; }

// ARGB 8888 pixels.
std::vector<uint32_t> PhotoImage() {
    std::vector<uint32_t> pixels(SIDE * SIDE);
    uint32_t state = 12345;
    for (uint32_t y = 0; y < SIDE; ++y) {
        for (uint32_t x = 0; x < SIDE; ++x) {
            double fx = (double)x / SIDE, fy = (double)y / SIDE;
            // From -6 to 6, and shared by the three colour channels, so the grain changes
            // brightness rather than hue.
            double grain = (double)(BenchRandom(&state) % 13) - 6;
            double r = 128 + 90 * std::sin(9 * fx + 4 * fy) + 30 * std::sin(40 * fx * fy) + grain;
            double g = 120 + 80 * std::cos(7 * fy - 5 * fx) + 25 * std::sin(33 * fy) + grain;
            double b = 100 + 70 * std::sin(6 * (fx + fy)) + 20 * std::cos(50 * fx) + grain;
            double a = 128 + 127 * std::sin(3 * fx + 2 * fy);
            pixels[y * SIDE + x] = Clamp(a) << 24 | Clamp(r) << 16 | Clamp(g) << 8 | Clamp(b);
        }
    }
    return pixels;
}

std::vector<uint32_t> SyntheticImage() {
    std::vector<uint32_t> pixels(SIDE * SIDE);
    uint32_t state = 777;
    for (uint32_t y = 0; y < SIDE; ++y) {
        for (uint32_t x = 0; x < SIDE; ++x) {
            uint32_t p;
            // Squares of 64 pixels, 16 to a row. As 16 is a multiple of 4, the pattern depends on
            // the column alone: x = 70, y = 130 gives cell 1 + 32 = 33, and 33 % 4 = 1 selects
            // stripes.
            uint32_t cell = (x / 64) + (y / 64) * 16;
            switch (cell % 4) {
            // The product can run past 24 bits; the excess lands in the top byte, which is masked
            // off when the pixel is stored.
            case 0: p = 0xFF000000 | (cell * 0x1F3D5B); break;                      // flat
            case 1: p = ((x / 3 + y / 5) & 1) ? 0xFFE0E0E0 : 0xFF202080; break;   // stripes
            case 2: p = 0xFF000000 | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40; break;  // ramp
            default: p = (BenchRandom(&state) % 7 == 0) ? 0xFF101010 : 0xFFF0F0D0; break;  // marks
            }
            // A checkerboard of 32-pixel squares, alternately opaque and a horizontal ramp,
            // independent of the colour pattern.
            uint32_t alpha = ((x / 32 + y / 32) & 1) ? 0xFF : (x & 0xFF);
            pixels[y * SIDE + x] = (p & 0xFFFFFF) | alpha << 24;
        }
    }
    return pixels;
}

const std::vector<uint32_t>& Image(int which) {
    static const std::vector<uint32_t> photo = PhotoImage(), synthetic = SyntheticImage();
    return which ? synthetic : photo;
}

void GatherArgb(const std::vector<uint32_t>& image, uint32_t block, uint32_t out[16], bool opaque) {
    // Block number to its top left pixel: block 257 is the second block of the second row, so bx =
    // 4 and by = 4.
    uint32_t bx = block % (SIDE / 4) * 4, by = block / (SIDE / 4) * 4;
    for (int k = 0; k < 16; ++k) out[k] = image[(by + k / 4) * SIDE + bx + k % 4] | (opaque ? 0xFF000000 : 0);
}

// stb_dxt and libsquish take bytes in R, G, B, A order; shifting the values out gives that order
// whatever the machine's endianness.
void ToRgba(const uint32_t argb[16], uint8_t rgba[64]) {
    for (int k = 0; k < 16; ++k) {
        rgba[4 * k] = (uint8_t)(argb[k] >> 16);
        rgba[4 * k + 1] = (uint8_t)(argb[k] >> 8);
        rgba[4 * k + 2] = (uint8_t)argb[k];
        rgba[4 * k + 3] = (uint8_t)(argb[k] >> 24);
    }
}

// The source blocks gathered once, in both byte orders.
struct Blocks {
    std::vector<uint32_t> argb;  // 16 per block
    std::vector<uint8_t> rgba;   // 64 per block
    std::vector<uint32_t> rows;  // the image in rows, ARGB
};

const Blocks& SourceBlocks(int which, bool opaque) {
    static Blocks cache[2][2];
    Blocks& b = cache[which][opaque];
    // An empty vector marks an entry not yet built. Each pairing of image and opacity has its own
    // entry, so returned references stay valid for the whole run.
    if (b.argb.empty()) {
        b.argb.resize(BLOCKS * 16);
        b.rgba.resize(BLOCKS * 64);
        for (uint32_t i = 0; i < BLOCKS; ++i) {
            GatherArgb(Image(which), i, &b.argb[i * 16], opaque);
            ToRgba(&b.argb[i * 16], &b.rgba[i * 64]);
        }
        b.rows = Image(which);
        // The same alpha forcing as in the gathered blocks, so the whole-image converter gets the
        // same pixels as the block coders.
        if (opaque) {
            for (uint32_t& p : b.rows) p |= 0xFF000000;
        }
    }
    return b;
}

// OURS_IMAGE is the library's converter over the whole image (gathering its blocks).
enum Coder { OURS, STB, STB_HQ, SQUISH, OURS_IMAGE };

// Encodes every block; returns the blocks as little-endian words.
void Encode(Coder coder, bool dxt5, const Blocks& src, std::vector<uint32_t>* out) {
    // A block takes 16 bytes in DXT5 and 8 in DXT1.
    uint32_t words = dxt5 ? 4 : 2;
    out->resize(BLOCKS * words);
    if (coder == OURS_IMAGE) {
        const ImgBltConverter* c = ImgBltFindConverter(dxt5 ? GR_FORMAT_DXT5 : GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0);
        // The destination pitch is that of a row of blocks, not of pixels: 256 * 8 = 2048 bytes
        // for DXT1 and 4096 for DXT5.
        c->Blt((uint8_t*)out->data(), nullptr, nullptr, SIDE / 4 * words * 4, (const uint8_t*)src.rows.data(), nullptr,
               SIDE * 4, {SIDE, SIDE});
        return;
    }
    for (uint32_t i = 0; i < BLOCKS; ++i) {
        uint32_t* dest = &(*out)[i * words];
        switch (coder) {
        case OURS: {
            uint32_t scratch[16], count;
            // The encoder works on a copy, so the cached source, which the error measurement reads
            // later, stays as it was. The copy is part of the measured time.
            memcpy(scratch, &src.argb[i * 16], sizeof scratch);
            ImgDxtEncodeBlock(dest, &count, scratch, dxt5 ? IMG_DXT_ALPHA_INTERP : IMG_DXT_ALPHA_1BIT,
                              IMG_DXT_COLOR_STRAIGHT);
            break;
        }
        case STB:
        case STB_HQ:
            stb_compress_dxt_block((unsigned char*)dest, &src.rgba[i * 64], dxt5 ? 1 : 0,
                                   coder == STB_HQ ? STB_DXT_HIGHQUAL : STB_DXT_NORMAL);
            break;
        case SQUISH: squish::Compress(&src.rgba[i * 64], dest, dxt5 ? squish::kDxt5 : squish::kDxt1); break;
        case OURS_IMAGE: break;  // handled above
        }
    }
}

double Rmse(bool dxt5, const Blocks& src, const std::vector<uint32_t>& encoded) {
    double sum = 0;
    int channels = dxt5 ? 4 : 3;
    for (uint32_t i = 0; i < BLOCKS; ++i) {
        uint32_t decoded[16];
        ImgDxtDecodeBlock(decoded, &encoded[i * (dxt5 ? 4 : 2)], dxt5 ? IMG_DXT_ALPHA_INTERP : IMG_DXT_ALPHA_1BIT,
                          IMG_DXT_COLOR_STRAIGHT);
        for (int k = 0; k < 16; ++k) {
            for (int ch = 0; ch < channels; ++ch) {
                // Channels 0 to 2 are blue, green and red, and 3 is alpha. Converting before
                // subtracting matters: an unsigned difference would wrap when the decoded value is
                // the larger.
                double d = (double)((src.argb[i * 16 + k] >> (8 * ch)) & 0xFF) - (double)((decoded[k] >> (8 * ch)) & 0xFF);
                sum += d * d;
            }
        }
    }
    return std::sqrt(sum / ((double)BLOCKS * 16 * channels));
}

// Arguments: coder, DXT5 (0 or 1), image (0 photo, 1 synthetic). DXT1 sources are opaque.
void BM_Encode(benchmark::State& state) {
    Coder coder = (Coder)state.range(0);
    bool dxt5 = state.range(1);
    const Blocks& src = SourceBlocks((int)state.range(2), !dxt5);
    // Lives outside the loop, so only the first iteration allocates, and the last result is still
    // there for the error measurement.
    std::vector<uint32_t> out;
    for (auto _ : state) {
        Encode(coder, dxt5, src, &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE * 4);
    state.counters["rmse"] = Rmse(dxt5, src, out);
}

void EncodeArgs(benchmark::internal::Benchmark* b) {
    for (int image = 0; image < 2; ++image) {
        for (int dxt5 = 0; dxt5 < 2; ++dxt5) {
            // These numbers are cast straight to Coder, so the bound and the label below must
            // follow that enum. In all 5 * 2 * 2 = 20 runs.
            for (int coder = 0; coder < 5; ++coder) b->Args({coder, dxt5, image});
        }
    }
    b->ArgNames({"coder(0ours,1stb,2stb_hq,3squish,4ours_image)", "dxt5", "image(0photo,1synth)"});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Encode)->Apply(EncodeArgs);

// Arguments: decoder (0 ours, 1 libsquish), DXT5, image.
void BM_Decode(benchmark::State& state) {
    bool theirs = state.range(0);
    bool dxt5 = state.range(1);
    const Blocks& src = SourceBlocks((int)state.range(2), !dxt5);
    std::vector<uint32_t> encoded;
    Encode(OURS, dxt5, src, &encoded);
    uint32_t words = dxt5 ? 4 : 2;
    std::vector<uint32_t> out(16);
    uint8_t bytes[16], rgba[64];
    for (auto _ : state) {
        for (uint32_t i = 0; i < BLOCKS; ++i) {
            if (theirs) {
                memcpy(bytes, &encoded[i * words], words * 4);
                squish::Decompress(rgba, bytes, dxt5 ? squish::kDxt5 : squish::kDxt1);
                // Each block overwrites the one before, so every result is marked as used to stop
                // the compiler from dropping the work.
                benchmark::DoNotOptimize(rgba);
            } else {
                ImgDxtDecodeBlock(out.data(), &encoded[i * words], dxt5 ? IMG_DXT_ALPHA_INTERP : IMG_DXT_ALPHA_1BIT,
                                  IMG_DXT_COLOR_STRAIGHT);
                benchmark::DoNotOptimize(out.data());
            }
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE * 4);
}
// Every combination of decoder, format and image: 8 runs.
BENCHMARK(BM_Decode)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"squish", "dxt5", "image"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

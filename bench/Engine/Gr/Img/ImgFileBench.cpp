// The image file coders against their peers on one 1024 x 1024 picture (smooth colour,
// flat areas, an alpha ramp):
// - TGA (RGB 888, run-length coded where the writer finds that smaller), BMP (RGB 888,
//   data right after the headers) and PSD (ARGB 8888, raw planes)
// reads
//   against stb_image reading the same bytes, each into its file's own channels; for BMP
//   the peer is the same copy ours makes (rows turned top-down, bytes kept in file order),
//   since stb_image swaps every pixel's bytes, work our reader does not do;
// - JPEG writing of XRGB 8888 (the whole picture, and a 1024 x 768 screenshot) at
//   quality 95 with 2 x 2 chroma subsampling against stb_image_write at quality 90, the
//   highest at which it subsamples the same way (at 95 it keeps full chroma, twice our
//   chroma work);
// - the texture file (ATEX write then read) against zlib level 6 compressing then
//   uncompressing the same raw DXT5 levels (full chain); the size counter is the bytes
//   each makes.
// Argument 0 runs ours, 1 the peer. Throughput counts the image's raw bytes.
#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileTex.h"
#include "Engine/Gr/Img/ImgLevels.h"

namespace {

constexpr uint32_t SIDE = 1024;
constexpr Coord2u DIMS = {SIDE, SIDE};

// An image that frees itself.
struct Image {
    Image(uint32_t format, Coord2u dims, uint32_t levels) : bits(ImgMemAlloc(format, dims, levels, nullptr)) {}
    ~Image() { MemFree(bits); }
    uint8_t** bits;
};

// ARGB 8888, full chain filled level by level from the same function.
const Image& Picture() {
    static Image image = [] {
        Image p(GR_FORMAT_ARGB8888, DIMS, 0);
        for (uint32_t l = 0; l < ImgCalcLevelCount(DIMS); ++l) {
            uint32_t side = SIDE >> l;
            uint32_t* t = reinterpret_cast<uint32_t*>(p.bits[l]);
            for (uint32_t y = 0; y < side; ++y) {
                for (uint32_t x = 0; x < side; ++x) {
                    double fx = (double)x / side, fy = (double)y / side;
                    uint32_t r = (uint32_t)(128 + 100 * std::sin(20 * fx + 7 * fy));
                    uint32_t g = (uint32_t)(128 + 90 * std::cos(15 * fy - 9 * fx));
                    uint32_t b = (uint32_t)(110 + 80 * std::sin(11 * (fx + fy)));
                    // Flat bands (a quarter of the picture) and a transparent corner.
                    if ((y * 8 / side) % 4 == 3) r = g = b = 40;
                    uint32_t a = fx < 0.25 && fy < 0.25 ? 0 : (uint32_t)(255 * fx);
                    t[y * side + x] = a << 24 | r << 16 | g << 8 | b;
                }
            }
        }
        return p;
    }();
    return image;
}

std::vector<uint8_t> Convert(uint32_t format, uint32_t levels) {
    Image image(format, DIMS, levels);
    ImgBlt(image.bits, nullptr, format, nullptr, Picture().bits, nullptr, GR_FORMAT_ARGB8888, nullptr, DIMS, levels, 0,
           nullptr);
    std::vector<uint8_t> bytes;  // the levels back to back
    for (uint32_t l = 0; l < levels; ++l)
        bytes.insert(bytes.end(), image.bits[l], image.bits[l] + ImgCalcFormatLevelSize(format, DIMS, l));
    return bytes;
}

std::vector<uint8_t> WriteFile(ImgFileWriteProc write, uint32_t format) {
    std::vector<uint8_t> level = Convert(format, 1);
    const uint8_t* bits[1] = {level.data()};
    Array<uint8_t> out;
    if (!write(bits, nullptr, format, DIMS, 1, &out)) abort();
    return {out.Ptr(), out.Ptr() + out.Count()};
}

void Read(benchmark::State& state, const std::vector<uint8_t>& file, ImgFileProbeProc probe, ImgFileReadProc read,
          uint32_t channels) {
    bool stb = state.range(0);
    for (auto _ : state) {
        if (stb) {
            int x, y, n;
            stbi_uc* pixels = stbi_load_from_memory(file.data(), (int)file.size(), &x, &y, &n, 0);
            if (!pixels) {
                state.SkipWithError(stbi_failure_reason());
                break;
            }
            benchmark::DoNotOptimize(pixels[0]);
            stbi_image_free(pixels);
        } else {
            uint32_t format, levels;
            Coord2u dims;
            if (!probe(file.data(), (uint32_t)file.size(), &format, &dims, &levels)) abort();
            uint8_t** bits = ImgMemAlloc(format, dims, 0, nullptr);
            if (!read(file.data(), (uint32_t)file.size(), format, dims, levels, bits, nullptr)) abort();
            benchmark::DoNotOptimize(bits[0][0]);
            MemFree(bits);
        }
    }
    state.SetLabel(stb ? "stb_image" : "ours");
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE * channels);
}

void BM_ReadTga(benchmark::State& state) {
    static const std::vector<uint8_t> file = WriteFile(ImgTgaWrite, GR_FORMAT_RGB888);
    Read(state, file, ImgTgaProbe, ImgTgaRead, 3);
    state.counters["run_length"] = file[2] & 8 ? 1 : 0;
}
// Our writer starts 24-bit pixel data at offset 56 (a multiple of 4); stb_image takes
// only data right after the headers, so the two gap bytes are cut out for both readers.
std::vector<uint8_t> BmpAt54() {
    std::vector<uint8_t> file = WriteFile(ImgBmpWriteBmp, GR_FORMAT_RGB888);
    if (ByteLoadLe32(file.data() + 10) != 56) abort();
    file.erase(file.begin() + 54, file.begin() + 56);
    ByteStoreLe32(file.data() + 2, (uint32_t)file.size());
    ByteStoreLe32(file.data() + 10, 54);
    ByteStoreLe32(file.data() + 34, (uint32_t)file.size() - 54);
    return file;
}

void BM_ReadBmp(benchmark::State& state) {
    static const std::vector<uint8_t> file = BmpAt54();
    if (!state.range(0)) {
        Read(state, file, ImgBmpProbe, ImgBmpRead, 3);
        return;
    }
    // The peer: the bottom-up rows copied top-down into a fresh image.
    const uint32_t rowBytes = SIDE * 3;
    for (auto _ : state) {
        uint8_t* image = (uint8_t*)malloc((size_t)rowBytes * SIDE);
        for (uint32_t r = 0; r < SIDE; ++r)
            memcpy(image + (size_t)(SIDE - 1 - r) * rowBytes, file.data() + 54 + (size_t)r * rowBytes, rowBytes);
        benchmark::DoNotOptimize(image[0]);
        free(image);
    }
    state.SetLabel("row copy");
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE * 3);
}
void BM_ReadPsd(benchmark::State& state) {
    static const std::vector<uint8_t> file = WriteFile(ImgPsdWrite, GR_FORMAT_ARGB8888);
    Read(state, file, ImgPsdProbe, ImgPsdRead, 4);
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Argument 1 is the picture's height: the whole 1024 x 1024 picture, or its first 768 rows,
// the size of a screenshot of the program's default 1024 x 768 window.
void BM_WriteJpeg(benchmark::State& state) {
    static const std::vector<uint8_t> xrgb = Convert(GR_FORMAT_XRGB8888, 1);
    // stb takes bytes R, G, B, A; the order does not change its work.
    bool stb = state.range(0);
    const uint32_t height = (uint32_t)state.range(1);
    size_t bytes = 0;
    for (auto _ : state) {
        if (stb) {
            std::vector<uint8_t> out;
            out.reserve(1 << 20);
            if (!stbi_write_jpg_to_func(AppendBytes, &out, SIDE, (int)height, 4, xrgb.data(), 90)) abort();
            bytes = out.size();
        } else {
            const uint8_t* bits[1] = {xrgb.data()};
            Array<uint8_t> out;
            if (!ImgJpegWrite(bits, nullptr, GR_FORMAT_XRGB8888, {SIDE, height}, 1, &out)) abort();
            bytes = out.Count();
        }
    }
    state.SetLabel(stb ? "stb_image_write (quality 90)" : "ours (libjpeg-turbo)");
    state.counters["file_bytes"] = (double)bytes;
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * height * 4);
}

void BM_AtexWriteRead(benchmark::State& state) {
    const uint32_t levels = ImgCalcLevelCount(DIMS);
    static const std::vector<uint8_t> raw = Convert(GR_FORMAT_DXT5, levels);
    bool zlib = state.range(0);
    size_t bytes = 0;
    std::vector<uint8_t> back(raw.size());
    for (auto _ : state) {
        if (zlib) {
            uLongf packed = compressBound((uLong)raw.size());
            std::vector<uint8_t> out(packed);
            if (compress2(out.data(), &packed, raw.data(), (uLong)raw.size(), 6) != Z_OK) abort();
            uLongf unpacked = (uLongf)back.size();
            if (uncompress(back.data(), &unpacked, out.data(), packed) != Z_OK) abort();
            bytes = packed;
        } else {
            Image image(GR_FORMAT_DXT5, DIMS, 0);
            const uint8_t* source = raw.data();
            std::vector<const uint8_t*> bits(levels);
            for (uint32_t l = 0; l < levels; ++l) {
                bits[l] = source;
                source += ImgCalcFormatLevelSize(GR_FORMAT_DXT5, DIMS, l);
            }
            Array<uint8_t> out;
            if (!ImgAtexWrite(bits.data(), GR_FORMAT_DXT5, DIMS, levels, IMG_ATEX_MAGIC, &out)) abort();
            uint32_t format, count;
            Coord2u dims;
            if (!ImgAtexProbe(out.Ptr(), out.Count(), &format, &dims, &count)) abort();
            if (!ImgAtexRead(out.Ptr(), out.Count(), format, dims, count, image.bits, nullptr)) abort();
            benchmark::DoNotOptimize(image.bits[0][0]);
            bytes = out.Count();
        }
    }
    state.SetLabel(zlib ? "zlib level 6" : "ours (ATEX)");
    state.counters["file_bytes"] = (double)bytes;
    state.counters["raw_bytes"] = (double)raw.size();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)raw.size());
}

}  // namespace

BENCHMARK(BM_ReadTga)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBmp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPsd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJpeg)->ArgsProduct({{0, 1}, {(int64_t)SIDE, 768}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtexWriteRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

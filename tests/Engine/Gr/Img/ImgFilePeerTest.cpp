// The file coders against outside tools: files that ImageMagick and Pillow make decode to
// the pixels those tools decode them to, and files these coders write decode in both
// tools to the pixels they were written from. The tools run through ImgFilePeers.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "ImgFileTestSupport.h"
#include "ImgTestImages.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// Debian's interpreter, which has python3-pil; another python3 on the path may not.
const char* const PYTHON = "/usr/bin/python3";

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

std::vector<uint8_t> ArgbToRgba(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> out;
    for (uint32_t v : argb) {
        out.push_back((uint8_t)(v >> 16));
        out.push_back((uint8_t)(v >> 8));
        out.push_back((uint8_t)v);
        out.push_back((uint8_t)(v >> 24));
    }
    return out;
}

// The largest difference of one channel between two RGBA runs, leaving out the colour of
// texels transparent in both (decoders differ there and nothing shows it); 256 when the
// sizes differ.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        bool transparent = !a[i + 3] && !b[i + 3];
        for (size_t c = transparent ? 3 : 0; c < 4; ++c)
            largest = std::max(largest, std::abs((int)a[i + c] - (int)b[i + c]));
    }
    return largest;
}

struct Coder {
    const char* extension;
    ImgFileProbeProc probe;
    ImgFileReadProc read;
};
constexpr Coder CODERS[] = {
    {"bmp", ImgBmpProbe, ImgBmpRead}, {"tga", ImgTgaProbe, ImgTgaRead}, {"psd", ImgPsdProbe, ImgPsdRead},
    {"pcx", ImgPcxProbe, ImgPcxRead}, {"dcx", ImgDcxProbe, ImgDcxRead}, {"dds", ImgDdsProbe2d, ImgDdsRead},
};

const Coder* CoderOf(const std::string& name) {
    std::string ext = name.substr(name.rfind('.') + 1);
    for (const Coder& c : CODERS) {
        if (ext == c.extension) return &c;
    }
    return nullptr;
}

class ImgFilePeers : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new CTempDir;
        s_made = RunProgram({PYTHON, TV_IMG_PEERS, "make", s_dir->Path()}) == 0;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // Decodes files with both tools: Decoded() then has their pixels.
    static bool Decode(const std::vector<std::string>& paths) {
        std::vector<std::string> args = {PYTHON, TV_IMG_PEERS, "decode"};
        args.insert(args.end(), paths.begin(), paths.end());
        return RunProgram(args) == 0;
    }
    // What a tool decoded a file to; empty when it could not read it.
    static std::vector<uint8_t> Decoded(const char* tool, const std::string& path) {
        return ReadAll(path + "." + tool + ".rgba");
    }

    static CTempDir* s_dir;
    static bool s_made;
};
CTempDir* ImgFilePeers::s_dir;
bool ImgFilePeers::s_made;

TEST_F(ImgFilePeers, ToolsFilesDecodeToTheToolsOwnPixels) {
    ASSERT_TRUE(s_made);
    std::istringstream manifest(std::string(
        [] {
            std::vector<uint8_t> m = ReadAll(s_dir->Path("manifest.txt"));
            return std::string(m.begin(), m.end());
        }()));
    std::string name;
    uint32_t w, h;
    int tolerance, files = 0;
    while (manifest >> name >> w >> h >> tolerance) {
        SCOPED_TRACE(name);
        ++files;
        const Coder* coder = CoderOf(name);
        ASSERT_TRUE(coder);
        ImgTestRead r;
        auto image = ImgTestReadFile(ReadAll(s_dir->Path(name)), coder->probe, coder->read, &r);
        ASSERT_TRUE(image) << "probed " << r.probed;
        EXPECT_EQ(r.dims.x, w);
        EXPECT_EQ(r.dims.y, h);
        std::vector<uint8_t> ours = ArgbToRgba(ImgTestLevelToArgb(image->Level(), image->Palette(), r.format, r.dims));
        EXPECT_LE(LargestDifference(ours, ReadAll(s_dir->Path(name + ".rgba"))), tolerance)
            << "format " << r.format;
    }
    EXPECT_GE(files, 20);
}

// --- Our files in the tools ----------------------------------------------------------------

constexpr Coord2u DIMS = {37, 23};

// The test image in a format: packed formats through their channel widths, P 8 from a
// palette of 200 colours (one of them translucent when asked) in runs of five texels,
// block formats through the encoder.
std::unique_ptr<CTestImage> MakeImage(uint32_t format, Coord2u dims, bool paletteAlpha) {
    std::vector<uint32_t> argb = ImgTestPhoto(dims.x, dims.y, 5);
    auto image = std::make_unique<CTestImage>(format, dims, 1);
    uint32_t cls = ImgFmtClassify(format);
    if (cls & IMG_FMT_COMPRESSED) {
        const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(argb.data())};
        ImgBlt(image->Bits(), nullptr, format, nullptr, source, nullptr, GR_FORMAT_ARGB8888, nullptr, dims, 1, 0,
               nullptr);
    } else if (cls & IMG_FMT_PALETTED) {
        for (uint32_t i = 0; i < 256; ++i) image->Palette()[i] = argb[(i * 97) % argb.size()] | 0xFF000000;
        if (paletteAlpha) image->Palette()[7] = 0x80FF0000;
        for (uint32_t y = 0; y < dims.y; ++y) {
            for (uint32_t x = 0; x < dims.x; ++x) image->Level()[y * dims.x + x] = (uint8_t)((x / 5 + 3 * y) % 200);
        }
    } else {
        uint32_t bytes = ImgFmtGetBitCount(format) / 8;
        for (size_t i = 0; i < argb.size(); ++i) {
            uint32_t v = ImgFmtConvertPixel(format, GR_FORMAT_ARGB8888, argb[i]);
            for (uint32_t b = 0; b < bytes; ++b) image->Level()[i * bytes + b] = (uint8_t)(v >> (8 * b));
        }
    }
    return image;
}

constexpr uint32_t PIL = 1, IM = 2;
struct WriteCase {
    const char* name;
    ImgFileWriteProc writer;
    uint32_t format;
    uint32_t tools;     // which tools read it
    bool opaque;        // the file keeps no alpha (a palette's), or the tools drop it
    int tolerance;      // the tools' own widening of narrow channels and block decoding
};
// No TGA goes to this ImageMagick (see ImgFilePeers.py).
const WriteCase WRITE_CASES[] = {
    {"rgb.bmp", ImgBmpWriteBmp, GR_FORMAT_RGB888, PIL | IM, false, 0},
    {"xrgb.bmp", ImgBmpWriteBmp, GR_FORMAT_XRGB8888, PIL | IM, false, 0},
    {"565.bmp", ImgBmpWriteBmp, GR_FORMAT_RGB565, PIL | IM, false, 7},
    {"555.bmp", ImgBmpWriteBmp, GR_FORMAT_RGB555, PIL | IM, false, 7},
    {"p.bmp", ImgBmpWriteBmp, GR_FORMAT_P8, PIL | IM, true, 0},
    {"p.rle", ImgBmpWriteRle, GR_FORMAT_P8, PIL | IM, true, 0},
    {"argb.tga", ImgTgaWrite, GR_FORMAT_ARGB8888, PIL, false, 0},
    {"rgb.tga", ImgTgaWrite, GR_FORMAT_RGB888, PIL, false, 0},
    {"1555.tga", ImgTgaWrite, GR_FORMAT_ARGB1555, PIL, true, 7},  // Pillow reads 16-bit TGA as RGB
    {"l.tga", ImgTgaWrite, GR_FORMAT_L8, PIL, false, 0},
    {"p.tga", ImgTgaWrite, GR_FORMAT_P8, PIL, true, 0},  // an opaque map: Pillow reads no 32-bit entries
    {"argb.psd", ImgPsdWrite, GR_FORMAT_ARGB8888, PIL, false, 0},  // ImageMagick takes alpha from layers only
    {"rgb.psd", ImgPsdWrite, GR_FORMAT_RGB888, PIL | IM, false, 0},
    {"l.psd", ImgPsdWrite, GR_FORMAT_L8, PIL | IM, false, 0},
    {"p.psd", ImgPsdWrite, GR_FORMAT_P8, PIL, true, 0},  // this ImageMagick reads no indexed PSD
    {"rgb.pcx", ImgPcxWrite, GR_FORMAT_RGB888, PIL | IM, false, 0},
    {"l.pcx", ImgPcxWrite, GR_FORMAT_L8, PIL | IM, false, 0},
    {"p.pcx", ImgPcxWrite, GR_FORMAT_P8, PIL | IM, true, 0},
    {"rgb.dcx", ImgDcxWrite, GR_FORMAT_RGB888, PIL | IM, false, 0},
    {"argb.dds", ImgDdsWrite, GR_FORMAT_ARGB8888, PIL | IM, false, 0},
    {"dxt1.dds", ImgDdsWrite, GR_FORMAT_DXT1, PIL | IM, false, 8},
    {"dxt5.dds", ImgDdsWrite, GR_FORMAT_DXT5, PIL | IM, false, 8},
};

TEST_F(ImgFilePeers, OurFilesDecodeInTheTools) {
    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> wants;
    for (const WriteCase& c : WRITE_CASES) {
        SCOPED_TRACE(c.name);
        auto image = MakeImage(c.format, DIMS, !c.opaque);
        Array<uint8_t> out;
        ASSERT_TRUE(c.writer(image->Bits(), image->Palette(), c.format, DIMS, 1, &out));
        // The tools know run-length BMP files by their content, not by the name "rle".
        paths.push_back(s_dir->Path(std::string("ours-") + c.name + (c.writer == ImgBmpWriteRle ? ".bmp" : "")));
        WriteAll(paths.back(), ImgTestBytes(out));
        std::vector<uint32_t> argb = ImgTestLevelToArgb(image->Level(), image->Palette(), c.format, DIMS);
        if (c.opaque) {
            for (uint32_t& v : argb) v |= 0xFF000000;
        }
        wants.push_back(ArgbToRgba(argb));
    }
    ASSERT_TRUE(Decode(paths));
    for (size_t i = 0; i < paths.size(); ++i) {
        const WriteCase& c = WRITE_CASES[i];
        SCOPED_TRACE(c.name);
        if (c.tools & PIL) {
            EXPECT_LE(LargestDifference(Decoded("pil", paths[i]), wants[i]), c.tolerance) << "Pillow";
        }
        if (c.tools & IM) {
            EXPECT_LE(LargestDifference(Decoded("im", paths[i]), wants[i]), c.tolerance) << "ImageMagick";
        }
    }
}

TEST_F(ImgFilePeers, JpegDecodesCloseToItsSource) {
    const Coord2u dims = {128, 96};
    std::vector<uint32_t> argb = ImgTestPhoto(dims.x, dims.y, 9);
    for (uint32_t& v : argb) v |= 0xFF000000;
    const uint8_t* level[1] = {reinterpret_cast<const uint8_t*>(argb.data())};
    Array<uint8_t> out;
    ASSERT_TRUE(ImgJpegWrite(level, nullptr, GR_FORMAT_XRGB8888, dims, 1, &out));
    std::string path = s_dir->Path("ours.jpg");
    WriteAll(path, ImgTestBytes(out));
    ASSERT_TRUE(Decode({path}));
    std::vector<uint8_t> want = ArgbToRgba(argb);
    for (const char* tool : {"pil", "im"}) {
        SCOPED_TRACE(tool);
        std::vector<uint8_t> got = Decoded(tool, path);
        ASSERT_EQ(got.size(), want.size());
        double sum = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            if (i % 4 == 3) continue;
            double d = (double)got[i] - want[i];
            sum += d * d;
        }
        double psnr = 10 * std::log10(255.0 * 255.0 / (sum / (double)(got.size() / 4 * 3)));
        EXPECT_GT(psnr, 38.0);
        RecordProperty(std::string("psnr_") + tool, std::to_string(psnr));
    }
}

}  // namespace

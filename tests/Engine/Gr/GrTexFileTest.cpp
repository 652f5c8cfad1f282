#include "Engine/Gr/GrTexture.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Exe/File.h"
#include "GrTexTest.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeFile.h"

// The 2-D texture file cache: sharing by path and mip key, reads spread over frames within
// the byte budget, the placeholder for missing and unusable files, archive files that
// arrive late, and reloads of device-transfer textures.

namespace {

using namespace GrTexTest;

class GrTexFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BeInteractive();
        FakeFileReset();
    }
    // Frames until every entry tried now is due again.
    static void RunFrames(uint32_t frames) {
        for (uint32_t i = 0; i < frames; ++i) GrTextureFrameUpdate();
    }
};

TEST_F(GrTexFileFixture, RequestsShareDataByPathAndMipKey) {
    FakeFileSet(u"art/a.dds", DdsFile({16, 16}, 0xFF112233));
    FakeFileSet(u"art/A.dds", DdsFile({16, 16}, 0xFF445566));
    HGrTexture first = GrTextureCreateFromFile(u"art/a.dds", 0);
    HGrTexture same = GrTextureCreateFromFile(u"art/a.dds", 0);
    HGrTexture single = GrTextureCreateFromFile(u"art/a.dds", GR_TEXTURE_SINGLE_LEVEL);
    HGrTexture modifiable = GrTextureCreateFromFile(u"art/a.dds", GR_TEXTURE_ENABLE_MODIFICATION);
    HGrTexture otherCase = GrTextureCreateFromFile(u"art/A.dds", 0);

    EXPECT_EQ(Object(same), Object(first));        // non-modifiable requests share the object
    EXPECT_EQ(Data(modifiable), Data(first));      // a modifiable one gets its own on the data
    EXPECT_NE(Object(modifiable), Object(first));  //
    EXPECT_NE(Data(single), Data(first));          // another mip key is another load
    EXPECT_NE(Data(otherCase), Data(first));       // the hash keeps letter case
    EXPECT_EQ(FakeFileOpenCount(u"art/a.dds"), 2u);
    EXPECT_EQ(FakeFileOpenCount(u"art/A.dds"), 1u);
    EXPECT_EQ(InfoOf(IdOf(first)).levels, 5u);
    EXPECT_EQ(InfoOf(IdOf(single)).levels, 1u);  // the reader's full chain is copied to one level
    EXPECT_EQ(ReadLevel(single)[0], 0xFF112233u);
    EXPECT_EQ(ReadLevel(otherCase)[0], 0xFF445566u);
    for (HGrTexture t : {first, same, single, modifiable, otherCase}) Close(t);
    EXPECT_EQ(FakeFileOpenHandles(), 0u);
}

struct BadFileCase {
    const char16_t* path;
    std::vector<uint8_t> bytes;  // empty: no such file
    const char* message;
};

TEST_F(GrTexFileFixture, UnusableFilesAreLoggedAndShowThePlaceholder) {
    const BadFileCase cases[] = {
        {u"bad/none.dds", {}, "Texture 'bad/none.dds' file not found"},
        {u"bad/junk.dds", {1, 2, 3, 4, 5, 6, 7, 8}, "Texture 'bad/junk.dds' format unrecognized"},
        // The size rule is checked before the power of two.
        {u"bad/2x8.dds", DdsFile({2, 8}, 0xFFFFFFFF), "Texture 'bad/2x8.dds' dimensions too small"},
        {u"bad/6x8.dds", DdsFile({6, 8}, 0xFFFFFFFF), "Texture 'bad/6x8.dds' dimensions not a power of two"},
        {u"bad/4x2.dds", DdsFile({4, 2}, 0xFFFFFFFF), "Texture 'bad/4x2.dds' dimensions too small"},
        {u"bad/3x8.dds", DdsFile({3, 8}, 0xFFFFFFFF), "Texture 'bad/3x8.dds' dimensions too small"},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.message);
        if (!c.bytes.empty()) FakeFileSet(c.path, c.bytes);
        CLogCapture log;
        HGrTexture texture = GrTextureCreateFromFile(c.path, 0);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_TRUE(IGrTextureIsReady(Object(texture)));
        EXPECT_EQ(Data2d(texture)->m_valid, 0u);
        Info info = InfoOf(IdOf(texture));
        EXPECT_EQ(info.format, (uint32_t)GR_FORMAT_DXT1);
        EXPECT_EQ(info.dims.x, 4u);
        EXPECT_EQ(ReadLevel(texture)[5] >> 24, 0u);  // transparent
        Close(texture);
    }
}

// A paletted BMP of one index (8-bit, 4 x 4 unless given), read as colour.
std::vector<uint8_t> PalettedBmp(Coord2u dims) {
    uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000 | i * 0x010203;
    uint8_t** bits = GrImageAlloc(GR_FORMAT_P8, dims, 1, nullptr);
    memset(bits[0], 7, (size_t)dims.x * dims.y);
    Array<uint8_t> out;
    EXPECT_TRUE(GrImageWriteMemory(&out, u"p.bmp", bits, palette, GR_FORMAT_P8, dims, 1));
    GrImageFree(bits);
    return {out.Ptr(), out.Ptr() + out.Count()};
}

std::u16string Path16(const std::string& path) { return std::u16string(path.begin(), path.end()); }

// What the image readers can hand the texture code: every format a DDS file can carry, with
// only its top level (as a download delivers it) and with its whole chain, texture files of
// their top level only, and a paletted BMP (read as colour). Formats no file header can
// name (R 32F, INTZ, UV 88, and those with red and blue exchanged, whose masks are their
// twins') are refused by the readers. Whatever the flags, each load ends ready: with its
// levels (a format without a mip filter keeps the levels it came with), or with the
// placeholder and a log line.
TEST_F(GrTexFileFixture, EveryFormatAReaderGivesInstallsWithAnyFlags) {
    struct Source {
        const char16_t* name;  // the writer
        uint32_t format;
        uint32_t levels;  // written; 0 the whole chain
    };
    std::vector<Source> sources;
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        if (f == GR_FORMAT_P8) continue;
        sources.push_back({u"f.dds", f, 1});
        sources.push_back({u"f.dds", f, 0});
    }
    for (uint32_t f : {GR_FORMAT_DXT1, GR_FORMAT_DXT5, GR_FORMAT_DXTA, GR_FORMAT_DXTN})
        sources.push_back({u"f.atex", f, 1});
    sources.push_back({u"f.bmp", GR_FORMAT_P8, 1});
    const Coord2u dims = {16, 8};
    const uint32_t FULL = 5;
    const uint32_t FLAGS[] = {0, GR_TEXTURE_SINGLE_LEVEL, GR_TEXTURE_ENABLE_MODIFICATION};
    uint32_t n = 0;
    for (const Source& source : sources) {
        std::vector<uint8_t> file = source.format == GR_FORMAT_P8 ? PalettedBmp(dims)
                                                                  : FormatFile(source.name, source.format, dims, source.levels);
        ASSERT_FALSE(file.empty()) << source.format;
        const uint32_t cls = ImgFmtClassify(source.format);
        const bool named = source.format != GR_FORMAT_R32F && source.format != GR_FORMAT_INTZ &&
                           source.format != GR_FORMAT_UV88 && !(cls & IMG_FMT_SWAPPED_RB);
        const bool noFilter = source.format == GR_FORMAT_VU88 || source.format == GR_FORMAT_DXTN;
        const uint32_t wantFormat = source.format == GR_FORMAT_P8 ? (uint32_t)GR_FORMAT_RGB888 : source.format;
        for (uint32_t flags : FLAGS) {
            SCOPED_TRACE(testing::Message() << "format " << source.format << " levels " << source.levels << " from "
                                            << (source.name[2] == 'd' ? "dds" : source.name[2] == 'a' ? "atex" : "bmp")
                                            << ", flags 0x" << std::hex << flags);
            const std::u16string path = Path16("any/" + std::to_string(n++));
            FakeFileSet(path, file);
            CLogCapture log;
            HGrTexture texture = GrTextureCreateFromFile(path.c_str(), flags);
            EXPECT_TRUE(IGrTextureIsReady(Object(texture)));
            Info info = InfoOf(IdOf(texture));
            if (!named) {
                EXPECT_TRUE(log.Contains("format unrecognized"));
                EXPECT_EQ(Data2d(texture)->m_valid, 0u);
                EXPECT_EQ(info.format, (uint32_t)GR_FORMAT_DXT1);
            } else {
                EXPECT_TRUE(log.Lines().empty());
                EXPECT_EQ(Data2d(texture)->m_valid, 1u);
                EXPECT_EQ(info.format, wantFormat);
                const uint32_t levels = (flags & GR_TEXTURE_SINGLE_LEVEL) ? 1
                                        : (noFilter && source.levels == 1) ? 1
                                                                           : FULL;
                EXPECT_EQ(info.levels, levels);
                // A back end's upload of every level converts it.
                for (uint32_t l = 0; l < info.levels; ++l) EXPECT_EQ(ReadLevel(texture, l).size(), (size_t)(16 >> l) * ((8 >> l) ? 8 >> l : 1));
            }
            Close(texture);
        }
    }
}

TEST_F(GrTexFileFixture, AMissingArchiveFileWaitsWithoutALogLine) {
    char16_t path[3];
    MakeArchiveFilePath(0x1234, path);
    CLogCapture log;
    HGrTexture texture = GrTextureCreateFromFile(path, 0);
    RunFrames(25);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(IGrTextureIsReady(Object(texture)));
    // Its data arrives: a later frame that tries it again reads it.
    FakeFileSet(path, DdsFile({8, 8}, 0xFF00FF00));
    RunFrames(10);
    EXPECT_TRUE(IGrTextureIsReady(Object(texture)));
    EXPECT_EQ(ReadLevel(texture)[0], 0xFF00FF00u);
    Close(texture);
}

TEST_F(GrTexFileFixture, AnArchiveFileIdIsLoggedAsANumber) {
    char16_t path[3];
    MakeArchiveFilePath(0x1234, path);
    FakeFileSet(path, {9, 9, 9, 9});
    CLogCapture log;
    HGrTexture texture = GrTextureCreateFromFile(path, 0);
    EXPECT_TRUE(log.Contains("Texture '0x001234' format unrecognized"));
    Close(texture);
}

TEST_F(GrTexFileFixture, EachFrameReadsUntil64KiloBytes) {
    // Three files of 32 KB and a bit, all pending from one frame: the first frame that
    // tries them reads two (65,792 bytes), the next frame the third.
    const char16_t* paths[] = {u"big/1.dds", u"big/2.dds", u"big/3.dds"};
    HGrTexture textures[3];
    for (int i = 0; i < 3; ++i) {
        FakeFileSet(paths[i], DdsFile({128, 64}, 0xFF000000 | (uint32_t)i), false);
        textures[i] = GrTextureCreateFromFile(paths[i], 0);
    }
    for (const char16_t* path : paths) FakeFileSetReady(path, true);
    auto readyCount = [&] {
        int n = 0;
        for (HGrTexture t : textures) n += IGrTextureIsReady(Object(t));
        return n;
    };
    int frames = 0;
    while (!readyCount() && frames < 20) {
        GrTextureFrameUpdate();
        ++frames;
    }
    EXPECT_EQ(readyCount(), 2);
    GrTextureFrameUpdate();
    EXPECT_EQ(readyCount(), 3);
    for (HGrTexture t : textures) Close(t);
}

TEST_F(GrTexFileFixture, ABackEndAskingForAPendingTextureWaitsForItsFile) {
    FakeFileSet(u"wait/a.dds", DdsFile({8, 8}, 0xFF123456), false);
    HGrTexture texture = GrTextureCreateFromFile(u"wait/a.dds", 0);
    EXPECT_FALSE(IGrTextureIsReady(Object(texture)));
    Info info = InfoOf(IdOf(texture));  // the file is still not marked ready: the read was waited for
    EXPECT_EQ(info.dims.x, 8u);
    EXPECT_EQ(info.levels, 4u);
    EXPECT_TRUE(IGrTextureIsReady(Object(texture)));
    Close(texture);
}

TEST_F(GrTexFileFixture, DiscardedPixelsComeBackFromTheFile) {
    FakeFileSet(u"dev/a.dds", DdsFile({8, 8}, 0xFF0000FF));
    HGrTexture texture = GrTextureCreateFromFile(u"dev/a.dds", DDI_TEXTURE_TRANSFER_DEVICE);
    uint32_t id = IdOf(texture);
    InfoOf(id);
    DdiTextureDiscardBits(id);
    EXPECT_EQ(Data2d(texture)->m_bits, nullptr);

    // Asked again by a reader of the CPU copy: the texture leaves device-transfer mode and
    // reloads its pixels over the next frames.
    HGrTexture reader = GrTextureCreateFromFile(u"dev/a.dds", GR_TEXTURE_ENABLE_MODIFICATION);
    EXPECT_EQ(Data(reader), Data(texture));
    EXPECT_FALSE(IGrTextureGetFlags(Object(texture)) & DDI_TEXTURE_TRANSFER_DEVICE);
    EXPECT_FALSE(IGrTextureIsReady(Object(texture)));
    RunFrames(10);
    EXPECT_TRUE(IGrTextureIsReady(Object(texture)));
    EXPECT_EQ(FakeFileOpenCount(u"dev/a.dds"), 2u);
    EXPECT_EQ(ReadLevel(reader)[0], 0xFF0000FFu);
    Close(texture);
    Close(reader);
}

TEST_F(GrTexFileFixture, AFileGoneBeforeAReloadGivesThePlaceholder) {
    FakeFileSet(u"dev/gone.dds", DdsFile({8, 8}, 0xFF0000FF));
    HGrTexture texture = GrTextureCreateFromFile(u"dev/gone.dds", DDI_TEXTURE_TRANSFER_DEVICE);
    uint32_t id = IdOf(texture);
    InfoOf(id);
    DdiTextureDiscardBits(id);
    FakeFileRemove(u"dev/gone.dds");
    CLogCapture log;
    EXPECT_EQ(InfoOf(id).dims.x, 4u);  // asks for the reload; the pixels are not there yet
    RunFrames(10);
    EXPECT_TRUE(log.Contains("Texture 'dev/gone.dds' file not found"));
    EXPECT_TRUE(IGrTextureIsReady(Object(texture)));
    EXPECT_EQ(Data2d(texture)->m_valid, 0u);
    Info info = InfoOf(id);
    EXPECT_EQ(info.format, (uint32_t)GR_FORMAT_DXT1);
    RunFrames(20);  // never tried again
    EXPECT_EQ(log.Lines().size(), 1u);
    Close(texture);
}

}  // namespace

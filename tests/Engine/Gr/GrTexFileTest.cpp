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

/*
 * Follows a terrain tile from its file to its textures: a plain image is bloated at its first load
 * and the result written back to the archive, while a file already bloated is used as it stands.
 * Most tests build a DXT3 image, store it through Load and compare three things afterwards: the
 * colour, the log lines and the bytes left in the archive entry. Input that cannot be used must
 * end as a solid white tile with the entry untouched. The last tests check the average colour and
 * the solid tile directly on block bytes.
 */
#include "Engine/Map/Terrain/TrnTexFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Handle.h"
#include "Base/Services/Riff.h"
#include "Engine/Gr/GrImage.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestArchive.h"
#include "TvContentIds.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t TEX_ID = 0x7E0001;  // an id the test archive does not use

// A DXT3 image of side x side whose every block is the given one, as a DDS file.
Bytes DdsImage(uint32_t side, const uint8_t block[16]) {
    const Coord2u dims = {side, side};
    uint8_t** bits = GrImageAlloc(GR_FORMAT_DXT3, dims, 1, nullptr);
    // A DXT3 block covers 4 x 4 texels in 16 bytes, so a side of 256 gives 256 x 256 / 16 = 4096
    // blocks, or 65536 bytes.
    for (uint32_t b = 0; b < side * side / 16; ++b) std::memcpy(bits[0] + 16 * b, block, 16);
    Array<uint8_t> out;
    EXPECT_TRUE(GrImageWriteMemory(&out, u"t.dds", bits, nullptr, GR_FORMAT_DXT3, dims, 1));
    GrImageFree(bits);
    // The bytes are copied out before Free releases the array they came from.
    Bytes bytes(out.Ptr(), out.Ptr() + out.Count());
    out.Free();
    return bytes;
}

// Opaque; colours 0xF800 and 0x001F; every texel on index 2 (two thirds red, a third blue).
const uint8_t s_block[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xF8, 0x1F, 0x00, 0xAA, 0xAA, 0xAA, 0xAA};

// Bloats in memory without the loader, which gives the tests the exact bytes a written-back entry
// should hold.
Bytes Bloated(const Bytes& image) {
    Array<uint8_t> out;
    EXPECT_TRUE(TrnTexFileBloat((uint32_t)image.size(), image.data(), &out));
    Bytes bytes(out.Ptr(), out.Ptr() + out.Count());
    out.Free();
    return bytes;
}

// What a load leaves behind, copied out so that it outlives the tile, which LoadEntry destroys.
struct Loaded {
    bool solid;
    uint16_t colour;
    Bytes stored;  // the archive entry afterwards
    std::vector<std::string> lines;
};

// Loads an entry of the archive copy as the map's texturing does.
Loaded LoadEntry(CTestArchive& archive, uint32_t fileId) {
    std::u16string path = CTestArchive::Path(fileId);
    HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    EXPECT_NE(file, nullptr);
    CLogCapture log;
    TrnTexFile* tf = TrnTexFileCreate(path.c_str(), file);
    HandleClose(HandleOf(file));
    // Braced initialisers run from left to right, so Contains still sees the lines that Take then
    // removes from the capture. The order of the fields in Loaded therefore matters.
    Loaded l{log.Contains("Solid texture substituted"), tf->avgColour, {}, log.Take()};
    // Both sets of levels must exist even when the solid tile was substituted.
    EXPECT_NE(tf->hiRes, nullptr);
    EXPECT_NE(tf->loRes, nullptr);
    TrnTexFileDestroy(tf);
    l.stored = archive.Read(fileId, 0);
    return l;
}

Loaded Load(CTestArchive& archive, const Bytes& bytes) {
    archive.Write(TEX_ID, 0, bytes);
    return LoadEntry(archive, TEX_ID);
}

bool Logged(const Loaded& l, const std::string& part) {
    for (const std::string& line : l.lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(TrnTexFile, APlainImageIsBloatedOnceAndWrittenBack) {
    CTestArchive archive(TV_CONTENT_ARCHIVE);
    Bytes image = DdsImage(256, s_block);
    Loaded first = Load(archive, image);
    EXPECT_FALSE(first.solid);
    EXPECT_TRUE(Logged(first, "Bloating terrain texture"));
    ASSERT_TRUE(TrnTexFileIsBloated((uint32_t)first.stored.size(), first.stored.data()));
    EXPECT_EQ(first.stored, Bloated(image));
    // The second load is fed what the first one stored, so a repeated bloat would show in the log
    // or as changed bytes.
    Loaded second = Load(archive, first.stored);
    EXPECT_FALSE(second.solid);
    EXPECT_FALSE(Logged(second, "Bloating terrain texture"));
    EXPECT_EQ(second.stored, first.stored);
    EXPECT_EQ(second.colour, first.colour);
}

// The test map's tiles as shipped: grass and rock plain, bloated (and written back) at their
// first load; sand already bloated, used as it is.
TEST(TrnTexFile, TheTestMapsTilesLoadAsShipped) {
    const struct {
        const char* name;
        uint32_t fileId;
        bool bloating;
    } cases[] = {
        {"grass", TvContent::TEXTURE_GRASS, true},
        {"rock", TvContent::TEXTURE_ROCK, true},
        {"sand", TvContent::TEXTURE_SAND, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestArchive archive(TV_CONTENT_ARCHIVE);
        const Bytes shipped = archive.Read(c.fileId, 0);
        ASSERT_FALSE(shipped.empty());
        EXPECT_EQ(TrnTexFileIsBloated((uint32_t)shipped.size(), shipped.data()), !c.bloating);
        Loaded l = LoadEntry(archive, c.fileId);
        EXPECT_FALSE(l.solid);
        // 0xFFFF is the colour of the solid tile, so another value shows that the colour came from
        // the image.
        EXPECT_NE(l.colour, 0xFFFF);
        EXPECT_EQ(Logged(l, "Bloating terrain texture"), c.bloating);
        EXPECT_TRUE(TrnTexFileIsBloated((uint32_t)l.stored.size(), l.stored.data()));
        if (!c.bloating) {
            EXPECT_EQ(l.stored, shipped);
        }
    }
}

TEST(TrnTexFile, UnusableFilesBecomeSolidWhite) {
    Bytes bloated = Bloated(DdsImage(256, s_block));
    Bytes offsetPast = bloated;  // the footer's offset beyond the file
    // The footer is the last 12 bytes and its first word is the offset. An offset equal to the
    // file size is the smallest that lies past the end.
    ByteStoreLe32(offsetPast.data() + offsetPast.size() - 12, (uint32_t)offsetPast.size());
    // A bloated file whose low-resolution tile has other dimensions.
    Bytes otherDims = Bloated(DdsImage(256, s_block));
    {
        // The file is taken apart at the offset its footer gives: the leading image stays, the
        // RIFF part is built anew around a 64 x 64 tile, and the old footer goes back on the end.
        // Its offset still holds because the new RIFF part starts at the same n.
        uint32_t n = ByteLoadLe32(otherDims.data() + otherDims.size() - 12);
        Bytes small = DdsImage(64, s_block);
        // The footer has to be copied before the resize, which cuts it off.
        Bytes tail(otherDims.end() - 12, otherDims.end());
        otherDims.resize(n);
        Array<uint8_t> riffBytes;
        HRiff riff = RiffCreate(TRN_TEX_RIFF_TYPE);
        RiffChunkBeginWrite(riff, 1)->Append(small.data(), (uint32_t)small.size());
        RiffChunkEndWrite(riff, 1);
        const uint8_t colour[2] = {0x34, 0x12};
        RiffChunkBeginWrite(riff, 2)->Append(colour, 2);
        RiffChunkEndWrite(riff, 2);
        RiffWrite(riff, &riffBytes);
        HandleClose(HandleOf(riff));
        otherDims.insert(otherDims.end(), riffBytes.Ptr(), riffBytes.Ptr() + riffBytes.Count());
        otherDims.insert(otherDims.end(), tail.begin(), tail.end());
        riffBytes.Free();
    }
    const struct {
        const char* name;
        Bytes bytes;
        bool bloating;  // taken for a plain image
    } cases[] = {
        {"512 x 512", DdsImage(512, s_block), true},
        {"not an image", Bytes(40, 7), true},
        {"footer offset past the end", offsetPast, false},
        {"other dimensions behind the footer", otherDims, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestArchive archive(TV_CONTENT_ARCHIVE);
        Loaded l = Load(archive, c.bytes);
        EXPECT_TRUE(l.solid);
        EXPECT_EQ(l.colour, 0xFFFF);
        EXPECT_EQ(Logged(l, "Bloating terrain texture"), c.bloating);
        // A failed load must not replace the entry: the substitute tile exists in memory and is
        // not stored.
        EXPECT_EQ(l.stored, c.bytes);  // nothing written
    }
}

TEST(TrnTexFile, AFooterWithANonZeroSecondWordIsBloatedAgain) {
    CTestArchive archive(TV_CONTENT_ARCHIVE);
    Bytes image = DdsImage(256, s_block);
    Bytes bloated = Bloated(image);
    Bytes marked = bloated;
    // The second footer word starts 8 bytes from the end, just after the offset.
    ByteStoreLe32(marked.data() + marked.size() - 8, 1);
    Loaded l = Load(archive, marked);
    EXPECT_TRUE(Logged(l, "Bloating terrain texture"));
    // Read as an image again (the high-resolution tile leads the file) and bloated anew.
    EXPECT_FALSE(l.solid);
    // The expected bytes come from bloating the marked file, since that is the input the loader
    // had, and not from the first image.
    EXPECT_EQ(l.stored, Bloated(marked));
}

TEST(TrnTexFile, OnlyArchiveEntriesAreWrittenBack) {
    CTempDir dir;
    Bytes image = DdsImage(256, s_block);
    std::string path = dir.Path("tile.dds");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // FileOpen reads them.
    std::ofstream(path, std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
    std::u16string path16 = dir.Path16("tile.dds");
    HFile file = FileOpen(path16.c_str(), FILE_OPEN_READ, nullptr);
    ASSERT_NE(file, nullptr);
    CLogCapture log;
    TrnTexFile* tf = TrnTexFileCreate(path16.c_str(), file);
    HandleClose(HandleOf(file));
    EXPECT_TRUE(log.Contains("could not be written back"));
    EXPECT_FALSE(log.Contains("Solid texture substituted"));  // used from memory
    TrnTexFileDestroy(tf);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, image);
}

TEST(TrnTexFile, TheAverageColourIsTheLastBlocksFirstTexel) {
    // Index 2: (2 x 255 + 0 + 1) / 3 = 170 red, (0 + 255 + 1) / 3 = 85 blue, back to 5:6:5
    // as (170 - 5 + 4) / 8 = 21 and (85 - 2 + 4) / 8 = 10.
    EXPECT_EQ(TrnTexAverageColour(s_block), (uint16_t)(21 << 11 | 10));
    uint8_t index1[16];
    std::memcpy(index1, s_block, 16);
    // Byte 12 holds the indices of the top row, with the first texel in the lowest two bits. 0x01
    // gives that texel index 1, the second colour 0x001F, and leaves its three neighbours on index
    // 0.
    index1[12] = 0x01;  // only the first texel counts
    EXPECT_EQ(TrnTexAverageColour(index1), 0x001F);
}

TEST(TrnTexFile, SolidTilesAreOpaqueWhite) {
    TrnTexFile* tf = TrnTexFileCreateSolid();
    // Eight bytes of full alpha, both colours 0xFFFF, and indices of 0 that pick the first colour.
    const uint8_t white[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(tf->hiRes[HTILE_LEVELS - 1], white, 16), 0);
    // The sixteenth block is compared here, so a fill that stopped after the first block would be
    // caught.
    EXPECT_EQ(std::memcmp(tf->loRes[LTILE_LEVELS - 1] + 15 * 16, white, 16), 0);
    EXPECT_EQ(tf->avgColour, 0xFFFF);
    TrnTexFileDestroy(tf);
}

}  // namespace

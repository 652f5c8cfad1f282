/*
 * Checks how UiTextureLoad finds an image and what it hands back when it cannot. Plain paths lead
 * to chunk files built byte by byte in a temporary folder; archive paths lead to numbered streams
 * of one file id in a temporary default archive. The tests tell the outcomes apart by three signs:
 * a null or non-null texture, the alpha sampled at its middle, and the call log, which shows
 * whether the placeholder was made or the model was asked for its image.
 */
#include "Game/Item/UiTexture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/Riff.h"
#include "support/ByteWriter.h"
#include "support/CallLog.h"
#include "support/TempDir.h"
#include "support/fakes/FakeModelUiImage.h"

namespace {

// This is 74565 in decimal, the form in which the call log shows it.
constexpr uint32_t MODEL_ID = 0x12345;

// An uncompressed 32-bit TGA, top-left first, every pixel of one alpha.
std::string Tga(uint16_t width, uint16_t height, uint8_t alpha) {
    CByteWriter w;
    // The 18-byte TGA header: type 2 is uncompressed true colour, and 0x28 gives 8 alpha bits and
    // the top-left origin. A 4 by 4 image therefore takes 18 + 4 * 4 * 4 = 82 bytes.
    w.U8(0).U8(0).U8(2).Fill(0, 5).U16(0).U16(0).U16(width).U16(height).U8(32).U8(0x28);
    for (uint32_t i = 0; i < (uint32_t)width * height; ++i) w.U8(0x10).U8(0x20).U8(0x30).U8(alpha);
    return w.Str();
}

// The image chunk: marker, a word, count and offset, then `image` at `offset` (zeros between).
std::string Chunk(uint32_t marker, uint32_t count, uint32_t offset, const std::string& image) {
    CByteWriter w;
    w.U32(marker).U32(0xEEEEEEEE).U32(count).U32(offset);
    // The header is four words, 16 bytes, so offset 24 gets 8 zeros. Offsets below 16 or from 64
    // up are stored as given but add no padding, which lets a test write a bad offset such as
    // 0xFFFFFFFF without a huge file.
    if (offset > 16 && offset < 64) w.Fill(0, offset - 16);
    w.Bytes(image.data(), image.size());
    return w.Str();
}

// A chunk file of the type holding one chunk.
std::string ChunkFile(uint8_t type, uint32_t chunkId, const std::string& chunk) {
    CByteWriter w;
    // The size is the real length even of a cut chunk, so a 15-byte chunk is tested as a short
    // chunk and not as a truncated file.
    w.Text("ffzq").U8(type).U32(chunkId).U32((uint32_t)chunk.size());
    w.Bytes(chunk.data(), chunk.size());
    return w.Str();
}

// GoogleTest builds a new fixture for each test, so the folder, archive and property context start
// fresh and no test sees the streams of another.
class UiTexture : public testing::Test {
protected:
    void SetUp() override {
        m_archive = ArchiveOpen(m_folder.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        ASSERT_TRUE(m_archive);
        ArchiveSetDefault(m_archive);
        PropContextSet(m_context);
        g_fakeModelUiImage = {};
        CallLogTake();
    }
    void TearDown() override {
        PropContextDestroy(m_context);
        ArchiveSetDefault(nullptr);
        HandleClose(HandleOf(m_archive));
    }

    std::u16string WriteFile(const std::string& name, const std::string& bytes) {
        FILE* file = fopen(m_folder.Path(name).c_str(), "wb");
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function must return a path.
        EXPECT_TRUE(file);
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return m_folder.Path16(name);
    }
    void WriteStream(uint32_t stream, const std::string& bytes) {
        // No archive is named, so this relies on the default set in SetUp.
        HFile file = FileOpenInArchive(nullptr, MODEL_ID, stream, FILE_OPEN_WRITE, nullptr);
        ASSERT_TRUE(file);
        FileWrite(file, bytes.data(), (uint32_t)bytes.size());
        HandleClose(HandleOf(file));
    }

    // The first texture of a plain path, with a second out given as well (it stays null).
    HGrTexture LoadPlain(const std::u16string& path) {
        // Both start as a non-null dummy, so a null afterwards shows that UiTextureLoad wrote it.
        // The caller closes the returned texture.
        HGrTexture texture = (HGrTexture)1, second = (HGrTexture)1;
        UiTextureLoad(path.c_str(), &texture, 0, &second, 0);
        EXPECT_EQ(second, nullptr);
        return texture;
    }

    static void Close(HGrTexture texture) {
        if (texture) HandleClose(HandleOf(texture));
    }

    CTempDir m_folder;
    HArchive m_archive = nullptr;
    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
};

}  // namespace

TEST_F(UiTexture, AnEmbeddedImageReadsAtItsOffset) {
    for (uint8_t type : {RIFF_TYPE_MODEL, RIFF_TYPE_MODEL_EXTRA}) {
        for (uint32_t offset : {16u, 24u}) {
            SCOPED_TRACE(testing::Message() << "type " << (int)type << " offset " << offset);
            std::u16string path = WriteFile("model", ChunkFile(type, 4003, Chunk(1, 1, offset, Tga(8, 4, 0x40))));
            HGrTexture texture = LoadPlain(path);
            ASSERT_NE(texture, nullptr);
            // Alpha 0x40 tells the stored image from the placeholder, which samples as 0xFF.
            EXPECT_EQ(GrTextureSampleAlpha(texture, 0.5f, 0.5f, 0), 0x40u);
            Close(texture);
            EXPECT_TRUE(CallLogTake().empty());
        }
    }
}

TEST_F(UiTexture, ABrokenImageGivesThePlaceholder) {
    struct Case {
        const char* what;
        std::string image;
    };
    const Case cases[] = {
        {"garbage", std::string(40, '\x5a')},
        {"nothing after the header", ""},
        {"sides the texture cannot take", Tga(6, 6, 0x40)},
        {"sides below 4", Tga(2, 2, 0x40)},
    };
    // The chunk header is valid in each case and only the image behind it is bad, which is what
    // separates a placeholder from a null texture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string path = WriteFile("model", ChunkFile(RIFF_TYPE_MODEL, 4003, Chunk(1, 1, 16, c.image)));
        HGrTexture texture = LoadPlain(path);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(GrTextureSampleAlpha(texture, 0.5f, 0.5f, 0), 0xFFu);
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"ModelTexCreatePlaceholder(64)"}));
        Close(texture);
    }
}

TEST_F(UiTexture, FilesAndChunksThatDoNotHoldGiveNothing) {
    const std::string image = Tga(4, 4, 0x40);
    const std::string chunk = Chunk(1, 1, 16, image);
    struct Case {
        const char* what;
        std::string file;
    };
    // The image is 82 bytes and the chunk 98, so the first case's offset, 16 + 82 + 1 = 99, lies
    // one past the chunk's end. Offset 15 falls one byte short of the header's end.
    const Case cases[] = {
        {"offset past the chunk", ChunkFile(RIFF_TYPE_MODEL, 4003, Chunk(1, 1, 16 + (uint32_t)image.size() + 1, image))},
        {"offset inside the header", ChunkFile(RIFF_TYPE_MODEL, 4003, Chunk(1, 1, 15, image))},
        {"offset 0xFFFFFFFF", ChunkFile(RIFF_TYPE_MODEL, 4003, Chunk(1, 1, 0xFFFFFFFF, image))},
        {"marker 2", ChunkFile(RIFF_TYPE_MODEL, 4003, Chunk(2, 1, 16, image))},
        {"count 2", ChunkFile(RIFF_TYPE_MODEL, 4003, Chunk(1, 2, 16, image))},
        {"chunk of 15 bytes", ChunkFile(RIFF_TYPE_MODEL, 4003, chunk.substr(0, 15))},
        {"another chunk", ChunkFile(RIFF_TYPE_MODEL, 4010, chunk)},
        {"a map file", ChunkFile(RIFF_TYPE_MAP, 4003, chunk)},
        {"no chunk file", image},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadPlain(WriteFile("model", c.file)), nullptr);
    }
    EXPECT_EQ(LoadPlain(m_folder.Path16("missing")), nullptr);
    EXPECT_TRUE(CallLogTake().empty());
}

TEST_F(UiTexture, APlainPathForTheSecondTextureOnlyDoesNothing) {
    // These bytes are no image, so trying to read them would leave a placeholder call in the log.
    std::u16string path = WriteFile("model", ChunkFile(RIFF_TYPE_MODEL, 4003, Chunk(1, 1, 16, std::string(20, 'x'))));
    HGrTexture second = (HGrTexture)1;
    UiTextureLoad(path.c_str(), nullptr, 0, &second, 0);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(CallLogTake().empty());  // not even the placeholder
    // With no out at all, the call just has to return.
    UiTextureLoad(path.c_str(), nullptr, 0, nullptr, 0);
}

// The steps share one archive and build on each other: stream 12 stays from the second step and
// supplies the second texture in the third, and stream 1 from the third serves the last. Their
// order must be kept.
TEST_F(UiTexture, ArchiveStreamsOfAFileId) {
    char16_t path[3];
    MakeArchiveFilePath(MODEL_ID, path);

    // No stream 1 and no image in the model: nothing, after asking the model.
    HGrTexture texture = (HGrTexture)1, second = (HGrTexture)1;
    UiTextureLoad(path, &texture, 0, &second, 0);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"IMdlDecompUnpackUiImpostor(74565)"}));

    // Stream 12 alone does not count.
    WriteStream(12, Tga(4, 4, 0x80));
    UiTextureLoad(path, &texture, 0, &second, 0);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(second, nullptr);
    CallLogTake();

    // The model's image unpacked into stream 1.
    g_fakeModelUiImage.unpacked = Tga(4, 4, 0x40);
    UiTextureLoad(path, &texture, 0, &second, 0);
    EXPECT_NE(texture, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"IMdlDecompUnpackUiImpostor(74565)"}));
    Close(texture);
    Close(second);

    // Stream 1 in place: the model is not asked; each out is optional.
    UiTextureLoad(path, &texture, 0, nullptr, 0);
    EXPECT_NE(texture, nullptr);
    Close(texture);
    UiTextureLoad(path, nullptr, 0, &second, 0);
    EXPECT_NE(second, nullptr);
    Close(second);
    EXPECT_TRUE(CallLogTake().empty());
}

// A model's image unpacked into the streams is the chunk as stored, header first: the image
// after the header is read, and a corrupt one gives the placeholder.
TEST_F(UiTexture, StreamsHoldingTheImageChunkReadTheImageAfterItsHeader) {
    char16_t path[3];
    MakeArchiveFilePath(MODEL_ID, path);
    WriteStream(1, Chunk(1, 1, 16, Tga(4, 4, 0x40)));
    // Only this stream's image is corrupt, so a single placeholder is expected and the first
    // texture keeps its own alpha.
    WriteStream(12, Chunk(1, 1, 16, std::string(20, 'x')));
    HGrTexture texture = nullptr, second = nullptr;
    UiTextureLoad(path, &texture, 0, &second, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(GrTextureSampleAlpha(texture, 0.5f, 0.5f, 0), 0x40u);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GrTextureSampleAlpha(second, 0.5f, 0.5f, 0), 0xFFu);
    // The streams are there (the model is not asked); the second's image does not read.
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"ModelTexCreatePlaceholder(64)"}));
    Close(texture);
    Close(second);
}

TEST_F(UiTexture, ASecondStreamMissingLeavesItsOutNull) {
    char16_t path[3];
    MakeArchiveFilePath(MODEL_ID, path);
    WriteStream(1, Tga(4, 4, 0x40));
    HGrTexture texture = nullptr, second = (HGrTexture)1;
    UiTextureLoad(path, &texture, 0, &second, 0);
    EXPECT_NE(texture, nullptr);
    EXPECT_EQ(second, nullptr);
    Close(texture);
}

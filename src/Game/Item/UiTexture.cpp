// Interface textures from model files: the archive's streams 1 and 12 of a model's file id,
// or the image chunk of a model chunk file.
#include "Game/Item/UiTexture.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Services/Riff.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Model/Intern/MdlDecomp.h"
#include "Engine/Model/Model.h"

namespace {

constexpr uint32_t UI_TEXTURE_STREAM = 1;
constexpr uint32_t UI_TEXTURE_SECOND_STREAM = 12;
constexpr uint32_t UI_TEXTURE_PLACEHOLDER_FLAGS = 64;

// Whether bytes begin with the header of an image chunk (marker 1, count 1, the image's
// offset past the header and within the bytes).
bool UiTextureIsChunk(const uint8_t* bytes, uint32_t count) {
    if (count < UI_TEXTURE_CHUNK_HEADER_BYTES) return false;
    const uint32_t offset = ByteLoadLe32(bytes + 12);
    return ByteLoadLe32(bytes) == 1 && ByteLoadLe32(bytes + 8) == 1 && offset >= UI_TEXTURE_CHUNK_HEADER_BYTES &&
           offset <= count;
}

HGrTexture UiTextureFromChunk(const uint8_t* chunk, uint32_t bytes, uint32_t flags);

HGrTexture UiTextureFromStream(uint32_t fileId, uint32_t stream, uint32_t flags) {
    char16_t path[4];
    MakeArchiveFilePathEx(fileId, stream, path);
    if (!FileExistsPath(nullptr, path)) return nullptr;
    // A model's image unpacked into the stream keeps its chunk's header: the image follows it.
    // A stream that holds the image alone is read as an image file.
    HGrTexture texture = nullptr;
    bool chunk = false;
    if (HFile file = FileOpen(path, FILE_OPEN_READ, nullptr)) {
        uint32_t bytes = 0;
        if (const void* data = FileLockData(file, &bytes)) {
            chunk = UiTextureIsChunk((const uint8_t*)data, bytes);
            if (chunk) texture = UiTextureFromChunk((const uint8_t*)data, bytes, flags);
            FileUnlockData(file, data);
        }
        HandleClose(HandleOf(file));
    }
    return chunk ? texture : GrTextureCreateFromFile(path, flags);
}

// What a texture can be made of: sides that are powers of two of at least 4 and a level.
bool UiTextureImageFits(Coord2u dims, uint32_t levels) {
    auto fits = [](uint32_t side) { return side >= 4 && !(side & (side - 1)); };
    return fits(dims.x) && fits(dims.y) && levels;
}

// The texture of an image chunk's bytes; null when the header does not hold.
HGrTexture UiTextureFromChunk(const uint8_t* chunk, uint32_t bytes, uint32_t flags) {
    if (!UiTextureIsChunk(chunk, bytes)) return nullptr;
    const uint32_t offset = ByteLoadLe32(chunk + 12);

    uint8_t** bits = nullptr;
    uint32_t format = 0, levels = 0;
    Coord2u dims = {0, 0};
    bool read = GrImageReadMemory(bytes - offset, chunk + offset, &bits, nullptr, &format, &dims, &levels);
    // An image the texture cannot take counts as one that does not read.
    if (!read || !UiTextureImageFits(dims, levels)) {
        GrImageFree(bits);
        return ModelTexCreatePlaceholder(UI_TEXTURE_PLACEHOLDER_FLAGS);
    }
    return GrTextureCreate(bits, format, dims, levels, flags | GR_TEXTURE_TRANSFER_OWNERSHIP);
}

HGrTexture UiTextureFromModelFile(const char16_t* path, uint32_t flags) {
    HFile file = FileOpen(path, FILE_OPEN_READ, nullptr);
    if (!file) return nullptr;
    HGrTexture texture = nullptr;
    uint32_t bytes = 0;
    if (const void* data = FileLockData(file, &bytes)) {
        uint32_t type = RiffGetType(bytes, data);
        if (type == RIFF_TYPE_MODEL || type == RIFF_TYPE_MODEL_EXTRA) {
            HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, bytes, data);
            uint32_t chunkBytes = 0;
            if (const void* chunk = RiffChunkLock(riff, UI_TEXTURE_CHUNK_ID, &chunkBytes)) {
                texture = UiTextureFromChunk((const uint8_t*)chunk, chunkBytes, flags);
                RiffChunkUnlock(riff, UI_TEXTURE_CHUNK_ID);
            }
            HandleClose(HandleOf(riff));
        }
        FileUnlockData(file, data);
    }
    HandleClose(HandleOf(file));
    return texture;
}

}  // namespace

void UiTextureLoad(const char16_t* path, HGrTexture* texture, uint32_t flags, HGrTexture* second,
                   uint32_t secondFlags) {
    if (texture) *texture = nullptr;
    if (second) *second = nullptr;

    if (uint32_t fileId = ExtractArchiveFileId(path, nullptr)) {
        if (!FileExistsId(nullptr, fileId, UI_TEXTURE_STREAM) && !IMdlDecompUnpackUiImpostor(fileId)) return;
        if (texture) *texture = UiTextureFromStream(fileId, UI_TEXTURE_STREAM, flags);
        if (second) *second = UiTextureFromStream(fileId, UI_TEXTURE_SECOND_STREAM, secondFlags);
        return;
    }
    if (texture) *texture = UiTextureFromModelFile(path, flags);
}

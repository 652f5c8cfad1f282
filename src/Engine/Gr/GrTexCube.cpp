/*
 * Builds cube data from caller bits, one colour or a file, and hands out handles to it. Caller
 * bits are installed at once; a file is looked up in the cube cache first, and a miss starts a
 * load that may finish in a later frame update or when GetInfo waits for it. A loaded file reaches
 * InstallFile, which ends in InstallBits or InstallPlaceholder. Both expect m_bits to be empty,
 * mark the data ready and release its id.
 */
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgProcess.h"

// Cube textures: six square faces sharing one chain, from caller bits, one colour or a
// DDS cube-map file. Their pixels never change once set and are never discarded, so the
// back ends need to hear of them only when they are set.

namespace {

uint32_t s_textureCubeCount = 0;
constexpr uint32_t CUBE_FACES = 6;

}  // namespace

uint32_t IGrTextureCubeGetCount() { return s_textureCubeCount; }

CIGrTextureCubeData::CIGrTextureCubeData(uint32_t flags) : CIGrTextureData(flags) { ++s_textureCubeCount; }

CIGrTextureCubeData::~CIGrTextureCubeData() {
    GrImageFree(m_bits);
    ASSERT(s_textureCubeCount);
    --s_textureCubeCount;
}

CIGrTextureData* CIGrTextureCubeData::Clone(uint32_t) {
    ASSERT_TEXT(false, "0");
    return nullptr;
}

// With transfer set, bits is either kept as m_bits or copied and freed here, so the caller must
// not touch it afterwards. The optional rejected flag reports a transfer that was not adopted.
void CIGrTextureCubeData::InstallBits(uint8_t*** bits, uint32_t format, Coord2u dims, uint32_t provided,
                                      uint32_t levels, bool transfer, bool* rejected) {
    ASSERT(!m_bits);
    uint32_t count = IGrTextureLevelCount(m_flags, dims, levels);
    // Without a shrink routine for the format, missing levels cannot be built, so the count drops
    // to those provided: 1 of 3 stays 1. Adoption is then validated against this final count.
    if (bits) count = IGrTextureLevelsKept(format, provided, count);
    bool adopt = bits && transfer && ImgMemValidateCube(bits, format, dims, count);
    if (rejected) *rejected = transfer && !adopt;
    m_format = format;
    m_dims = dims;
    m_levels = count;
    if (adopt) {
        m_bits = bits;
    } else {
        if (bits && !IsRenderTarget()) {
            m_bits = ImgMemAllocCube(format, dims, count);
            for (uint32_t face = 0; face < CUBE_FACES; ++face)
                IGrTextureCopyLevels(m_bits[face], bits[face], format, dims, provided < count ? provided : count);
        }
        if (transfer) GrImageFree(bits);
    }
    // Completes the chain of an adopted or copied cube alike; with provided 1 and count 3, levels
    // 1 and 2 are generated.
    if (m_bits && provided && provided < count)
        for (uint32_t face = 0; face < CUBE_FACES; ++face)
            ImgMipGenerate(m_bits[face], format, dims, nullptr, provided, count);
    m_ready = 1;
    if (!m_releaseSent) {
        m_releaseSent = 1;
        GrIdRelease(DDI_ID_TEXTURE, m_id);
    }
}

void CIGrTextureCubeData::GetInfo(Coord2u* dims, uint32_t* levels, uint32_t* flags) {
    // Waits only if the file is already open. Otherwise the cube may still have no bits, and the 4
    // by 4 single level below is reported.
    if (!m_ready && m_file && m_file->m_file) GrTextureLoadFile(m_file, true, nullptr);
    m_releaseSent = 0;  // a device takes a copy now
    if (m_bits || IsRenderTarget()) {
        *dims = m_dims;
        *levels = m_levels;
    } else {
        *dims = {4, 4};
        *levels = 1;
    }
    *flags = m_flags;
}

// Tests the same condition as GetInfo, so that its 4 by 4 fallback size is paired with DXT1.
uint32_t CIGrTextureCubeData::GetFormat() { return (m_bits || IsRenderTarget()) ? m_format : GR_FORMAT_DXT1; }

void CIGrTextureCubeData::InstallFile(const void* data, uint32_t bytes, const char16_t* path) {
    uint8_t*** bits = nullptr;
    uint32_t format = GR_FORMATS, levels = 0;
    Coord2u dims = {0, 0};
    bool result = GrImageReadCubeMemory(bytes, data, &bits, &format, &dims, &levels);
    ASSERT_TEXT(result == (bits != nullptr), "result == (bits != NULL)");
    if (!bits) return InstallPlaceholder(u"Cube texture '%s' format unrecognized", path);
    // IGrTextureDimsBad rejects sides below 4 as well, so the separate tests matter for the
    // message: 2 by 2 is too small, 12 by 8 is not a power of two.
    if (dims.x < 4 || dims.y < 4 || IGrTextureDimsBad(dims)) {
        GrImageFree(bits);
        return InstallPlaceholder((dims.x < 4 || dims.y < 4) ? u"Cube texture '%s' dimensions too small"
                                                             : u"Cube texture '%s' dimensions not a power of two",
                                  path);
    }
    // A single-level cube cannot adopt the reader's full chain: it copies (and frees) it.
    InstallBits(bits, format, dims, levels, levels, true, nullptr);
}

void CIGrTextureCubeData::InstallPlaceholder(const char16_t* message, const char16_t* path) {
    IGrTextureLogFileMessage(message, path);
    ASSERT(!m_bits);
    m_format = GR_FORMAT_DXT1;
    m_dims = {4, 4};
    m_levels = (m_flags & GR_TEXTURE_SINGLE_LEVEL) ? 1 : ImgCalcLevelCount(m_dims);
    if (!IsRenderTarget()) {
        uint8_t block[8];
        for (int i = 0; i < 8; ++i) block[i] = GR_TEXTURE_PLACEHOLDER[i];
        uint8_t* source[1] = {block};
        m_bits = ImgMemAllocCube(m_format, m_dims, m_levels);
        for (uint32_t face = 0; face < CUBE_FACES; ++face) {
            IGrTextureCopyLevels(m_bits[face], source, m_format, m_dims, 1);
            if (m_levels > 1) ImgMipGenerate(m_bits[face], m_format, m_dims, nullptr, 1, m_levels);
        }
    }
    m_ready = 1;
    if (!m_releaseSent) {
        m_releaseSent = 1;
        GrIdRelease(DDI_ID_TEXTURE, m_id);
    }
}

// --- Public -------------------------------------------------------------------------------------

HGrTextureCube GrTextureCubeCreate(uint8_t*** bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags) {
    ASSERT(bits);
    ASSERT_TEXT(format < GR_FORMATS, "format < GR_FORMATS");
    ASSERT_TEXT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    ASSERT_TEXT(!IGrTextureDimsBad(dims), "!CIGrTextureCubeData::CheckDimsError(dims)");
    ASSERT(levels);
    ASSERT_TEXT(!(flags & GR_TEXTURE_ENABLE_MODIFICATION), "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)");
    CIGrTextureCubeData* data = new CIGrTextureCubeData(flags);
    // A refused transfer is copied and freed; nothing else needs to know.
    data->InstallBits(bits, format, dims, levels, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0, nullptr);
    return IGrTextureNewCubeHandle(IGrTextureCreateHandle(data, true));
}

HGrTextureCube GrTextureCubeCreateColor(const uint32_t* color, uint32_t flags) {
    uint8_t block[16];
    uint32_t format = IGrTextureColorBlock(*color, block);
    // The sides of the chain are 4, 2 and 1, and each level still takes one whole compressed
    // block, so the same block serves every level of all six faces.
    uint8_t* levels[3] = {block, block, block};
    uint8_t** faces[CUBE_FACES] = {levels, levels, levels, levels, levels, levels};
    // The pointers lead into this stack frame, so the transfer flag is removed and InstallBits
    // copies the block without freeing anything.
    return GrTextureCubeCreate(faces, format, {4, 4}, 3, flags & ~GR_TEXTURE_TRANSFER_OWNERSHIP);
}

HGrTextureCube GrTextureCubeCreateFromFile(const char16_t* path, uint32_t flags) {
    const char16_t* filename = path;
    ASSERT(filename);
    ASSERT_TEXT(!(flags & GR_TEXTURE_CURSOR), "!(flags & GR_TEXTURE_CURSOR)");
    ASSERT_TEXT(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP), "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)");
    ASSERT_TEXT(!(flags & GR_TEXTURE_ENABLE_MODIFICATION), "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)");
    GrTextureFileCache* cache = IGrTextureFileCacheCube();
    // One path requested with and without GR_TEXTURE_SINGLE_LEVEL gets two entries, because the
    // chains differ.
    uint32_t mipKey = (flags & GR_TEXTURE_SINGLE_LEVEL) ? 0 : 1;
    GrTextureFileEntry* entry = IGrTextureFileFind(cache, path, mipKey);
    bool miss = !entry;
    CIGrTextureData* data;
    if (!miss) {
        data = entry->m_data;
        data->m_flags = IGrTextureNormalizeFlags(data->m_flags | flags);
    } else {
        data = new CIGrTextureCubeData(flags);
        entry = IGrTextureFileAdd(cache, path, mipKey, data);
    }
    CIGrTexture* texture = data->m_readOnlyTexture ? data->m_readOnlyTexture : IGrTextureCreateHandle(data, true);
    // Made before loading, so the texture is already held if the load installs at once and runs
    // queued work.
    HGrTextureCube handle = IGrTextureNewCubeHandle(texture);
    if (miss) {
        // True also covers a file still on its way, and the data then owns the entry. After false,
        // deleting the entry takes it out of the cache, so the next request for the path tries the
        // file again.
        if (GrTextureLoadFile(entry, false, nullptr)) {
            ASSERT(!data->m_file);
            data->m_file = entry;
        } else {
            delete entry;  // the handle stays valid and shows the placeholder
        }
    }
    return handle;
}

void GrTextureCubeFrameUpdate() { IGrTextureFileFrameLoads(IGrTextureFileCacheCube()); }

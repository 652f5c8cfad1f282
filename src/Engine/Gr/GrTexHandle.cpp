/*
 * Connects handles to pixel data through a texture object in the middle: handles and materials
 * refer to a CIGrTexture, which is counted as an owner of one CIGrTextureData. Modifiable data can
 * have several owners, and IGrTextureMakePrivate gives one of them its own copy before a change.
 * The rest is shared by the creation paths: flags are normalized when data is constructed, and
 * sizes, level counts and one-colour blocks are worked out by common helpers.
 */
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrTexHolders.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgLevels.h"

// Texture objects and what both data kinds share: owners, flags, the level rule, the
// placeholder and one-colour blocks.

namespace {

uint32_t s_copyCount = 0;

// Both handle types are created with the same key, which is why IGrTextureFromHandle can resolve
// either.
HHandle NewHandle(CIGrTexture* texture, const char* typeName) {
    ASSERT(PropIsInteractive());
    return HandleCreate(texture, typeName, GR_TEXTURE_KEY, nullptr, nullptr);
}

}  // namespace

const uint8_t GR_TEXTURE_PLACEHOLDER[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// --- Data objects ------------------------------------------------------------------------------

uint32_t IGrTextureNormalizeFlags(uint32_t flags) {
    // Ownership transfer concerns a single call, so it is not stored; creators must test their own
    // flags argument for it. The steps below run in order, so a render target gains the
    // single-level flag and through it the no-reduction flag.
    flags &= ~GR_TEXTURE_TRANSFER_OWNERSHIP;
    if (flags & (GR_TEXTURE_CURSOR | DDI_TEXTURE_RENDER_TARGET)) flags |= GR_TEXTURE_SINGLE_LEVEL;
    if (flags & GR_TEXTURE_SINGLE_LEVEL) flags |= GR_TEXTURE_NO_DETAIL_REDUCTION;
    if (flags & GR_TEXTURE_ENABLE_MODIFICATION) flags |= GR_TEXTURE_BLIT_SOURCE;
    return flags;
}

uint32_t IGrTextureLevelCount(uint32_t flags, Coord2u dims, uint32_t levels) {
    // A forced count wins even over the single-level flag, while 0 levels falls through to the
    // usual rule.
    if (levels && (flags & GR_TEXTURE_FORCE_MIP_LEVELS)) return levels;
    return (flags & GR_TEXTURE_SINGLE_LEVEL) ? 1 : ImgCalcLevelCount(dims);
}

bool IGrTextureDimsBad(Coord2u dims) {
    // For 12, 12 & 11 leaves 8, so it is bad; for 8, 8 & 7 is 0. The lower bound also catches 0,
    // which the bit test alone would let pass.
    auto bad = [](uint32_t side) { return side < 4 || (side & (side - 1)); };
    return bad(dims.x) || bad(dims.y);
}

void IGrTextureLogFileMessage(const char16_t* message, const char16_t* path) {
    char16_t idText[16];
    if (ExtractArchiveFileId(path, nullptr)) {
        StrPrintf(idText, 16, u"%#08x", ExtractArchiveFileId(path, nullptr));
        path = idText;
    }
    LogMsg(LOG_ERROR, message, path);
}

// The caller must use the returned format, since DXT1 fills only the first 8 bytes of block and
// DXT5 all 16. Colour 0x80FF0000 has alpha 128 and so takes the DXT5 path; with alpha 0 the colour
// part is ignored.
uint32_t IGrTextureColorBlock(uint32_t color, uint8_t block[16]) {
    uint32_t alpha = color >> 24;
    uint32_t words[2];
    if (alpha == 0) {
        for (int i = 0; i < 8; ++i) block[i] = GR_TEXTURE_PLACEHOLDER[i];
        return GR_FORMAT_DXT1;
    }
    if (alpha == 255) {
        ImgDxtEncodeSolidColor(words, color, true);
        ByteStoreLe32(block, words[0]);
        ByteStoreLe32(block + 4, words[1]);
        return GR_FORMAT_DXT1;
    }
    // Both alpha ends equal and every index 0: one alpha value over the block.
    block[0] = block[1] = (uint8_t)alpha;
    for (int i = 2; i < 8; ++i) block[i] = 0;
    ImgDxtEncodeSolidColor(words, color, false);
    ByteStoreLe32(block + 8, words[0]);
    ByteStoreLe32(block + 12, words[1]);
    return GR_FORMAT_DXT5;
}

CIGrTextureData::CIGrTextureData(uint32_t flags) : m_flags(IGrTextureNormalizeFlags(flags)) {
    GrIdObjectRegister(this, DDI_ID_TEXTURE);
}

// The entry's destructor closes an open file and leaves the cache and its pending list, so no
// later lookup can find this dead data.
CIGrTextureData::~CIGrTextureData() { delete m_file; }

// Each owner holds one reference, but owners are counted apart because loading also takes
// references for a while. Data that is not modifiable accepts one owner at a time.
// m_readOnlyTexture is a plain back pointer that RemoveOwner clears.
void CIGrTextureData::AddOwner(CIGrTexture* texture, bool readOnly) {
    if (!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION)) ASSERT(!m_ownerCount);
    AddRef();
    ++m_ownerCount;
    if (readOnly) {
        ASSERT(!m_readOnlyTexture);
        m_readOnlyTexture = texture;
    }
}

void CIGrTextureData::RemoveOwner(CIGrTexture* texture) {
    if (m_readOnlyTexture == texture) m_readOnlyTexture = nullptr;
    ASSERT(m_ownerCount);
    --m_ownerCount;
    Release();
}

// --- Texture objects ---------------------------------------------------------------------------

CIGrTexture::~CIGrTexture() {
    if (m_destroyCallback) m_destroyCallback(this, m_callbackUser);
    if (m_data) m_data->RemoveOwner(this);
}

CIGrTexture* IGrTextureFromHandle(HHandle texture) {
    CIGrTexture* texturePtr = static_cast<CIGrTexture*>(HandleGet(texture, GR_TEXTURE_KEY));
    ASSERT(texturePtr);
    return texturePtr;
}

CIGrTexture* IGrTextureCreateHandle(CIGrTextureData* data, bool readOnly) {
    ASSERT(data);
    CIGrTexture* texture = new CIGrTexture;
    texture->m_data = data;
    data->AddOwner(texture, readOnly);
    return texture;
}

HGrTexture IGrTextureNewHandle(CIGrTexture* texture) { return (HGrTexture)NewHandle(texture, "HGrTexture"); }

HGrTextureCube IGrTextureNewCubeHandle(CIGrTexture* texture) {
    return (HGrTextureCube)NewHandle(texture, "HGrTextureCube");
}

uint32_t IGrTextureGetType(CIGrTexture* texture) { return texture->m_data->GetType(); }
uint32_t IGrTextureGetId(CIGrTexture* texture) { return texture->m_data->m_id; }
uint32_t IGrTextureGetFlags(CIGrTexture* texture) { return texture->m_data->GetFlags(); }
bool IGrTextureIsReady(CIGrTexture* texture) { return texture->m_data->IsReady(); }
void IGrTextureResolve(CIGrTexture* texture) { texture->m_data->Resolve(); }
uint32_t IGrTextureGetCopyCount() { return s_copyCount; }

// The texture object stays the same and only its data is exchanged, so all its handles follow to
// the copy while other owners keep the old data. The copy is not registered as read-only, so file
// requests are not given it.
void IGrTextureMakePrivate(CIGrTexture* texture) {
    CIGrTextureData* old = texture->m_data;
    if (old->MakeWritable()) return;
    // Clone before leaving: the old data stays alive through its other owners either way.
    CIGrTextureData* copy = old->Clone(old->GetFlags());
    old->RemoveOwner(texture);
    texture->m_data = copy;
    copy->AddOwner(texture, false);
    ++s_copyCount;
}

void IGrTextureSetDestroyCallback(CIGrTexture* texture, GrTextureDestroyProc callback, uintptr_t user) {
    texture->m_destroyCallback = callback;
    texture->m_callbackUser = user;
}

void IGrTextureFindOnlyHeldBy(CIGrTexture* const* textures, const uint32_t* handles, uint32_t count, bool* only) {
    std::vector<uint32_t> materials(count);
    IGrMaterialCountTextureRefs(textures, count, materials.data());
    for (uint32_t i = 0; i < count; ++i) {
        CIGrTexture* t = textures[i];
        const CIGrTextureData* data = t->m_data;
        // Another request for the same file can be handed this very object, so it never counts as
        // held only by the caller. Otherwise the references must match exactly: 2 handles and 1
        // material need a count of 3.
        const bool fileShared = data && data->m_file && data->m_readOnlyTexture == t;
        only[i] = !fileShared && (uint32_t)t->m_refCount.load() == handles[i] + materials[i];
    }
}

// --- Public -------------------------------------------------------------------------------------

HGrTexture GrTextureCreateAlias(HGrTexture texture) {
    CIGrTexture* texturePtr = IGrTextureFromHandle(texture);
    // A modifiable texture gets an object of its own, so a later change through either
    // handle copies the data first.
    if (texturePtr->m_data->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION)
        texturePtr = IGrTextureCreateHandle(texturePtr->m_data, false);
    return IGrTextureNewHandle(texturePtr);
}

HGrTexture GrTextureCreateColor(const uint32_t* color) { return GrTextureCreateColorEx(color, 0); }

HGrTexture GrTextureCreateColorEx(const uint32_t* color, uint32_t flags) {
    uint8_t block[16];
    uint32_t format = IGrTextureColorBlock(*color, block);
    uint8_t* levels[3] = {block, block, block};
    return GrTextureCreate(levels, format, {4, 4}, 3, flags & ~GR_TEXTURE_TRANSFER_OWNERSHIP);
}

#include "Game/Composite/CpsCache.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrImage.h"

namespace {

constexpr uint32_t TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION;  // blit sources, adjusted later

struct CacheNode : THashKeyVal<uint32_t> {
    explicit CacheNode(uint32_t key) : THashKeyVal<uint32_t>(key) {}
    CHashLink m_link;
    bool m_temporary = false;
    HGrTexture m_texture = nullptr;
};

typedef Hash<CacheNode, THashKeyVal<uint32_t>> CacheTable;

CacheTable& Textures() {
    static CacheTable s_table(LINK_OFFSET(CacheNode, m_link));
    return s_table;
}

// Keyed by creature class id; never temporary.
CacheTable& Skins() {
    static CacheTable s_table(LINK_OFFSET(CacheNode, m_link));
    return s_table;
}

void Empty(CacheTable& table) {
    while (CacheNode* node = table.Head()) {
        // The node has no destructor that closes the handle, so it is closed here, before the
        // delete.
        HandleClose(HandleOf(node->m_texture));
        table.Remove(node);
        delete node;
    }
}

HGrTexture NewHandle(HGrTexture texture) { return IGrTextureNewHandle(IGrTextureFromHandle(texture)); }

constexpr uint32_t MAX_HALF_SIDE = 2048;

// Clearing the lowest set bit leaves nothing of a power of two: 64 & 63 is 0, but 96 & 95 is 64.
// Zero would pass that test too, hence the first check.
bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

bool FileArrived(uint32_t fileId) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return FileExistsPath(nullptr, path);
}

// The half-resolution file scaled to twice its size, with one more level on top: what a
// full-resolution texture shows until its own file arrives. Null when that file cannot be
// read either.
HGrTexture Upscaled(uint32_t halfFileId) {
    char16_t path[3];
    MakeArchiveFilePath(halfFileId, path);
    uint8_t** source = nullptr;
    uint32_t format = 0, levels = 0;
    Coord2u dims = {};
    if (!GrImageReadFile(path, &source, nullptr, &format, &dims, &levels) || !source || !levels) {
        GrImageFree(source);
        return nullptr;
    }
    // The file's sides must double into a texture's: powers of two, at least 4 and bounded.
    if (!IsPowerOfTwo(dims.x) || !IsPowerOfTwo(dims.y) || dims.x < 2 || dims.y < 2 || dims.x > MAX_HALF_SIDE ||
        dims.y > MAX_HALF_SIDE) {
        LogMsgA(LOG_ERROR, "Composite texture file %#x is %ux%u: not scaled up", halfFileId, dims.x, dims.y);
        GrImageFree(source);
        return nullptr;
    }
    const Coord2u doubled = {dims.x * 2, dims.y * 2};
    uint8_t** bits = GrImageAlloc(format, doubled, levels + 1, nullptr);
    // A 128x128 file with 8 levels becomes a 256x256 texture with 9: the stretch fills level 0 and
    // the blit copies the file's own 8 levels below it.
    GrImageStretch(bits, nullptr, format, doubled, source, nullptr, format, dims, 0.0f);
    GrImageBlt(bits + 1, nullptr, format, source, nullptr, format, dims, levels, 0);
    HGrTexture texture = GrTextureCreate(bits, format, doubled, levels + 1, TEXTURE_FLAGS);
    GrImageFree(bits);
    GrImageFree(source);
    return texture;
}

HGrTexture White(uint32_t fileId) {
    LogMsgA(LOG_ERROR, "Composite texture file %#x is missing; shown white", fileId);
    static const uint32_t WHITE = 0xFFFFFFFF;
    return GrTextureCreateColorEx(&WHITE, TEXTURE_FLAGS);
}

}  // namespace

HGrTexture CpsCacheGetTexture(uint32_t fileId, uint32_t flags, bool* temporary) {
    ASSERT(fileId);
    ASSERT(!(fileId & CPS_CACHE_KEY_HALF));
    // File 0x1200 at half resolution is kept under 0x80001200, which cannot meet a full-resolution
    // key because ids with bit 31 set are refused above.
    const uint32_t key = flags & CPS_CACHE_HALF ? fileId | CPS_CACHE_KEY_HALF : fileId;
    // The test is for the exact value: for file 100, flags 1 load file 101, while flags 0, 2 and 3
    // load file 100.
    const uint32_t loadId = flags == CPS_CACHE_HALF ? fileId + 1 : fileId;
    const bool present = FileArrived(loadId);
    bool stub = false;
    if (!temporary) temporary = &stub;

    if (CacheNode* node = Textures().Find(THashKeyVal<uint32_t>(key))) {
        if (!node->m_temporary || (flags & CPS_CACHE_HALF) || !present) {
            *temporary = node->m_temporary;
            return NewHandle(node->m_texture);
        }
        // The full file has arrived: the stand-in goes.
        HandleClose(HandleOf(node->m_texture));
        // The key must be free again before the new node is added under it below.
        Textures().Remove(node);
        delete node;
    }

    HGrTexture texture = nullptr;
    bool isTemporary = false;
    const bool dropTop = (flags & CPS_CACHE_UPSCALE) && (flags & CPS_CACHE_HALF);
    if ((flags & CPS_CACHE_UPSCALE) && !(flags & CPS_CACHE_HALF) && !present) {
        texture = Upscaled(fileId + 1);
        // A failed upscale leaves the texture null, and since the file is absent the code below
        // then returns white.
        isTemporary = texture != nullptr;
    }
    if (!texture) {
        uint32_t fileToLoad = loadId;
        bool drop = dropTop;
        // The full file less its top level is the half-resolution file: that one serves
        // while the full one is missing.
        if (!present && dropTop && FileArrived(fileId + 1)) {
            fileToLoad = fileId + 1;
            // That file already starts at half size, so no level is taken off it.
            drop = false;
        } else if (!present) {
            *temporary = false;
            // No node is added for the white texture, so the next request checks for the file
            // again.
            return White(loadId);
        }
        char16_t path[3];
        MakeArchiveFilePath(fileToLoad, path);
        texture = GrTextureCreateFromFile(path, TEXTURE_FLAGS);
        if (drop) GrTextureRemoveLevel(texture, true);
    }
    CacheNode* node = new CacheNode(key);
    node->m_temporary = isTemporary;
    node->m_texture = texture;
    Textures().Add(node);
    *temporary = isTemporary;
    return NewHandle(texture);
}

HGrTexture CpsCacheFindSkin(uint32_t classId) {
    CacheNode* node = Skins().Find(THashKeyVal<uint32_t>(classId));
    return node ? NewHandle(node->m_texture) : nullptr;
}

void CpsCacheStoreSkin(uint32_t classId, HGrTexture skin) {
    ASSERT(skin);
    ASSERT(!Skins().Find(THashKeyVal<uint32_t>(classId)));
    CacheNode* node = new CacheNode(classId);
    node->m_texture = NewHandle(skin);
    Skins().Add(node);
}

void CpsCacheDestroy() {
    Empty(Textures());
    Empty(Skins());
}

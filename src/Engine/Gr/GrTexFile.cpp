#include <unordered_map>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/GrTextureTestHooks.h"

// The texture file caches: every request for one file (path and mip key) shares one data
// object, which the file layer fills asynchronously; the decoding is spread over frames.
// Missing or unusable files give the transparent placeholder; an archive file id whose
// data has not arrived yet waits on the pending list instead.

// Files are read at most this many bytes a frame (the frame ends once it is reached), and
// a waiting file is looked at no more than once in this many frames.
constexpr uint32_t GR_TEXTURE_FRAME_BYTES = 65536;
constexpr uint32_t GR_TEXTURE_RETRY_FRAMES = 10;

struct GrTextureFileCache {
    GrTextureFileCache() : pending(LINK_OFFSET(GrTextureFileEntry, m_pendingLink)) {}
    std::unordered_multimap<uint32_t, GrTextureFileEntry*> hash;
    List<GrTextureFileEntry> pending;  // least recently tried first
    uint32_t frameCounter = 0;
};

GrTextureFileCache* IGrTextureFileCache2d() {
    static GrTextureFileCache s_cache;
    return &s_cache;
}

GrTextureFileCache* IGrTextureFileCacheCube() {
    static GrTextureFileCache s_cache;
    return &s_cache;
}

GrTextureFileEntry::GrTextureFileEntry(GrTextureFileCache* cache, const char16_t* path, uint32_t mipKey,
                                       CIGrTextureData* data)
    : m_path(path), m_mipKey(mipKey), m_hash(StrHash(path) ^ mipKey), m_data(data), m_cache(cache) {}

GrTextureFileEntry::~GrTextureFileEntry() {
    if (m_file) HandleClose(HandleOf(m_file));
    LeaveHash();
    m_pendingLink.Unlink();
}

void GrTextureFileEntry::LeaveHash() {
    if (!m_inHash) return;
    auto range = m_cache->hash.equal_range(m_hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == this) {
            m_cache->hash.erase(it);
            break;
        }
    }
    m_inHash = false;
}

GrTextureFileEntry* IGrTextureFileFind(GrTextureFileCache* cache, const char16_t* path, uint32_t mipKey) {
    auto range = cache->hash.equal_range(StrHash(path) ^ mipKey);
    for (auto it = range.first; it != range.second; ++it) {
        GrTextureFileEntry* entry = it->second;
        if (entry->m_mipKey == mipKey && !StrCmpI(entry->m_path.c_str(), path)) return entry;
    }
    return nullptr;
}

GrTextureFileEntry* IGrTextureFileAdd(GrTextureFileCache* cache, const char16_t* path, uint32_t mipKey,
                                      CIGrTextureData* data) {
    GrTextureFileEntry* entry = new GrTextureFileEntry(cache, path, mipKey, data);
    cache->hash.emplace(entry->m_hash, entry);
    entry->m_inHash = true;
    entry->m_lastTried = cache->frameCounter;
    cache->pending.Link(entry, LIST_LINK_BEFORE, nullptr);
    return entry;
}

void IGrTextureFileRequeue(GrTextureFileEntry* entry) {
    entry->m_cache->pending.Link(entry, LIST_LINK_BEFORE, nullptr);
}

bool GrTextureLoadFile(GrTextureFileEntry* entry, bool wait, uint32_t* byteCounter) {
    if (!entry->IsPending()) return true;
    const char16_t* path = entry->m_path.c_str();
    bool cube = entry->m_cache == IGrTextureFileCacheCube();
    if (!entry->m_file) {
        entry->m_file = FileOpen(path, FILE_OPEN_READ, nullptr);
        if (!entry->m_file) {
            // An archive file whose data has not arrived may still come.
            if (ExtractArchiveFileId(path, nullptr)) return true;
            // Missing for good (also when it vanished before a reload): nothing more to try.
            entry->m_pendingLink.Unlink();
            CIGrTextureData* data = entry->m_data;
            data->AddRef();
            data->InstallPlaceholder(cube ? u"Cube texture '%s' file not found" : u"Texture '%s' file not found", path);
            data->Release();
            return false;
        }
        IGrTextureFileRequeue(entry);
    }
    if (!wait && !FileIsReady(entry->m_file)) return true;
    uint32_t bytes = 0;
    HFile file = entry->m_file;
    entry->m_file = nullptr;
    const void* bits = FileLockData(file, &bytes);
    if (byteCounter) *byteCounter += bytes;
    entry->m_pendingLink.Unlink();
    // Installing runs the queued work of the texture, which may drop the last reference to
    // it (and so this entry): hold one until the file is closed.
    CIGrTextureData* data = entry->m_data;
    data->AddRef();
    data->InstallFile(bits, bytes, path);
    FileUnlockData(file, bits);
    HandleClose(HandleOf(file));
    data->Release();
    return true;
}

void IGrTextureFileFrameLoads(GrTextureFileCache* cache) {
    uint32_t counter = ++cache->frameCounter;
    uint32_t bytes = 0;
    while (GrTextureFileEntry* entry = cache->pending.Head()) {
        if (counter - entry->m_lastTried < GR_TEXTURE_RETRY_FRAMES) break;
        entry->m_lastTried = counter;
        IGrTextureFileRequeue(entry);
        bool result = GrTextureLoadFile(entry, false, &bytes);
        // Only a reload can find an ordinary file gone: its placeholder is in and the
        // entry has left the list.
        (void)result;
        if (bytes >= GR_TEXTURE_FRAME_BYTES) break;
    }
}

// --- 2-D file textures --------------------------------------------------------------------------

HGrTexture GrTextureCreateFromFile(const char16_t* path, uint32_t flags) {
    const char16_t* filename = path;
    ASSERT(filename);
    ASSERT_TEXT(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP), "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)");
    GrTextureFileCache* cache = IGrTextureFileCache2d();
    uint32_t mipKey = (flags & GR_TEXTURE_SINGLE_LEVEL) ? 0 : 1;
    GrTextureFileEntry* entry = IGrTextureFileFind(cache, path, mipKey);
    bool miss = !entry;
    CIGrTexture2dData* data;
    if (!miss) {
        data = static_cast<CIGrTexture2dData*>(entry->m_data);
        uint32_t old = data->GetFlags();
        if ((old & DDI_TEXTURE_TRANSFER_DEVICE) &&
            (flags & (GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_ENABLE_MODIFICATION))) {
            // A reader of the CPU copy needs it to stay: bring it back and keep it.
            if (data->m_valid && !data->m_bits) data->Reload(false);
            old &= ~DDI_TEXTURE_TRANSFER_DEVICE;
        }
        data->m_flags = IGrTextureNormalizeFlags(flags | old);
    } else {
        data = new CIGrTexture2dData(flags);
        entry = IGrTextureFileAdd(cache, path, mipKey, data);
    }
    CIGrTexture* texture = data->m_readOnlyTexture;
    if ((flags & GR_TEXTURE_ENABLE_MODIFICATION) || !texture)
        texture = IGrTextureCreateHandle(data, !(flags & GR_TEXTURE_ENABLE_MODIFICATION));
    HGrTexture handle = IGrTextureNewHandle(texture);
    if (miss) {
        if (GrTextureLoadFile(entry, false, nullptr)) {
            ASSERT(!data->m_file);
            data->m_file = entry;
        } else {
            delete entry;  // the data keeps the placeholder and no file
        }
    }
    return handle;
}

void CIGrTexture2dData::Reload(bool wait) {
    ASSERT(m_file);
    m_ready = 0;
    IGrTextureFileRequeue(m_file);
    if (wait && m_file->m_file) GrTextureLoadFile(m_file, true, nullptr);
}

bool GrTextureTestFilesPending() {
    return IGrTextureFileCache2d()->pending.Head() || IGrTextureFileCacheCube()->pending.Head();
}

void GrTextureTestFinishFiles() {
    for (GrTextureFileCache* cache : {IGrTextureFileCache2d(), IGrTextureFileCacheCube()}) {
        // The entries of now, taken first: a load requeues or unlinks the entry it reads, and
        // installing one may free others.
        std::vector<GrTextureFileEntry*> entries;
        for (GrTextureFileEntry* entry = cache->pending.Head(); entry; entry = cache->pending.Next(entry))
            entries.push_back(entry);
        for (size_t i = 0; i < entries.size(); ++i) {
            GrTextureFileEntry* entry = entries[i];
            bool stillPending = false;
            for (GrTextureFileEntry* e = cache->pending.Head(); e && !stillPending; e = cache->pending.Next(e))
                stillPending = e == entry;
            if (stillPending) GrTextureLoadFile(entry, true, nullptr);
        }
    }
}

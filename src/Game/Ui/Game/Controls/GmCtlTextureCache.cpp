// The icon texture cache: a hash table keyed by file id whose full list is the
// least-recently-used order, oldest at the head.
#include "Game/Ui/Game/Controls/GmCtlTextureCache.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Hash.h"
#include "Engine/Gr/Img/ImgFormat.h"

namespace {

// Keeps one texture per file id and hands out duplicate handles to it. Taking a reference loads
// the file if it has no record yet; fetching the texture later needs a record that is still
// referenced. Releasing lowers the count and frees nothing, so an unused texture stays ready until
// a trim or the cache's destruction. Handing out a texture moves its record to the tail, and
// trimming starts from the head.
struct Record : THashKeyVal<unsigned> {
    CHashLink m_link;
    HGrTexture m_texture = nullptr;
    uint32_t m_referenceCount = 0;
};

// The caller gets a handle of its own, apart from the record's; a failed load stays null.
HGrTexture Dup(HGrTexture texture) { return texture ? (HGrTexture)HandleDup(HandleOf(texture)) : nullptr; }

}  // namespace

struct GmCtlTextureCache {
    Hash<Record, THashKeyVal<unsigned>> m_textureTable{LINK_OFFSET(Record, m_link), 8};
    // Counted by hand in FindOrLoad and Free, since Touch also calls the table's Add without
    // adding a record.
    uint32_t m_textureCount = 0;
    GmCtlTextureCacheConversion* m_conversion = nullptr;
};

namespace {

Record* Lookup(const GmCtlTextureCache* cache, uint32_t fileId) {
    return cache->m_textureTable.Find(THashKeyVal<unsigned>(fileId));
}

HGrTexture Load(const GmCtlTextureCache* cache, uint32_t fileId) {
    char16_t path[4];
    MakeArchiveFilePathEx(fileId, 0, path);
    HGrTexture loaded = GrTextureCreateFromFile(path, GM_CTL_TEXTURE_CACHE_FLAGS);
    const GmCtlTextureCacheConversion* c = cache->m_conversion;
    // A failed load returns null here, before the copy would read from it.
    if (!c || !loaded) return loaded;
    // A fixed size per icon whatever the source: the copy is what the device keeps.
    HGrTexture converted = GrTextureCreateEmpty(c->format, Coord2u{c->width, c->height}, 0, GM_CTL_TEXTURE_CACHE_FLAGS);
    GrTextureBlt(converted, Coord2u{0, 0}, loaded, 0);
    // The copy replaces the source, whose handle would otherwise leak.
    HandleClose(HandleOf(loaded));
    return converted;
}

Record* FindOrLoad(GmCtlTextureCache* cache, uint32_t fileId) {
    if (Record* record = Lookup(cache, fileId)) return record;
    Record* record = new Record;
    record->SetValue(fileId);
    // A failed load is recorded too, with a null texture, so the file is not tried again until the
    // record is freed.
    record->m_texture = Load(cache, fileId);
    cache->m_textureTable.Add(record);
    ++cache->m_textureCount;
    return record;
}

// The table's add links a node already in it at the tail again: the most recently used.
void Touch(GmCtlTextureCache* cache, Record* record) { cache->m_textureTable.Add(record); }

// Callers make sure the reference count is zero; the record leaves the table before it is deleted.
void Free(GmCtlTextureCache* cache, Record* record) {
    cache->m_textureTable.Remove(record);
    HandleRelease(HandleOf(record->m_texture));
    delete record;
    --cache->m_textureCount;
}

}  // namespace

GmCtlTextureCache* GmCtlTextureCacheCreate() { return new GmCtlTextureCache; }

void GmCtlTextureCacheDestroy(GmCtlTextureCache* cache) {
    ASSERT(cache);
    // Free unlinks the head, so each pass sees the next record until none is left. A reference
    // still held at this point is a programming error.
    while (Record* record = cache->m_textureTable.Head()) {
        ASSERT_TEXT(!record->m_referenceCount, "!imageRecord->GetReferenceCount()");
        Free(cache, record);
    }
    ASSERT_TEXT(!cache->m_textureCount, "!m_textureCount");
    delete cache->m_conversion;
    delete cache;
}

void GmCtlTextureCacheSetConversion(GmCtlTextureCache* cache, const GmCtlTextureCacheConversion* conversion) {
    delete cache->m_conversion;
    // The cache keeps its own copy. Textures already loaded stay as they are; the setting applies
    // to later loads, and null turns conversion off.
    cache->m_conversion = conversion ? new GmCtlTextureCacheConversion(*conversion) : nullptr;
}

void GmCtlTextureCacheAddRef(GmCtlTextureCache* cache, uint32_t fileId, HGrTexture* texture) {
    Record* record = FindOrLoad(cache, fileId);
    ++record->m_referenceCount;
    // Without an output the reference still counts, but a record already cached keeps its place in
    // the order.
    if (!texture) return;
    *texture = Dup(record->m_texture);
    Touch(cache, record);
}

void GmCtlTextureCacheGetTexture(GmCtlTextureCache* cache, uint32_t fileId, HGrTexture* texture) {
    ASSERT(texture);
    // Never loads: the caller must already hold a reference to this file.
    Record* record = Lookup(cache, fileId);
    ASSERT_TEXT(record, "textureRecord");
    ASSERT_TEXT(record->m_referenceCount, "textureRecord->GetReferenceCount()");
    *texture = Dup(record->m_texture);
    Touch(cache, record);
}

void GmCtlTextureCacheRelease(GmCtlTextureCache* cache, uint32_t fileId) {
    Record* record = Lookup(cache, fileId);
    ASSERT_TEXT(record, "textureRecord");
    ASSERT_TEXT(record->m_referenceCount, "m_referenceCount");
    // At zero the record becomes open to trimming but keeps its texture and its place.
    --record->m_referenceCount;
}

// Loads ahead of use without taking a reference, so a trim may free the record again.
void GmCtlTextureCacheFind(GmCtlTextureCache* cache, uint32_t fileId) { FindOrLoad(cache, fileId); }

void GmCtlTextureCacheTrim(GmCtlTextureCache* cache, uint32_t keep) {
    if (cache->m_textureCount <= keep) return;
    // With 10 textures and keep 6, up to 4 are freed. Referenced ones are skipped, so more than
    // keep can remain.
    uint32_t toFree = cache->m_textureCount - keep;
    for (Record* record = cache->m_textureTable.Head(); record && toFree;) {
        // Read before Free deletes the record.
        Record* next = cache->m_textureTable.Next(record);
        if (!record->m_referenceCount) {
            Free(cache, record);
            --toFree;
        }
        record = next;
    }
}

uint32_t GmCtlTextureCacheGetOrder(const GmCtlTextureCache* cache, uint32_t* fileIds, uint32_t* references,
                                   uint32_t max) {
    uint32_t at = 0;
    for (Record* record = cache->m_textureTable.Head(); record && at < max;
         record = cache->m_textureTable.Next(record), ++at) {
        if (fileIds) fileIds[at] = record->GetValue();
        if (references) references[at] = record->m_referenceCount;
    }
    // The full count, not the number written: with 10 records and max 4, four are filled in and 10
    // is returned.
    return cache->m_textureCount;
}

bool GmCtlTextureCacheWantsConversion(uint32_t deviceCaps) {
    // Every masked bit must match the keep value for the textures to stay unconverted.
    return (deviceCaps & GM_CTL_TEXTURE_CACHE_CAPS_MASK) != GM_CTL_TEXTURE_CACHE_CAPS_KEEP;
}

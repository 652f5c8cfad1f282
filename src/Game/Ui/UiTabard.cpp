// The tabard cache: one record per distinct key, shared by every tabard frame.
#include "Game/Ui/UiTabard.h"

#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/HashData.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Composite/Composite.h"

namespace {

constexpr uint32_t TABARD_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t TABARD_LAYER_WORD = 0x800;  // the layer's coordinates pass the model's matrix 0
constexpr uint32_t TABARD_OVERLAY_TEXTURE_FLAGS = 16;

// Hash and equality both work on the raw bytes of the key, any padding included. Two keys with
// equal fields share a record only if all their bytes match, so a key should be zeroed before it
// is filled.
class CTabardKey {
public:
    UiTabardKey m_key = {};
    uint32_t GetHash() const { return UiTabardHashKey(&m_key); }
    bool operator==(const CTabardKey& other) const { return !memcmp(&m_key, &other.m_key, sizeof(m_key)); }
};

struct TabardRecord : CTabardKey {
    // The table links records through this member, so a record must leave the table before it is
    // deleted.
    CHashLink m_hashLink;
    uint32_t m_refCount = 0;
    HGrMaterial m_material = nullptr;
    uint32_t m_tabardId = 0;
};

struct TabardCache {
    Hash<TabardRecord, CTabardKey> records{LINK_OFFSET(TabardRecord, m_hashLink), 8};
    // A tabard id is an index into this array. The null first entry makes 0 an invalid id and 1
    // the first id given out.
    std::vector<TabardRecord*> m_refArray{nullptr};  // entry 0 never names a record
    // Ids of deleted records, reused last in, first out. A holder must forget its id on release,
    // as the same number may soon name another tabard.
    std::vector<uint32_t> freeIds;
    uint32_t count = 0;
};

TabardCache& Cache() {
    static TabardCache s_cache;
    return s_cache;
}

// Catches zero, out-of-range and freed ids, but not an old id that has since been given to a new
// record.
bool Validate(uint32_t id) {
    const TabardCache& c = Cache();
    return id && id < c.m_refArray.size() && c.m_refArray[id];
}

TabardRecord* Get(uint32_t id) {
    ASSERT_TEXT(Validate(id), "m_idMgr.Validate(tabardId)");
    return Cache().m_refArray[id];
}

void CloseHandle(void* handle) {
    if (handle) HandleClose((HHandle)handle);
}

// Draws the cape texture and wraps it in a material, with the overlay as a second layer when the
// key asks for one. The caller owns the returned handle.
HGrMaterial Compose(const UiTabardKey& key) {
    const uint32_t resolution = (key.flags & UI_TABARD_KEY_RESOLUTION_0) ? 0 : 1;
    HGrTexture cape = CpsCreateTabardTexture(resolution);
    // The composite service checks the cape's values against its own tables; a tabard with
    // neither a team colour nor a cape has nothing to draw and stays blank.
    if (!(key.flags & UI_TABARD_KEY_NO_CAPE)) CpsDrawCape(cape, resolution, key.cape, key.teamColor);
    else if (key.teamColor) CpsBlitTabard(cape, resolution, key.teamColor, nullptr);
    GrTextureUnpack(cape, 1);

    HGrTexture overlay = nullptr;
    HGrMaterial material = nullptr;
    if (key.flags & UI_TABARD_KEY_OVERLAY) {
        char16_t path[3];
        MakeArchiveFilePath(UI_TABARD_OVERLAY_FILE, path);
        overlay = GrTextureCreateFromFile(path, TABARD_OVERLAY_TEXTURE_FLAGS);
        const uint32_t bufferOp = 7, stageCount = 2;
        const uint32_t stageArg[2] = {3, 3}, colorOp[2] = {0, 13}, alphaOp[2] = {0, 13};
        const uint32_t texFlags[2] = {TABARD_LAYER_WORD, TABARD_LAYER_WORD};
        const HGrTexture textures[2] = {cape, overlay};
        material = GrMaterialCreateMultipass(1, &bufferOp, &stageCount, 2, stageArg, textures, colorOp, alphaOp,
                                             texFlags, nullptr, nullptr, TABARD_MATERIAL_FLAGS, 0);
        if (material && !GrDeviceValidateMaterial(nullptr, material)) {
            CloseHandle(material);
            material = nullptr;
        }
    }
    // Reached without an overlay, and also when the multipass material could not be made or the
    // device rejected it. The layer count then follows the overlay, so a null second texture is
    // never counted.
    if (!material) {
        const HGrTexture textures[2] = {cape, overlay};
        const uint32_t ops[2] = {7, 13}, texFlags[2] = {TABARD_LAYER_WORD, TABARD_LAYER_WORD};
        material = GrMaterialCreate(overlay ? 2 : 1, textures, ops, texFlags, nullptr, nullptr, TABARD_MATERIAL_FLAGS, 0);
    }
    CloseHandle(overlay);
    CloseHandle(cape);
    ASSERT_TEXT(material, "material");
    return material;
}

}  // namespace

uint32_t UiTabardHashKey(const UiTabardKey* key) { return HashData(key, sizeof(*key)); }

// Each call takes one reference and needs its own UiTabardRelease. A new record has no material
// yet; UiTabardGetMaterial composes it on first request.
uint32_t UiTabardAcquire(const UiTabardKey* key) {
    TabardCache& c = Cache();
    CTabardKey find;
    find.m_key = *key;
    if (TabardRecord* found = c.records.Find(find)) {
        ++found->m_refCount;
        return found->m_tabardId;
    }
    TabardRecord* record = new TabardRecord();
    // The key must be set before Add, since the table files the record by its hash, and must not
    // change while the record is in the table.
    record->m_key = *key;
    c.records.Add(record);
    uint32_t id;
    if (!c.freeIds.empty()) {
        id = c.freeIds.back();
        c.freeIds.pop_back();
        c.m_refArray[id] = record;
    } else {
        // The size before the push is the new index: with only the null entry present it is 1, so
        // the first record gets id 1.
        id = (uint32_t)c.m_refArray.size();
        c.m_refArray.push_back(record);
    }
    record->m_tabardId = id;
    record->m_refCount = 1;
    ++c.count;
    return id;
}

void UiTabardRelease(uint32_t tabardId) {
    TabardRecord* record = Get(tabardId);
    ASSERT_TEXT(record->m_refCount, "m_refCount");
    // Only the last release goes on to free the id, the cache's material handle and the record.
    if (--record->m_refCount) return;
    TabardCache& c = Cache();
    c.m_refArray[tabardId] = nullptr;
    c.freeIds.push_back(tabardId);
    CloseHandle(record->m_material);
    c.records.Remove(record);
    delete record;
    --c.count;
}

// Composes on the first call and keeps the result for later ones. Each caller gets a duplicate
// handle to close itself, separate from the one the record closes at its last release.
HGrMaterial UiTabardGetMaterial(uint32_t tabardId) {
    ASSERT_TEXT(tabardId, "m_tabardId");
    TabardRecord* record = Get(tabardId);
    if (!record->m_material) record->m_material = Compose(record->m_key);
    return (HGrMaterial)HandleDup(HandleOf(record->m_material));
}

// Unlike Get, this and the next query accept an invalid id, answering 0 or false instead of
// asserting.
uint32_t UiTabardGetRefCount(uint32_t tabardId) { return Validate(tabardId) ? Get(tabardId)->m_refCount : 0; }
bool UiTabardHasMaterial(uint32_t tabardId) { return Validate(tabardId) && Get(tabardId)->m_material; }
// Counts distinct keys, not references: two acquires of one key add 1.
uint32_t UiTabardCount() { return Cache().count; }

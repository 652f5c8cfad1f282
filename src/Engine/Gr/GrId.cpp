/*
 * Gives engine objects ids per type and keeps track of which devices hold which ids. Registration
 * takes an id from the type's manager, and DdiIdSetPending marks it held on a device. Destroying
 * the object, or changing a texture, then writes a record to the queues of the devices whose bit
 * is set. A second bitmap per device gathers the textures used; it is flushed first and cleared
 * after, since clearing zeroes the words that the flush copies. All of it shares one Registry.
 */
#include "Engine/Gr/GrId.h"

#include "Base/Os/Win32/OsCritSect.h"
#include "Base/Rtl/IdMgr.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrDevInternal.h"

// A device's held ids are one bitmap per type, indexed by id (bit id % 32 of word id / 32):
// a release costs one bit test per device, and nothing for a type no device ever held.

class CGrIdMgr {
public:
    CGrIdMgr() { m_lock.Init(); }
    ~CGrIdMgr() { m_lock.Delete(); }

    IdMgr<GrIdObject> m_ids;
    CCritSect m_lock;
};

namespace {

// Built on first use; the managers' first entry (id 0) is null, so ids start at 1.
struct Registry {
    CGrIdMgr managers[DDI_IDS];
    // Per device id: DDI_IDS held bitmaps in a row, and one used-texture bitmap.
    Array<Array<uint32_t>> held{1};
    Array<Array<uint32_t>> used{1};
    // Set once any device held an id of the type; never cleared.
    bool typeHeld[DDI_IDS] = {};
};

// Built at the first call, so it exists even for an object registered during static
// initialisation.
Registry& Reg() {
    static Registry s_registry;
    return s_registry;
}

// Makes room for a device's records.
void GrowDevices(uint32_t deviceId) {
    // Both arrays grow together and do not shrink, so used.Count() is the device count for held as
    // well. Device 2 needs 3 used bitmaps and 3 x DDI_IDS held ones.
    Registry& r = Reg();
    if (r.used.Count() > deviceId) return;
    r.used.SetCount(deviceId + 1);
    r.held.SetCount((deviceId + 1) * DDI_IDS);
}

// The device's slot must exist already, either through GrowDevices or because deviceId is below
// used.Count().
Array<uint32_t>* Held(uint32_t deviceId, uint32_t type) { return Reg().held.At(deviceId * DDI_IDS + type); }

void SetBit(Array<uint32_t>* bitmap, uint32_t id) {
    // Id 70 lands in word 2, bit 6.
    uint32_t word = id / 32;
    if (bitmap->Count() <= word) bitmap->GrowCount(word, true);  // new words zero
    (*bitmap)[word] |= 1u << (id % 32);
}

bool TestAndClearBit(Array<uint32_t>* bitmap, uint32_t id) {
    uint32_t word = id / 32;
    // An id past the bitmap's end was never marked, so it counts as not held, and asking does not
    // grow the bitmap.
    if (word >= bitmap->Count()) return false;
    uint32_t bit = 1u << (id % 32);
    if (!((*bitmap)[word] & bit)) return false;
    (*bitmap)[word] &= ~bit;
    return true;
}

bool TestBit(const Array<uint32_t>& bitmap, uint32_t id) {
    uint32_t word = id / 32;
    // The shift binds tighter than the &, so this tests a single bit.
    return word < bitmap.Count() && (bitmap[word] & 1u << (id % 32));
}

}  // namespace

CGrIdMgr* GrIdGetMgr(uint32_t type) {
    ASSERT(type < DDI_IDS);
    return &Reg().managers[type];
}

uint32_t IdMgrAdd(CGrIdMgr* manager, GrIdObject* object) {
    manager->m_lock.Enter();
    uint32_t id = manager->m_ids.Add(object);
    manager->m_lock.Leave();
    return id;
}

void IdMgrFree(CGrIdMgr* manager, uint32_t id) {
    manager->m_lock.Enter();
    manager->m_ids.Free(id);
    manager->m_lock.Leave();
}

// The lock covers the lookup alone, not the object's lifetime; the caller must see to it that the
// object lives while the pointer is used.
GrIdObject* IdMgrGet(CGrIdMgr* manager, uint32_t id) {
    manager->m_lock.Enter();
    GrIdObject* object = manager->m_ids.Get(id);
    manager->m_lock.Leave();
    return object;
}

bool IdMgrIsValid(CGrIdMgr* manager, uint32_t id) {
    manager->m_lock.Enter();
    bool valid = manager->m_ids.IsValid(id);
    manager->m_lock.Leave();
    return valid;
}

GrIdObject* GrIdResolve(uint32_t type, uint32_t id) {
    GrIdObject* ptr = IdMgrGet(GrIdGetMgr(type), id);
    // Id 0 comes back as null from the manager and ends here, logged before the assertion stops.
    if (!ptr) LogMsgA(LOG_ERROR, "Dereferenced id object of type %u is null.\n", type);
    ASSERT(ptr);
    ASSERT(ptr->m_type == type);
    return ptr;
}

GrIdObject* GrIdResolveHandle(HHandle handle, uint32_t accessKey, uint32_t type) {
    // The cast is unchecked, so the handle must belong to a GrIdObject; m_type is compared after
    // it.
    GrIdObject* ptr = static_cast<GrIdObject*>(HandleGet(handle, accessKey));
    ASSERT(ptr);
    if (ptr->m_type != type)
        LogMsgA(LOG_ERROR, "Unexpected type on id object.  Expected %u, got %u.\n", type, ptr->m_type);
    ASSERT(ptr->m_type == type);
    return ptr;
}

void GrIdObjectRegister(GrIdObject* object, uint32_t type) {
    ASSERT(object->m_id == DDI_INVALID_ID);
    ASSERT(object->m_type == DDI_IDS);
    object->m_id = IdMgrAdd(GrIdGetMgr(type), object);
    object->m_type = type;
}

GrIdObject::~GrIdObject() {
    ASSERT_TEXT((m_id != DDI_INVALID_ID) == (m_type < DDI_IDS), "(m_id != DDI_INVALID_ID) == (m_type < DDI_IDS)");
    // An object that was never registered has no id to free and nothing to release.
    if (m_id != DDI_INVALID_ID) {
        // Releases first: the id must not be handed out again while a device still holds it.
        GrIdRelease(m_type, m_id);
        IdMgrFree(GrIdGetMgr(m_type), m_id);
        m_id = DDI_INVALID_ID;
        m_type = DDI_IDS;
    }
    // The base destructor checks that no reference is left.
}

void DdiIdSetPending(uint32_t deviceId, uint32_t type, uint32_t id) {
    ASSERT(type < DDI_IDS);
    GrowDevices(deviceId);
    SetBit(Held(deviceId, type), id);
    Reg().typeHeld[type] = true;
}

// Clearing the bit while testing it means a second call for the same id queues nothing until a
// device marks it again.
void GrIdRelease(uint32_t type, uint32_t id) {
    ASSERT(type < DDI_IDS);
    Registry& r = Reg();
    if (!r.typeHeld[type]) return;
    // With a count of 3 this visits devices 2 and 1; device 0 is left out, and a count of 0 ends
    // at once.
    for (uint32_t device = r.used.Count(); device-- > 1;) {
        if (!TestAndClearBit(Held(device, type), id)) continue;
        DdiCmdRelease record = {{sizeof(DdiCmdRelease), DDI_CMD_RELEASE}, type, id};
        DdiRecordStore(GrDeviceQueueWriteById(device, 0, sizeof(record)), record);
    }
}

void GrIdTextureOp(uint32_t textureId, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    Registry& r = Reg();
    if (!r.typeHeld[DDI_ID_TEXTURE]) return;
    for (uint32_t device = r.used.Count(); device-- > 1;) {
        // The bit is tested but not cleared, because the device goes on holding the texture after
        // the change.
        if (!TestBit(*Held(device, DDI_ID_TEXTURE), textureId)) continue;
        DdiCmdTextureOp record = {{sizeof(DdiCmdTextureOp), DDI_CMD_TEXTURE_OP}, textureId, left, top, right, bottom};
        DdiRecordStore(GrDeviceQueueWriteById(device, 1, sizeof(record)), record);
    }
}

// Empties the bitmaps but leaves the slots, so the same device id can be marked again later. No
// release records are queued.
void GrIdDeviceFree(uint32_t deviceId) {
    Registry& r = Reg();
    if (deviceId >= r.used.Count()) return;
    for (uint32_t type = 0; type < DDI_IDS; ++type) Held(deviceId, type)->Free();
    r.used[deviceId].Free();
}

void GrIdMarkTexturesUsed(uint32_t deviceId, uint32_t count, const uint32_t* textureIds, uint32_t layerMask,
                          float depth) {
    ASSERT(depth >= 0);
    GrowDevices(deviceId);
    Array<uint32_t>* used = Reg().used.At(deviceId);
    for (uint32_t i = 0; i < count; ++i) {
        if (textureIds[i] == DDI_INVALID_ID) continue;
        // The count test comes first and keeps the shift below 32. With 3 ids and mask 5, the
        // first and third are marked.
        if (count < 32 && !(layerMask & 1u << i)) continue;
        SetBit(used, textureIds[i]);
    }
}

void GrIdFlushUsedTextures(uint32_t deviceId) {
    Registry& r = Reg();
    // The test is on the bitmap's length, not its bits: after GrIdClearUsedTextures a device that
    // once marked a texture still sends a set, perhaps all zero.
    if (deviceId >= r.used.Count() || !r.used[deviceId].Count()) return;
    const Array<uint32_t>& used = r.used[deviceId];
    // The record varies in size: its fixed part, then the bitmap's words. The word count is stored
    // so that the length can be told from the record.
    uint32_t bytes = (uint32_t)sizeof(DdiCmdTexturesUsed) + used.Bytes();
    uint8_t* at = GrDeviceQueueWriteById(deviceId, 1, bytes);
    DdiRecordStore(at, DdiCmdTexturesUsed{{bytes, DDI_CMD_TEXTURES_USED}, used.Count()});
    memcpy(at + sizeof(DdiCmdTexturesUsed), used.Ptr(), used.Bytes());
}

void GrIdClearUsedTextures(uint32_t deviceId) {
    Registry& r = Reg();
    if (deviceId >= r.used.Count()) return;
    Array<uint32_t>& used = r.used[deviceId];
    // The words are zeroed in place, so marking the same ids again needs no growth.
    if (used.Count()) MemZero(used.Ptr(), used.Bytes());
}

// The id registry: every front-end object a back end may mirror is an id object, named by
// a small id unique within its DDI type (GrDdi.h). The registry owns one id manager per
// type (each under its own lock), records per device which ids its back end holds data
// for, so that an object's death reaches exactly those devices, and keeps per device the
// set of textures used since the last flush. Apart from the managers' locks, the interactive
// thread only: the one that drives the devices and on which the back ends run.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Ddi/GrDdi.h"

// The base of every id object. A registered object has an id below DDI_INVALID_ID and a
// type below DDI_IDS; an unregistered one has neither. Destroying a registered object sends
// its release to the devices that hold it and frees its id.
class GrIdObject : public CRefObj {
public:
    GrIdObject() = default;
    ~GrIdObject() override;

    uint32_t m_id = DDI_INVALID_ID;
    uint32_t m_type = DDI_IDS;
};

// Gives the object the next id of the type: the id freed last, else a new one (ids start
// at 1). The object must not be registered yet.
void GrIdObjectRegister(GrIdObject* object, uint32_t type);

// --- Id managers ---------------------------------------------------------------------------

// The manager of a DDI type (below DDI_IDS, else fatal). Every operation holds its lock.
class CGrIdMgr;
CGrIdMgr* GrIdGetMgr(uint32_t type);
uint32_t IdMgrAdd(CGrIdMgr* manager, GrIdObject* object);  // null is fatal ("object")
void IdMgrFree(CGrIdMgr* manager, uint32_t id);            // the id must be in use
// The object of an id; id 0 gives null. An id past the end or a freed one is fatal.
GrIdObject* IdMgrGet(CGrIdMgr* manager, uint32_t id);
bool IdMgrIsValid(CGrIdMgr* manager, uint32_t id);  // never fatal

// The object of an id of the expected type, for every query that receives an id: no object
// and an object of another type are fatal (the first logged).
GrIdObject* GrIdResolve(uint32_t type, uint32_t id);
// The same for a handle with its access key; null handles resolve to null and are fatal.
GrIdObject* GrIdResolveHandle(HHandle handle, uint32_t accessKey, uint32_t type);

// --- What devices hold -------------------------------------------------------------------

// The back end of device deviceId holds data of its own for (type, id) and must be told
// when the object goes (query slot 18).
void DdiIdSetPending(uint32_t deviceId, uint32_t type, uint32_t id);
// Queues a release record {type, id} in queue 0 of every device that holds the id, highest
// device id first, and forgets that they held it.
void GrIdRelease(uint32_t type, uint32_t id);
// Queues the changed rectangle of a texture in queue 1 of every device that holds it.
void GrIdTextureOp(uint32_t textureId, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
// Frees a device's records (when the device is destroyed).
void GrIdDeviceFree(uint32_t deviceId);

// --- Textures used since the last flush --------------------------------------------------

// Marks texture ids as used on a device. Below 32 ids only those whose bit is set in
// layerMask count; from 32 on the mask is ignored. DDI_INVALID_ID entries are skipped. A
// negative (or NaN) depth is fatal ("depth >= 0"); it has no other part.
void GrIdMarkTexturesUsed(uint32_t deviceId, uint32_t count, const uint32_t* textureIds, uint32_t layerMask,
                          float depth);
// At every flush: once a device has marked any texture, its whole used set goes to queue 1
// as one record; then, after the flush, the set is cleared (its length is kept).
void GrIdFlushUsedTextures(uint32_t deviceId);
void GrIdClearUsedTextures(uint32_t deviceId);

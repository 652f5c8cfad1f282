#include "Engine/Gr/GrId.h"

#include <gtest/gtest.h>

#include "GrTestDevice.h"
#include "support/ByteWriter.h"
#include "support/InChild.h"

// The id registry: ids of each type, and the release, texture-operation and used-texture
// records it sends to exactly the devices concerned.

namespace {

using namespace GrTest;

class CTestObject : public GrIdObject {};

// A registered object of a type no device creates; the caller releases it.
CTestObject* NewObject(uint32_t type) {
    CTestObject* object = new CTestObject;
    GrIdObjectRegister(object, type);
    object->AddRef();
    return object;
}

uint32_t IdOf(HGrDevice device) { return GrDeviceResolve(device)->m_id; }

// The records each device sent in one flush.
std::vector<Bytes> FlushAndTake(HGrDevice device) {
    g_fakeDdiCalls.clear();
    Flush(device);
    return TakeRecords();
}

TEST(GrId, IdsStartAtOneAndTheLastFreedComesBackFirst) {
    // Ids are process-wide: each type starts fresh in a process of its own.
    EXPECT_IN_CHILD({
        CTestObject* objects[6];
        for (uint32_t i = 1; i <= 5; ++i) {
            objects[i] = NewObject(DDI_ID_MODEL);
            EXPECT_EQ(objects[i]->m_id, i);
        }
        EXPECT_EQ(NewObject(DDI_ID_SHADER)->m_id, 1u) << "every type has its own ids";
        objects[3]->Release();
        objects[5]->Release();
        EXPECT_EQ(NewObject(DDI_ID_MODEL)->m_id, 5u);
        EXPECT_EQ(NewObject(DDI_ID_MODEL)->m_id, 3u);
        EXPECT_EQ(NewObject(DDI_ID_MODEL)->m_id, 6u);
        CGrIdMgr* models = GrIdGetMgr(DDI_ID_MODEL);
        EXPECT_EQ(IdMgrGet(models, 0), nullptr);
        EXPECT_FALSE(IdMgrIsValid(models, 7));
        EXPECT_TRUE(IdMgrIsValid(models, 6));
    });
}

TEST(GrId, LookupsOfNothingOrTheWrongTypeAreFatal) {
    CTestObject* object = NewObject(DDI_ID_GEOSET);
    uint32_t id = object->m_id;
    EXPECT_DEATH(GrIdResolve(DDI_ID_GEOSET, 0), "ptr");
    HHandle handle = HandleCreate(object, "HGrGeoset", HandleKey('g', 'r', 'g', 'm'), nullptr, nullptr);
    EXPECT_DEATH(GrIdResolveHandle(handle, HandleKey('g', 'r', 'g', 'm'), DDI_ID_MODEL), "ptr->m_type == type");
    EXPECT_EQ(GrIdResolveHandle(handle, HandleKey('g', 'r', 'g', 'm'), DDI_ID_GEOSET), object);
    HandleClose(handle);
    object->Release();
    EXPECT_DEATH(GrIdResolve(DDI_ID_GEOSET, id), "m_refArray\\[index\\]");
    CTestObject* unregistered = new CTestObject;
    EXPECT_DEATH(GrIdObjectRegister(unregistered, DDI_IDS), "type < DDI_IDS");
    delete unregistered;
}

TEST(GrId, AReleaseReachesOnlyTheDevicesThatHoldTheId) {
    FakeDdiReset();
    HGrDevice devices[3] = {NewDevice(), NewDevice(), NewDevice()};
    CTestObject* object = NewObject(DDI_ID_GEOSET);
    DdiIdSetPending(IdOf(devices[0]), DDI_ID_GEOSET, object->m_id);
    DdiIdSetPending(IdOf(devices[2]), DDI_ID_GEOSET, object->m_id);
    Bytes release = CByteWriter().U32(16).U32(DDI_CMD_RELEASE).U32(DDI_ID_GEOSET).U32(object->m_id).Vec();
    object->Release();
    EXPECT_EQ(FlushAndTake(devices[0]), std::vector<Bytes>{release});
    EXPECT_EQ(FlushAndTake(devices[1]), std::vector<Bytes>{});
    EXPECT_EQ(FlushAndTake(devices[2]), std::vector<Bytes>{release});
    // Told once: the id that comes back for a new object starts clean on every device.
    CTestObject* again = NewObject(DDI_ID_GEOSET);
    again->Release();
    for (HGrDevice device : devices) EXPECT_EQ(FlushAndTake(device), std::vector<Bytes>{});
    // Ids past the first bitmap word grow the device's record.
    DdiIdSetPending(IdOf(devices[1]), DDI_ID_GEOSET, 100);
    GrIdRelease(DDI_ID_GEOSET, 100);
    EXPECT_EQ(FlushAndTake(devices[1]).size(), 1u);
    for (HGrDevice device : devices) CloseDevice(device);
}

TEST(GrId, TextureOperationsGoToTheHoldersAndKeepTheirHold) {
    FakeDdiReset();
    HGrDevice device = NewDevice();
    GrIdTextureOp(9, 0, 0, 4, 4);  // held by nobody
    EXPECT_EQ(FlushAndTake(device), std::vector<Bytes>{});
    DdiIdSetPending(IdOf(device), DDI_ID_TEXTURE, 9);
    Bytes op = CByteWriter().U32(28).U32(DDI_CMD_TEXTURE_OP).U32(9).U32(1).U32(2).U32(3).U32(4).Vec();
    GrIdTextureOp(9, 1, 2, 3, 4);
    EXPECT_EQ(FlushAndTake(device), std::vector<Bytes>{op});
    GrIdTextureOp(9, 1, 2, 3, 4);
    EXPECT_EQ(FlushAndTake(device), std::vector<Bytes>{op});
    CloseDevice(device);
}

TEST(GrId, UsedTexturesFollowTheLayerMaskBelowThirtyTwoEntries) {
    FakeDdiReset();
    HGrDevice device = NewDevice();
    uint32_t deviceId = IdOf(device);
    // Three entries: only those the mask names. The invalid id is always skipped.
    const uint32_t three[3] = {1, 2, 3};
    GrIdMarkTexturesUsed(deviceId, 3, three, 0b101, 0.0f);
    EXPECT_EQ(FlushAndTake(device),
              std::vector<Bytes>{CByteWriter().U32(16).U32(DDI_CMD_TEXTURES_USED).U32(1).U32(1u << 1 | 1u << 3).Vec()});
    // Once anything was marked every flush sends the set, empty or not.
    EXPECT_EQ(FlushAndTake(device),
              std::vector<Bytes>{CByteWriter().U32(16).U32(DDI_CMD_TEXTURES_USED).U32(1).U32(0).Vec()});
    // Forty entries: the mask no longer counts.
    uint32_t forty[40];
    for (uint32_t i = 0; i < 40; ++i) forty[i] = i + 1;
    forty[39] = DDI_INVALID_ID;
    GrIdMarkTexturesUsed(deviceId, 40, forty, 0, 1.0f);
    EXPECT_EQ(
        FlushAndTake(device),
        std::vector<Bytes>{CByteWriter().U32(20).U32(DDI_CMD_TEXTURES_USED).U32(2).U32(0xFFFFFFFE).U32(0xFF).Vec()});
    EXPECT_DEATH(GrIdMarkTexturesUsed(deviceId, 1, three, 1, -1.0f), "depth >= 0");
    CloseDevice(device);
}

}  // namespace

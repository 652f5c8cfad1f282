// What the model tests share: a device with a perspective camera, materials of a chosen
// sort order, small geosets, and handles closed at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "GrTestDevice.h"

namespace GrTest {

struct GroupedVertex {
    float x, y, z;
    uint32_t group;
};

// One triangle in the z = 0 plane, wound to face a ray along +z.
const std::vector<MathVec3> TRIANGLE = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
const std::vector<uint16_t> TRIANGLE_FACING = {0, 2, 1};

class GrModelFixture : public testing::Test {
protected:
    void SetUp() override {
        m_device = NewDevice();
        IGrTransform::Reset();
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);
    }
    void TearDown() override {
        GrModelRenderQueueRelease(DeviceId());
        for (size_t i = m_handles.size(); i-- > 0;) HandleClose(m_handles[i]);
        IGrTransform::Reset();
        CloseDevice(m_device);
    }
    template <typename H>
    H Keep(H handle) {
        EXPECT_NE(handle, nullptr);
        if (handle) m_handles.push_back(HandleOf(handle));
        return handle;
    }
    uint32_t DeviceId() { return GrDeviceResolve(m_device)->m_id; }

    // Opaque materials take sort orders 1-3 and 12-14; translucent ones (a blending op) the rest.
    HGrMaterial Material(uint32_t sortOrder, bool translucent = false) {
        uint32_t color = 0xFF808080;
        HGrTexture texture = GrTextureCreateColor(&color);
        uint32_t op = translucent ? 7 : 0;
        HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, sortOrder);
        HandleClose(HandleOf(texture));
        return Keep(material);
    }
    HGrGeoset Positions(const std::vector<MathVec3>& p, const std::vector<uint16_t>& idx) {
        return Keep(GrGeosetCreate((uint32_t)p.size(), GR_FVF_POSITION, p.data(), (uint32_t)idx.size(), idx.data(), 0));
    }
    HGrGeoset Triangle() { return Positions(TRIANGLE, TRIANGLE_FACING); }
    // One vertex a group, groups using the given world transform lists.
    HGrGeoset Grouped(const std::vector<std::vector<uint32_t>>& groups) {
        std::vector<GroupedVertex> v;
        std::vector<uint32_t> counts, indices;
        for (uint32_t g = 0; g < groups.size(); ++g) {
            v.push_back({(float)g, 0, 0, g});
            counts.push_back((uint32_t)groups[g].size());
            indices.insert(indices.end(), groups[g].begin(), groups[g].end());
        }
        return Keep(GrGeosetCreateGrouped((uint32_t)v.size(), GR_FVF_POSITION | GR_FVF_GROUP, v.data(), 0, nullptr,
                                          (uint32_t)groups.size(), counts.data(), (uint32_t)indices.size(),
                                          indices.data(), 0));
    }
    HGrModel Model(HGrGeoset geometry, HGrMaterial material) {
        return Keep(GrModelCreate(1, &geometry, &material, nullptr, nullptr));
    }
    // World transform index of the model = a translation.
    static void Place(HGrModel model, uint32_t index, MathVec3 t) {
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &t);
        GrModelSetTransform(model, index);
    }

    HGrDevice m_device = nullptr;
    std::vector<HHandle> m_handles;
};

}  // namespace GrTest

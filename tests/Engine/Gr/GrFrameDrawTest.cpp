/*
 * Builds a small scene, runs it through clear, draw and end of frame, then decodes the command
 * records the test device kept and checks their order and contents. Models take their transform
 * and frustum from the current transform state, so the projection is set before they are made.
 * Split unpacks the batches into single draws, whose model ids show how the queue was sorted. A
 * second test covers a draw call with no models.
 */
#include "Engine/Gr/Gr.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Engine/Gr/GrBatch.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrLightInternal.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "GrTestDevice.h"

// A whole headless frame through the recording back end: models and text queued, sorted,
// lit, batched and presented.

namespace {

using namespace GrTest;

const std::vector<MathVec3> TRIANGLE = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
const std::vector<uint16_t> INDICES = {0, 2, 1};

// Owns the device and a list of handles. Teardown closes the handles newest first, so models go
// before the geosets and materials they were made from, and the device goes last.
class GrFrameDraw : public testing::Test {
protected:
    void SetUp() override {
        m_device = NewDevice();
        IGrTransform::Reset();
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);
    }
    void TearDown() override {
        for (size_t i = m_handles.size(); i-- > 0;) HandleClose(m_handles[i]);
        IGrTransform::Reset();
        CloseDevice(m_device);
    }
    template <typename H>
    H Keep(H handle) {
        // A null handle fails the test without stopping it.
        EXPECT_NE(handle, nullptr);
        m_handles.push_back(HandleOf(handle));
        return handle;
    }
    HGrMaterial Material(uint32_t sortOrder, bool translucent) {
        uint32_t color = 0xFF808080;
        HGrTexture texture = GrTextureCreateColor(&color);
        uint32_t op = translucent ? 7 : 0;
        HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, sortOrder);
        // The local texture handle is given up at once; from here on the texture's life rests on
        // the material.
        HandleClose(HandleOf(texture));
        return Keep(material);
    }
    // A triangle model at depth z in front of the camera, with the current frustum.
    HGrModel Model(HGrMaterial material, float z) {
        HGrGeoset geoset = Keep(GrGeosetCreate(3, GR_FVF_POSITION, TRIANGLE.data(), 3, INDICES.data(), 0));
        HGrModel model = Keep(GrModelCreate(1, &geoset, &material, nullptr, nullptr));
        // The world transform is shared state. Without this reset the depths of successive models
        // would add up, 5 and then 5 + 20.
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        MathVec3 t = {0, 0, z};
        GrTransformTranslate(GR_TRANSFORM_WORLD, &t);
        // Captures the transform as it stands now, so the next call can move the world without
        // moving this model.
        GrModelSetTransform(model, 0);
        GrModelSetFrustum(model);
        return model;
    }

    HGrDevice m_device = nullptr;
    std::vector<HHandle> m_handles;
};

// A frame taken apart: the top-level commands in order, the draws found inside batches, and the
// number of light records.
struct FrameRecords {
    std::vector<uint32_t> commands;
    std::vector<DdiCmdDraw> draws;
    uint32_t lights = 0;
};

FrameRecords Split(const std::vector<Bytes>& records) {
    FrameRecords out;
    for (const Bytes& record : records) {
        uint32_t command = CommandOf(record);
        out.commands.push_back(command);
        out.lights += command == DDI_CMD_SET_LIGHT;
        if (command != DDI_CMD_DRAW_BATCH) continue;
        DdiCmdDrawBatch header = DdiRecordLoad<DdiCmdDrawBatch>(record.data());
        EXPECT_EQ(header.batchBytes, record.size()) << "the batch's size is what a reader consumes";
        // Sub-commands lie back to back after the batch header, and each starts with its own size,
        // which leads to the next. Commands other than geoset and dynaset draws are stepped over.
        for (size_t at = sizeof(DdiCmdDrawBatch); at < record.size();) {
            DdiCommand sub = DdiRecordLoad<DdiCommand>(record.data() + at);
            if (sub.command == DDI_CMD_DRAW_GEOSET || sub.command == DDI_CMD_DRAW_DYNASET)
                out.draws.push_back(DdiRecordLoad<DdiCmdDraw>(record.data() + at));
            at += sub.size;
        }
    }
    return out;
}

TEST_F(GrFrameDraw, AFrameOfModelsAndTextReachesTheBackEnd) {
    HGrMaterial opaque = Material(2, false);
    HGrMaterial glass = Material(4, true);
    HGrModel nearGlass = Model(glass, 5);
    HGrModel farGlass = Model(glass, 20);
    HGrModel wall = Model(opaque, 30);
    HGrModel behind = Model(opaque, -10);  // culled
    // One lit model: its shader takes scene lights.
    IGrModelFromHandle(wall)->m_submodel[0].shaderFlags |= 0x80000;
    const uint32_t white = 0xFFFFFFFF;
    HGrLight light = Keep(GrLightCreate(GR_LIGHT_DIRECTIONAL, &white, 1.0f));
    (void)light;
    GrModel* wallPtr = IGrModelFromHandle(wall);
    IGrModelsSetLightZone(1, &wallPtr, IGrLightZoneGetCurrent());

    HGrFont font = Keep(GrFontCreateDefault());
    const float origin[3] = {-2, -2, 8};
    const float clip[4] = {-100, -100, 100, 100};
    HGrModel text = Keep(GrFontBuildModel(font, u"Hello", 5, 1.0f, origin, clip, &white, 0));
    // The text was not made by Model(), so it has to be given the frustum here.
    GrModelSetFrustum(text);

    const uint32_t black = 0;
    GrDeviceClear(m_device, 3, &black);
    // Deliberately not in drawing order, so the order checked below has to come from sorting.
    const HGrModel models[] = {nearGlass, wall, behind, farGlass, text};
    GrDeviceDrawModels(m_device, 5, models, 0);
    GrDeviceEndFrame(m_device);
    FrameRecords frame = Split(TakeRecords());

    ASSERT_GE(frame.commands.size(), 5u);
    // This record comes before the clear, although GrDeviceClear was called before the models were
    // drawn.
    EXPECT_EQ(frame.commands[0], DDI_CMD_TEXTURES_USED) << "queue 1: the drawn materials' textures";
    EXPECT_EQ(frame.commands[1], DDI_CMD_CLEAR);
    EXPECT_EQ(frame.commands.back(), DDI_CMD_PRESENT);
    EXPECT_EQ(frame.lights, 1u);
    std::vector<uint32_t> modelIds;
    for (const DdiCmdDraw& draw : frame.draws) modelIds.push_back(draw.modelId);
    auto id = [](HGrModel m) { return IGrModelFromHandle(m)->m_id; };
    // Stops here if there are fewer draws, since the checks below index the first four.
    ASSERT_GE(modelIds.size(), 4u) << "three triangles and the text's pages";
    // The opaque group first, then back to front: the far glass before the near one.
    EXPECT_EQ(modelIds[0], id(wall));
    EXPECT_EQ(modelIds[1], id(farGlass));
    EXPECT_EQ(modelIds[2], id(nearGlass));
    // A text may take several draws, one a page; the set folds them into one id, so the number of
    // pages does not matter.
    std::set<uint32_t> rest(modelIds.begin() + 3, modelIds.end());
    // The text's origin is at depth 8, between the glass at 20 and at 5, yet it is drawn after
    // both: depth alone does not place it.
    EXPECT_EQ(rest, std::set<uint32_t>{id(text)});
    EXPECT_EQ(frame.draws[0].lightMask, 1u) << "the lit wall took one light";
    EXPECT_EQ(frame.draws[1].lightMask, 0u);
    // The counters differ in what they count: 5 models were handed in, the culled one included, by
    // 1 draw call, while the submodels queued match the draws that came out.
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MODELS, GR_PERIOD_LAST_FRAME), 5u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MODEL_DRAWS, GR_PERIOD_LAST_FRAME), 1u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_SUBMODELS_QUEUED, GR_PERIOD_LAST_FRAME), modelIds.size());
    // Presented: nothing stays queued, so every model may be edited again.
    GrModelSetMaterial(wall, 0, glass);
}

TEST_F(GrFrameDraw, DrawingNoModelsWritesNothingButOpensThePass) {
    // A null array is accepted with a count of 0. The call still opens the frame and its pass,
    // with no clear before it.
    GrDeviceDrawModels(m_device, 0, nullptr, 0);
    GrDevice* ptr = GrDeviceResolve(m_device);
    EXPECT_TRUE(ptr->InFrame());
    EXPECT_TRUE(ptr->InSubFrame());
    // The pass has to be open for this to succeed, and closing it empty leaves no record behind.
    EXPECT_TRUE(GrDeviceEndSubFrame(m_device));
    EXPECT_TRUE(TakeRecords().empty());
}

}  // namespace

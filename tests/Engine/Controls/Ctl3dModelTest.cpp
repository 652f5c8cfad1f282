#include "Engine/Controls/Ctl3dModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/Rtl/HandleTestHooks.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrTransform.h"
#include "support/fakes/FakeModel.h"

using namespace FrameKit;

// A 3-D model view of 160 x 120 on the recording device, its model from the fake model
// instances (one quad each).

namespace {

const float DIRECTION[3] = {0.0f, 0.0f, -1.0f};
const uint8_t WHITE[3] = {255, 255, 255};

struct View {
    CFrameDriverHarness h;
    uint32_t view = 0;
    View() {
        PlaceRoot();
        view = FrameCreate(0, FRAME_STYLE_RENDER_3D, 0, Ctl3dModelProc, nullptr, nullptr);
        Place(view, {10, 10, 170, 130});
        FakeModelTake();
    }
    void Light(float intensity, float dualIntensity) {
        Ctl3dModelSetLight(view, DIRECTION, WHITE, intensity, WHITE, dualIntensity);
    }
    void Render(float elapsed) {
        FrameRender3dMsg msg = {elapsed, 10, 10, 170, 130};
        IFrame::FrameSendRecord(IFrame::FrameFromId(view), FRAME_MSG_RENDER_3D, &msg, nullptr);
    }
    // What was drawn goes to the device, so the models may be changed again.
    void EndFrame() { GrDeviceEndFrame(nullptr); }
};

bool SameMatrix(const GrMatrix& a, const GrMatrix& b) { return !std::memcmp(a.m, b.m, sizeof(a.m)); }

}  // namespace

// A draw updates the model by the elapsed time, clears depth, and leaves the fog, the haze
// and the projection and view transforms of the surrounding scene as they were.
TEST(Ctl3dModel, DrawingRestoresTheSceneState) {
    View v;
    Ctl3dModelSetModel(v.view, u"char.mdl");
    EXPECT_EQ(FakeModelTake(), "create char.mdl 50\nupdate 0\n");
    v.Light(1.0f, 0.0f);
    const float camera[3] = {0.0f, -10.0f, 2.0f};
    Ctl3dModelSetCamera(v.view, camera);

    uint32_t fogColor = 0xFF112233;
    GrDeviceSetFog(nullptr, &fogColor, 5.0f, 50.0f);
    GrDeviceSetHaze(nullptr, 7.0f, 70.0f);
    GrDevice* device = GrDeviceResolve(nullptr);
    uint32_t fogDepth = device->m_fog.Count();
    GrFog fogBefore = *device->m_fog.Top();
    GrMatrix projection = *GrTransformGetCurrent(GR_TRANSFORM_PROJECTION);
    GrMatrix view = *GrTransformGetCurrent(GR_TRANSFORM_VIEW);

    v.Render(0.25f);
    EXPECT_EQ(FakeModelTake(), "update 0.25\n");
    EXPECT_EQ(device->m_fog.Count(), fogDepth);
    GrFog fogAfter = *device->m_fog.Top();
    EXPECT_EQ(fogAfter.color, fogBefore.color);
    EXPECT_EQ(fogAfter.start, fogBefore.start);
    EXPECT_EQ(fogAfter.end, fogBefore.end);
    EXPECT_EQ(fogAfter.hazeStart, fogBefore.hazeStart);
    EXPECT_EQ(fogAfter.hazeEnd, fogBefore.hazeEnd);
    EXPECT_TRUE(SameMatrix(*GrTransformGetCurrent(GR_TRANSFORM_PROJECTION), projection));
    EXPECT_TRUE(SameMatrix(*GrTransformGetCurrent(GR_TRANSFORM_VIEW), view));

    // Through the draw cache: the view clears depth before its models are drawn.
    v.EndFrame();
    v.h.TakeDevice();
    Draw(0.016f);
    EXPECT_NE(v.h.TakeDevice().find("clear 2"), std::string::npos);
    EXPECT_NE(FakeModelTake().find("update"), std::string::npos);
}

// Replacing the light twice leaves one light and one zone; a light with only a dual
// intensity is still a light; destroying the view closes the light, its zone and the model.
TEST(Ctl3dModel, OneLightAliveAndEverythingClosedAtTheEnd) {
    View v;
    uint32_t before = HandleTestAllocCount();
    v.Light(0.0f, 0.5f);
    EXPECT_EQ(HandleTestAllocCount(), before + 2);
    v.Light(1.0f, 0.0f);
    v.Light(0.8f, 0.2f);
    EXPECT_EQ(HandleTestAllocCount(), before + 2);
    v.Light(0.0f, 0.0f);  // no light at all
    EXPECT_EQ(HandleTestAllocCount(), before);
    v.Light(1.0f, 0.0f);
    Ctl3dModelSetModel(v.view, u"a.mdl");
    Ctl3dModelSetModel(v.view, u"b.mdl");
    EXPECT_EQ(FakeModelLiveCount(), 1u);
    Ctl3dModelPlaySequence(v.view, 12, 3);
    EXPECT_EQ(FakeModelTake(), "create a.mdl 50\nupdate 0\ncreate b.mdl 50\nupdate 0\nplay 12 3\n");
    FrameDestroy(v.view);
    EXPECT_EQ(FakeModelLiveCount(), 0u);
    EXPECT_EQ(HandleTestAllocCount(), before);
}

// A camera on its target (both start at the origin) would need a degenerate look-at: the
// view draws nothing until it gets a camera of its own.
TEST(Ctl3dModel, CameraOnTheTargetWaitsForACamera) {
    View v;
    Ctl3dModelSetModel(v.view, u"a.mdl");
    v.Light(1.0f, 0.0f);
    FakeModelTake();
    v.Render(0.1f);
    v.EndFrame();
    EXPECT_EQ(FakeModelTake(), "");
    const float target[3] = {1.0f, 2.0f, 3.0f};
    CtlSendMsg90(v.view, (uintptr_t)target);
    v.Render(0.1f);
    v.EndFrame();
    EXPECT_EQ(FakeModelTake(), "update 0.1\n");
}

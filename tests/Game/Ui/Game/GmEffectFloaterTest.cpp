#include "Game/Ui/Game/GmEffectFloater.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "support/FrameDriverHarness.h"

// The floater's tracks, their easing and its end, driven by frame ticks on the recording device.

namespace {

using Scalar = GmEffectFloaterScalarKey;
using Point = GmEffectFloaterPointKey;

uint32_t s_ended = 0;

// The parent counts the floater's end notifications.
void ParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && ((const FrameNotifyMsg*)p1)->notifyId == GM_EFFECT_FLOATER_NOTIFY_ENDED)
        ++s_ended;
    FrameDefProc(hdr, p1, p2);
}

void Tick(float seconds) {
    FrameTickMsg tick = {seconds, seconds};
    IFrame::FrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
}

struct Floater {
    CFrameDriverHarness h;
    uint32_t parent = 0, frame = 0;
    HGrModel model = nullptr;
    Floater(const Scalar* opacity, uint32_t nOpacity, const Point* position, uint32_t nPosition, const Scalar* scale,
            uint32_t nScale) {
        uint32_t color = 0xFFFFFFFF;
        HGrMaterial material = GrMaterialCreateColorSimple(&color);
        const MathRect rect = {0.0f, 0.0f, 1.0f, 1.0f};
        model = GrModelCreateQuad(&rect, 0.0f, 0, material);
        HandleClose(HandleOf(material));
        parent = FrameCreate(0, 0, 1, ParentProc, nullptr, u"Parent");
        GmEffectFloaterCreate record = {model, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, opacity, nOpacity,
                                        position, nPosition, scale, nScale};
        frame = FrameCreate(parent, GM_EFFECT_FLOATER_STYLE_RELATIVE, 1, GmEffectFloaterProc, &record, nullptr);
    }
    ~Floater() {
        FrameDestroy(parent);
        HandleClose(HandleOf(model));
    }
    GmEffectFloaterState State() const {
        GmEffectFloaterState s;
        GmEffectFloaterGetState(frame, &s);
        return s;
    }
};

constexpr Point CENTRE[] = {{0.0f, 0, 0.5f, 0.5f}};

}  // namespace

// Halfway through a segment: ease-out (cube root) has covered 0.794 of the change, ease-in
// (cube) 0.125, linear half, and any other interpolation still holds the earlier value.
TEST(GmEffectFloater, EasingHalfwayThroughASegment) {
    struct Case {
        uint32_t interpolation;
        float covered;
    } cases[] = {{GM_EFFECT_FLOATER_EASE_OUT, 0.7937f}, {GM_EFFECT_FLOATER_EASE_IN, 0.125f},
                 {GM_EFFECT_FLOATER_LINEAR, 0.5f}, {0, 0.0f}, {7, 0.0f}};
    for (const Case& c : cases) {
        const Scalar keys[] = {{0.0f, 0, 2.0f}, {1.0f, c.interpolation, 6.0f}};
        const Scalar opacity[] = {{0.0f, 0, 1.0f}};
        Floater f(opacity, 1, CENTRE, 1, keys, 2);
        Tick(0.5f);
        EXPECT_NEAR(f.State().scale, 2.0f + 4.0f * c.covered, 1e-3f) << c.interpolation;
    }
}

// A one-key track holds its value throughout; the longest track sets the length; the end is
// told once, and the floater stays at its final state.
TEST(GmEffectFloater, LongestTrackSetsLengthAndTheEndIsToldOnce) {
    const Scalar opacity[] = {{0.0f, 0, 0.75f}};
    const Point position[] = {{0.0f, 0, 0.0f, 0.0f}, {0.5f, GM_EFFECT_FLOATER_LINEAR, 1.0f, 1.0f},
                              {1.0f, GM_EFFECT_FLOATER_LINEAR, 0.5f, 0.25f}};
    const Scalar scale[] = {{0.0f, 0, 0.25f}, {0.2f, GM_EFFECT_FLOATER_EASE_OUT, 4.0f}};
    Floater f(opacity, 1, position, 3, scale, 2);
    EXPECT_FLOAT_EQ(f.State().duration, 1.5f);
    EXPECT_FLOAT_EQ(f.State().scale, 0.25f);
    const uint32_t ended0 = s_ended;
    Tick(1.0f);
    EXPECT_FLOAT_EQ(f.State().opacity, 0.75f);
    EXPECT_FLOAT_EQ(f.State().scale, 4.0f);
    EXPECT_NEAR(f.State().x, 0.75f, 1e-5f);
    EXPECT_EQ(s_ended, ended0);
    Tick(1.0f);
    Tick(1.0f);
    EXPECT_FLOAT_EQ(f.State().time, 1.5f);
    EXPECT_FLOAT_EQ(f.State().x, 0.5f);
    EXPECT_FLOAT_EQ(f.State().y, 0.25f);
    EXPECT_EQ(s_ended, ended0 + 1);
    EXPECT_TRUE(FrameIsValid(f.frame));
}

TEST(GmEffectFloaterDeathTest, ATrackWithoutKeysIsFatal) {
    const Scalar opacity[] = {{0.0f, 0, 1.0f}};
    EXPECT_DEATH(Floater(opacity, 1, CENTRE, 1, opacity, 0), "track && keys");
}

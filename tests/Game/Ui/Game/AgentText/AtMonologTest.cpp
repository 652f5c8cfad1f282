#include "Game/Ui/Game/AgentText/AtMonolog.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/AgentText/AtBase.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"

// The bubble's life on the frame clock: hidden until its text is decoded, then shown for the
// reading time of that text (or its own duration), faded out over a second and then gone.

namespace {

struct Bubble {
    CFrameDriverHarness h{1024, 768};
    uint32_t view = 0, bubble = 0;
    explicit Bubble(uint32_t durationMs) {
        FrameTestWaitingTexts();  // the coded text waits; Said() resolves it
        g_fakeGmCamMode = FakeGmCamModeKnobs{};
        g_fakeGmCamMode.agents[5].position[2] = 200.0f;
        FrameKit::PlaceRoot();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameLayoutRun();
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        AtInitialize();
        AtMonologParam param = {5, u"", durationMs, 0};
        bubble = FrameCreate(view, 0, 0x2000005, AtMonologProc, &param, nullptr);
    }
    ~Bubble() {
        AtShutdown();
        FrameDestroy(view);
    }
    // The decoder child resolved this text.
    void Said(const char16_t* text) {
        const uint32_t decoder = FrameGetChild(bubble, 3);
        ASSERT_TRUE(decoder);
        CtlTextSetText(decoder, text);
        FrameNotifyParent(decoder, CTL_TEXT_NOTIFY_RESOLVED, nullptr, nullptr);
    }
    void Advance(float seconds) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.25f) {
            IFrame::FrameTimersAdvance(0.25f);
            FrameContentUpdate(0.25f);
        }
    }
};

}  // namespace

// 20 characters read in 1 + 0.075 x 20 = 2.5 s; then the fade takes a second.
TEST(AtMonolog, StaysForTheReadingTimeThenFades) {
    Bubble b(0);
    EXPECT_FALSE(FrameIsShown(b.bubble));
    b.Said(u"twenty characters!!!");
    EXPECT_TRUE(FrameIsShown(b.bubble));
    b.Advance(2.25f);
    EXPECT_EQ(FrameGetOpacity(b.bubble), 1.0f);
    b.Advance(0.25f);  // 2.5 s: the fade starts
    b.Advance(0.5f);
    EXPECT_NEAR(FrameGetOpacity(b.bubble), 0.5f, 0.26f);
    EXPECT_TRUE(FrameIsValid(b.bubble));
    b.Advance(0.75f);
    EXPECT_FALSE(FrameIsValid(b.bubble));
}

// A duration of its own wins over the reading time.
TEST(AtMonolog, OwnDurationWins) {
    Bubble b(1000);
    b.Said(u"twenty characters!!!");
    b.Advance(1.0f);
    EXPECT_LT(FrameGetOpacity(b.bubble), 1.0f);  // fading well before the 2.5 s of its text
    b.Advance(1.25f);
    EXPECT_FALSE(FrameIsValid(b.bubble));
}

#include "Game/Ui/Game/Compass/CompassQuestEffect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"

// The glow over a changed score: it fades in over a tenth of a second, swells and then shrinks
// away, fades out in its last tenth and is gone after one second.

namespace {

CompassQuestEffectState State(uint32_t frame) {
    CompassQuestEffectState state{};
    FrameSendMsg(frame, COMPASS_QUEST_EFFECT_MSG_GET_STATE, nullptr, &state);
    return state;
}

}  // namespace

TEST(CompassQuestEffect, FadesSwellsShrinksAndGoesAfterOneSecond) {
    CFrameDriverHarness driver{1024, 768};
    FrameKit::PlaceRoot();
    const uint32_t glow = FrameCreate(0, 0x20, 3, CompassQuestEffectProc, (void*)(uintptr_t)48, u"Glow");
    float swollen = 0.0f, last = 0.0f;
    bool fadingIn = false, full = false, shrank = false;
    for (uint32_t frame = 0; frame < 500 && FrameIsValid(glow); ++frame) {
        driver.Run(16);
        if (!FrameIsValid(glow)) break;
        const CompassQuestEffectState s = State(glow);
        const uint32_t alpha = s.color >> 24;
        EXPECT_EQ(s.color & 0xFFFFFF, 0xFF8019u);
        EXPECT_LE(s.elapsed, COMPASS_QUEST_EFFECT_SECONDS);
        if (s.elapsed < 0.1f) fadingIn |= alpha < 217;
        if (s.elapsed > 0.2f && s.elapsed < 0.8f) {
            full = true;
            EXPECT_EQ(alpha, 217u);  // 0.85 of full strength
        }
        if (s.elapsed < 0.5f) swollen = std::max(swollen, s.scale);
        if (s.elapsed > 0.8f) shrank |= s.scale < swollen - 0.1f;
        last = s.elapsed;
    }
    EXPECT_TRUE(fadingIn);
    EXPECT_TRUE(full);
    EXPECT_GT(swollen, 0.5f);
    EXPECT_TRUE(shrank);
    EXPECT_GT(last, 0.9f);
    EXPECT_FALSE(FrameIsValid(glow));  // gone after its second
}

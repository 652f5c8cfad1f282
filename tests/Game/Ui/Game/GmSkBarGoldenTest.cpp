// The skill bar drawn by the real OpenGL ES 3 device headless at 256 x 64, its slots' images
// fed by the character client's bar as knobs and their art from the test archive, against a
// checked-in picture (goldens/README.md says how it was made and what it shows).
#include "Game/Ui/Game/GmSkBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkImageReads.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 256, PICTURE_H = 64;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t AGENT = 40;

}  // namespace

// Four skills of eight: 1 ready, 2 with two seconds of its recharge left, 3 pending, elite 4
// ready; slots 4 to 7 empty (the empty-slot icon).
TEST(GmSkBarGolden, BarOfFourSkills) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FakeGmReset();
            FakeGmSkReset();
            FakeSkImageReset();
            g_fakeSkImage.controlled = AGENT;
            // {type, elite, profession, combo, target bits, weapon bits}
            g_fakeSkImage.skills[1] = IGmCtlSkImage::SkillInfo{1, 0, 1, 0, 0, 0};
            g_fakeSkImage.skills[2] = IGmCtlSkImage::SkillInfo{8, 0, 2, 0, 0, 0};
            g_fakeSkImage.skills[3] = IGmCtlSkImage::SkillInfo{6, 0, 3, 0, 0, 0};
            g_fakeSkImage.skills[4] = IGmCtlSkImage::SkillInfo{4, 1, 4, 0, 0, 0};
            g_fakeGmSk.views.insert(AGENT);
            for (uint32_t i = 0; i < 4; ++i) FakeGmSkSlotOf(AGENT, i).skill = i + 1;
            FakeGmSkSlotOf(AGENT, 1).rechargeMs = 2000;
            FakeGmSkSlotOf(AGENT, 2).pending = true;
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t bar = FrameCreate(parent, GM_SK_BAR_STYLE_LIVE, 112, GmSkBarProc, nullptr, u"SkillBar");
            MathVec2 offset = {0, 0}, size = {(float)PICTURE_W, (float)PICTURE_H};
            FrameSetRect(bar, &offset, &size);
            FrameLayoutRun();
            FrameSendMsg(bar, GM_SK_BAR_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
        }
        // Block-compressed art sampled with another rounding on another Mesa or CPU path.
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/SkillBar.png", {3, 1, 64});
    });
}

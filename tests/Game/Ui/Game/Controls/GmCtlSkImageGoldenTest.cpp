// The skill image drawn by the real OpenGL ES 3 device headless, its art from the test
// archive, the clients below it as knobs: one image in each of its main states, side by side,
// against a checked-in picture (goldens/README.md says how it was made and what it shows).
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeSkImageReads.h"

using namespace IGmCtlSkImage;

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 256, PICTURE_H = 64;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t AGENT = 40;
constexpr float SIDE = 46.0f, STEP = 50.0f;

uint32_t MakeImage(uint32_t parent, uint32_t slot, uint32_t style, uint32_t skill) {
    uint32_t id = FrameCreate(parent, style, slot + 1, GmCtlSkImageProc, nullptr, nullptr);
    MathVec2 off = {5.0f + STEP * (float)slot, 9.0f}, size = {SIDE, SIDE};
    FrameSetRect(id, &off, &size);
    FrameSendMsg(id, GM_CTL_SK_IMAGE_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    FrameSendMsg(id, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
    return id;
}

}  // namespace

// Left to right: ready (a skill that starts a combo link, its mark top right, with a countdown
// bar in its type's colour), recharging
// part-way, greyed with a weapon requirement that fails, filling with adrenaline (an elite
// skill, gold-rimmed), pending.
TEST(GmCtlSkImageGolden, MainStates) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FakeSkImageReset();
            g_fakeSkImage.controlled = AGENT;
            // {type, elite, profession, combo, target bits, weapon bits}
            g_fakeSkImage.skills[1] = SkillInfo{1, 0, 1, 1, 0, 0};
            g_fakeSkImage.skills[2] = SkillInfo{8, 0, 2, 0, 0, 0};
            g_fakeSkImage.skills[3] = SkillInfo{6, 0, 3, 0, 0, 0x01};
            g_fakeSkImage.skills[4] = SkillInfo{4, 1, 4, 0, 0, 0};
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t typed = GM_CTL_SK_IMAGE_STYLE_TYPED;
            const uint32_t ready = MakeImage(parent, 0, typed, 1);
            GmCtlSkImagePair countdown = {6.0f, 10.0f};
            FrameSendMsg(ready, GM_CTL_SK_IMAGE_MSG_SET_BAR, &countdown, nullptr);
            const uint32_t recharging = MakeImage(parent, 1, typed, 2);
            GmCtlSkImagePair recharge = {6.0f, 10.0f};
            FrameSendMsg(recharging, GM_CTL_SK_IMAGE_MSG_SET_RECHARGE, &recharge, nullptr);
            const uint32_t failing = MakeImage(parent, 2, typed | GM_CTL_SK_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS, 3);
            FrameSendMsg(failing, GM_CTL_SK_IMAGE_MSG_SET_DESATURATED, (void*)1, nullptr);
            const uint32_t adrenaline = MakeImage(parent, 3, typed, 4);
            GmCtlSkImageAdrenaline fill = {6, 10};
            FrameSendMsg(adrenaline, GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE, &fill, nullptr);
            const uint32_t pending = MakeImage(parent, 4, typed, 1);
            FrameSendMsg(pending, GM_CTL_SK_IMAGE_MSG_SHOW_PENDING, (void*)1, nullptr);
            // 20 frames of 16 ms: the sweep moves on by 0.32 s, the strips by five cells.
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
        }
        // Block-compressed art sampled at another rounding on another Mesa or CPU path.
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/SkillImageStates.png",
                              {3, 1, 64});
    });
}

// The effects monitor and the damage monitor drawn by the real OpenGL ES 3 device headless,
// fed by their reads as knobs and their art and fonts from the test archive, against
// checked-in pictures (goldens/README.md says how they were made and what they show).
#include "Game/Ui/Game/GmDmgMonitor.h"
#include "Game/Ui/Game/GmEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "GmEffectKit.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

using namespace GmEffectKit;

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t BACKDROP = 0xFF283040;
// The English texts of the test archive (language 16): the skills' names are its texts 55301 to
// 55303, beside the damage monitor's count text.
constexpr uint32_t GOLDEN_LANGUAGE = 16, SKILL_NAMES = 55300;

// Frames until every pop-in ended, then the picture's corner.
std::vector<uint32_t> Settle(CFrameDriverHarness& h, uint32_t w, uint32_t hgt) {
    for (int i = 0; i < 60; ++i) {
        h.Run(16);
        Tick(0.016f);
        GrTextureTestFinishFiles();
    }
    return FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, w, hgt);
}

}  // namespace

// Five effects in two sort groups: three of skill type 4 (group 5) before two of type 3
// (group 9), the row filling from the left in the lower left of the screen.
TEST(GmEffectGolden, FiveIconsInTwoGroups) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FakeGmEffectReset();
            FakeSkImageReset();
            FrameTestWaitingTexts();
            g_fakeSkImage.controlled = AGENT;
            for (uint32_t skill = 1; skill <= 5; ++skill) {
                const uint32_t type = skill <= 3 ? 4 : 3;
                g_fakeSkImage.skills[skill] = IGmCtlSkImage::SkillInfo{type, 0, skill, 0, 0, 0};
                g_fakeGmEffect.skills[skill] = {type, 100 + skill};
            }
            // The fixtures hold the art of skills 1 to 4: skill 5 shows skill 1's.
            g_fakeSkImage.icons[5] = 0x60001;
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t monitor = FrameCreate(parent, 0, 77, GmEffectProc, nullptr, u"Effects");
            MathVec2 offset = {0, 0}, size = {256.0f, 64.0f};
            FrameSetRect(monitor, &offset, &size);
            FrameLayoutRun();
            const float side = 48.0f;
            FrameSendMsg(monitor, GM_EFFECT_MSG_SET_ICON_SIDE, (void*)&side, nullptr);
            FrameSendMsg(monitor, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
            const uint32_t order[] = {4, 1, 5, 2, 3};
            for (uint32_t skill : order) PostBuffAdded(AGENT, Buff(skill, skill, CASTER_A));
            image = Settle(h, 256, 64);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, 256, 64, std::string(TV_GOLDEN_DIR) + "/EffectsMonitor.png", {3, 1, 64});
    });
}

// Three lines of three skills on the left side, hit three times, twice and once: the icons pop
// to 48 units and settle at 32, each line with its skill's name and, from the second hit, its
// count. The names and the count's text are the test archive's English string files.
TEST(GmEffectGolden, DamageMonitorOfThreeLines) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FakeGmEffectReset();
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            for (uint32_t skill = 1; skill <= 3; ++skill) g_fakeGmEffect.skills[skill] = {3, SKILL_NAMES + skill};
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t monitor = FrameCreate(parent, 0, 15, GmDmgMonitorProc, nullptr, u"DamageMonitor");
            MathVec2 offset = {0, 0}, size = {256.0f, 160.0f};
            FrameSetRect(monitor, &offset, &size);
            FrameLayoutRun();
            for (uint32_t hit : {1u, 2u, 3u, 1u, 2u, 1u})
                PostWords(IGmEffect::UI_MSG_DAMAGE_TAKEN, {10, hit});
            image = Settle(h, 256, 160);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, 256, 160, std::string(TV_GOLDEN_DIR) + "/DamageMonitor.png", {3, 1, 64});
    });
}

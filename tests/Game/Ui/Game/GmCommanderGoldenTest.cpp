// A hero commander drawn by the real OpenGL ES 3 device headless at 256 x 96, its button art
// from the test archive and the clients below as knobs, against a checked-in picture
// (goldens/README.md says how it was made and what it shows).
#include "Game/Ui/Game/GmAgentCommander.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/UiContext.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCommanderReads.h"
#include "support/fakes/FakeGmAgentStatusReads.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkImageReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 256, PICTURE_H = 96;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t HERO = 33, HERO_ID = 12, FOE = 60;

}  // namespace

// The hero in a game map, aggressive, with a target to lock onto: the behaviour buttons at the
// right (mode 0 shown chosen), the target lock enabled at the bottom left beside the skill bar
// of three skills, health and energy between the doll's square and the buttons.
TEST(GmCommanderGolden, AHeroCommander) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FakeUiRegisterTextFilesOnce();
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            FakeGmSkReset();
            FakeCommanderReset();
            g_fakeUi.map = MISSION_MAP_GAME;
            g_fakeCommander.mapType = MISSION_MAP_GAME;
            g_fakeCommander.heroes[HERO] = {HERO_ID, 0, 0};
            g_fakeCommander.target = FOE;
            g_fakeCommander.attackable = {FOE};
            g_fakeCommander.names[HERO] = u"Koss";
            FakeSkImageReset();
            g_fakeSkImage.agents[HERO] = true;
            // {type, elite, profession, combo, target bits, weapon bits}; icons in the test archive.
            g_fakeSkImage.skills[1] = IGmCtlSkImage::SkillInfo{1, 0, 1, 0, 0, 0};
            g_fakeSkImage.skills[2] = IGmCtlSkImage::SkillInfo{8, 0, 2, 0, 0, 0};
            g_fakeSkImage.skills[4] = IGmCtlSkImage::SkillInfo{4, 1, 4, 0, 0, 0};
            FakeGmSkSlotOf(HERO, 0).skill = 1;
            FakeGmSkSlotOf(HERO, 1).skill = 2;
            FakeGmSkSlotOf(HERO, 2).skill = 4;
            g_fakeGmAgentStatus = {};
            g_fakeGmAgentStatus.health[HERO] = {0.75f, 480, 0.0f, 1.0f, 0};
            g_fakeGmAgentStatus.energy[HERO] = {0.5f, 25, 0.0f, 1.0f, 0};
            UiContextCreate();
            GmContextGet()->heroCommanders.Add({0, 0, HERO_ID});
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t window = FrameCreate(parent, 0, 9, GmAgentCommanderProc, nullptr, u"AgentCommander0");
            FrameSendMsg(window, GM_COMMANDER_MSG_SET_AGENT, (void*)(uintptr_t)HERO, nullptr);
            MathVec2 offset = {0, 0}, size = {(float)PICTURE_W, (float)PICTURE_H};
            FrameSetRect(window, &offset, &size);
            FrameLayoutRun();
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
            UiContextDestroy();
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/HeroCommander.png",
                              {3, 1, 64});
    });
}

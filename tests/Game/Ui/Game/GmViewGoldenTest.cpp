// The game view's HUD in an outpost drawn by the real OpenGL ES 3 device headless, over a
// cleared world (no map: the view draws no world), its form from the test archive, against a
// checked-in image (goldens/README.md says how it was made): the children whose windows are
// not built yet draw nothing; the district selector and the download status are the built
// controls the HUD shows.
#include "Game/Ui/Game/GmView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/UiContext.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"

namespace {

constexpr uint32_t SCREEN_W = 256, SCREEN_H = 192;
// The window preferences of the district selector (shown at the form's place) and of the
// download status.
constexpr uint32_t PREF_DISTRICT = 10, PREF_DNSTAT = 11;

// The start menu's shortcut buttons hidden, as a new player's preferences keep them.
void HideShortcuts() {
    for (uint32_t pref = 38; pref <= 53; ++pref) g_fakeUiPrefWindows.windows[pref] = {PREF_WINDOW_DEFAULT, 0, 0, 0, 0};
}

}  // namespace

TEST(GmViewGolden, OutpostHudOverAClearedWorld) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            UiGolden::LoadTextsAndForms();
            g_fakeUi = {};
            g_fakeUi.map = MISSION_MAP_OUTPOST;
            g_fakeUi.mission = 1;
            g_fakeUi.district = 1;
            g_fakeUi.districtLanguage = 0;
            g_fakeGmView = {};
            g_fakeUiPrefWindows = {};
            g_fakeUiPrefWindows.windows[PREF_DISTRICT] = {PREF_WINDOW_VISIBLE | PREF_WINDOW_DEFAULT, 0, 0, 0, 0};
            g_fakeUiPrefWindows.windows[PREF_DNSTAT] = {PREF_WINDOW_VISIBLE | PREF_WINDOW_DEFAULT, 0, 0, 0, 0};
            HideShortcuts();
            UiContextCreate();
            const uint32_t parent = UiGolden::CreateScreen(h);
            const uint32_t view = FrameCreate(parent, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            FrameDestroy(view);
            FrameDestroy(parent);
            UiContextDestroy();
            g_fakeUi = {};
            g_fakeUiPrefWindows = {};
        }
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/GmViewOutpost.png", {3, 1, 64});
    });
}

// The start menu opened from its bar in the lower right: the popup above the bar, towards the
// middle of the screen, with the outpost's rows, their icons and key names, and its separators.
TEST(GmViewGolden, StartMenuOpenInAnOutpost) {
    constexpr uint32_t MENU_W = 512, MENU_H = 768;
    constexpr uint32_t CHILD_START_MENU_BAR = 121, MSG_TOGGLE = 96;
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(MENU_W, MENU_H), MENU_W, MENU_H);
            UiGolden::LoadTextsAndForms();
            g_fakeUi = {};
            g_fakeUi.map = MISSION_MAP_OUTPOST;
            g_fakeUi.mission = 1;
            g_fakeGmView = {};
            g_fakeUiPrefWindows = {};
            HideShortcuts();
            UiContextCreate();
            const uint32_t parent = UiGolden::CreateScreen(h);
            const uint32_t view = FrameCreate(parent, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
            h.Run(16);
            FrameSendMsg(FrameGetChild(view, CHILD_START_MENU_BAR), MSG_TOGGLE, nullptr, nullptr);
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::ReadBack(h.Device(), MENU_W, MENU_H);
            FrameDestroy(view);
            FrameDestroy(parent);
            UiContextDestroy();
            g_fakeUi = {};
            g_fakeUiPrefWindows = {};
        }
        Golden::ExpectMatches(image, MENU_W, MENU_H, std::string(TV_GOLDEN_DIR) + "/StartMenuOutpost.png", {3, 1, 64});
    });
}

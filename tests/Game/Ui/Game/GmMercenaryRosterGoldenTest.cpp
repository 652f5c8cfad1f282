// The mercenary roster drawn by the real OpenGL ES 3 device headless, in the game dialog class,
// placed by the test archive's form "GmView-MercenaryRoster": three slots, the first chosen,
// none given a look yet; the mercenaries' looks and the account's features are the fakes'
// knobs, no string files (goldens/README.md says what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/GmMercenaryRoster.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmMercenaryReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t WINDOW_W = 600, WINDOW_H = 400;
constexpr uint32_t PICTURE_W = 300, PICTURE_H = 200;  // the window box-scaled by 2
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t FORM_FILE = 96337;
constexpr uint32_t OWN_APPEARANCE = 0x1234;

}  // namespace

TEST(GmMercenaryRosterGolden, ThreeEmptySlotsTheFirstChosen) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            g_fakeGmMercenary = {};
            FakeGmActionReset();
            FakeUiRegisterTextFilesOnce();
            FrameLoadFormFile(UiArtPath(FORM_FILE).path);
            uint32_t feature = GM_MERCENARY_FEATURES[0];
            for (uint32_t count : {1u, 1u, 1u}) g_fakeGmAction.features[feature++] = count;
            g_fakeUi.playerSummary.appearance = OWN_APPEARANCE;
            g_fakeGmMercenary.ownLook = FakeGmMercenaryLook(OWN_APPEARANCE, nullptr, {0x20011});
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            // As the game view makes its dialog: the dialog class of its row.
            const uint32_t roster = FrameCreate(parent, 0x20, 30, GmMercenaryRosterProc, nullptr, u"MercenaryRoster");
            FramePushClass(roster, UiCtlDlgProc, 0x141 & ~UI_CTL_DLG_PIN);
            const MathVec2 off = {0.0f, 0.0f}, size = {(float)WINDOW_W, (float)WINDOW_H};
            FrameSetRect(roster, &off, &size);
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::BoxScale(FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, WINDOW_W, WINDOW_H),
                                     WINDOW_W, WINDOW_H, 2);
            FrameDestroy(parent);
            GrTextureSetModificationBudget(true);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/GmMercenaryRoster.png",
                              {3, 1, 64});
    });
}

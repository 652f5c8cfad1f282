// The stylist drawn by the real OpenGL ES 3 device headless, in the game dialog class, for a
// character of profession 3 with one style use left, placed by the test archive's form
// "GmView-Hair"; the appearance tables are the real ones, the player and the account's uses the
// fakes' knobs, no string files (goldens/README.md says what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/GmHairStyle.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t WINDOW_W = 600, WINDOW_H = 460;
constexpr uint32_t PICTURE_W = 300, PICTURE_H = 230;  // the window box-scaled by 2
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t FORM_FILE = 96337;

}  // namespace

TEST(GmHairStyleGolden, ProfessionThreeWithOneUse) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            FakeGmActionReset();
            FakeUiRegisterTextFilesOnce();
            FrameLoadFormFile(UiArtPath(FORM_FILE).path);
            g_fakeUi.playerSummary.appearance =
                CharCliAppearancePack(GM_HAIR_FIELD_FACE, 2) | CharCliAppearancePack(GM_HAIR_FIELD_HAIR_COLOR, 1) |
                CharCliAppearancePack(GM_HAIR_FIELD_HAIR_STYLE, 4) | CharCliAppearancePack(GM_HAIR_FIELD_PROFESSION, 3) |
                CharCliAppearancePack(GM_HAIR_FIELD_SIZE, 8);
            g_fakeGmAction.featuresLeft[GM_HAIR_FEATURE_STYLE] = 1;
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            // As the game view makes its dialog: the dialog class of its row without the pin.
            const uint32_t stylist = FrameCreate(parent, 0x20, 34, GmHairStyleProc, nullptr, u"HairStyle");
            FramePushClass(stylist, UiCtlDlgProc, 0x141 & ~UI_CTL_DLG_PIN);
            const MathVec2 off = {0.0f, 0.0f}, size = {(float)WINDOW_W, (float)WINDOW_H};
            FrameSetRect(stylist, &off, &size);
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::BoxScale(FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, WINDOW_W, WINDOW_H),
                                     WINDOW_W, WINDOW_H, 2);
            FrameDestroy(parent);
            GrTextureSetModificationBudget(true);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/GmHairStyle.png",
                              {3, 1, 64});
    });
}

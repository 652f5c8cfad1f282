// The skill capture dialog drawn by the real OpenGL ES 3 device headless at 256 x 256: two
// bosses and three offered skills in the skill list's icon view, one of them known (greyed),
// its art from the test archive and the clients below as knobs, against a
// checked-in picture (goldens/README.md says how it was made and what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "Game/Ui/Game/GmSkDlg.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkDlgReads.h"
#include "support/fakes/FakeSkImageReads.h"
#include "support/fakes/FakeSkListReads.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 256, PICTURE_H = 256;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t AGENT = 40;

}  // namespace

TEST(GmSkDlgGolden, CaptureOfferOfThreeSkills) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            // The test archive has no string files: the coded texts wait, and the picture shows
            // the dialog's art, buttons and icons.
            FrameTestWaitingTexts();
            FakeGmReset();
            FakeGmSkReset();
            FakeSkImageReset();
            FakeSkListReset();
            FakeSkDlgReset();
            g_fakeUiPrefs = {};
            g_fakeUiPrefs.values[GM_CTL_SKILL_LIST_PREF_VIEW] = GM_CTL_SKILL_LIST_VIEW_LARGE;
            g_fakeSkImage.controlled = AGENT;
            g_fakeSkList.controlled = AGENT;
            g_fakeSkDlg.controlled = AGENT;
            g_fakeSkDlg.playerPrimary = 1;
            // {type, elite, profession, combo, target bits, weapon bits}
            g_fakeSkImage.skills[1] = IGmCtlSkImage::SkillInfo{1, 0, 1, 0, 0, 0};
            g_fakeSkImage.skills[2] = IGmCtlSkImage::SkillInfo{8, 0, 2, 0, 0, 0};
            g_fakeSkImage.skills[4] = IGmCtlSkImage::SkillInfo{4, 1, 4, 0, 0, 0};
            g_fakeSkDlg.known = {2};
            const uint32_t bosses[2] = {50, 51}, skills[3] = {1, 2, 4};
            const GmSkCaptureCreate offer = {2, bosses, 3, skills};
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t dialog = FrameCreate(parent, 0, 63, GmSkCaptureProc, (void*)&offer, u"DlgSkillCapture");
            MathVec2 offset = {0, 0}, size = {(float)PICTURE_W, (float)PICTURE_H};
            FrameSetRect(dialog, &offset, &size);
            FrameLayoutRun();
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
        }
        // Block-compressed art sampled with another rounding on another Mesa or CPU path.
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/SkillCapture.png",
                              {3, 1, 64});
    });
}

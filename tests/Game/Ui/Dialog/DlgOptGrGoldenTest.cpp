// The graphics options page drawn by the real OpenGL ES 3 device headless, its art from the
// test archive, against a checked-in image (goldens/ holds it and how it was made): the
// label and drop-list rows, the DPI box, the quality slider between its two labels and the
// advanced panel's lists, gamma slider, check boxes and button below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Dialog/DlgOptGr.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeOptNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

// Drawn at 1024 x 768, where the page has the room it is laid out for, and box-scaled to the
// size a screen's golden may have.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768, GOLDEN_W = 512, GOLDEN_H = 384;

}  // namespace

// The golden image and how it was made: tests/Game/Ui/goldens/README.md.
TEST(DlgOptGrGolden, TheGraphicsPage) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            UiGolden::LoadTextsAndForms();
            g_fakeUi.serverFeatures = {FEATURE_ADVANCED_POST_PROCESSING, FEATURE_HD_UI};
            g_fakeOpt.postProcRunning = true;
            const uint32_t parent = UiGolden::CreateScreen(h);
            MathVec2 off = {0.0f, 0.0f}, size;
            FrameGetScreenSize(&size);
            const uint32_t page = FrameCreate(parent, 0x80, 1, DlgOptGrProc, nullptr, nullptr);
            FrameSetRect(page, &off, &size);
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::BoxScale(Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H, 2);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, GOLDEN_W, GOLDEN_H, std::string(TV_GOLDEN_DIR) + "/OptionsGraphics.png", {3, 1, 64});
    });
}

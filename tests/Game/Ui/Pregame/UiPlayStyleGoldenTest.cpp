// The play-style page drawn by the real OpenGL ES 3 device headless, its art from the test
// archive, against a checked-in image (goldens/ holds it and how it was made): the panel,
// the two cards flown in on the carousel's path with the first one selected (grown, with
// its glow), the title and the two buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/UiScreens.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

// The whole screen is the picture (within the size a screen's golden may have).
constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384;

}  // namespace

// The golden image and how it was made: tests/Game/Ui/goldens/README.md.
TEST(UiPlayStyleGolden, TwoCardsFlownIn) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            UiGolden::LoadTextsAndForms();  // the interface's form file, as the root reads it
            const uint32_t parent = UiGolden::CreateScreen(h);
            MathVec2 off = {0.0f, 0.0f}, size;
            FrameGetScreenSize(&size);  // in frame units
            const uint32_t page = FrameCreate(parent, 0x80, 2, UiPlayStyleProc, nullptr, nullptr);
            FrameSetRect(page, &off, &size);
            // The cards fly in over half a second and settle; the art is read to the end.
            for (int i = 0; i < 90; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            FrameDestroy(parent);
        }
        // Rounding in another Mesa or CPU path; texel and triangle edges rounded the other way.
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/PlayStyle.png", {3, 1, 64});
    });
}

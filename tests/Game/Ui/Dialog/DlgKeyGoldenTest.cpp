// The key-binding page drawn by the real OpenGL ES 3 device headless, its art from the test
// archive, against a checked-in image (goldens/README.md): the action list's panel on the
// left, the capture field, the bound-keys list's panel and the four buttons on the right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Dialog/DlgKey.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

// Drawn at 1024 x 768 and box-scaled, as the graphics page.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768, GOLDEN_W = 512, GOLDEN_H = 384;

}  // namespace

TEST(DlgKeyGolden, TheKeyBindingPage) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            UiGolden::LoadTextsAndForms();
            const uint32_t* defaults = ConstKeyGetDefaultBindings();
            g_fakeUiPrefs.keys.assign(defaults, defaults + KEYS);
            const uint32_t parent = UiGolden::CreateScreen(h);
            MathVec2 off = {0.0f, 0.0f}, size;
            FrameGetScreenSize(&size);
            const uint32_t page = FrameCreate(parent, 0x80, 3, DlgKeyProc, nullptr, nullptr);
            FrameSetRect(page, &off, &size);
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::BoxScale(Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H, 2);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, GOLDEN_W, GOLDEN_H, std::string(TV_GOLDEN_DIR) + "/OptionsKeys.png", {3, 1, 64});
    });
}

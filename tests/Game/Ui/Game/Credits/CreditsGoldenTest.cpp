// The credits window drawn by the real OpenGL ES 3 device headless, as the game view opens it
// (the game dialog class, 300 x 300), its art, fonts and texts from the test archive (the
// English string files of language 16), against a checked-in image (goldens/README.md says
// what it shows): the first chapter shown by the window's chapter message, its name in the
// drop list and its first credits blocks in the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/Credits/Credits.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;  // one frame unit a pixel
constexpr uint32_t WINDOW_W = 300, WINDOW_H = 300;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t GOLDEN_LANGUAGE = 16;
constexpr uint32_t WINDOW_STYLE = 0x1020, WINDOW_CODE = 3, WINDOW_CLASS = 345;  // as the game view makes it
constexpr uint32_t CHAPTER = 1;  // the chapter whose credits the test archive has

}  // namespace

TEST(CreditsGolden, TheWindowShowingTheFirstChapter) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t window = FrameCreate(parent, WINDOW_STYLE, WINDOW_CODE, CreditsProc, nullptr, nullptr);
            FramePushClass(window, UiCtlDlgProc, WINDOW_CLASS);
            const MathVec2 at = {0.0f, 0.0f}, size = {(float)WINDOW_W, (float)WINDOW_H};
            FrameSetRect(window, &at, &size);
            FrameSendMsg(window, CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)CHAPTER, nullptr);
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, WINDOW_W, WINDOW_H);
            FrameDestroy(parent);
            GrTextureSetModificationBudget(true);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, WINDOW_W, WINDOW_H, std::string(TV_GOLDEN_DIR) + "/CreditsWindow.png", {3, 1, 64});
    });
}

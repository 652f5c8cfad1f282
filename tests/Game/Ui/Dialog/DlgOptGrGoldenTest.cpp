// Options pages drawn by the real OpenGL ES 3 device headless, their art from the test
// archive, against checked-in images (goldens/README.md holds them and how they were made):
// the graphics page with its advanced panel, and the key-binding page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Dialog/DlgKey.h"
#include "Game/Ui/Dialog/DlgOptGr.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeOptNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

// Drawn at 1024 x 768, where a page has the room it is laid out for, and box-scaled to the
// size a screen's golden may have.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768, GOLDEN_W = 512, GOLDEN_H = 384;
constexpr uint32_t GOLDEN_LANGUAGE = 16;

// The page filling the screen over the backdrop, after 30 frames with its art read.
std::vector<uint32_t> PagePicture(FrameProc proc, const std::function<void()>& before) {
    std::vector<uint32_t> image;
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
    UiGolden::LoadTextsAndForms();
    before();
    const uint32_t parent = UiGolden::CreateScreen(h);
    MathVec2 off = {0.0f, 0.0f}, size;
    FrameGetScreenSize(&size);
    const uint32_t page = FrameCreate(parent, 0x80, 1, proc, nullptr, nullptr);
    FrameSetRect(page, &off, &size);
    for (int i = 0; i < 30; ++i) {
        h.Run(16);
        if (i % 10 == 0) GrTextureTestFinishFiles();
    }
    image = Golden::BoxScale(Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H, 2);
    FrameDestroy(parent);
    return image;
}

void ExpectPage(const std::vector<uint32_t>& image, const char* name) {
    Golden::ExpectMatches(image, GOLDEN_W, GOLDEN_H, std::string(TV_GOLDEN_DIR) + "/" + name, {3, 1, 64});
}

}  // namespace

TEST(DlgOptGrGolden, TheGraphicsPage) {
    EXPECT_IN_CHILD({
        const std::vector<uint32_t> image = PagePicture(DlgOptGrProc, [] {
            g_fakeUi.serverFeatures = {FEATURE_ADVANCED_POST_PROCESSING, FEATURE_HD_UI};
            g_fakeOpt.postProcRunning = true;
        });
        ExpectPage(image, "OptionsGraphics.png");
    });
}

// The action names, labels and buttons are the test archive's English string files (language
// 16), so the list's rows, sorted by their names, and the first action's bound keys show.
TEST(DlgKeyGolden, TheKeyBindingPage) {
    EXPECT_IN_CHILD({
        const std::vector<uint32_t> image = PagePicture(DlgKeyProc, [] {
            const uint32_t* defaults = ConstKeyGetDefaultBindings();
            g_fakeUiPrefs.keys.assign(defaults, defaults + KEYS);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
        });
        ExpectPage(image, "OptionsKeys.png");
    });
}

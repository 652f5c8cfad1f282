// The options window on its general page drawn by the real OpenGL ES 3 device headless, its
// art from the test archive, against a checked-in image (goldens/ holds it and how it was
// made): the header line, the tabs with the general one chosen, the page's lists, sliders
// and check boxes in the scrolling view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Dialog/DlgOptions.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 256, SCREEN_H = 256;

}  // namespace

namespace {

// The window over the whole screen but a 4-unit border, drawn until its art is read.
std::vector<uint32_t> DrawOptions(uint32_t style) {
    std::vector<uint32_t> image;
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
    UiGolden::LoadTextsAndForms();
    const uint32_t parent = UiGolden::CreateScreen(h);
    MathVec2 screen;
    FrameGetScreenSize(&screen);  // in frame units
    const MathVec2 off = {4.0f, 4.0f}, size = {screen.x - 8.0f, screen.y - 8.0f};
    const uint32_t window = FrameCreate(parent, style, 0, DlgOptionsProc, nullptr, u"Options");
    FrameSetRect(window, &off, &size);
    for (int i = 0; i < 20; ++i) {
        h.Run(16);
        if (i % 5 == 0) GrTextureTestFinishFiles();
    }
    image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
    FrameDestroy(parent);
    return image;
}

}  // namespace

// The customisation page with no game view to answer its query: the header, the two texts,
// the defaults and undo buttons (both disabled) and the empty window list on its panel.
TEST(DlgOptionsGolden, CustomisationPage) {
    EXPECT_IN_CHILD({
        g_fakeUiPrefs = {};
        const std::vector<uint32_t> image = DrawOptions(DLG_OPTIONS_STYLE_CUSTOMIZE);
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/OptionsCustomize.png", {3, 1, 64});
    });
}

// The golden image and how it was made: tests/Game/Ui/goldens/README.md.
TEST(DlgOptionsGolden, GeneralPage) {
    EXPECT_IN_CHILD({
        g_fakeUiPrefs = {};
        g_fakeUiPrefs.flags[107] = 1;  // a few boxes checked, the others not
        g_fakeUiPrefs.flags[59] = 1;
        g_fakeUiPrefs.values[PREF_VALUE_CAMERA_FOV] = 75;
        const std::vector<uint32_t> image = DrawOptions(0);
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/OptionsGeneral.png", {3, 1, 64});
    });
}

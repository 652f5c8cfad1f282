// The character select screen drawn by the real OpenGL ES 3 device headless, its art and form
// from the test archive, against a checked-in image (goldens/ holds it and how it was made):
// an account of two characters, the current one selected, so its info panel is up, their two
// cards (plain pictures) on the selector's strip, and the screen's buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384;
constexpr uint32_t RENDER_TARGET_CAPS = 0x100000;

NetCharacterEntry Character(const char16_t* name, uint32_t chapter, uint32_t level) {
    NetCharacterEntry e = {};
    StrCopy(e.name, name, NET_CHARACTER_NAME_CHARS);
    CharSummary s = {};
    s.slot[CHAR_SUMMARY_CHAPTER] = chapter;
    s.slot[CHAR_SUMMARY_LEVEL] = level;
    Array<uint8_t> bytes;
    CharSummaryEncode(s, &bytes);
    e.summaryBytes = bytes.Count();
    memcpy(e.summary, bytes.Ptr(), bytes.Count());
    return e;
}

}  // namespace

// The golden image and how it was made: tests/Game/Ui/goldens/README.md.
TEST(UiChSelectGolden, TwoCardsAndTheInfoPanel) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            UiGolden::LoadTextsAndForms();
            g_fakeUi.characters = {Character(u"Ann Lee", 1, 12), Character(u"Bob Moss", 2, 20)};
            g_fakeUi.currentCharacter = u"Ann Lee";
            HGrDevice device = h.Device();
            // The cards keep their plain picture: the screen is pictured, not the figures the
            // selector renders into its targets (their own golden is the selector card's).
            const uint32_t mode = GrDeviceGetMode(device);
            GrDeviceSetModeMetric(device, mode, GR_METRIC_CAPS,
                                  GrDeviceGetMetric(device, GR_METRIC_CAPS) & ~RENDER_TARGET_CAPS);
            const uint32_t parent = UiGolden::CreateScreen(h);
            const uint32_t screen = FrameCreate(parent, FRAME_STYLE_FILL, 1, UiChSelect, nullptr, nullptr);
            MathVec2 off = {0.0f, 0.0f}, size;
            FrameGetScreenSize(&size);
            FrameSetRect(screen, &off, &size);
            // The screen and the panel fade in, the cards fly in and settle; the art is read.
            for (int i = 0; i < 90; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = Golden::ReadBack(device, SCREEN_W, SCREEN_H);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/CharSelect.png", {3, 1, 64});
    });
}

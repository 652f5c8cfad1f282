// The proximity list of two rows drawn by the real OpenGL ES 3 device headless at 256 x 80,
// its art, fonts and English texts from the test archive and the agents as knobs, against a
// checked-in picture (goldens/README.md says how it was made and what it shows).
#include "Game/Ui/Game/GmProximityInteraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 256, PICTURE_H = 80;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t GOLDEN_LANGUAGE = 16;
constexpr uint32_t KEY_REMAP_ENTRIES = 117;
constexpr uint32_t PHYSICAL_KEY_1 = 49;
constexpr uint32_t CHARACTER = 11, GADGET = 12;

}  // namespace

// A character to talk to (highlighted: the glyph of the key that acts on it at its left) above
// a gadget to open, each with its picture, its name and the row's background art.
TEST(GmProximityGolden, TwoRowsWithNamesAndTheKeyGlyph) {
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
            g_fakeGmView = {};
            g_fakeGmView.agentName = TextCodeFormat(8, TEXT_PARAM_STR1, u"Tamsin", TEXT_PARAM_END);
            FakeGmActionReset();
            g_fakeGmAction.agents[CHARACTER].type = 219;
            g_fakeGmAction.agents[CHARACTER].allegiance = 6;
            g_fakeGmAction.agents[GADGET].type = 512;
            // The key 1 acts on the highlighted row.
            uint32_t remap[KEY_REMAP_ENTRIES];
            FrameKeyGetRemapTable(KEY_REMAP_ENTRIES, remap);
            remap[PHYSICAL_KEY_1] = GM_PROXIMITY_KEY_ACTIVATE;
            FrameKeySetRemapTable(KEY_REMAP_ENTRIES, remap);
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t list = FrameCreate(parent, 0, 102, GmProximityListProc, nullptr, u"ProximityInteractions");
            const MathVec2 at = {0.0f, 0.0f}, size = {(float)PICTURE_W, (float)PICTURE_H};
            FrameSetRect(list, &at, &size);
            GmProximityEntry rows[] = {{CHARACTER, 2}, {GADGET, 5}};
            for (GmProximityEntry& row : rows) FrameBroadcastMsg(GM_PROXIMITY_MSG_ADD, &row, nullptr);
            FrameLayoutRun();
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
            GrTextureSetModificationBudget(true);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/ProximityList.png",
                              {3, 1, 64});
    });
}

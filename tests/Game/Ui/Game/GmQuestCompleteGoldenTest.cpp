// The completion display on the real OpenGL ES 3 device, headless, its model, art, fonts and
// English texts from the test archive, against a checked-in image (goldens/README.md says how
// it was made): a hard-mode mission's medal, its model at the middle of the screen, the notes
// above the bottom and the one simple reward below the top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Model/Model.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Game/GmQuestComplete.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeQuestCompleteReads.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr float STEP_SECONDS = 0.016f;
constexpr uint32_t GOLDEN_LANGUAGE = 16;
constexpr uint32_t TEXT_NOTES = 1906;  // the archive's English notes (ui/strings/lang16_001.txt)
constexpr uint32_t REGION = 5, MEDAL = 1, REWARD_SIMPLE = 4, REWARD = 250;

}  // namespace

TEST(GmQuestCompleteGolden, AHardModeMedalWithNotesAndAReward) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            g_fakeQuestComplete = {};
            g_fakeQuestComplete.region = REGION;
            g_fakeQuestComplete.hardMode = true;
            const uint32_t view = FrameGolden::ScreenParent(h, BACKDROP, [] { ModelFrameUpdate(STEP_SECONDS); });
            const uint32_t display =
                FrameCreate(view, GM_QUEST_COMPLETE_STYLE, 8, GmQuestCompleteProc, nullptr, nullptr);
            FrameGolden::FillScreen(display);
            const uint32_t rows[8] = {REWARD_SIMPLE, REWARD, 0, 0, 0, 0, 0, 0};
            CharCliNoteEvents note = {TextCode(TEXT_NOTES), 1, rows, MEDAL};
            FrameSendMsg(display, UI_MSG_QUEST_COMPLETE_MISSION_MEDAL, &note, nullptr);
            // The notes and the reward fade in over a second; the picture is of them shown.
            for (int i = 0; i < 90; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            size_t drawn = 0;
            for (uint32_t argb : image) drawn += argb != BACKDROP;
            EXPECT_GT(drawn, 2000u);  // the model and both boxes stand over the backdrop
            FrameDestroy(view);
            ModelReleaseUnused();
            g_fakeQuestComplete = {};
            GrTextureSetModificationBudget(true);
        }
        // Glyph and model edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/QuestComplete.png", {3, 1, 64});
    });
}

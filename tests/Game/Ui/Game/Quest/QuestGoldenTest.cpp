// The quest log drawn by the real OpenGL ES 3 device headless, its form, fonts, art and English
// texts from the test archive, against a checked-in image (goldens/README.md says how it was
// made): one group of two quests, the active one selected with its mission heading, its
// description and three steps, one of them done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Quest/QuestLog.h"
#include "Game/Ui/Game/Quest/QuestTypes.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeQuestReads.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;  // one frame unit a pixel
constexpr uint32_t LOG_W = 400, LOG_H = 400;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t FORM_FILE = 96337;
constexpr uint32_t GOLDEN_LANGUAGE = 16;
// The archive's English texts of the picture (tools/content/data/ui/strings/lang16_001.txt).
constexpr uint32_t TEXT_GROUP = 1900, TEXT_LANTERN = 1901, TEXT_SUPPLIES = 1902, TEXT_DESCRIPTION = 1903,
                   TEXT_STEPS = 1904, TEXT_MISSION = 1905;
constexpr uint32_t MISSION = 12;

}  // namespace

TEST(QuestGolden, AGroupWithTheActiveQuestSelectedAndItsSteps) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            // The archive's string files of language 16, which nothing else registers; nothing
            // downloads here.
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            FrameLoadFormFile(UiArtPath(FORM_FILE).path);
            FakeQuestReset();
            for (uint32_t id : {4u, 5u}) {
                FakeQuest& q = g_fakeQuest.quests[id];
                q.groupText = TextCode(TEXT_GROUP);
                q.name = TextCode(id == 4 ? TEXT_LANTERN : TEXT_SUPPLIES);
                q.flags = QUEST_FLAG_DESC_FILLED;
            }
            g_fakeQuest.quests[4].description = TextCode(TEXT_DESCRIPTION);
            g_fakeQuest.quests[4].steps = TextCode(TEXT_STEPS);
            g_fakeQuest.quests[4].mission = MISSION;
            g_fakeQuest.missionNames[MISSION] = TEXT_MISSION;
            g_fakeQuest.hasActive = true;
            g_fakeQuest.activeId = 4;
            g_fakeQuest.activeMarker = true;
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t log = FrameCreate(parent, 0, 59, ::Quest, nullptr, u"Quest");
            const MathVec2 at = {0.0f, 0.0f}, size = {(float)LOG_W, (float)LOG_H};
            FrameSetRect(log, &at, &size);
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, LOG_W, LOG_H);
            FrameDestroy(parent);
            FakeQuestReset();
            GrTextureSetModificationBudget(true);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, LOG_W, LOG_H, std::string(TV_GOLDEN_DIR) + "/QuestLog.png", {3, 1, 64});
    });
}

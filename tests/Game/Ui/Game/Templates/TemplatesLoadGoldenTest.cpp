// The skill template load window drawn by the real OpenGL ES 3 device headless: a folder, a
// template of the target's profession (selected, its summary on the right) and one of another
// profession, greyed. The store and the clients are the template windows' knobs
// (support/fakes/FakeTemplatesReads.h); the texts are the test archive's English string files
// (goldens/README.md says what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Game/Templates/TemplatesLoad.h"
#include "Game/Ui/Game/Templates/TemplatesTestKit.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t WINDOW_W = 520, WINDOW_H = 400;
constexpr uint32_t PICTURE_W = 260, PICTURE_H = 200;  // the window box-scaled by 2
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t GOLDEN_LANGUAGE = 16;

}  // namespace

TEST(TemplatesLoadGolden, FolderGreyedTemplateAndSummary) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            g_fakeUi = {};
            FakeUiRegisterTextFilesOnce();
            // The picture's English texts are the test archive's string files of language 16,
            // which nothing else registers.
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            TemplatesKitStart();
            TemplatesKitFolder(2, ACCOUNT_TEMPLATE_TYPE_SKILL, u"Runs");
            AccountTemplateDataSkill runner = TemplatesKitBuild(1);
            runner.profSecondary = 2;
            runner.attribCount = 2;
            runner.attrib[0] = 17;
            runner.attribValue[0] = 12;
            runner.attrib[1] = 18;
            runner.attribValue[1] = 9;
            TemplatesKitStore(11, ACCOUNT_TEMPLATE_TYPE_SKILL, u"", u"Runner", runner);
            TemplatesKitSkill(12, u"", u"Other", 4);
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t param[2] = {ACCOUNT_TEMPLATE_TYPE_SKILL, TEMPLATES_KIT_OWN};
            const uint32_t window = FrameCreate(parent, 0, 9, TemplatesLoadProc, (void*)param, nullptr);
            const MathVec2 off = {0.0f, 0.0f}, size = {(float)WINDOW_W, (float)WINDOW_H};
            FrameSetRect(window, &off, &size);
            TemplatesListSelection s = {11, 1};
            FrameSendMsg(FrameGetChild(window, TEMPLATES_LOAD_CHILD_LIST), TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::BoxScale(FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, WINDOW_W, WINDOW_H),
                                     WINDOW_W, WINDOW_H, 2);
            FrameDestroy(parent);
            GrTextureSetModificationBudget(true);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/TemplatesLoad.png",
                              {3, 1, 64});
    });
}

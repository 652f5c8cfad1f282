// The help guide window drawn by the real OpenGL ES 3 device headless, the art and forms
// from the test archive and the clients below as knobs, against a checked-in picture
// (goldens/README.md says what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Services/Url.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Game/GmHelpGuide.h"
#include "Game/Ui/Game/GmHelpGuideWindow.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeHelpGuideReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 320, PICTURE_H = 400;
constexpr uint32_t BACKDROP = 0xFF283040;

void Label(uint32_t button, const std::u16string& text) {
    CtlTextBtnSetTextRange(button, text.c_str(), (uint32_t)text.size());
}

// The test archive has no string files: literal stand-ins for the coded texts.
void StandIns(uint32_t guide) {
    const uint32_t page = CtlViewGetPage(FrameGetChild(guide, GM_HELP_GUIDE_CHILD_VIEW));
    CtlTextSetText(FrameGetChild(page, GM_HELP_GUIDE_PAGE_CHILD_GENERAL_TITLE), u"Help");
    CtlTextSetText(FrameGetChild(page, GM_HELP_GUIDE_PAGE_CHILD_GROUPS_TITLE), u"Look up");
    const uint32_t general =
        CtlFrameListGetItemFrameId(FrameGetChild(page, GM_HELP_GUIDE_PAGE_CHILD_GENERAL), HELP_ENTRY_GROUP_GENERAL);
    const uint32_t list = FrameGetChild(general, HELP_ENTRY_GROUP_CHILD_LIST);
    uint32_t frame = 0, code = 0, n = 0;
    CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    while (frame) {
        Label(FrameGetChild(frame, 0), u"General link " + std::u16string(1, (char16_t)(u'1' + n++)));
        const uint32_t after = code;
        frame = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, after, &frame, &code);
    }
    CtlBtnSetLiteralText(FrameGetChild(guide, GM_HELP_GUIDE_CHILD_SEARCH_BUTTON), u"Search");
}

}  // namespace

// The guide of a player with no quests, guilds, missions, skills or professions to look up:
// the two titles, the five general links, the separator and the search row along the bottom.
TEST(GmHelpGuideGolden, GeneralLinksAndSearchRow) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            g_fakeHelpGuide = {};
            FakeUiRegisterTextFilesOnce();
            UrlSetLanguage(0);
            HelpGuideCreate();
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t guide = FrameCreate(parent, 0, 1, GmHelpGuideDlgProc, nullptr, u"HelpGuide");
            const MathVec2 at = {0.0f, 0.0f}, size = {(float)PICTURE_W, (float)PICTURE_H};
            FrameSetRect(guide, &at, &size);
            h.Run(16);
            StandIns(guide);
            for (int i = 0; i < 10; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
            HelpGuideDestroy();
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/HelpGuide.png", {3, 1, 64});
    });
}

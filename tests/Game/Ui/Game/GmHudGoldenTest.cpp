// The cinematic dressing drawn by the real OpenGL ES 3 device headless, fonts and forms from
// the test archive, against a checked-in image (goldens/README.md says how it was made): the
// bars, the skip button, the skip count in the bottom bar, a caption in the top bar and a
// subtitle label in the middle, over a slate backdrop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCinematicEffects.h"
#include "Game/Ui/Game/GmLabel.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmNeighbours.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384;
constexpr uint32_t FORM_FILE = 96337;
constexpr uint32_t BACKDROP = 0xFF283040;

}  // namespace

TEST(GmHudGolden, CinematicBarsCaptionSkipCountAndLabel) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FakeGmReset();
            FrameTestWaitingTexts();
            FrameLoadFormFile(UiArtPath(FORM_FILE).path);
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t frame = FrameCreate(parent, FRAME_STYLE_FILL, 1, GmCinematicEffectsProc, nullptr, nullptr);
            FrameBroadcastMsg(CI_CLI_MSG_BEGIN, (void*)uintptr_t(1), nullptr);
            CiCliSkipCountMsg count = {2, 5};
            FrameBroadcastMsg(CI_CLI_MSG_SKIP_COUNT, &count, nullptr);
            CiCliCaptionMsg caption = {TextCode(600), 60000};
            FrameBroadcastMsg(CI_CLI_MSG_CAPTION, &caption, nullptr);
            CiCliTitleCardMsg title = {TextCode(500), TextCode(501), 60000};
            FrameBroadcastMsg(CI_CLI_MSG_TITLE_CARD, &title, nullptr);
            // The test archive has no string files: literal stand-ins of the texts.
            FrameSendMsg(FrameGetChild(frame, GM_CINE_CHILD_BUTTON_SKIP), CTL_BTN_MSG_SET_TEXT, (void*)u"Skip", nullptr);
            CtlTextSetText(FrameGetChild(frame, GM_CINE_CHILD_TEXT_SKIP_COUNT), u"2 of 5 players want to skip");
            CtlTextMlSetPlainText(FrameGetChild(frame, GM_CINE_CHILD_CAPTION), u"Ann: <b>the gate</b> holds!");
            const uint32_t label = FrameGetChild(frame, GM_CINE_CHILD_SUBTITLE);
            CtlTextSetText(FrameGetChild(label, GM_LABEL_CHILD_TITLE), u"The Shiverpeaks");
            CtlTextSetText(FrameGetChild(label, GM_LABEL_CHILD_SUBTITLE), u"Explorable area");
            // The title fades in over 2 s, the subtitle a second later: 4 s of frames.
            for (int i = 0; i < 250; ++i) {
                h.Run(16);
                if (i % 25 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            FrameDestroy(parent);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/CinematicEffects.png",
                              {3, 1, 64});
    });
}

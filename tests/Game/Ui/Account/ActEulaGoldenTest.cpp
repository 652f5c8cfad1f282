// The user agreement dialog drawn by the real OpenGL ES 3 device headless, with its form, art
// and English agreement from the test archive (the title and button captions come from string
// files the archive does not hold, so they stay empty), against a checked-in image (goldens/ holds it
// and how it was made).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Account/ActEula.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

// The event recorder's switch around password entry: nothing records the scene.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

// At this size a frame unit is one pixel.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t IMAGE_W = 256, IMAGE_H = 256;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t FORMS_FILE = 96337;
constexpr uint32_t DIALOG_FLAGS = 292;  // the login frame's flags for this dialog

}  // namespace

// The golden image and how it was made: goldens/README.md.
TEST(ActEulaGolden, AgreementDialog) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            HGrDevice device = h.Device();
            h.Frames().On(0, FRAME_MSG_PREPARE, [device](const FrameMsgHdr*, void*, void*) {
                GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKDROP);
            });
            FrameLoadFormFile(CTestArchive::Path(FORMS_FILE).c_str());
            // The string files of English, as the interface registers them; none is in the
            // archive and none is downloaded.
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(0, CONST_TEXT_FILES, ConstTextGetFileIds(0));
            TextSetLanguage(0);
            uint32_t panel = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
            const MathVec2 panelAt = {0, 0}, panelSize = {IMAGE_W, IMAGE_H};
            FrameSetRect(panel, &panelAt, &panelSize);
            FrameSubscribeMsg(panel, FRAME_MSG_PREPARE);
            uint32_t dialog = FrameCreate(panel, 0, 10, ActDlgEulaProc, (void*)(uintptr_t)0, u"Eula");
            FramePushClass(dialog, UiCtlDlgProc, DIALOG_FLAGS);
            const MathVec2 at = {8, 8}, size = {240, 240};
            FrameSetRect(dialog, &at, &size);
            for (int i = 0; i < 6; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(device, SCREEN_W, SCREEN_H, IMAGE_W, IMAGE_H);
            FrameDestroy(panel);
        }
        // Rounding in another Mesa or CPU path; glyph and texel edges rounded the other way.
        Golden::ExpectMatches(image, IMAGE_W, IMAGE_H, std::string(TV_GOLDEN_DIR) + "/ActDlgEula.png", {3, 1, 64});
    });
}

// A hint drawn by the real OpenGL ES 3 device headless: its picture, an image file of the
// test archive, beside two lines of text on the hint panel, against a checked-in picture
// (goldens/README.md says how it was made and what it shows).
#include "Game/Ui/Game/GmHint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/UiFrameQueue.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkImageReads.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t PICTURE_FILE = 0x60001;  // a skill icon of the fixtures, as a plain image file

}  // namespace

TEST(GmHintGolden, PictureAndTwoLines) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FakeGmReset();
            FakeGmSkReset();
            FakeSkImageReset();
            FrameTestWaitingTexts();
            const std::u16string coded = TextCode(1234);
            const CharCliNoteHint record = {1, coded.c_str(), nullptr, nullptr, PICTURE_FILE, 0, 0, 15000, 0};
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t hint = FrameCreate(parent, 0x300, record.hintId, GmHintProc, (void*)&record, nullptr);
            const MathVec2 at = {0.0f, 0.0f}, size = {320.0f, 128.0f};
            FrameSetRect(hint, &at, &size);
            // The test archive has no string files: a literal stand-in of the text.
            CtlTextMlSetPlainText(FrameGetChild(hint, GM_HINT_CHILD_TEXT),
                                  u"Press the key of a skill to use it on your target.");
            FrameSendMsg(hint, UI_FRAME_QUEUE_MSG_ACTIVATED, nullptr, nullptr);
            for (int i = 0; i < 90; ++i) {  // past the one second of the fade-in
                h.Run(16);
                if (i % 15 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, 320, 128);
            FrameDestroy(parent);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, 320, 128, std::string(TV_GOLDEN_DIR) + "/Hint.png", {3, 1, 64});
    });
}

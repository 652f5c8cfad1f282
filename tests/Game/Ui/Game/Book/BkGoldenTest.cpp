// The page-turning book half way through a turn, drawn by the real OpenGL ES 3 device headless
// with the test archive's book art, against a checked-in image (goldens/README.md says how it
// was made): the contents spread below, the turning sheet's two narrowed halves and the
// shadows along its fold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Book/BkMain.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeBookReads.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 672, PICTURE_H = 480;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t BOOK = 100, PAGE_ITEM = 200;

void Mouse(uint32_t body, uint32_t msg, float x, float y) {
    FrameMouseMsg m = {};
    m.button = FRAME_BUTTON_LEFT;
    m.x = x;
    m.y = y;
    m.over = 1;
    m.buttonState = 1u << FRAME_BUTTON_LEFT;
    IFrame::FrameSendRecord(IFrame::FrameFromId(body), msg, &m, nullptr);
}

}  // namespace

TEST(BkGolden, PageTurningBookMidTurn) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FrameTestWaitingTexts();
            // The authored table's page-turning book (row 1), its first page (with a picture) in.
            g_fakeBook = {};
            g_fakeBook.books = {{BOOK, 1}};
            g_fakeBook.kinds = {{BOOK, 0}, {PAGE_ITEM, 1}};
            g_fakeBook.masks = {{BOOK, 0x1}};
            g_fakeBook.inventory = {PAGE_ITEM};
            g_fakeUi.map = MISSION_MAP_OUTPOST;

            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t window = FrameCreate(parent, BK_VIEW_STYLE, BK_VIEW_CHILD_BOOK, BkMainProc, nullptr, u"Book");
            const MathVec2 at = {80.0f, 14.0f}, size = {512.0f, 450.0f};
            FrameSetRect(window, &at, &size);
            const uint32_t words[2] = {BOOK, 0};
            FrameSendMsg(window, BK_MSG_OPEN, (void*)words, nullptr);
            h.Run(16);
            // A drag from the right half of the contents toward the spine: the fold follows the
            // pointer to x 300 and stays there while the button is held.
            const uint32_t body = FrameGetChild(window, BK_CHILD_BODY);
            Mouse(body, FRAME_MSG_MOUSE_DOWN, 420, 225);
            Mouse(body, FRAME_MSG_MOUSE_MOVE, 300, 225);
            for (int i = 0; i < 90; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/BookMidTurn.png", {3, 1, 64});
    });
}

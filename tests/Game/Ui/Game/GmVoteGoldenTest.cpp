// The vote dialog drawn by the real OpenGL ES 3 device headless, in the game dialog class as
// the game view opens it, at the size it measures and where the class places it, its art, fonts and texts from the test
// archive (the English string files of language 16), against a checked-in image
// (goldens/README.md says what it shows): opened from the chat (the leech reason disabled)
// about a player, with the stored reason's button checked and its description below.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/GmVote.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;  // one frame unit a pixel
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t GOLDEN_LANGUAGE = 16;
constexpr uint32_t VOTE_STYLE = 0x30, VOTE_CODE = 76, VOTE_CLASS = 0;  // the game view's row
constexpr uint32_t STORED_REASON = 4;  // button 2

}  // namespace

TEST(GmVoteGolden, FromTheChatWithTheStoredReasonChosen) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        uint32_t width = 0, height = 0;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            g_fakeUiPrefs.values[GM_VOTE_PREF] = STORED_REASON;
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const GmVoteCreate create = {0, u"Ana Vey"};
            const uint32_t vote = FrameCreate(parent, VOTE_STYLE, VOTE_CODE, GmVoteProc, (void*)&create, u"Vote");
            FramePushClass(vote, UiCtlDlgProc, VOTE_CLASS);
            // Its texts arrive over the first frames; then it takes the size it asks for, whole
            // and even so the picture halves evenly.
            for (int i = 0; i < 10; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            MathVec2 natural;
            FrameGetNaturalSize(&natural, vote);
            width = 2 * (uint32_t)std::ceil(natural.x / 2);
            height = 2 * (uint32_t)std::ceil(natural.y / 2);
            ASSERT_LE(width, SCREEN_W);
            ASSERT_LE(height, SCREEN_H);
            const MathVec2 at = {0.0f, 0.0f}, size = {(float)width, (float)height};
            FrameSetRect(vote, &at, &size);
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            // Where the dialog class put it: the picture is its rectangle (frame y grows upward,
            // the read-back's rows run from the top).
            const MathRect rect = IFrame::FrameFromId(vote)->rect.m_outer;
            EXPECT_FLOAT_EQ(rect.x1 - rect.x0, (float)width);
            EXPECT_FLOAT_EQ(rect.y1 - rect.y0, (float)height);
            const std::vector<uint32_t> screen = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            std::vector<uint32_t> dialog;
            const uint32_t left = (uint32_t)rect.x0, top = SCREEN_H - (uint32_t)rect.y1;
            for (uint32_t y = top; y < top + height; ++y)
                dialog.insert(dialog.end(), screen.begin() + y * SCREEN_W + left, screen.begin() + y * SCREEN_W + left + width);
            image = Golden::BoxScale(dialog, width, height, 2);
            FrameDestroy(parent);
            GrTextureSetModificationBudget(true);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, width / 2, height / 2, std::string(TV_GOLDEN_DIR) + "/GmVote.png", {3, 1, 64});
    });
}

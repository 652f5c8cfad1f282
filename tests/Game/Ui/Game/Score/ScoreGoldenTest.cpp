// The score history graph drawn by the real OpenGL ES 3 device headless, its label font from
// the test archive, against a checked-in image (goldens/README.md says how it was made): two
// teams over ten minutes on the dashed grid, with the time labels along the tick strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Game/Score/ScoreHistory.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeScoreReads.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t SAMPLES = 300;  // ten minutes, a sample every 2 s

}  // namespace

TEST(ScoreGolden, TwoTeamsOverTenMinutesWithTimeLabels) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            g_fakeScore = FakeScoreKnobs();
            for (uint32_t i = 0; i < SAMPLES; ++i) {
                g_fakeScore.series[1][2].push_back(40 + i * 180 / SAMPLES + (i / 10 % 2) * 12);
                g_fakeScore.series[2][2].push_back(200 - i * 120 / SAMPLES + (i % 25 < 3 ? 30 : 0));
            }
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t graph = FrameCreate(parent, 0, 0, ScoreHistoryProc, (void*)(uintptr_t)2, u"History");
            const MathVec2 at = {0.0f, 64.0f}, size = {512.0f, 256.0f};
            FrameSetRect(graph, &at, &size);
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            // The newest samples at the right edge, as a chart that follows the match shows them.
            FrameSendMsg(graph, SCORE_HISTORY_MSG_SCROLL, (void*)(uintptr_t)128, nullptr);
            for (int i = 0; i < 10; ++i) h.Run(16);
            image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            FrameDestroy(parent);
            g_fakeScore = FakeScoreKnobs();
        }
        // Glyph and line edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/ScoreHistory.png", {3, 1, 64});
    });
}

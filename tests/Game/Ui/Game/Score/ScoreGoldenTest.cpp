// The score windows drawn by the real OpenGL ES 3 device headless, fonts and art from the test
// archive, against checked-in images (goldens/README.md says how they were made): the score
// history graph with two teams over ten minutes, and three score boxes with a clock and icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Mission/MsnScore.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Score/ScoreBox.h"
#include "Game/Ui/Game/Score/ScoreHistory.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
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

TEST(ScoreGolden, ThreeBoxesWithAClockAndIcons) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            g_fakeScore = FakeScoreKnobs();
            FrameLoadFormFile(UiArtPath(96337).path);
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            // The host as the mission status panel places it: a band in the screen's lower half.
            const uint32_t host = FrameCreate(parent, 0, 0, ScoreBoxHostProc, nullptr, u"ScoreBoxes");
            const MathVec2 hostAt = {16.0f, 40.0f}, hostSize = {480.0f, 200.0f};
            FrameSetRect(host, &hostAt, &hostSize);
            FrameTestWaitingTexts();
            const uint32_t icons[3] = {12, 17, 3};
            for (uint32_t id = 0; id < 3; ++id) {
                MsnScoreEntry e{};
                e.flags = id == 2 ? SCORE_BOX_FLAG_CLOCK : 0;
                e.text2 = TextCode(700);
                e.text1 = TextCode(701);
                e.value1 = e.value2 = 0xFFFFFFFF;
                e.value3 = icons[id];
                e.duration = 90000;
                g_fakeScore.timerMs[id] = 61000;
                MissionCliScoreNote note = {id, &e};
                FrameBroadcastMsg(MISSION_NOTIFY_SCORE_SET, &note, nullptr);
            }
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            // The test archive has no string files: literal stand-ins of the texts.
            const char16_t* titles[3] = {u"Red", u"Blue", u"Time"};
            const char16_t* lines[3] = {u"12 points", u"9 points", u"left"};
            for (uint32_t id = 0; id < 3; ++id) {
                const uint32_t box = FrameGetChild(host, id);
                CtlTextSetText(FrameGetChild(box, SCORE_BOX_CHILD_TITLE), titles[id]);
                CtlTextSetText(FrameGetChild(box, SCORE_BOX_CHILD_TEXT), lines[id]);
                if (const uint32_t clock = FrameGetChild(box, SCORE_BOX_CHILD_CLOCK)) CtlTextSetText(clock, u"01:01");
            }
            for (int i = 0; i < 10; ++i) h.Run(16);
            image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            FrameDestroy(host);
            FrameDestroy(parent);
            g_fakeScore = FakeScoreKnobs();
        }
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/ScoreBoxes.png", {3, 1, 64});
    });
}

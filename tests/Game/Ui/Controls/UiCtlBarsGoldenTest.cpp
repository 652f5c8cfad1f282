// The game's bars and small controls drawn by the real OpenGL ES 3 device headless with their
// art from the test archive, against a checked-in image (goldens/README.md says how it was
// made and what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Controls/UiCtlHint.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t IMAGE_W = 256, IMAGE_H = 160;
constexpr uint32_t BACKDROP = 0xFF283040;

uint32_t Make(uint32_t parent, uint32_t style, FrameProc proc, float x, float y, float w, float h) {
    uint32_t id = FrameCreate(parent, style, 0, proc, nullptr, nullptr);
    MathVec2 off = {x, y}, size = {w, h};
    FrameSetRect(id, &off, &size);
    return id;
}

void Send(uint32_t frameId, uint32_t msgId, uintptr_t p1) { FrameSendMsg(frameId, msgId, (void*)p1, nullptr); }
void SetValue(uint32_t frameId, uint32_t value) { Send(frameId, CTL_PROGRESS_MSG_SET_CURRENT, value); }

void BuildBars(uint32_t panel) {
    // Stat bars: a skinned one with its marker, rate arrows and an overlay; a team health
    // bar; one without skin (the flat fallback); a vertical one.
    uint32_t stat = Make(panel, 0, UiCtlProgressStatProc, 8, 104, 120, 16);
    Send(stat, UI_CTL_PROGRESS_MSG_99, 1);
    SetValue(stat, 60);
    Send(stat, UI_CTL_PROGRESS_MSG_96, 80);
    Send(stat, UI_CTL_PROGRESS_MSG_97, 2);
    Send(stat, UI_CTL_PROGRESS_MSG_95, 1);
    uint32_t team = Make(panel, 0, UiCtlProgressStatProc, 8, 80, 120, 12);
    Send(team, UI_CTL_PROGRESS_MSG_99, 5);
    Send(team, UI_CTL_PROGRESS_MSG_100, 2);
    SetValue(team, 35);
    uint32_t none = Make(panel, 0, UiCtlProgressStatProc, 8, 60, 120, 12);
    SetValue(none, 25);
    uint32_t vertical = Make(panel, 0, UiCtlProgressStatProc, 236, 8, 12, 112);
    Send(vertical, UI_CTL_PROGRESS_MSG_99, 2);
    SetValue(vertical, 70);
    // The action bar (skin 2), the colour bar tinted with falling arrows, the thin bar.
    uint32_t action = Make(panel, 0, UiCtlProgressActionProc, 8, 32, 216, 16);
    Send(action, UI_CTL_PROGRESS_MSG_97, 2);
    SetValue(action, 45);
    uint32_t color = Make(panel, 0, UiCtlProgressColorProc, 136, 100, 88, 16);
    SetValue(color, 50);
    const uint32_t tint = 0xFF40C0FF;
    FrameSendMsg(color, UI_CTL_PROGRESS_MSG_96, (void*)&tint, nullptr);
    Send(color, UI_CTL_PROGRESS_MSG_97, (uintptr_t)(intptr_t)-1);
    uint32_t thin = Make(panel, 0, UiCtlProgressThinProc, 136, 80, 88, 3);
    const uint32_t orange = 0xFFFF9020;
    FrameSendMsg(thin, UI_CTL_PROGRESS_MSG_96, (void*)&orange, nullptr);
    SetValue(thin, 65);
}

// Along the bottom: an on and an off bullet and a titled section whose band shows.
void BuildSmall(uint32_t panel) {
    Make(panel, 0, UiCtlBulletProc, 8, 8, 13, 13);
    uint32_t off = Make(panel, 0, UiCtlBulletProc, 24, 8, 13, 13);
    FrameSendMsg(off, UI_CTL_BULLET_MSG_SET_STATE, nullptr, nullptr);
    Make(panel, 0, UiCtlTitledPanelProc, 40, -6, 184, 20);
}

// Along the top: a closable hint in the warning look and a plain one.
void BuildHints(uint32_t panel) {
    uint32_t warning = Make(panel, 0, CFrameHarness::Proc(1), 8, 126, 120, 32);
    FramePushClass(warning, UiCtlHintProc, UI_CTL_HINT_CLOSABLE | UI_CTL_HINT_WARNING);
    uint32_t plain = Make(panel, 0, CFrameHarness::Proc(1), 136, 126, 112, 32);
    FramePushClass(plain, UiCtlHintProc, 0);
}

}  // namespace

// The golden image and how it was made: tests/Game/Ui/Controls/goldens/README.md.
TEST(UiCtlGolden, BarsAndSmallControls) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            HGrDevice device = h.Device();
            h.Frames().On(0, FRAME_MSG_PREPARE, [device](const FrameMsgHdr*, void*, void*) {
                GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKDROP);
            });
            uint32_t panel = Make(0, 0, CFrameHarness::Proc(0), 0, 0, IMAGE_W, IMAGE_H);
            FrameSubscribeMsg(panel, FRAME_MSG_PREPARE);
            BuildBars(panel);
            BuildSmall(panel);
            BuildHints(panel);
            // The colour fade runs its half second on the frames' own clock.
            for (int i = 0; i < 40; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(device, SCREEN_W, SCREEN_H, IMAGE_W, IMAGE_H);
            FrameDestroy(panel);
        }
        // Rounding in another Mesa or CPU path; texel edges rounded the other way.
        Golden::ExpectMatches(image, IMAGE_W, IMAGE_H, std::string(TV_GOLDEN_DIR) + "/UiCtlBars.png", {3, 1, 64});
    });
}

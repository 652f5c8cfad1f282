#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmWalk.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"
#include "support/fakes/FakeWalkNeighbours.h"

// The game view's input as walking hears it: the view's build hands walking the player, its
// frame time moves the character, its end stops walking. The same frame time runs the
// mission's meters.

namespace {

constexpr uint32_t KEY_FORWARD = 173;

struct View {
    CFrameDriverHarness h;
    uint32_t view = 0;
    View() {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeUiPrefWindows = {};
        g_fakeGmView = {};
        FakeWalkReset();
        g_fakeUi.player = 3;
        g_fakeWalk.agent = 7;
        // In the UI binaries the player's agent and the agents the views know are the view's and
        // the camera modes' knobs.
        g_fakeGmView.playerAgent = 7;
        g_fakeGmCamMode = {};
        g_fakeGmCamMode.agents[7] = {};
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        CallLogTake();
    }
    ~View() {
        if (FrameIsValid(view)) FrameDestroy(view);
        UiContextDestroy();
        CallLogTake();
    }
    void Tick(float smoothed = 0.016f, float raw = 0.016f) {
        FrameTickMsg tick = {smoothed, raw};
        IFrame::FrameSendRecord(IFrame::FrameFromId(view), FRAME_MSG_TICK, &tick, nullptr);
    }
};

size_t Moves() {
    size_t count = 0;
    for (const std::string& c : CallLogTake()) count += c.rfind("Move(", 0) == 0;
    return count;
}

}  // namespace

// Walking is on for the player as soon as the view stands (the build clears it first, then
// hands it the player), and off once the view is gone.
TEST(GmViewInput, TheViewsFrameTimeWalksThePlayerFromItsBuildToItsEnd) {
    View v;
    bool consumed = false;
    GmWalkKeyDown(KEY_FORWARD, &consumed);
    v.Tick();
    EXPECT_EQ(Moves(), 1u);
    FrameDestroy(v.view);
    GmWalkUpdate(0.016f);
    EXPECT_EQ(Moves(), 0u);
}

TEST(GmViewInput, AnObserverDoesNotWalk) {
    View v;
    FrameDestroy(v.view);
    g_fakeUi.observer = true;
    v.view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
    CallLogTake();
    bool consumed = false;
    GmWalkKeyDown(KEY_FORWARD, &consumed);
    v.Tick();
    EXPECT_EQ(Moves(), 0u);
}

// The mission's meters follow the server's clock: a frame moves them by its raw seconds, the
// time that truly passed, not by the smoothed seconds the world moves by.
TEST(GmViewInput, TheMissionMetersRunOnTheFramesRawSeconds) {
    View v;
    g_fakeUi.progress[2] = {.rate = 1.0f, .fill = 0.25f};
    v.Tick(0.016f, 0.5f);
    EXPECT_FLOAT_EQ(g_fakeUi.progress[2].fill, 0.75f);
}

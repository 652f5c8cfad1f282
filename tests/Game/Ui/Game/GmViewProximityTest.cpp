#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiGame.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The gamepad's proximity list of the game view (child 102): whether it stands follows the
// "Gamepad" feature, the player, the gamepad's state and cinematics, and while it stands the
// agent views' select mask lacks the kinds of agent it offers.

namespace {

constexpr uint32_t PROXIMITY = 102;
constexpr uint32_t UI_MSG_CINEMATIC_END = 0x1000007a;
constexpr uint32_t BITS_EXPLORABLE = 1777, BITS_OTHER = 1696;
constexpr uint32_t FULL_MASK = 0xffffffff;
constexpr uint32_t GAMEPAD_SWITCH = 1u << AV_DISPLAY_SWITCH_GAMEPAD;

struct View {
    CFrameDriverHarness h;
    uint32_t view = 0;
    View(bool feature, bool observer, bool explorable) {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeUiPrefWindows = {};
        g_fakeGmView = {};
        g_fakeUi.observer = observer;
        g_fakeUi.map = explorable ? MISSION_MAP_GAME : MISSION_MAP_OUTPOST;
        g_fakeUi.serverFeatures = feature ? std::vector<uint32_t>{FEATURE_GAMEPAD} : std::vector<uint32_t>{};
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        FrameGamepadEnableSupport();
    }
    void Build() { view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView"); }
    ~View() {
        // The gamepad's state is the frame system's, which outlives the test.
        FrameSetGamepadActive(false, -1);
        if (view && FrameIsValid(view)) FrameDestroy(view);
        UiContextDestroy();
        CallLogTake();
    }
    bool Listed() const { return FrameGetChild(view, PROXIMITY) != 0; }
};

struct ProximityCase {
    const char* what;
    bool feature, observer, cinematic, explorable;
    bool listed;
};
// clang-format off
constexpr ProximityCase PROXIMITY_CASES[] = {
    {"player, explorable",    true,  false, false, true,  true},
    {"player, outpost",       true,  false, false, false, true},
    {"without the feature",   false, false, false, true,  false},
    {"observer",              true,  true,  false, true,  false},
    {"during a cinematic",    true,  false, true,  true,  false},
};
// clang-format on

}  // namespace

// Each condition alone keeps the list away, whether the gamepad was active at the build or
// becomes active after it; the mask loses the map's bits exactly while the list stands, and
// has them back once the gamepad goes.
TEST(GmViewProximity, ListStandsOnlyForAPlayersActiveGamepadOutsideACinematic) {
    for (const ProximityCase& c : PROXIMITY_CASES) {
        for (bool activeAtBuild : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (activeAtBuild ? ", active at the build" : ", active later"));
            View v(c.feature, c.observer, c.explorable);
            if (activeAtBuild) FrameSetGamepadActive(true, 0);
            v.Build();
            if (c.cinematic) FrameBroadcastMsg(UI_MSG_CINEMATIC_START, nullptr, nullptr);
            if (!activeAtBuild) FrameSetGamepadActive(true, 0);
            const uint32_t bits = c.explorable ? BITS_EXPLORABLE : BITS_OTHER;
            EXPECT_EQ(v.Listed(), c.listed);
            EXPECT_EQ(g_fakeGmView.selectMask, c.listed ? FULL_MASK & ~bits : FULL_MASK);
            // The agent views hear of the gamepad whatever becomes of the list.
            EXPECT_TRUE(g_fakeGmView.displaySwitches & GAMEPAD_SWITCH);
            FrameSetGamepadActive(false, -1);
            EXPECT_FALSE(v.Listed());
            EXPECT_EQ(g_fakeGmView.selectMask, FULL_MASK);
            EXPECT_FALSE(g_fakeGmView.displaySwitches & GAMEPAD_SWITCH);
        }
    }
}

// A cinematic takes the list away and its end brings it back; a view that goes with the list
// up gives the select mask back, since the agent views keep it from map to map.
TEST(GmViewProximity, CinematicEndRestoresTheListAndTheViewsEndTheMask) {
    View v(true, false, true);
    v.Build();
    FrameSetGamepadActive(true, 0);
    ASSERT_TRUE(v.Listed());
    FrameBroadcastMsg(UI_MSG_CINEMATIC_START, nullptr, nullptr);
    EXPECT_FALSE(v.Listed());
    EXPECT_EQ(g_fakeGmView.selectMask, FULL_MASK);
    FrameBroadcastMsg(UI_MSG_CINEMATIC_END, nullptr, nullptr);
    EXPECT_TRUE(v.Listed());
    EXPECT_EQ(g_fakeGmView.selectMask, FULL_MASK & ~BITS_EXPLORABLE);
    FrameDestroy(v.view);
    EXPECT_EQ(g_fakeGmView.selectMask, FULL_MASK);
}

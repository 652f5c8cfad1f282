#include "Game/Ui/Game/GmView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Game/GmViewTestHooks.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The game view under the harness's root, over the fake mission client: which HUD children a
// build makes, why they stay hidden, and its per-frame checks.

namespace {

// The first mission of a chapter (the authored tables' own).
uint32_t MissionOfChapter(bool fifth) {
    for (uint32_t m = 0; m < MISSIONS; ++m)
        if ((ConstMissionGetClientData(m)->chapter == 5) == fifth) return m;
    return MISSIONS;
}

struct View {
    CFrameDriverHarness h;
    uint32_t view = 0;
    View() {
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();  // the district selector's counts
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
    }
    ~View() {
        FrameDestroy(view);
        UiContextDestroy();
    }
    // The codes of the view's children below the directly mapped end, ascending.
    std::string Children() const {
        std::string codes;
        for (uint32_t code = 0; code < GM_VIEW_CONTROLS; ++code)
            if (FrameGetChild(view, code)) codes += (codes.empty() ? "" : " ") + std::to_string(code);
        return codes;
    }
};

void Reset() {
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    g_fakeUiPrefWindows = {};
    g_fakeGmView = {};
    CallLogTake();
}

struct HudCase {
    bool observer, outpost, mobile, fifthChapter;
    const char* children;
};
// clang-format off
constexpr const char* PLAYER_DESKTOP_OUTPOST = "1 11 13 14 15 16 77 78 79 82 85 90 91 102 103 104 105 106 107 112 113 114 115 119 120 121 122 123 124 125";
constexpr const char* PLAYER_DESKTOP_EXPLORABLE = "1 11 13 14 15 16 77 79 82 85 90 91 102 103 104 105 106 107 112 113 114 115 119 120 121 122 123 124 125";
constexpr const char* PLAYER_DESKTOP_EXPLORABLE_5 = "1 11 13 14 15 16 77 79 82 85 90 91 102 103 104 105 106 107 112 113 114 115 119 120 121 122 123 124";
constexpr const char* PLAYER_MOBILE_OUTPOST = "1 11 12 13 14 15 16 77 78 79 82 84 85 90 91 93 94 95 102 103 104 105 106 107 113 114 115 119 120 122 123 124";
constexpr const char* PLAYER_MOBILE_EXPLORABLE = "1 11 12 13 14 15 16 77 79 82 84 85 90 91 93 94 95 102 103 104 105 106 107 113 114 115 119 120 122 123 124";
constexpr const char* OBSERVER_DESKTOP_OUTPOST = "1 13 15 16 78 79 91 96 98 105 107 113 121 122";
constexpr const char* OBSERVER_DESKTOP_EXPLORABLE = "1 13 15 16 79 91 96 98 105 107 113 121 122";
constexpr const char* OBSERVER_MOBILE_OUTPOST = "1 13 15 16 78 79 91 94 96 98 105 107 113 122";
constexpr const char* OBSERVER_MOBILE_EXPLORABLE = "1 13 15 16 79 91 94 96 98 105 107 113 122";
constexpr HudCase HUD_CASES[] = {
    {false, true,  false, false, PLAYER_DESKTOP_OUTPOST},
    {false, true,  false, true,  PLAYER_DESKTOP_OUTPOST},  // the fifth chapter's outposts keep the weapon bar
    {false, false, false, false, PLAYER_DESKTOP_EXPLORABLE},
    {false, false, false, true,  PLAYER_DESKTOP_EXPLORABLE_5},
    {false, true,  true,  false, PLAYER_MOBILE_OUTPOST},
    {false, true,  true,  true,  PLAYER_MOBILE_OUTPOST},
    {false, false, true,  false, PLAYER_MOBILE_EXPLORABLE},
    {false, false, true,  true,  PLAYER_MOBILE_EXPLORABLE},
    {true,  true,  false, false, OBSERVER_DESKTOP_OUTPOST},
    {true,  true,  false, true,  OBSERVER_DESKTOP_OUTPOST},
    {true,  false, false, false, OBSERVER_DESKTOP_EXPLORABLE},
    {true,  false, false, true,  OBSERVER_DESKTOP_EXPLORABLE},
    {true,  true,  true,  false, OBSERVER_MOBILE_OUTPOST},
    {true,  true,  true,  true,  OBSERVER_MOBILE_OUTPOST},
    {true,  false, true,  false, OBSERVER_MOBILE_EXPLORABLE},
    {true,  false, true,  true,  OBSERVER_MOBILE_EXPLORABLE},
};
// clang-format on

}  // namespace

TEST(GmView, HudChildrenByPlayerMapLayoutAndChapter) {
    for (const HudCase& c : HUD_CASES) {
        SCOPED_TRACE(std::string(c.observer ? "observer" : "player") + (c.outpost ? " outpost" : " explorable") +
                     (c.mobile ? " mobile" : " desktop") + (c.fifthChapter ? " chapter 5" : ""));
        Reset();
        g_fakeUi.observer = c.observer;
        g_fakeUi.map = c.outpost ? MISSION_MAP_OUTPOST : MISSION_MAP_GAME;
        g_fakeUi.mission = MissionOfChapter(c.fifthChapter);
        ASSERT_LT(g_fakeUi.mission, MISSIONS);
        g_fakeUi.district = 1;  // an outpost with a district number shows it
        g_fakeUi.serverFeatures = c.mobile ? std::vector<uint32_t>{FEATURE_MOBILE_HUD} : std::vector<uint32_t>{};
        View v;
        EXPECT_EQ(v.Children(), c.children);
        EXPECT_EQ(GmViewIsMobileHud(), c.mobile);
        GmViewCustomizeInfo info;
        GmViewGetCustomizeInfo(v.view, &info);
        EXPECT_EQ(info.count, c.observer ? 9u : 29u);
    }
}

// The trade button starts hidden for its own reason; a child the player hid stays hidden when
// the HUD comes back after a cinematic, and one the player shows comes back.
TEST(GmView, ChildHiddenByPreferenceStaysHiddenAfterACinematic) {
    Reset();
    g_fakeUi.map = MISSION_MAP_OUTPOST;
    g_fakeUi.mission = MissionOfChapter(false);
    constexpr uint32_t COMPASS = 14, CHAT = 13, TRADE = 124;
    constexpr uint32_t COMPASS_PREF = 7, CHAT_PREF = 4;
    g_fakeUiPrefWindows.windows[COMPASS_PREF] = {0, 0, 0, 0, 0};
    g_fakeUiPrefWindows.windows[CHAT_PREF] = {PREF_WINDOW_VISIBLE, 0, 0, 0, 0};
    View v;
    const uint32_t compass = FrameGetChild(v.view, COMPASS), chat = FrameGetChild(v.view, CHAT);
    EXPECT_EQ(GmViewGetHideReasons(COMPASS), 1u << GM_VIEW_SHOW_CUSTOMIZE);
    EXPECT_FALSE(FrameIsShown(compass));
    EXPECT_TRUE(FrameIsShown(chat));
    EXPECT_TRUE(GmViewGetHideReasons(TRADE) & (1u << GM_VIEW_SHOW_OWN));

    GmViewShowAllControls(v.view, GM_VIEW_SHOW_HUD, false);  // the cinematic starts
    EXPECT_FALSE(FrameIsShown(chat));
    EXPECT_EQ(GmViewGetHideReasons(COMPASS), (1u << GM_VIEW_SHOW_CUSTOMIZE) | (1u << GM_VIEW_SHOW_HUD));
    GmViewShowAllControls(v.view, GM_VIEW_SHOW_HUD, true);  // and ends
    EXPECT_TRUE(FrameIsShown(chat));
    EXPECT_FALSE(FrameIsShown(compass));
    EXPECT_EQ(GmViewGetHideReasons(COMPASS), 1u << GM_VIEW_SHOW_CUSTOMIZE);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(v.view, TRADE)));
}

TEST(GmView, FrustumLoggedOnlyBeyondAMillionUnits) {
    Reset();
    View v;
    struct FrustumCase {
        MathVec3 position, target;
        bool logged;
    };
    const FrustumCase cases[] = {
        {{0, -3000, -2000}, {0, 0, 0}, false},
        {{900000, 0, -500}, {0, 0, 0}, false},           // the far plane (48000) stays inside
        {{990000, 0, -500}, {2000000, 0, -500}, true},   // looking out past the edge
        {{-2000000, 0, -500}, {0, 0, -500}, true},
    };
    for (const FrustumCase& c : cases) {
        SCOPED_TRACE(c.position.x);
        CLogCapture log;
        GmViewCheckFrustum(v.view, c.position, c.target, 0.7f);
        EXPECT_EQ(log.Contains("Invalid frustum:"), c.logged);
        EXPECT_EQ(log.Contains("Point 7: "), c.logged);
    }
}

namespace {

uint64_t s_fileTime;
uint64_t FakeFileTime() { return s_fileTime; }

}  // namespace

// On a handheld that suspends the game, a gap of more than five seconds between frames is a
// resume; five seconds to the unit is not.
TEST(GmView, ResumeNoticeOnlyAfterAPauseOverFiveSeconds) {
    Reset();
    g_fakeGmView.steamDeck = true;
    s_fileTime = 130000000000000000ull;
    GmViewTestSetFileTime(FakeFileTime);
    {
        View v;
        CallLogTake();
        struct Step {
            uint64_t advance;  // file-time units (100 ns)
            const char* log;
        };
        const Step steps[] = {
            {160000, ""},                             // a frame
            {50000000, ""},                           // five seconds exactly
            {50000001, "PlatformResume(1)\n"},        // more
            {160000, ""},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.advance);
            s_fileTime += s.advance;
            v.h.Run(16);
            EXPECT_EQ(CallLogText(CallLogTake()), s.log);
        }
        g_fakeGmView.steamDeck = false;
        s_fileTime += 100000000;
        v.h.Run(16);
        EXPECT_EQ(CallLogText(CallLogTake()), "");  // no handheld, no notice
    }
    GmViewTestSetFileTime(nullptr);
}

// A server's agent or event id past the range of per-agent codes would name a frame of the
// next range: it is logged and dropped.
TEST(GmView, AgentIdsPastTheCodeRangeAreDropped) {
    Reset();
    View v;
    uint32_t code = 0;
    EXPECT_TRUE(GmViewAgentCode(GM_VIEW_RANGE_SPEECH, 0xFFFFFF, &code));
    EXPECT_EQ(code, 0x2FFFFFFu);
    CLogCapture log;
    code = 7;
    EXPECT_FALSE(GmViewAgentCode(GM_VIEW_RANGE_FLOATING_TEXT, 0x1000000, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(log.Contains("GmView: id 0x1000000"));
    const uint32_t marker = GmViewCreatePartyMarker(v.view, 0xFFFFFF);
    EXPECT_EQ(FrameGetChild(v.view, 0x4FFFFFF), marker);
    EXPECT_NE(marker, 0u);
    EXPECT_EQ(GmViewCreatePartyMarker(v.view, 0xFFFFFFFF), 0u);
    EXPECT_EQ(FrameGetChild(v.view, 0x4000000u + 0xFFFFFFFFu), 0u);
}

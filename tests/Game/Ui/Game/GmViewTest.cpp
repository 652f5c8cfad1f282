#include "Game/Ui/Game/GmView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTreePart.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Game/AgentText/AtFloat.h"
#include "Game/Ui/Game/AgentText/AtMonolog.h"
#include "Game/Ui/Game/AgentText/AtName.h"
#include "Game/Ui/Game/GmLabel.h"
#include "Game/Ui/Game/GmViewTestHooks.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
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
    // The start menu's shortcut buttons stay hidden, as the player's preferences start.
    for (uint32_t pref = 38; pref <= 53; ++pref) g_fakeUiPrefWindows.windows[pref] = {PREF_WINDOW_DEFAULT, 0, 0, 0, 0};
    g_fakeGmView = {};
    CallLogTake();
}

struct HudCase {
    bool observer, outpost, mobile, fifthChapter;
    const char* children;
};
// clang-format off
constexpr const char* PLAYER_DESKTOP_OUTPOST = "1 11 13 14 15 16 77 78 79 82 85 90 91 99 103 104 105 106 107 112 113 114 115 119 120 121 122 123 124 125";
constexpr const char* PLAYER_DESKTOP_EXPLORABLE = "1 11 13 14 15 16 77 79 82 85 90 91 99 103 104 105 106 107 112 113 114 115 119 120 121 122 123 124 125";
constexpr const char* PLAYER_DESKTOP_EXPLORABLE_5 = "1 11 13 14 15 16 77 79 82 85 90 91 99 103 104 105 106 107 112 113 114 115 119 120 121 122 123 124";
constexpr const char* PLAYER_MOBILE_OUTPOST = "1 11 12 13 14 15 16 77 78 79 82 84 85 90 91 93 94 95 99 103 104 105 106 107 113 114 115 119 120 122 123 124";
constexpr const char* PLAYER_MOBILE_EXPLORABLE = "1 11 12 13 14 15 16 77 79 82 84 85 90 91 93 94 95 99 103 104 105 106 107 113 114 115 119 120 122 123 124";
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
    // A party marker is made over the player's agent by the agent's code.
    g_fakeUi.map = MISSION_MAP_OUTPOST;
    CharCliPlayerGroup party = {2, 1, {}};
    g_fakeGmView.group = &party;
    for (uint32_t agent : {0xFFFFFFu, 0xFFFFFFFFu}) g_fakeGmCamMode.agents[agent] = {};
    g_fakeGmView.playerAgent = 0xFFFFFF;
    const uint32_t marker = GmViewCreatePartyMarker(v.view, 2);
    EXPECT_EQ(FrameGetChild(v.view, 0x4FFFFFF), marker);
    EXPECT_NE(marker, 0u);
    g_fakeGmView.playerAgent = 0xFFFFFFFF;
    EXPECT_EQ(GmViewCreatePartyMarker(v.view, 2), 0u);
    EXPECT_EQ(FrameGetChild(v.view, 0x4000000u + 0xFFFFFFFFu), 0u);
    g_fakeGmCamMode.agents.clear();
}

// A party marker stands over another player's character in an outpost when that player heads
// a party (white for the first party, yellow for the others), never in the tutorial region,
// the mission kinds without parties of their own or missions that keep markers off; whether
// the player joined or the player's character came into view. The player id is the server's:
// past the character client's table (whose lookups are fatal) it is logged and dropped before
// any lookup.
TEST(GmView, PartyMarkerRules) {
    struct Case {
        const char* what;
        uint32_t map, region, kind, flags, player, owner;
        bool valid;
        bool made;
        const char* error;
    };
    constexpr uint32_t USER = 1, OTHER = 2;
    // clang-format off
    const Case CASES[] = {
        {"party head in an outpost", MISSION_MAP_OUTPOST, 0, 0, 0,       OTHER,   OTHER, true,  true,  nullptr},
        {"explorable map",           MISSION_MAP_GAME,    0, 0, 0,       OTHER,   OTHER, true,  false, nullptr},
        {"tutorial region",          MISSION_MAP_OUTPOST, 1, 0, 0,       OTHER,   OTHER, true,  false, nullptr},
        {"kind 13",                  MISSION_MAP_OUTPOST, 0, 13, 0,      OTHER,   OTHER, true,  false, nullptr},
        {"kind 19",                  MISSION_MAP_OUTPOST, 0, 19, 0,      OTHER,   OTHER, true,  false, nullptr},
        {"flags keep markers off",   MISSION_MAP_OUTPOST, 0, 0, 0x10,    OTHER,   OTHER, true,  false, nullptr},
        {"the user himself",         MISSION_MAP_OUTPOST, 0, 0, 0,       USER,    USER,  true,  false, nullptr},
        {"not a party head",         MISSION_MAP_OUTPOST, 0, 0, 0,       OTHER,   7,     true,  false, nullptr},
        {"agent not valid",          MISSION_MAP_OUTPOST, 0, 0, 0,       OTHER,   OTHER, false, false, nullptr},
        {"player past the table",    MISSION_MAP_OUTPOST, 0, 0, 0,       0x10000, 0x10000, true, false, "player 65536, past the table"},
    };
    // clang-format on
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        Reset();
        g_fakeUi.map = c.map;
        g_fakeUi.missionKind = c.kind;
        g_fakeUi.player = USER;
        g_fakeGmView.region = c.region;
        g_fakeGmView.missionFlags = c.flags;
        g_fakeGmView.playerAgent = 5;
        CharCliPlayerGroup party = {c.owner, 3, {}};
        g_fakeGmView.group = &party;
        if (c.valid) g_fakeGmCamMode.agents[5] = {};
        View v;
        // A marker made before the player joined is never taken for the new one.
        // The player joined, or the player's character came into view.
        for (const uint32_t code : {0x10000048u, 0x10000007u}) {
            SCOPED_TRACE(code);
            GmViewDestroyChildren(v.view, 0x4000005);
            if (c.map == MISSION_MAP_OUTPOST && !c.error)
                FrameCreate(v.view, 0, 0x4000005, CFrameHarness::Proc(0), nullptr, nullptr);
            g_fakeGmKeys.agentPlayers = {{5, c.player}};
            CLogCapture log;
            const uint32_t value = code == 0x10000048u ? c.player : 5;
            FrameBroadcastMsg(code, (void*)(uintptr_t)value, nullptr);
            const uint32_t marker = FrameGetChild(v.view, 0x4000005);
            EXPECT_EQ(marker != 0 && !FrameHasClass(marker, CFrameHarness::Proc(0)), c.made);
            if (c.error) EXPECT_TRUE(log.Contains(c.error));
            else EXPECT_FALSE(log.Contains("GmView"));
        }
        g_fakeGmCamMode.agents.clear();
    }
    // A character of no player (an NPC's) gets none.
    Reset();
    g_fakeUi.map = MISSION_MAP_OUTPOST;
    g_fakeGmView.playerAgent = 5;
    CharCliPlayerGroup party = {2, 3, {}};
    g_fakeGmView.group = &party;
    g_fakeGmCamMode.agents[5] = {};
    g_fakeGmKeys.agentPlayers.clear();
    View v;
    FrameBroadcastMsg(0x10000007, (void*)(uintptr_t)5, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, 0x4000005), 0u);
    g_fakeGmCamMode.agents.clear();
}

namespace {

// The records of the dispatch table (agent 5; ids past the per-agent range are a server's).
AtNameNote s_nameKind2 = {5, 1, 1, u"", 2, 0, 0, 0, nullptr, 0, 0}, s_nameKind1 = {5, 1, 1, u"", 1, 0, 0, 0, nullptr, 0, 0},
           s_nameKind7 = {5, 1, 1, u"", 7, 0, 0, 0, nullptr, 0, 0};
uint32_t s_charChangedBelow0[3] = {5, 0, 0xFFFFFFFF}, s_charChangedAbove0[3] = {5, 0, 1};
AtFloatRecord s_float = {5, 0, 0, 0, 0, 0}, s_floatPastRange = {0x1000000, 0, 0, 0, 0, 0};
AtModelNumberRecord s_number = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
AtMonologParam s_monolog = {5, u"Hi", 3000, 0}, s_monologPastRange = {0x1000000, u"Hi", 3000, 0};
CharCliNoteText80 s_say = {1, u"Hi", nullptr, 5, 0}, s_emote = {3, u"Hi", nullptr, 5, 0};
GmLabelRequest s_label = {u"Title", nullptr, 0, 0.0f, 0};
uint32_t s_whisper[2] = {0, 0}, s_hint[1] = {42};
uint32_t s_heroGuard[4] = {1, 5, 0, 1}, s_heroModePastTable[4] = {1, 5, 0, 3};

struct DispatchRow {
    const char* what;
    uint32_t code;
    const void* p1;  // the record, or the value
    uint32_t missionFlags;
    uint32_t hintsFirst;  // 1: the player hides the hint queue; 2: the view lacks it
    const char* frames;  // the per-agent frames of agent 5 and the overlay, with their depths
    const char* calls;   // what the fakes and the name tag were told
    const char* error;   // a part of the Error line, or null for none
};
#define VALUE(v) ((const void*)(uintptr_t)(v))
// clang-format off
const DispatchRow DISPATCH_ROWS[] = {
    {"name tag by kind",            0x10000019, &s_nameKind2,             0, 0, "N-6", "", nullptr},
    {"name update",                 0x1000001b, &s_nameKind1,             0, 0, "N-7", "tag msg 268435484", nullptr},
    {"name kind past the table",    0x1000001b, &s_nameKind7,             0, 0, "N-8", "tag msg 268435484", "kind 7"},
    {"char change to the tag",      0x10000009, s_charChangedBelow0,      0, 0, "N-8", "tag msg 268435465", nullptr},
    {"char change not for the tag", 0x10000009, s_charChangedAbove0,      0, 0, "N-8", "", nullptr},
    {"name removed",                0x1000001a, VALUE(5),                 0, 0, "", "", nullptr},
    {"floating text",               0x1000000d, &s_float,                 0, 0, "F-8", "", nullptr},
    {"model number",                0x1000000f, &s_number,                0, 0, "F-8", "", nullptr},
    {"floating texts removed",      0x10000010, VALUE(5),                 0, 0, "", "", nullptr},
    {"event id past the range",     0x1000000d, &s_floatPastRange,        0, 0, "", "", "id 0x1000000"},
    {"removal past the range",      0x1000000e, VALUE(0x1000000),         0, 0, "", "", "id 0x1000000"},
    {"speech bubble",               0x10000017, &s_monolog,               0, 0, "S-8", "", nullptr},
    {"said aloud: bubble again",    0x10000080, &s_say,                   0, 0, "S-8", "", nullptr},
    {"bubble removed",              0x10000018, VALUE(5),                 0, 0, "", "", nullptr},
    {"an emote makes no bubble",    0x10000080, &s_emote,                 0, 0, "", "", nullptr},
    {"speech kept to chat",         0x10000080, &s_say,             0x40000, 0, "", "", nullptr},
    {"agent past the range",        0x10000017, &s_monologPastRange,      0, 0, "", "", "id 0x1000000"},
    {"player joined",               0x10000048, VALUE(5),                 0, 0, "", "", nullptr},
    {"hero behaviour",              0x1000003a, s_heroGuard,              0, 0, "", "CommShow 11 *", nullptr},
    {"hero behaviour not known",    0x1000003a, s_heroModePastTable,      0, 0, "", "", "hero behaviour 3"},
    {"label",                       0x10000029, &s_label,                 0, 0, "", "GmLabelShow(0, Title)", nullptr},
    {"label without its record",    0x10000029, nullptr,                  0, 0, "", "", "without its record"},
    {"cinematic start",             0x10000076, nullptr,                  0, 0, " hud", "Aim(0.000,0.000); GmLabelClear", nullptr},
    {"no bubble in a cinematic",    0x10000017, &s_monolog,               0, 0, " hud", "", nullptr},
    {"cinematic end",               0x1000007a, nullptr,                  0, 0, "", "", nullptr},
    {"bubbles again",               0x10000017, &s_monolog,               0, 0, "S-8", "", nullptr},
    {"whisper to the chat window",  0x10000092, s_whisper,                0, 0, "S-8", "chat msg 90", nullptr},
    {"hint removed",                0x100000e2, s_hint,                   0, 0, "S-8", "hints msg 89", nullptr},
    {"hints hidden by the player",  0x100000e2, s_hint,                   0, 1, "S-8", "", nullptr},
    {"hint child missing",          0x100000e2, s_hint,                   0, 2, "S-8", "", "HUD child 106"},
    {"screen flash",                0x1000001f, VALUE(0xFF112233),        0, 0, "S-8 O1", "GmOverlay(FF112233)", nullptr},
};
// clang-format on
#undef VALUE

std::string AgentFrames(uint32_t view) {
    constexpr struct {
        uint32_t code;
        const char* name;
    } PROBES[] = {{0x1000005, "F"}, {0x2000005, "S"}, {0x3000005, "N"}, {0x4000005, "P"}, {9, "O"}};
    std::string out;
    for (const auto& p : PROBES)
        if (uint32_t frame = FrameGetChild(view, p.code))
            out += (out.empty() ? "" : " ") + std::string(p.name) +
                   std::to_string(IFrame::FrameGetDepthLayer(IFrame::FrameFromId(frame)));
    constexpr uint32_t CHAT = 13;
    if (GmViewGetHideReasons(CHAT) & (1u << GM_VIEW_SHOW_HUD)) out += " hud";
    return out;
}

// The recording classes on the name tag, the chat window and the hints report by their names.
std::string Calls() {
    constexpr const char* RECORDERS[] = {"tag", "chat", "hints"};
    std::string out;
    for (const std::string& call : CallLogTake()) {
        std::string line = call;
        if (line.size() > 2 && line[1] == ' ' && line[0] >= 'A' && line[0] <= 'C')
            line = RECORDERS[line[0] - 'A'] + line.substr(line.find(' ', 2));
        out += (out.empty() ? "" : "; ") + line;
    }
    return out;
}

}  // namespace

// The client modules' notifications in, the view's action out: per-agent frames in their
// ranges and depths, labels, the flash and the cinematic's hiding of the HUD, with the
// server's values the view cannot use logged and dropped.
TEST(GmView, DispatchOfUiNotifications) {
    Reset();
    g_fakeUi.map = MISSION_MAP_GAME;
    g_fakeUi.mission = MissionOfChapter(false);
    constexpr uint32_t HINTS_PREF = 13;
    g_fakeUiPrefWindows.windows[HINTS_PREF] = {PREF_WINDOW_VISIBLE, 0, 0, 0, 0};
    View v;
    v.h.Frames().LogOnly({AT_NAME_MSG_UPDATE, 0x10000009, 89, 90});
    constexpr uint32_t CHAT = 13, HINTS = 106;
    FramePushClass(FrameGetChild(v.view, CHAT), CFrameHarness::Proc(1), 0);
    FramePushClass(FrameGetChild(v.view, HINTS), CFrameHarness::Proc(2), 0);
    CallLogTake();
    for (const DispatchRow& row : DISPATCH_ROWS) {
        SCOPED_TRACE(row.what);
        g_fakeGmView.missionFlags = row.missionFlags;
        if (row.hintsFirst == 1) GmViewSetControlShown(v.view, HINTS, false, GM_VIEW_SHOW_CUSTOMIZE);
        if (row.hintsFirst == 2) {
            GmViewSetControlShown(v.view, HINTS, true, GM_VIEW_SHOW_CUSTOMIZE);
            FrameDestroy(FrameGetChild(v.view, HINTS));
        }
        CLogCapture log;
        FrameBroadcastMsg(row.code, (void*)row.p1, nullptr);
        EXPECT_EQ(AgentFrames(v.view), row.frames);
        // A trailing "*" stands for a chat line's text.
        const std::string calls = Calls(), expected = row.calls;
        const size_t fixed = !expected.empty() && expected.back() == '*' ? expected.size() - 1 : std::string::npos;
        EXPECT_EQ(calls.substr(0, fixed), expected.substr(0, fixed));
        if (row.error) EXPECT_TRUE(log.Contains(row.error));
        else EXPECT_FALSE(log.Contains("GmView"));
        // Whatever the tag is told from now on is recorded.
        if (uint32_t tag = FrameGetChild(v.view, 0x3000005))
            if (!FrameHasClass(tag, CFrameHarness::Proc(0))) FramePushClass(tag, CFrameHarness::Proc(0), 0);
    }
}

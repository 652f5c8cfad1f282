#include "Game/Ui/UiGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiChSummary.h"
#include "Game/Ui/UiStartRecord.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// Entering and travelling from the game root: the mission, party and network clients are
// fakes that log what they would send (FakeUiNeighbours.h).

namespace {

struct Root {
    CFrameDriverHarness h;
    UiStartRecord start = {};
    uint32_t game = 0;
    Root() {
        UiStartKeepRecord(&start);
        game = FrameCreate(0, FRAME_STYLE_FILL, 2, UiGameProc, nullptr, u"Game");
        CallLogTake();
    }
    ~Root() { FrameDestroy(game); }
};

// The calls that would reach a server, and the friend status.
std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    for (const std::string& c : CallLogTake())
        for (const char* prefix : {"Redirect", "RequestMission", "PartyTravel", "FriendStatus", "CharacterCreate",
                                   "NetDisconnect", "DeleteReconnectRecord"})
            if (c.rfind(prefix, 0) == 0) sent.push_back(c);
    return sent;
}

std::string Redirect(uint32_t mission, int32_t region = -3, int32_t language = -1, uint32_t district = 0) {
    return "Redirect(" + std::to_string(UiGameGetConnectKind(mission)) + "," + std::to_string(mission) + "," +
           std::to_string(region) + "," + std::to_string(district) + "," + std::to_string(language) + ")";
}

uint32_t MissionOfKind(uint32_t kind) {
    for (uint32_t m = 1; m < MISSIONS; ++m)
        if (ConstMissionGetClientData(m)->kind == kind) return m;
    return MISSIONS;
}

static_assert(sizeof(CharSummary) == FAKE_UI_SUMMARY_BYTES);

// A summary's bytes as the codec's fake takes them: the decoded record itself.
std::vector<uint8_t> Summary(uint32_t mission, uint8_t keyByte) {
    CharSummary s = {};
    s.slot[CHAR_SUMMARY_MISSION] = mission;
    s.slot[CHAR_SUMMARY_GUILD] = keyByte;
    std::vector<uint8_t> bytes(sizeof(s));
    memcpy(bytes.data(), &s, sizeof(s));
    return bytes;
}

}  // namespace

// Where an entry goes, in the order the choices are made; a mission nobody enters directly
// (client type 21, or past the table) becomes mission 0.
TEST(UiGameTravel, EnterTargets) {
    const uint32_t outpost = MissionOfKind(1), other = MissionOfKind(2), noEntry = MissionOfKind(21);
    ASSERT_LT(outpost, MISSIONS);
    ASSERT_LT(other, MISSIONS);
    ASSERT_LT(noEntry, MISSIONS);
    struct Case {
        const char* name;
        uint32_t mission;
        uint8_t key;
        bool resetMap;
        uint32_t startMap;
        int summaryMission;  // -1: no summary; -2: bytes that do not decode
        uint8_t summaryKey;
        uint32_t accountTerritory;
        std::string want;
    } cases[] = {
        {"explicit mission", outpost, 9, true, other, 5, 0, 0, Redirect(outpost)},
        {"key", MISSIONS, 9, true, other, 5, 0, 0, "RequestMission(2,9)"},
        {"resetmap", MISSIONS, 0, true, other, 5, 0, 0, Redirect(0)},
        {"start map", MISSIONS, 0, false, other, 5, 0, 0, Redirect(other)},
        {"start map 880 is none", MISSIONS, 0, false, MISSIONS, -1, 0, 0, Redirect(0)},
        {"summary key", MISSIONS, 0, false, 0, (int)outpost, 11, 0, "RequestMission(2,11)"},
        {"preferred district", MISSIONS, 0, false, 0, (int)outpost, 0, 0, Redirect(outpost, 2, 3)},
        {"district of another territory", MISSIONS, 0, false, 0, (int)outpost, 0, 5, Redirect(outpost)},
        {"undecoded", MISSIONS, 0, false, 0, -2, 0, 0, Redirect(0)},
        {"no summary", MISSIONS, 0, false, 0, -1, 0, 0, Redirect(0)},
        {"880", MISSIONS, 0, false, 0, (int)MISSIONS, 0, 0, Redirect(0)},
        {"past the table", MISSIONS, 0, false, 0, 900, 0, 0, Redirect(0)},
        {"type 21", noEntry, 0, false, 0, -1, 0, 0, Redirect(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root r;
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeUiPrefs.values[3] = 3;  // the last district: language 3 in territory 2
        g_fakeUiPrefs.values[4] = 2;
        g_fakeUi.accountTerritory = c.accountTerritory;
        g_fakeUi.resetMap = c.resetMap;
        g_fakeUi.startMap = c.startMap;
        uint8_t key[16] = {c.key};
        std::vector<uint8_t> summary;
        if (c.summaryMission >= 0) summary = Summary((uint32_t)c.summaryMission, c.summaryKey);
        if (c.summaryMission == -2) summary = {1, 2, 3};
        UiGameEnter(r.game, c.mission, key, 4, (uint32_t)summary.size(), summary.empty() ? nullptr : summary.data());
        EXPECT_EQ(Sent(), (std::vector<std::string>{"FriendStatus(1)", c.want}));
        EXPECT_TRUE(FrameGetChild(r.game, UI_GAME_CHILD_CONNECTING_TRAVEL));
    }
    g_fakeUi = {};
    g_fakeUiPrefs = {};
}

// Inside a running game the party asks to move; without a game of its own, while observing or
// once the game is ready, the mission client connects. The target is kept either way.
TEST(UiGameTravel, PartyOrConnection) {
    struct Case {
        bool connected, observer, ready;
        uint32_t msg;
        std::vector<uint32_t> p1;
        std::string want;
    } cases[] = {
        {true, false, false, UI_MSG_TRAVEL_DISTRICT, {12, 2, 3, 0x104}, "PartyTravelToMap(12,2,3,4,1)"},
        {true, false, false, UI_MSG_TRAVEL_BY_KEY, {5, 0, 0, 0}, "PartyTravelById(5,1)"},
        {true, false, false, UI_MSG_TRAVEL_RETURN, {}, "PartyTravelOther(1)"},
        {true, false, false, UI_MSG_TRAVEL_OUTPOST, {}, "PartyTravelToMap(549,-3,-1,0,1)"},
        {false, false, false, UI_MSG_TRAVEL_RETURN, {}, "Redirect(1,0,-3,0,-1)"},
        {true, true, false, UI_MSG_TRAVEL_DISTRICT, {12, 2, 3, 4}, Redirect(12, 2, 3, 4)},
        {true, false, true, UI_MSG_TRAVEL_BY_KEY, {5, 0, 0, 0}, "RequestMission(2,5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        Root r;
        g_fakeUi = {};
        g_fakeUi.connected = c.connected;
        g_fakeUi.observer = c.observer;
        g_fakeUi.gameReady = c.ready;
        std::vector<uint32_t> p1 = c.p1;
        FrameBroadcastMsg(c.msg, p1.empty() ? nullptr : p1.data(), nullptr);
        EXPECT_EQ(Sent(), (std::vector<std::string>{c.want}));
        EXPECT_EQ(UiGameGetTravelTarget().kind == UI_TRAVEL_NONE, false);
        EXPECT_EQ(FrameGetChild(r.game, UI_GAME_CHILD_CONNECTING_TRAVEL) != 0, !c.connected || c.observer || c.ready);
    }
    g_fakeUi = {};
}

// Orders without what they need, and missions past the table, travel nowhere.
TEST(UiGameTravel, OrdersWithoutTargetAreIgnored) {
    Root r;
    g_fakeUi = {};
    CLogCapture log;
    FrameBroadcastMsg(UI_MSG_TRAVEL_DISTRICT, nullptr, nullptr);
    FrameBroadcastMsg(UI_MSG_TRAVEL_BY_KEY, nullptr, nullptr);
    FrameBroadcastMsg(UI_MSG_TRAVEL_PLAYED, nullptr, nullptr);  // nothing played yet
    uint32_t far[4] = {MISSIONS + 3, 0, 0, 0};
    FrameBroadcastMsg(UI_MSG_TRAVEL_DISTRICT, far, nullptr);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(log.Contains("without its target"));
    EXPECT_TRUE(log.Contains("no connect kind"));
    EXPECT_FALSE(FrameGetChild(r.game, UI_GAME_CHILD_CONNECTING_TRAVEL));
}

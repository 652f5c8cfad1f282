#include "Game/Ui/UiContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/UiGame.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"

// The district counts on the UI harness: requests go to the network client's fake, answers
// come as its result 27 on the event loop, and the clock is the test's.

namespace {

constexpr uint32_t MISSION = 12, REGION = 2, T0 = 500000;

struct Counts {
    CFrameDriverHarness h;
    uint32_t notes = 0;
    Counts() {
        TimeTestSetProcessMs(true, T0);
        UiContextCreate();
        uint32_t listener = FrameCreate(0, 0, 9, CFrameHarness::Proc(1), nullptr, nullptr);
        FrameSubscribeMsg(listener, 0x10000173);
        h.Frames().On(1, 0x10000173, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t* w = (const uint32_t*)p1;
            if (w[0] == MISSION && w[1] == REGION) ++notes;
        });
        g_fakeUi = {};
        CallLogTake();
    }
    ~Counts() {
        UiContextDestroy();
        TimeTestSetProcessMs(false, 0);
        g_fakeUi = {};
    }
    // The network client's answer: {code, target, bytes, NetDistrictResult}.
    void Answer(uint32_t mission, uint32_t region, uint32_t first, uint32_t error = 0) {
        struct {
            uint32_t code, target, bytes;
            NetDistrictResult result;
        } event = {NET_RESULT_DISTRICT_COUNTS, 0, sizeof(NetDistrictResult), {error, 3, mission, region, 0, {}}};
        for (uint32_t i = 0; i < NET_DISTRICT_INDEXES; ++i) event.result.counts[i] = first + i;
        FrameEventPost(EVENT_APP, &event, sizeof(event));
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const std::string& c : CallLogTake())
            if (c.rfind("DistrictCounts", 0) == 0 || c == "PortalLogin") sent.push_back(c);
        return sent;
    }
};

}  // namespace

// Asking starts the portal session when there is none; a second ask while the first is out
// sends nothing; the answer fills the counts and tells the windows.
TEST(UiDistrictCounts, AskOnceAndTakeTheAnswer) {
    Counts c;
    EXPECT_EQ(DistrictCountsGetState(MISSION, REGION), 0u);
    DistrictCountsRequest(MISSION, REGION);
    const std::string asked = "DistrictCounts(" + std::to_string(UiGameGetConnectKind(MISSION)) + ",12,2)";
    EXPECT_EQ(c.Sent(), (std::vector<std::string>{"PortalLogin", asked}));
    EXPECT_EQ(DistrictCountsGetState(MISSION, REGION), 1u);
    DistrictCountsRequest(MISSION, REGION);
    EXPECT_TRUE(c.Sent().empty());
    c.Answer(MISSION, REGION, 40);
    EXPECT_EQ(c.notes, 1u);
    EXPECT_EQ(DistrictCountsGet(MISSION, REGION, 0), 40u);
    EXPECT_EQ(DistrictCountsGet(MISSION, REGION, 10), 50u);
    c.Answer(MISSION + 1, REGION, 7);  // nobody asked: ignored
    c.Answer(MISSION, REGION, 7, 5);   // a failed answer changes nothing
    EXPECT_EQ(c.notes, 1u);
    EXPECT_EQ(DistrictCountsGet(MISSION, REGION, 0), 40u);
}

// An answer is fresh for 31 s: at 30 s a request sends nothing, at 31 s it asks again and the
// old counts stay readable while the new request is out.
TEST(UiDistrictCounts, FreshForThirtyOneSeconds) {
    struct Case {
        uint32_t after;
        uint32_t state;
        bool sends;
    } cases[] = {{30000, 1, false}, {30999, 1, false}, {31000, 2, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.after);
        Counts c;
        g_fakeUi.portalSession = true;
        DistrictCountsRequest(MISSION, REGION);
        c.Answer(MISSION, REGION, 40);
        c.Sent();
        TimeTestSetProcessMs(true, T0 + k.after);
        EXPECT_EQ(DistrictCountsGetState(MISSION, REGION), k.state);
        DistrictCountsRequest(MISSION, REGION);
        EXPECT_EQ(c.Sent().size(), k.sends ? 1u : 0u);
        EXPECT_EQ(DistrictCountsGet(MISSION, REGION, 3), 43u);
    }
}

// The end of the game connection drops what is 301 s old and what was never answered; the
// late answer to a dropped request is ignored. A new account clears them all.
TEST(UiDistrictCounts, ExpireAndClear) {
    Counts c;
    DistrictCountsRequest(MISSION, REGION);
    c.Answer(MISSION, REGION, 40);
    DistrictCountsRequest(MISSION, REGION + 1);  // never answered
    TimeTestSetProcessMs(true, T0 + 300999);
    DistrictCountsExpire();
    EXPECT_EQ(DistrictCountsGetState(MISSION, REGION), 2u);
    EXPECT_EQ(DistrictCountsGetState(MISSION, REGION + 1), 0u);
    c.Answer(MISSION, REGION + 1, 9);
    EXPECT_EQ(DistrictCountsGetState(MISSION, REGION + 1), 0u);
    TimeTestSetProcessMs(true, T0 + 301000);
    DistrictCountsExpire();
    EXPECT_EQ(DistrictCountsGetState(MISSION, REGION), 0u);

    DistrictCountsRequest(MISSION, REGION);
    uint8_t key[16] = {4};
    UiContextSetAccount(key);
    EXPECT_EQ(DistrictCountsGetState(MISSION, REGION), 0u);
}

// A mission past the table (a window's value) is logged and not asked for.
TEST(UiDistrictCounts, NoMissionNoRequest) {
    Counts c;
    DistrictCountsRequest(880, REGION);
    EXPECT_TRUE(c.Sent().empty());
    EXPECT_EQ(DistrictCountsGetState(880, REGION), 0u);
}

#include "Game/Ui/Game/GmProximityInteraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"

// The nearby interactions of the gamepad: what the queue takes and lets go as the player
// moves, and how the list steps its highlight.

namespace {

constexpr uint32_t SELF = 7;
constexpr float REFRESH = 0.2f;

// Logs the queue's broadcasts as "Add(agent,kind)", "Remove(agent,kind)", "Glyph(agent,kind)".
void ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const char* name = nullptr;
    switch (hdr->msgId) {
        case GM_PROXIMITY_MSG_ADD: name = "Add"; break;
        case GM_PROXIMITY_MSG_REMOVE: name = "Remove"; break;
        case GM_PROXIMITY_MSG_GLYPH: name = "Glyph"; break;
        default: FrameDefProc(hdr, p1, p2); return;
    }
    const GmProximityEntry* e = (const GmProximityEntry*)p1;
    CallLogAdd(std::string(name) + "(" + std::to_string(e->agent) + "," + std::to_string(e->interaction) + ")");
}

struct Near {
    CFrameDriverHarness h;
    uint32_t listener = 0;
    Near() {
        g_fakeUi = {};
        g_fakeGmCamMode = {};
        g_fakeGmView = {};
        g_fakeGmKeys = {};
        FakeGmSkReset();
        FakeGmActionReset();
        g_fakeUi.controlled = SELF;
        g_fakeGmView.focusAgent = SELF;
        g_fakeGmCamMode.agents[SELF] = {};
        listener = FrameCreate(0, 0, 1, ListenerProc, nullptr, nullptr);
        for (uint32_t code : {GM_PROXIMITY_MSG_ADD, GM_PROXIMITY_MSG_REMOVE, GM_PROXIMITY_MSG_GLYPH})
            FrameSubscribeMsg(listener, code);
        CallLogTake();
    }
    ~Near() {
        GmProximityFlush();
        FrameDestroy(listener);
        CallLogTake();
    }
    // An agent at distance x along the x axis with a default world action of kind.
    void Place(uint32_t agent, float x, uint32_t type, uint32_t allegiance = 7) {
        FakeGmCamModeAgent& a = g_fakeGmCamMode.agents[agent];
        a.position[0] = x;
        a.filters = 1;
        g_fakeGmAction.agents[agent].type = type;
        g_fakeGmAction.agents[agent].allegiance = allegiance;
    }
    void Tick(float seconds) { GmProximityTick(seconds); }
};

constexpr uint32_t CHAR = 219, GADGET = 512, ITEM = 1024;

}  // namespace

// Added within 138 only at the next refresh, kept up to 156, removed in the first frame past.
TEST(GmProximity, QueuesWithin138AtTheNextRefreshAndDropsBeyond156) {
    Near n;
    n.Place(30, 137.0f, CHAR, 6);
    n.Tick(0.1f);
    EXPECT_TRUE(CallLogTake().empty());
    n.Tick(0.1f);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"Add(30,2)"}));
    g_fakeGmCamMode.agents[30].position[0] = 150.0f;
    n.Tick(REFRESH);
    EXPECT_TRUE(CallLogTake().empty());
    g_fakeGmCamMode.agents[30].position[0] = 157.0f;
    n.Tick(0.01f);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"Remove(30,2)"}));
    // Coming back between the two ranges adds nothing.
    g_fakeGmCamMode.agents[30].position[0] = 150.0f;
    n.Tick(REFRESH);
    EXPECT_TRUE(CallLogTake().empty());
}

TEST(GmProximity, OnlyTalkPickUpAndOpenAreQueued) {
    Near n;
    n.Place(31, 10.0f, CHAR, 3);  // an enemy: approach or attack
    n.Place(32, 20.0f, CHAR, 1);  // a friend: approach
    n.Place(33, 30.0f, ITEM);
    n.Place(34, 40.0f, GADGET);
    n.Place(35, 50.0f, CHAR, 6);
    n.Tick(REFRESH);
    std::vector<std::string> calls = CallLogTake();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, std::vector<std::string>({"Add(33,3)", "Add(34,5)", "Add(35,2)"}));
    for (uint32_t code = 0; code < 8; ++code) EXPECT_EQ(GmProximityAcceptsAction(code), code == 2 || code == 3 || code == 5);
}

// A queued interaction keeps its kind; without a focus agent the next refresh lets all go.
TEST(GmProximity, KeepsTheQueuedKindAndEmptiesWithoutAFocusAgent) {
    Near n;
    n.Place(35, 50.0f, CHAR, 6);
    n.Tick(REFRESH);
    CallLogTake();
    g_fakeGmAction.agents[35].allegiance = 3;
    n.Tick(REFRESH);
    EXPECT_TRUE(CallLogTake().empty());
    g_fakeGmView.focusAgent = 0;
    n.Tick(REFRESH);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"Remove(35,2)"}));
}

TEST(GmProximity, ObservingAddsNothing) {
    Near n;
    g_fakeUi.observer = true;
    n.Place(35, 50.0f, CHAR, 6);
    n.Tick(REFRESH);
    EXPECT_TRUE(CallLogTake().empty());
}

// Key 312 steps the highlight through the rows and wraps; with no rows it does nothing.
TEST(GmProximity, TheStepKeyWalksTheRowsAndWraps) {
    Near n;
    const uint32_t list = FrameCreate(0, 0, 102, GmProximityListProc, nullptr, u"ProximityInteractions");
    FrameKeyMsg step = {GM_PROXIMITY_KEY_NEXT, 0, 0};
    IFrame::FrameSendRecord(IFrame::FrameFromId(list), FRAME_MSG_KEY_DOWN, &step, nullptr);
    EXPECT_TRUE(CallLogTake().empty());
    n.Place(41, 10.0f, ITEM);
    n.Place(42, 20.0f, ITEM);
    n.Place(43, 30.0f, ITEM);
    n.Tick(REFRESH);
    std::vector<std::string> glyphs;
    for (const std::string& c : CallLogTake())
        if (c.rfind("Glyph(", 0) == 0) glyphs.push_back(c);
    ASSERT_EQ(glyphs.size(), 1u);  // the first row is highlighted as it comes
    const std::string first = glyphs[0];
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        IFrame::FrameSendRecord(IFrame::FrameFromId(list), FRAME_MSG_KEY_DOWN, &step, nullptr);
        for (const std::string& c : CallLogTake()) seen.push_back(c);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0], first);
    EXPECT_NE(seen[1], seen[0]);
    EXPECT_EQ(seen[2], first);
    FrameDestroy(list);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"Glyph(0,0)"}));
}

TEST(GmProximity, RemovingTheOnlyRowClearsTheGlyph) {
    Near n;
    const uint32_t list = FrameCreate(0, 0, 102, GmProximityListProc, nullptr, u"ProximityInteractions");
    n.Place(41, 10.0f, ITEM);
    n.Tick(REFRESH);
    CallLogTake();
    g_fakeGmCamMode.agents.erase(41);
    n.Tick(0.01f);
    std::vector<std::string> calls = CallLogTake();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, std::vector<std::string>({"Glyph(0,0)", "Remove(41,3)"}));
    FrameDestroy(list);
}

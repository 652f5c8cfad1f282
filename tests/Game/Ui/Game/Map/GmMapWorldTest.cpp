#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Map/GmMapCtlLocationTag.h"
#include "Game/Ui/Game/Map/GmMapWorld.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmMapReads.h"
#include "support/fakes/FakeGmMapWindowReads.h"

// The world map of world 1 under a recording parent, its messages handed to it directly: the
// location tags it keeps, the dialog a click opens and the travel a double click asks for.

namespace {

constexpr uint32_t MISSION = 12;

struct World {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness driver{1024, 768};
    uint32_t parent = 0, host = 0;
    uintptr_t word = 0;
    std::vector<std::vector<uint32_t>> travels;
    uint32_t guildTravels = 0, closes = 0;

    World() {
        FakeGmMapReset();
        FakeGmMapWindowReset();
        FrameTestWaitingTexts();
        g_fakeGmMap.mission = MISSION;
        g_fakeGmMap.mapType = MISSION_MAP_GAME;
        g_fakeGmMap.world = 1;
        const uint32_t bounds[4] = {286, 190, 1536, 1440};
        std::copy(bounds, bounds + 4, g_fakeGmMap.worldBounds);
        g_fakeGmMap.mapRect = {0, 0, 96 * 100, 96 * 100};
        Place(MISSION, 800, 800, 5, 0);
        const uint32_t rect[4] = {750, 750, 850, 850};
        std::copy(rect, rect + 4, FakeGmMapMission(MISSION).rectB);
        parent = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, u"Parent");
        host = FrameCreate(parent, 0, 145, CFrameHarness::Proc(1), nullptr, u"Host");
        FrameSubscribeMsg(parent, GM_MAP_WORLD_MSG_TRAVEL);
        FrameSubscribeMsg(parent, GM_MAP_WORLD_MSG_TRAVEL_GUILD);
        driver.Frames().On(0, GM_MAP_WORLD_MSG_TRAVEL, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t* r = (const uint32_t*)p1;
            travels.push_back({r[0], r[1], r[2], r[3]});
        });
        driver.Frames().On(0, GM_MAP_WORLD_MSG_TRAVEL_GUILD,
                           [this](const FrameMsgHdr*, void*, void*) { ++guildTravels; });
        driver.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            closes += ((const FrameNotifyMsg*)p1)->notifyId == GM_MAP_WORLD_NOTIFY_CLOSE;
        });
    }
    ~World() {
        if (word) Send(FRAME_MSG_DESTROY, nullptr);
        FrameDestroy(parent);
        FakeGmMapWindowReset();
        FakeGmMapReset();
        CallLogTake();
    }
    static void Place(uint32_t id, uint32_t x, uint32_t y, uint32_t kind, uint32_t flags) {
        ConstMissionClientData& m = FakeGmMapMission(id);
        m.region = 1;
        m.mapX = x;
        m.mapY = y;
        m.kind = kind;
        m.flags = flags;
        m.relatedMission = MISSIONS;
        g_fakeGmMap.unlocked.SetBit(id);
    }
    void Send(uint32_t msg, void* p1) {
        FrameMsgHdr hdr = {host, msg, &word, 0, 0, 0};
        GmMapWorldProc(&hdr, p1, nullptr);
    }
    void Open(std::vector<uint32_t> missions) {
        g_fakeGmMap.worldMissions = missions;
        uint32_t world = 1;
        uint32_t* param = &world;
        Send(FRAME_MSG_CREATE, &param);
        FrameSizedMsg size = {800, 600, {0, 0, 800, 600}};
        Send(FRAME_MSG_SIZED, &size);
    }
    uint32_t Tag(uint32_t mission) { return FrameGetChild(host, mission + GM_MAP_WORLD_CHILD_TAG_FIRST); }
    void FromTag(uint32_t mission, uint32_t notify) {
        FrameNotifyMsg n = {Tag(mission), mission + GM_MAP_WORLD_CHILD_TAG_FIRST, notify, nullptr, nullptr};
        Send(FRAME_MSG_NOTIFY, &n);
    }
};

}  // namespace

// Every place the player may see gets a tag; a port place only while there are ports.
TEST(GmMapWorld, TagsForThePlacesOfTheWorld) {
    World w;
    World::Place(30, 900, 700, 5, 0);
    World::Place(31, 950, 700, 5, 0x10000);  // reached through the ports: none here
    World::Place(32, 1000, 700, 17, 0);      // shown unlocked, no travel
    w.Open({30, 31, 32});
    EXPECT_TRUE(w.Tag(30));
    EXPECT_FALSE(w.Tag(31));
    EXPECT_TRUE(w.Tag(32));
    uint32_t mission = MISSIONS;
    FrameSendMsg(w.Tag(30), GM_MAP_TAG_MSG_GET_MISSION, nullptr, &mission);
    EXPECT_EQ(mission, 30u);
}

// A click opens the info dialog of a place one may travel to, a second click on another
// place replaces it; a place without travel opens nothing.
TEST(GmMapWorld, AClickOpensTheInfoDialogOfAPlaceOneMayTravelTo) {
    World w;
    World::Place(30, 900, 700, 5, 0);
    World::Place(32, 1000, 700, 17, 0);
    World::Place(33, 1000, 900, 5, 0);
    w.Open({30, 32, 33});
    w.FromTag(32, GM_MAP_TAG_NOTIFY_CLICK);
    EXPECT_FALSE(FrameGetChild(w.host, GM_MAP_WORLD_CHILD_INFO));
    w.FromTag(30, GM_MAP_TAG_NOTIFY_CLICK);
    const uint32_t first = FrameGetChild(w.host, GM_MAP_WORLD_CHILD_INFO);
    ASSERT_TRUE(first);
    w.FromTag(33, GM_MAP_TAG_NOTIFY_CLICK);
    const uint32_t second = FrameGetChild(w.host, GM_MAP_WORLD_CHILD_INFO);
    EXPECT_TRUE(second);
    EXPECT_NE(second, first);
}

// A double click travels at once in the place's preferred district; a guild hall by the
// guild's own travel; a place without travel goes nowhere. The map closes half a second later.
TEST(GmMapWorld, ADoubleClickTravels) {
    World w;
    World::Place(30, 900, 700, 5, 0);
    World::Place(32, 1000, 700, 17, 0);
    World::Place(34, 1000, 900, 4, 0);
    g_fakeGmMapWindow.hall = 34;
    g_fakeGmMap.preferred[30] = {2, 5};
    w.Open({30, 32, 34});
    w.FromTag(32, GM_MAP_TAG_NOTIFY_DOUBLE_CLICK);
    EXPECT_TRUE(w.travels.empty());
    w.FromTag(30, GM_MAP_TAG_NOTIFY_DOUBLE_CLICK);
    ASSERT_EQ(w.travels.size(), 1u);
    EXPECT_EQ(w.travels[0], (std::vector<uint32_t>{30, 2, 5, 0}));
    w.FromTag(34, GM_MAP_TAG_NOTIFY_DOUBLE_CLICK);
    EXPECT_EQ(w.guildTravels, 1u);
    EXPECT_EQ(w.travels.size(), 1u);
    // Timer 0 clicks the close button, which asks the parent to hide the map.
    FrameNotifyMsg close = {FrameGetChild(w.host, GM_MAP_WORLD_CHILD_CLOSE), GM_MAP_WORLD_CHILD_CLOSE, 7, nullptr,
                            nullptr};
    w.Send(FRAME_MSG_NOTIFY, &close);
    EXPECT_EQ(w.closes, 1u);
}

// Only a world larger than 2048 map pixels across gets the gamepad's input guide, on the left
// and centred in height.
TEST(GmMapWorld, TheInputGuideIsOnlyOnALargeWorld) {
    for (const uint32_t right : {1536u, 286u + 2049u}) {
        SCOPED_TRACE(right);
        World w;
        g_fakeGmMap.worldBounds[2] = right;
        w.Open({});
        w.driver.Run(16);  // the rects set in the layout take effect
        const uint32_t guide = FrameGetChild(w.host, GM_MAP_WORLD_CHILD_GUIDE);
        EXPECT_EQ(guide != 0, right > 1536u);
        if (!guide) continue;
        MathVec2 at{}, size{};
        FrameGetPlacement(guide, &at, &size, nullptr, nullptr);
        EXPECT_FLOAT_EQ(at.x, 10.0f);
        EXPECT_FLOAT_EQ(at.y, 150.0f);
        EXPECT_FLOAT_EQ(size.x, 250.0f);
        EXPECT_FLOAT_EQ(size.y, 300.0f);
    }
}

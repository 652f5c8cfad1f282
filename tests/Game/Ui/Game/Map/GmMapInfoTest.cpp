#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Map/GmMapInfo.h"
#include "Game/Ui/UiDistrict.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmMapReads.h"

// The map info dialog under a recording parent: what it shows of a place, the ports it
// offers, the destination it hands to the parent and the holder of an outpost.

namespace {

constexpr uint32_t PORTS = 0x10000;

struct Map {
    CFrameDriverHarness driver{1024, 768};
    uint32_t parent = 0;
    Map() {
        FakeGmMapReset();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, u"Map");
        FrameLayoutRun();
        CallLogTake();
    }
    ~Map() {
        FrameDestroy(parent);
        FakeGmMapReset();
        CallLogTake();
    }
    uint32_t Open(uint32_t mission) {
        GmMapInfoParam param = {mission, 100.0f, 120.0f};
        return FrameCreate(parent, 0, 7, GmMapInfoProc, &param, u"GmMapInfo");
    }
};

ConstMissionClientData& Place(uint32_t mission, uint32_t world, uint32_t kind, uint32_t flags) {
    ConstMissionClientData& m = FakeGmMapMission(mission);
    m.region = world;
    m.kind = kind;
    m.flags = flags;
    m.relatedMission = MISSIONS;
    m.nameText = 1000 + mission;
    m.descriptionText = 2000 + mission;
    return m;
}

GmMapTravelDestination Destination(uint32_t dialog) {
    GmMapTravelDestination d = {};
    FrameSendMsg(dialog, GM_MAP_INFO_MSG_GET_DESTINATION, nullptr, &d);
    return d;
}

uint32_t PortList(uint32_t dialog) { return CtlViewGetPage(FrameGetChild(dialog, GM_MAP_INFO_CHILD_LIST_PORTS)); }

}  // namespace

// A place reached through the ports lists the ports of other worlds, starts on the first of
// them in its preferred district, and a new port resets the district chosen before.
TEST(GmMapInfo, APortPlaceOffersThePortsOfOtherWorldsAndTravelsToTheChosenOne) {
    Map map;
    Place(30, 1, 5, PORTS);
    Place(248, 1, 4, 0);  // the first chapter's port lies in the place's own world
    Place(55, 3, 4, 0);
    Place(449, 4, 4, 0);
    for (uint32_t port : {55u, 449u}) g_fakeGmMap.unlocked.SetBit(port);
    g_fakeGmMap.preferred[449] = {2, 5};
    g_fakeGmMap.preferred[55] = {3, 6};
    const uint32_t dialog = map.Open(30);
    const uint32_t list = PortList(dialog);
    ASSERT_TRUE(list);
    EXPECT_TRUE(CtlFrameListGetItemFrameId(list, 449));
    EXPECT_TRUE(CtlFrameListGetItemFrameId(list, 55));
    EXPECT_FALSE(CtlFrameListGetItemFrameId(list, 248));
    EXPECT_TRUE(FrameGetChild(dialog, GM_MAP_INFO_CHILD_TXT_PORTS));
    GmMapTravelDestination d = Destination(dialog);
    EXPECT_EQ(d.mission, 449u);
    EXPECT_EQ(d.territory, 2);
    EXPECT_EQ(d.language, 5u);
    EXPECT_EQ(d.district, 0);
    const std::string calls = CallLogText(CallLogTake());
    EXPECT_NE(calls.find("District(449,2,5,0)\nMissionImage(449)\n"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("District(", calls.find("District(") + 1), std::string::npos) << calls;

    // The district control's choice is kept until another port is selected.
    UiDistrict chosen = {449, 4, 7, 3};
    FrameNotifyParent(FrameGetChild(dialog, GM_MAP_INFO_CHILD_DISTRICT), 7, &chosen, nullptr);
    EXPECT_EQ(Destination(dialog).district, 3);
    EXPECT_EQ(Destination(dialog).territory, 4);
    CtlFrameListSelect(list, 55);
    d = Destination(dialog);
    EXPECT_EQ(d.mission, 55u);
    EXPECT_EQ(d.territory, 3);
    EXPECT_EQ(d.language, 6u);
    EXPECT_EQ(d.district, 0);
}

// Travel asks the parent; Cancel closes the dialog. A guild hall has no district control.
TEST(GmMapInfo, TravelNotifiesTheParentAndCancelClosesTheDialog) {
    Map map;
    Place(40, 0, 4, 0);
    const uint32_t dialog = map.Open(40);
    EXPECT_FALSE(FrameGetChild(dialog, GM_MAP_INFO_CHILD_DISTRICT));
    EXPECT_FALSE(FrameGetChild(dialog, GM_MAP_INFO_CHILD_LIST_PORTS));
    EXPECT_EQ(Destination(dialog).mission, 40u);
    map.driver.Frames().LogOnly({FRAME_MSG_NOTIFY});
    FrameNotifyParent(FrameGetChild(dialog, GM_MAP_INFO_CHILD_TRAVEL), 7, nullptr, nullptr);
    const std::string log = map.driver.Frames().Take();
    EXPECT_NE(log.find("FRAME_MSG_NOTIFY 7 from"), std::string::npos) << log;
    EXPECT_TRUE(FrameGetChild(map.parent, 7));
    FrameNotifyParent(FrameGetChild(dialog, GM_MAP_INFO_CHILD_CANCEL), 7, nullptr, nullptr);
    EXPECT_FALSE(FrameGetChild(map.parent, 7));
}

// An outpost names its holder and faction before its description, or says none is known; a
// mission that alliances do not hold shows its description alone.
TEST(GmMapInfo, AnOutpostsDescriptionNamesItsHolderOrSaysNoneIsKnown) {
    Map map;
    Place(60, 2, 5, 0).value10 = 4;
    Place(61, 0, 5, 0);
    Array<char16_t> text;
    GmMapInfoDescription(61, nullptr, &text);
    EXPECT_EQ(FrameTestReadableText(text.Ptr()), "2061{}");
    GmMapInfoDescription(60, nullptr, &text);
    EXPECT_EQ(FrameTestReadableText(text.Ptr()), "693{}+7{}+2060{}");
    GuildCliTerritory holder = {};
    holder.faction = 4;
    holder.amount = 12;
    holder.name[0] = u'A';
    holder.tag[0] = u'T';
    GmMapInfoDescription(60, &holder, &text);
    EXPECT_EQ(FrameTestReadableText(text.Ptr()), "692{510{\"A\",\"T\"}}+2{}+694{3{},12}+7{}+2060{}");

    // The dialog shows the tabard only with a holder.
    const uint32_t dialog = map.Open(60);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(dialog, GM_MAP_INFO_CHILD_TABARD)));
    FrameDestroy(dialog);
    g_fakeGmMap.holders[60] = holder;
    const uint32_t held = map.Open(60);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(held, GM_MAP_INFO_CHILD_TABARD)));
}

// Ports come from the character's unlock bits: with none leading elsewhere the dialog still
// describes the place, with nothing to travel to (it was a fatal assertion).
TEST(GmMapInfo, APortPlaceWithoutAPortElsewhereOffersNoTravel) {
    Map map;
    Place(30, 1, 5, PORTS);
    Place(248, 1, 4, 0);
    Place(55, 1, 4, 0);
    g_fakeGmMap.unlocked.SetBit(55);
    const uint32_t dialog = map.Open(30);
    EXPECT_FALSE(CtlFrameListGetItemFrameId(PortList(dialog), 55));
    EXPECT_EQ(Destination(dialog).mission, 30u);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(dialog, GM_MAP_INFO_CHILD_TRAVEL)));
}

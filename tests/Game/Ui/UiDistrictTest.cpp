#include "Game/Ui/UiDistrict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiGame.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The district selector on the UI harness: the counts go to the network client's fake and
// come back as its result 27; the owner and the game root are recording frames.

namespace {

constexpr uint32_t MISSION = 12, T0 = 500000;

struct Selector {
    CFrameDriverHarness h;
    uint32_t owner = 0, selector = 0;
    std::vector<UiDistrict> chosen, travels;
    explicit Selector(uint32_t style = 0, uint32_t account = 2) {
        FakeUiRegisterTextFilesOnce();
        TimeTestSetProcessMs(true, T0);
        g_fakeUi = {};
        g_fakeUi.accountTerritory = account;
        g_fakeUi.portalSession = true;
        UiContextCreate();
        owner = FrameCreate(0, 0, 9, CFrameHarness::Proc(1), nullptr, nullptr);
        FrameSubscribeMsg(owner, UI_MSG_TRAVEL_DISTRICT);
        h.Frames().On(1, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->frameId == selector && n->notifyId == UI_CTL_DISTRICT_NOTIFY_CHOSEN)
                chosen.push_back(*(const UiDistrict*)n->p1);
        });
        h.Frames().On(1, UI_MSG_TRAVEL_DISTRICT,
                      [this](const FrameMsgHdr*, void* p1, void*) { travels.push_back(*(const UiDistrict*)p1); });
        selector = FrameCreate(owner, style, 0, UiCtlDistrictProc, nullptr, nullptr);
        CallLogTake();
    }
    ~Selector() {
        FrameDestroy(owner);
        UiContextDestroy();
        TimeTestSetProcessMs(false, 0);
        g_fakeUi = {};
    }
    uint32_t List() const { return FrameGetChild(selector, UI_CTL_DISTRICT_CHILD_LIST); }
    void Assign(UiDistrict d) { FrameSendMsg(selector, UI_CTL_DISTRICT_MSG_SET, &d, nullptr); }
    // The player opens the list: the drop list tells its parent once its popup is up.
    void Open() { FrameNotifyParent(List(), CTL_DROP_LIST_NOTIFY_OPENED, nullptr, nullptr); }
    void Pick(uint32_t index) {
        FrameNotifyParent(List(), CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(intptr_t)index, nullptr);
    }
    std::vector<UiDistrictItem> Items() const {
        std::vector<UiDistrictItem> items;
        for (uint32_t i = 0; i < CtlDropListGetCount(List()); ++i)
            items.push_back(UiDistrictItemUnpack(CtlDropListGetItemValue(List(), i)));
        return items;
    }
    int32_t IndexOf(uint32_t kind, int32_t territory, uint32_t instance) const {
        const std::vector<UiDistrictItem> items = Items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == kind && items[i].territory == territory && items[i].instance == instance)
                return (int32_t)i;
        return -1;
    }
    // The network client's answer: counts first, first + 1, ... by language.
    void Answer(uint32_t territory, uint32_t first) {
        struct {
            uint32_t code, target, bytes;
            NetDistrictResult result;
        } event = {NET_RESULT_DISTRICT_COUNTS, 0, sizeof(NetDistrictResult), {0, 3, MISSION, territory, 0, {}}};
        for (uint32_t i = 0; i < NET_DISTRICT_INDEXES; ++i) event.result.counts[i] = first + i;
        FrameEventPost(EVENT_APP, &event, sizeof(event));
    }
    std::vector<std::string> Asked() {
        std::vector<std::string> asked;
        for (const std::string& c : CallLogTake())
            if (c.rfind("DistrictCounts", 0) == 0) asked.push_back(c);
        return asked;
    }
};

bool Same(const UiDistrict& a, const UiDistrict& b) { return UiDistrictEquals(a, b); }

}  // namespace

// Territory and language travel as signed bytes: -2 is 0xFE and comes back as -2.
TEST(UiDistrict, PackedItemValues) {
    struct Case {
        UiDistrictItem item;
        uint32_t value;
    } cases[] = {
        {{UI_DISTRICT_INTERNATIONAL, 0, UI_DISTRICT_ITEM_ANY, 0}, 0xFE000000},
        {{UI_DISTRICT_TERRITORIES, UI_DISTRICT_LANGUAGES, UI_DISTRICT_ITEM_OTHER, 0}, 0x07122000},
        {{2, 10, UI_DISTRICT_ITEM_NUMBERED, 4095}, 0x020A3FFF},
        {{-1, -1, UI_DISTRICT_ITEM_NUMBERED, 5}, 0xFFFF3005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(UiDistrictItemPack(c.item), c.value);
        const UiDistrictItem back = UiDistrictItemUnpack(c.value);
        EXPECT_EQ(back.territory, c.item.territory);
        EXPECT_EQ(back.language, c.item.language);
        EXPECT_EQ(back.kind, c.item.kind);
        EXPECT_EQ(back.instance, c.item.instance);
    }
}

// The list is enabled only while the selector is and nothing is awaited.
TEST(UiDistrict, EnableRuleOfTheWaitFlags) {
    EXPECT_TRUE(UiDistrictIsListEnabled(true, 0));
    for (uint32_t flags : {1u, 2u, 4u, 8u, 5u, 15u}) EXPECT_FALSE(UiDistrictIsListEnabled(true, flags)) << flags;
    EXPECT_FALSE(UiDistrictIsListEnabled(false, 0));

    // Opening asks for the counts once and waits with the list disabled; the answer enables
    // it and refills it with one entry per district.
    Selector s;
    s.Assign({MISSION, 2, 3, 1});
    EXPECT_TRUE(FrameIsEnabled(s.List()));
    s.Open();
    EXPECT_EQ(s.Asked().size(), 1u);
    EXPECT_FALSE(FrameIsEnabled(s.List()));
    s.Open();  // a disabled list opened anyway asks nothing more
    EXPECT_TRUE(s.Asked().empty());
    s.Answer(2, 1);  // language 3 has 4 districts
    EXPECT_TRUE(FrameIsEnabled(s.List()));
    EXPECT_TRUE(CtlDropListIsOpen(s.List()));
    EXPECT_GE(s.IndexOf(UI_DISTRICT_ITEM_NUMBERED, 2, 4), 0);
    EXPECT_LT(s.IndexOf(UI_DISTRICT_ITEM_NUMBERED, 2, 5), 0);
    // Disabling the selector disables the list; enabling it again with nothing awaited
    // enables it.
    FrameEnable(s.selector, false);
    EXPECT_FALSE(FrameIsEnabled(s.List()));
    FrameEnable(s.selector, true);
    EXPECT_TRUE(FrameIsEnabled(s.List()));
    // Within 31 s the counts are used as they are.
    TimeTestSetProcessMs(true, T0 + 30000);
    s.Open();
    EXPECT_TRUE(s.Asked().empty());
    EXPECT_TRUE(FrameIsEnabled(s.List()));
}

// A definite district that the counts show empty is asked for as "any district"; without a
// record the choice goes out as it is.
TEST(UiDistrict, InstanceAdjustment) {
    Selector s;
    EXPECT_EQ(UiDistrictAdjustInstance({MISSION, 2, 3, 2}), 2u);  // no record
    s.Assign({MISSION, 2, 3, 1});
    s.Open();
    s.Answer(2, 0);  // language 0 has none, language 3 has three
    EXPECT_EQ(UiDistrictAdjustInstance({MISSION, 2, 0, 2}), 0u);
    EXPECT_EQ(UiDistrictAdjustInstance({MISSION, 2, 3, 2}), 2u);

    const int32_t two = s.IndexOf(UI_DISTRICT_ITEM_NUMBERED, 2, 2);
    ASSERT_GE(two, 0);
    s.Pick((uint32_t)two);
    ASSERT_EQ(s.chosen.size(), 1u);
    EXPECT_TRUE(Same(s.chosen[0], {MISSION, 2, 3, 2}));
    // Language 0 of the same territory is offered with any district; chosen, it goes as 0.
    int32_t english = -1;
    const std::vector<UiDistrictItem> items = s.Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].territory == 2 && items[i].language == 0) english = (int32_t)i;
    ASSERT_GE(english, 0);
    s.Pick((uint32_t)english);
    ASSERT_EQ(s.chosen.size(), 2u);
    EXPECT_TRUE(Same(s.chosen[1], {MISSION, 2, 0, 0}));
}

// In travel mode a district other than the current one is confirmed first; the accepted
// district is broadcast as the travel request and the list waits until the map changes.
// The district the player is in asks nothing.
TEST(UiDistrict, TravelConfirmation) {
    Selector s(UI_CTL_DISTRICT_STYLE_TRAVEL);
    g_fakeUi.mission = MISSION;
    g_fakeUi.territory = 2;
    g_fakeUi.districtLanguage = 3;
    g_fakeUi.district = 1;
    s.Assign({MISSION, 2, 3, 1});
    ASSERT_GE(s.IndexOf(UI_DISTRICT_ITEM_NUMBERED, 2, 1), 0);
    s.Pick((uint32_t)s.IndexOf(UI_DISTRICT_ITEM_NUMBERED, 2, 1));
    EXPECT_EQ(FrameGetChild(s.selector, UI_CTL_DISTRICT_CHILD_CONFIRM), 0u);

    ASSERT_GE(s.IndexOf(UI_DISTRICT_ITEM_ANY, 2, 0), 0);
    s.Pick((uint32_t)s.IndexOf(UI_DISTRICT_ITEM_ANY, 2, 0));
    const uint32_t box = FrameGetChild(s.selector, UI_CTL_DISTRICT_CHILD_CONFIRM);
    ASSERT_NE(box, 0u);
    EXPECT_FALSE(FrameIsEnabled(s.List()));
    FrameNotifyParent(box, DLG_MSG_NOTIFY_YES, nullptr, nullptr);
    ASSERT_EQ(s.travels.size(), 1u);
    EXPECT_TRUE(Same(s.travels[0], {MISSION, 2, 3, 0}));
    EXPECT_FALSE(FrameIsEnabled(s.List()));
    uint32_t entered[2] = {0, 0};
    FrameBroadcastMsg(0x10000119, entered, nullptr);
    EXPECT_TRUE(FrameIsEnabled(s.List()));
}

// District values from the server that the tables do not know are logged and their entries
// left out; nothing is fatal.
TEST(UiDistrict, UnknownTerritoryIsLoggedAndSkipped) {
    Selector s;
    CLogCapture log;
    s.Assign({MISSION, 9, 0, 1});
    EXPECT_TRUE(log.Contains("UiCtlDistrict: no entry for territory 9"));
    for (const UiDistrictItem& item : s.Items()) EXPECT_NE(item.territory, 9);
    s.Open();  // the unknown territory is not asked about
    EXPECT_TRUE(s.Asked().empty());
    EXPECT_TRUE(FrameIsEnabled(s.List()));
    s.Assign({MISSION, 2, 40, 1});  // a language past the table
    EXPECT_TRUE(log.Contains("language 40"));
    s.Assign({MISSION, 2, 0, 1});
    EXPECT_GE(s.IndexOf(UI_DISTRICT_ITEM_NUMBERED, 2, 1), 0);
}

// The "other district" entry opens the dialog with the assigned district; its confirmed
// choice reaches the owner and the list is enabled again.
TEST(UiDistrict, OtherDistrictDialog) {
    Selector s;
    s.Assign({MISSION, 2, 3, 1});
    const int32_t other = s.IndexOf(UI_DISTRICT_ITEM_OTHER, UI_DISTRICT_TERRITORIES, 0);
    ASSERT_GE(other, 0);
    s.Pick((uint32_t)other);
    const uint32_t dialog = FrameGetChild(s.selector, UI_CTL_DISTRICT_CHILD_DIALOG);
    ASSERT_NE(dialog, 0u);
    EXPECT_FALSE(FrameIsEnabled(s.List()));
    const uint32_t region = FrameGetChild(dialog, UI_CTL_DISTRICT_DLG_CHILD_REGION);
    const uint32_t language = FrameGetChild(dialog, UI_CTL_DISTRICT_DLG_CHILD_LANGUAGE);
    // Account territory 2 may enter territories 0 to 4 and the international one.
    std::vector<uint32_t> regions;
    for (uint32_t i = 0; i < CtlDropListGetCount(region); ++i) regions.push_back(CtlDropListGetItemValue(region, i));
    EXPECT_EQ(regions, (std::vector<uint32_t>{0, 4, 3, 5}));
    EXPECT_EQ(CtlDropListGetItemValue(region, (uint32_t)CtlDropListGetSelection(region)), 4u);
    EXPECT_EQ(CtlDropListGetItemValue(language, (uint32_t)CtlDropListGetSelection(language)), 3u);
    // The player picks region 0 (one language) and confirms.
    FrameSendMsg(region, CTL_DROP_LIST_MSG_SELECT, (void*)(uintptr_t)0, nullptr);
    FrameNotifyParent(region, CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(intptr_t)0, nullptr);
    FrameNotifyParent(FrameGetChild(dialog, UI_CTL_DISTRICT_DLG_CHILD_CONFIRM), 7, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(s.selector, UI_CTL_DISTRICT_CHILD_DIALOG), 0u);
    ASSERT_EQ(s.chosen.size(), 1u);
    EXPECT_TRUE(Same(s.chosen[0], {MISSION, 0, 0, 0}));
    EXPECT_TRUE(FrameIsEnabled(s.List()));
}

// In the international district the list offers the home district the game root stored; a
// stored district the account may not enter, or a language the territory does not offer,
// gives way to the account's territory in the primary interface language.
TEST(UiDistrict, HomeDistrictFromTheInternationalOne) {
    struct Case {
        uint32_t territory, language;  // the stored home district
        int32_t wantTerritory, wantLanguage;
    } cases[] = {
        {2, 3, 2, 3},  // kept
        {5, 0, 2, 0},  // territory 5 is not for an account of territory 2
        {2, 7, 2, 0},  // territory 2 offers no language 7
        {9, 0, 2, 0},  // past the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.territory * 100 + c.language);
        g_fakeUiPrefs = {};
        g_fakeUiPrefs.values[6] = c.territory;
        g_fakeUiPrefs.values[5] = c.language;
        Selector s;
        s.Assign({MISSION, UI_DISTRICT_INTERNATIONAL, 0, 0});
        const std::vector<UiDistrictItem> items = s.Items();
        ASSERT_GE(items.size(), 3u);
        const UiDistrictItem& home = items[items.size() - 2];  // before the other-district entry
        EXPECT_EQ(home.territory, c.wantTerritory);
        EXPECT_EQ(home.language, c.wantLanguage);
        EXPECT_EQ(home.kind, UI_DISTRICT_ITEM_ANY);
        EXPECT_EQ(items.back().kind, UI_DISTRICT_ITEM_OTHER);
    }
    g_fakeUiPrefs = {};
}

// An account whose territory stands alone (one territory, one language, no international
// play) sees its own districts only, without the other-district entry.
TEST(UiDistrict, NothingElseToOffer) {
    Selector s(0, 5);
    s.Assign({MISSION, 5, 0, 1});
    const std::vector<UiDistrictItem> items = s.Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, UI_DISTRICT_ITEM_ANY);
    EXPECT_EQ(items[1].kind, UI_DISTRICT_ITEM_NUMBERED);
    EXPECT_EQ(CtlDropListGetItemValue(s.List(), (uint32_t)CtlDropListGetSelection(s.List())),
              UiDistrictItemPack({5, 0, UI_DISTRICT_ITEM_NUMBERED, 1}));
}

// The same district again changes nothing; a new one while the list waits refills the list
// but keeps the district shown.
TEST(UiDistrict, AssignWhileWaitingKeepsTheShownDistrict) {
    Selector s;
    s.Assign({MISSION, 2, 3, 1});
    const uint32_t shown = UiDistrictItemPack({2, 3, UI_DISTRICT_ITEM_NUMBERED, 1});
    auto selected = [&s] { return CtlDropListGetItemValue(s.List(), (uint32_t)CtlDropListGetSelection(s.List())); };
    EXPECT_EQ(selected(), shown);
    s.Open();  // waits for the counts
    ASSERT_FALSE(FrameIsEnabled(s.List()));
    s.Assign({MISSION, 2, 3, 7});
    EXPECT_EQ(selected(), shown);
    EXPECT_GE(s.IndexOf(UI_DISTRICT_ITEM_NUMBERED, 2, 7), 0);  // the assigned one is offered
    const size_t before = s.Items().size();
    s.Assign({MISSION, 2, 3, 7});
    EXPECT_EQ(s.Items().size(), before);
    EXPECT_EQ(selected(), shown);
}

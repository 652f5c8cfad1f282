// The view manager: the array by agent id, deferred releases, culling, region queries,
// label filters, focus and the alert count.
#include <cstring>

#include "Base/Rtl/Handle.h"
#include "support/LogCapture.h"
#include "Game/AgentView/AvTestWorld.h"

namespace {

class AvManagerTest : public CAvTest {};

TEST_F(AvManagerTest, TheArrayShrinksOnlyWhenTheHighestIdLeaves) {
    AddView(3);
    AddView(9);
    AddView(12);
    EXPECT_EQ(AvManagerArrayCount(), 13u);
    AvManagerRemoveAgent(ManagerFindAgent(9));
    EXPECT_EQ(AvManagerArrayCount(), 13u);
    AvManagerRemoveAgent(ManagerFindAgent(12));
    EXPECT_EQ(AvManagerArrayCount(), 4u);  // past the empty slots 4 to 11
    EXPECT_EQ(ManagerFindAgent(3)->m_agentId, 3u);
    EXPECT_EQ(ManagerFindAgent(12), nullptr);
    EXPECT_EQ(ManagerFindAgent(100000), nullptr);
}

struct CClosedFlag : CRefObj {
    explicit CClosedFlag(bool* gone) : m_gone(gone) {}
    ~CClosedFlag() override { *m_gone = true; }
    bool* m_gone;
};

TEST_F(AvManagerTest, ReleasedHandlesCloseOneFrameLater) {
    bool gone = false;
    HHandle handle = HandleCreate(new CClosedFlag(&gone), "Test", 0, nullptr, nullptr);
    AvManagerDeferRelease(handle);
    AvUpdate(0);  // a frame of no time does nothing at all
    EXPECT_FALSE(gone);
    EXPECT_EQ(AvManagerDeferredCount(), 1u);
    AvUpdate(0.016f);
    EXPECT_TRUE(gone);
    EXPECT_EQ(AvManagerDeferredCount(), 0u);
}

TEST_F(AvManagerTest, ViewsOutsideBothVisibilitySetsAnimateSkipped) {
    CTestView* view = AddView(5, 100, 100);
    const float target[3] = {1, 0, 0};
    FakeAvFrame(0.016f, m_eye, target);  // a map without visibility sees everything
    static const uint32_t none[4096] = {};
    g_fakeAv.visibility[0] = none;
    g_fakeAv.visibility[1] = none;
    FakeAvFrame(0.016f, m_eye, target);
    EXPECT_EQ(view->m_skips, (std::vector<int>{0, 1}));
    EXPECT_EQ(view->m_modelRange.count, 0u);
    EXPECT_EQ(view->m_modelRange.first, 0u);
}

// The whole visibility window counts, not only the camera's own cell (a partition cell is
// 768 units): a view three cells away that the map sees is drawn.
TEST_F(AvManagerTest, ViewsAnywhereTheMapSeesAnimate) {
    CTestView* near = AddView(5, 100, 100);
    CTestView* far = AddView(6, 3000, -2400);
    static uint32_t all[4096];
    std::memset(all, 0xFF, sizeof(all));
    g_fakeAv.visibility[0] = all;
    g_fakeAv.visibility[1] = all;
    const float target[3] = {1, 0, 0};
    FakeAvFrame(0.016f, m_eye, target);
    EXPECT_EQ(near->m_skips, std::vector<int>{0});
    EXPECT_EQ(far->m_skips, std::vector<int>{0});
}

TEST_F(AvManagerTest, TheRegionQueryNamesEachMatchingViewOnce) {
    AddView(2, 100, 100);                    // spans no cell edge
    AddView(3, 752, 752)->m_extent[2] = 50;  // on a cell corner: four cells
    AddView(4, 5000, 5000);                  // outside
    AddView(6, 200, 300, AV_TYPE_ITEM);      // filtered out
    AvUpdate(0.016f);                        // places them at their radius
    Array<uint32_t> ids;
    const float rect[4] = {0, 0, 1000, 1000};
    AvManagerEnumAgentsInRect(rect, AV_TYPE_GADGET, &ids);
    std::vector<uint32_t> got(ids.Ptr(), ids.Term());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<uint32_t>{2, 3}));
}

TEST_F(AvManagerTest, LabelFiltersMarkMatchingViews) {
    CTestView* gadget = AddView(2);
    CTestView* item = AddView(3, 0, 0, AV_TYPE_ITEM);
    AvSetLabelFilterA(AV_TYPE_ITEM);
    EXPECT_FALSE(gadget->m_flags & AV_FLAG_FILTER_A);
    EXPECT_TRUE(item->m_flags & AV_FLAG_FILTER_A);
    CTestView* later = AddView(4, 0, 0, AV_TYPE_ITEM);
    EXPECT_TRUE(later->m_flags & AV_FLAG_FILTER_A);
    AvSetLabelFilterA(0);
    EXPECT_FALSE(item->m_flags & AV_FLAG_FILTER_A);
}

// Each display switch holds on its own, and a map load (the manager made again) keeps them:
// they are the player's preferences.
TEST_F(AvManagerTest, DisplaySwitchesHoldEachOnItsOwnAcrossAMapLoad) {
    for (uint32_t i = 0; i < AV_DISPLAY_SWITCHES; ++i) AvSetDisplaySwitch((EAvDisplaySwitch)i, false);
    AvSetDisplaySwitch(AV_DISPLAY_SWITCH_PREF_57, true);
    AvSetDisplaySwitch(AV_DISPLAY_SWITCH_DYNAMIC_TARGETING, true);
    AvSetDisplaySwitch(AV_DISPLAY_SWITCH_DYNAMIC_TARGETING, true);
    AvShutdown();
    AvInit();
    for (uint32_t i = 0; i < AV_DISPLAY_SWITCHES; ++i)
        EXPECT_EQ(AvGetDisplaySwitch((EAvDisplaySwitch)i),
                  i == AV_DISPLAY_SWITCH_PREF_57 || i == AV_DISPLAY_SWITCH_DYNAMIC_TARGETING)
            << i;
    AvSetDisplaySwitch(AV_DISPLAY_SWITCH_PREF_57, false);
    EXPECT_FALSE(AvGetDisplaySwitch(AV_DISPLAY_SWITCH_PREF_57));
    EXPECT_TRUE(AvGetDisplaySwitch(AV_DISPLAY_SWITCH_DYNAMIC_TARGETING));
    AvSetDisplaySwitch(AV_DISPLAY_SWITCH_DYNAMIC_TARGETING, false);
}

TEST_F(AvManagerTest, FocusAndAlertCount) {
    g_fakeAv.ownAgent = 7;
    AddView(7);
    AvSetFocus(7);
    EXPECT_EQ(AvGetFocusAgent(), 7u);
    EXPECT_EQ(AvManagerTestMode(AV_MODE_NOT_OWN_FOCUS), 0u);
    EXPECT_EQ(FakeAvTakeNoteIds(), std::vector<std::string>{"0x10000022:7"});
    AvSetFocus(9);  // no view: the focus is kept but answers 0
    EXPECT_EQ(AvGetFocusAgent(), 0u);
    EXPECT_EQ(AvManagerTestMode(AV_MODE_NOT_OWN_FOCUS), AV_MODE_NOT_OWN_FOCUS);
    AvManagerAlertAddRef();
    AvManagerAlertAddRef();
    AvManagerAlertRelease();
    EXPECT_TRUE(AvManagerIsAlert());
    AvManagerAlertRelease();
    EXPECT_FALSE(AvManagerIsAlert());
}

TEST_F(AvManagerTest, AKnownMarkerBecomesTheFocusAndAnUnknownOneIsDropped) {
    FakeMapSetAltitude([](const MapPoint& p) { return p.y / 10; });
    AddView(7);
    AvSetFocus(7);
    FakeAvTakeNotes();
    CLogCapture log;
    AvObserveMarker(3);  // the character client has no such marker
    EXPECT_EQ(log.Take().size(), 1u);
    EXPECT_EQ(AvGetFocusAgent(), 7u);
    EXPECT_TRUE(FakeAvTakeNotes().empty());
    g_fakeAv.markerId = 3;
    float x = 250, y = 500;
    std::memcpy(&g_fakeAv.marker[1], &x, 4);
    std::memcpy(&g_fakeAv.marker[2], &y, 4);
    g_fakeAv.marker[3] = 33;
    g_fakeAv.marker[4] = 44;
    AvObserveMarker(3);
    EXPECT_EQ(AvGetFocusAgent(), 0u);
    EXPECT_EQ(AvGetFocusMarker(), 3u);
    float point[3];
    AvGetFocusPoint(point);
    EXPECT_EQ(point[0], 250);
    EXPECT_EQ(point[1], 500);
    EXPECT_EQ(point[2], 50);
    EXPECT_EQ(FakeAvTakeNoteIds(), std::vector<std::string>{"0x10000070:3"});
}

TEST_F(AvManagerTest, ACongestedSequenceFlushesTheGlobalViewThenEveryCharacterView) {
    std::vector<uint32_t> flushed;
    CTestView global(0, AV_TYPE_CHAR);  // the character module's, never in the manager
    global.m_flushLog = &flushed;
    std::vector<CTestView*> views = {AddView(7, 0, 0, AV_TYPE_CHAR), AddView(3, 0, 0, AV_TYPE_GADGET),
                                     AddView(2, 0, 0, AV_TYPE_CHAR)};
    for (CTestView* view : views) view->m_flushLog = &flushed;
    {
        CLogCapture log;
        AvManagerFlushQueues(&global);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("Sequence queue congestion"), std::string::npos);
    }
    EXPECT_EQ(flushed, (std::vector<uint32_t>{0, 2, 7}));
    flushed.clear();
    AvManagerFlushQueues(nullptr);  // before the character module started
    EXPECT_EQ(flushed, (std::vector<uint32_t>{2, 7}));
    for (CTestView* view : views) view->m_flushLog = nullptr;
}

}  // namespace

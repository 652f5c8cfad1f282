// The selection: what reaches the server and the interface when targets change, the
// scoring of the automatic target in both modes, and what survives suspension and removal.
#include <cmath>

#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvGhostTestHooks.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvSelect.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/fakes/FakeAvSelect.h"

namespace {

constexpr uint32_t T = 0x800;  // a type every candidate filter passes

class AvSelect : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        FakeAvSelectReset();
        FakeAvGhostReset();
        // What survives a map: back to the pointer defaults.
        AvSelectSetAutoTargetMode(AV_AUTO_TARGET_POINTER);
        AvSelectSetAutoWithManual(false);
        AvSelectSetFilter(0xffffffff, 0);
        const float east[2] = {1, 0};
        AvSelectSetAimDirection(east);
    }
    std::vector<std::vector<uint32_t>> TargetNotes() {
        std::vector<std::vector<uint32_t>> out;
        for (const FakeAvNote& note : FakeAvTakeNotes())
            if (note.id == AV_NOTIFY_TARGETS) out.push_back(note.words);
        return out;
    }
    using Sent = std::vector<std::pair<uint32_t, uint32_t>>;
    Sent TakeSent() {
        Sent sent;
        sent.swap(g_fakeAvSelect.sent);
        return sent;
    }
};

TEST_F(AvSelect, EachChangeIsSentOnceAndTheSameTargetsAgainNothing) {
    CTestView* a = AddView(5, 1000, 0, T);
    CTestView* b = AddView(6, 1200, 0, T);
    AvSelectSet(0, 6);
    EXPECT_EQ(TakeSent(), (Sent{{6, 0}}));
    AvSelectSetManual(5);
    EXPECT_EQ(TakeSent(), (Sent{{5, 6}}));  // the automatic target becomes the secondary one
    EXPECT_TRUE(a->m_flags & AV_FLAG_SELECTED);
    EXPECT_TRUE(b->m_flags & AV_FLAG_SECONDARY);
    FakeAvTakeNotes();
    AvSelectSetManual(5);
    AvSelectSet(5, 6);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(TargetNotes().empty());
    // Clearing the manual target shows the automatic one: one message, with it.
    AvSelectSetManual(0);
    EXPECT_EQ(TakeSent(), (Sent{{6, 0}}));
    EXPECT_EQ(TargetNotes(), (std::vector<std::vector<uint32_t>>{{6, 1, 6, 0, 0, 1}}));
    EXPECT_EQ(AvSelectGetTarget(), 6u);
    EXPECT_FALSE(a->m_flags & (AV_FLAG_SELECTED | AV_FLAG_SECONDARY));
    EXPECT_EQ(b->m_flags & (AV_FLAG_SELECTED | AV_FLAG_SECONDARY), AV_FLAG_SELECTED);
    // The ring under the shown target: the plain art at the view, with the view's colour.
    FakeAvRing* ring = FakeAvRingOf(b->m_marker);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->layerFlags, (std::vector<uint32_t>{2}));
    EXPECT_EQ(ring->x, 1200);
    EXPECT_FALSE(a->m_marker);
}

// A refresh builds the rings again (their style may have changed) and keeps every role.
TEST_F(AvSelect, RefreshRebuildsTheRingsAndKeepsTheRoles) {
    CTestView* a = AddView(5, 1000, 0, T);
    AddView(6, 1200, 0, T);
    AvSelectSet(5, 6);
    uint32_t made = g_fakeAvSelect.ringsMade;
    AvSelectRefresh(5);
    EXPECT_GT(g_fakeAvSelect.ringsMade, made);
    EXPECT_TRUE(FakeAvRingOf(a->m_marker));
    EXPECT_EQ(AvSelectGetManual(), 5u);
    EXPECT_EQ(AvSelectGetAuto(), 6u);
    EXPECT_EQ(TakeSent().back(), (std::pair<uint32_t, uint32_t>{5, 6}));
}

// A client module naming an agent without view is refused, not a fatal assertion.
TEST_F(AvSelect, AgentWithoutViewIsIgnored) {
    AddView(5, 1000, 0, T);
    AvSelectSetManual(5);
    TakeSent();
    AvSelectSetManual(99);
    AvSelectSetHighlight(99);
    EXPECT_EQ(AvSelectGetManual(), 5u);
    EXPECT_EQ(AvSelectGetHighlight(), 0u);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(AvSelect, RingArts) {
    struct Case {
        uint32_t art;
        std::vector<uint32_t> flags;
        std::vector<MapOverlayParam> params;
    };
    const Case cases[] = {
        {0, {0x12}, {{0, 6, 0.78539819f}}},
        {1, {6, 6}, {{0, 3, 0.25f}, {0, 5, 1.0f / 3}, {1, 3, 0.25f}, {1, 5, 1.0f / 3}, {1, 4, 1.5f}}},
        {2, {2}, {}},
    };
    for (const Case& c : cases) {
        HMapOverlay overlay = AvSelectCreateArt(0.5f, c.art);
        FakeAvRing* ring = FakeAvRingOf(HandleOf(overlay));
        EXPECT_EQ(ring->size, 1) << c.art;
        EXPECT_EQ(ring->layerFlags, c.flags) << c.art;
        ASSERT_EQ(ring->params.size(), c.params.size()) << c.art;
        for (size_t i = 0; i < c.params.size(); ++i) {
            EXPECT_EQ(ring->params[i].layerIndex, c.params[i].layerIndex);
            EXPECT_EQ(ring->params[i].param, c.params[i].param);
            EXPECT_FLOAT_EQ(ring->params[i].value, c.params[i].value);
        }
        HandleClose(HandleOf(overlay));
    }
}

TEST_F(AvSelect, FacingScoresUpTo1250UnitsAway) {
    const struct {
        float x;
        uint32_t chosen;
    } cases[] = {{1250.0f, 5}, {1250.01f, 0}};
    for (const auto& c : cases) {
        AddView(5, c.x, 0, T);
        AvSelectEnableFacing(true);
        EXPECT_EQ(AvSelectGetAuto(), c.chosen) << c.x;
        AvSelectEnableFacing(false);
        AvSelectSet(0, 0);
        AvManagerRemoveAgent(ManagerFindAgent(5));
    }
}

// Right after a change the automatic target keeps a 10 % bonus that fades over 0.2 s: a
// challenger 4.3 % better waits until the bonus has fallen below that.
TEST_F(AvSelect, RetargetBonusFades) {
    AddView(5, 1000, 0, T);
    AvSelectEnableFacing(true);
    ASSERT_EQ(AvSelectGetAuto(), 5u);
    AddView(6, 500, 0, T);
    AvSelectUpdate(0.1f);  // bonus 1.05
    EXPECT_EQ(AvSelectGetAuto(), 5u);
    AvSelectUpdate(0.05f);  // no pass this frame
    AvSelectUpdate(0.04f);  // bonus 1.005
    EXPECT_EQ(AvSelectGetAuto(), 6u);
}

TEST_F(AvSelect, ProximityTakesTheNearestWithin200) {
    AddView(5, 150, 0, T);
    AddView(6, 0, 120, T);
    AddView(7, 0, -90, 0x100);  // not in the first proximity list
    AvSelectEnableProximity(true);
    EXPECT_EQ(AvSelectGetAuto(), 6u);
}

// An aim shorter than 0.2 leaves the stick's last direction: the search still looks north.
TEST_F(AvSelect, ShortAimKeepsTheLastDirection) {
    AddView(5, 1000, 0, T);
    AddView(6, 0, 1000, T);
    AvSelectSetAutoTargetMode(AV_AUTO_TARGET_GAMEPAD);
    const float north[2] = {0, 3}, east[2] = {0.19f, 0};
    AvSelectSetAimDirection(north);
    AvSelectSetAimDirection(east);
    AvSelectEnableFacing(true);
    EXPECT_EQ(AvSelectGetAuto(), 6u);
}

// With the feature on, aiming at another agent with a facing term of 0.25 or more makes it
// the manual target; below, it only becomes the automatic target.
TEST_F(AvSelect, StickSwitchesTheManualTargetFromFacing025) {
    const struct {
        float facing;
        uint32_t manual, automatic;
    } cases[] = {{0.28f, 6, 0}, {0.22f, 5, 6}};  // the table roots move the term by up to 0.02
    for (const auto& c : cases) {
        g_fakeAvSelect.targetSwitching = true;
        AvSelectSetAutoTargetMode(AV_AUTO_TARGET_GAMEPAD);
        AddView(5, -3000, 0, T);
        float cosine = 0.5f + std::cbrt(c.facing) / 2;
        AddView(6, 1000 * cosine, 1000 * std::sqrt(1 - cosine * cosine), T);
        AvSelectSetManual(5);
        const float east[2] = {1, 0};
        AvSelectSetAimDirection(east);
        AvSelectEnableFacing(true);
        EXPECT_EQ(AvSelectGetManual(), c.manual) << c.facing;
        EXPECT_EQ(AvSelectGetAuto(), c.automatic) << c.facing;
        AvSelectEnableFacing(false);
        AvSelectSet(0, 0);
        AvManagerRemoveAgent(ManagerFindAgent(5));
        AvManagerRemoveAgent(ManagerFindAgent(6));
    }
}

TEST_F(AvSelect, ResumeRestoresManualAndHighlightNotAuto) {
    AddView(5, 1000, 0, T);
    AddView(6, 1100, 0, T);
    CTestView* h = AddView(7, 1200, 0, T);
    AvSelectSet(5, 6);
    AvSelectSetHighlight(7);
    EXPECT_TRUE(h->m_flags & AV_FLAG_HIGHLIGHT);
    AvSuspendAll();
    EXPECT_EQ(AvSelectGetTarget(), 0u);
    EXPECT_EQ(AvSelectGetHighlight(), 0u);
    AvResumeAll();
    EXPECT_EQ(AvSelectGetManual(), 5u);
    EXPECT_EQ(AvSelectGetHighlight(), 7u);
    EXPECT_EQ(AvSelectGetAuto(), 0u);
    EXPECT_TRUE(h->m_flags & AV_FLAG_HIGHLIGHT);
}

// A removed manual target comes back with its character's view, except on outposts.
TEST_F(AvSelect, RestoreTargetReturnsExceptOnOutposts) {
    const struct {
        uint32_t mapType;
        uint32_t manual;
    } cases[] = {{1, 5}, {0, 0}};
    for (const auto& c : cases) {
        g_fakeAv.mapType = c.mapType;
        AvMapInit();  // the views keep the map's type from its start
        Make(5);
        AvSelectSetManual(5);
        AvCharDestroy(5);
        EXPECT_EQ(AvSelectGetManual(), 0u);
        EXPECT_EQ(AvSelectGetRestore(), 5u);
        AvCharCreate(5, 0x20000001);
        EXPECT_EQ(AvSelectGetManual(), c.manual) << c.mapType;
        AvCharDestroy(5);
    }
}

// Whatever role the removed view held goes, with one message when what the server knows
// changes; a view that is not a character's leaves nothing to restore.
TEST_F(AvSelect, RemovingAViewDropsItsRoles) {
    const struct {
        uint32_t manual, automatic, removed;
        Sent sent;
        uint32_t manualAfter, autoAfter;
    } cases[] = {
        {5, 6, 6, {{5, 0}}, 5, 0},  // the secondary target goes
        {5, 6, 5, {{6, 0}}, 0, 6},  // the automatic target is shown in its place
        {0, 6, 6, {{0, 0}}, 0, 0},
        {5, 6, 7, {}, 5, 6},  // only the highlight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        AddView(5, 1000, 0, T);
        AddView(6, 1100, 0, T);
        AddView(7, 1200, 0, T);
        AvSelectSet(c.manual, c.automatic);
        AvSelectSetHighlight(7);
        TakeSent();
        AvManagerRemoveAgent(ManagerFindAgent(c.removed));
        EXPECT_EQ(TakeSent(), c.sent);
        EXPECT_EQ(AvSelectGetManual(), c.manualAfter);
        EXPECT_EQ(AvSelectGetAuto(), c.autoAfter);
        EXPECT_EQ(AvSelectGetHighlight(), c.removed == 7 ? 0u : 7u);
        EXPECT_EQ(AvSelectGetRestore(), 0u);
        AvSelectSet(0, 0);
        for (uint32_t agent : {5u, 6u, 7u})
            if (auto* view = ManagerFindAgent(agent)) AvManagerRemoveAgent(view);
    }
}

// A dying foe stops being a target at once and is not remembered; a fallen member of the
// player's side stays selected, its ring made again in the colour of the dead.
TEST_F(AvSelect, TheDeadLeaveTheirRolesExceptOnThePlayersSide) {
    const struct {
        uint32_t agent, allegiance;
        Sent sent;
        uint32_t manual;
    } cases[] = {{5, 3, {{0, 0}}, 0}, {6, 1, {{0, 0}, {6, 0}}, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allegiance);
        g_fakeAv.allegiance = c.allegiance;
        AvChar* view = Make(c.agent);
        AvSelectSetManual(c.agent);
        TakeSent();
        view->ApplyStatus(CHAR_STATUS_DEAD);
        view->PumpActions();
        ASSERT_TRUE(view->IsDead());
        EXPECT_EQ(TakeSent(), c.sent);
        EXPECT_EQ(AvSelectGetManual(), c.manual);
        EXPECT_EQ(AvSelectGetRestore(), 0u);
        if (!c.manual) continue;
        FakeAvRing* ring = FakeAvRingOf(view->m_marker);
        ASSERT_TRUE(ring);
        EXPECT_EQ(ring->color[0], 0xA0);  // grey, where the living were green
        EXPECT_EQ(ring->color[1], 0xA0);
    }
}

// A new team colour makes the agent's ring again, in its roles; the same colour again
// changes nothing.
TEST_F(AvSelect, ANewTeamColourRefreshesTheAgentsRing) {
    Make(5);
    AvSelectSetManual(5);
    TakeSent();
    uint32_t made = g_fakeAvSelect.ringsMade;
    AvCharSetTeamColor(5, 3);
    EXPECT_GT(g_fakeAvSelect.ringsMade, made);
    EXPECT_EQ(AvSelectGetManual(), 5u);
    EXPECT_EQ(TakeSent().back(), (std::pair<uint32_t, uint32_t>{5, 0}));
    made = g_fakeAvSelect.ringsMade;
    AvCharSetTeamColor(5, 3);
    EXPECT_EQ(g_fakeAvSelect.ringsMade, made);
    EXPECT_TRUE(TakeSent().empty());
}

std::u16string CursorPath() {
    char16_t path[3];
    MakeArchiveFilePath(0x2389, path);
    return std::u16string(path, 2);
}

// The cursor stands on the ground of the clicked point, plays its sequence once, and a new
// click moves it; while the views are suspended a click only takes it away.
TEST_F(AvSelect, TheTargetCursorStandsWhereClickedAndMovesWithTheNextClick) {
    FakeMapSetAltitude([](const MapPoint& p) { return p.x / 10; });
    const AvPosition first = {100, 20, 0, 0}, second = {300, 40, 0, 0};
    CallLogTake();
    AvSelectPlaceTargetCursor(&first);
    ASSERT_EQ(AvGhostLiveCount(), 1u);
    EXPECT_EQ(g_fakeAvGhost.lastCreated->data.fileName, CursorPath());
    IAgentView::CGhost* cursor = AvGhostTestNewest();
    EXPECT_EQ(cursor->m_pos[0], 100);
    EXPECT_EQ(cursor->m_pos[1], 20);
    EXPECT_EQ(cursor->m_pos[2], 10);
    std::vector<std::string> calls = CallLogTake();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ModelPlaySequence 0 6"), calls.end());  // once
    AvSelectPlaceTargetCursor(&second);
    ASSERT_EQ(AvGhostLiveCount(), 1u);
    EXPECT_EQ(AvGhostTestNewest()->m_pos[0], 300);
    EXPECT_EQ(AvGhostTestNewest()->m_pos[2], 30);
    AvSuspendAll();
    AvSelectPlaceTargetCursor(&first);
    EXPECT_EQ(AvGhostLiveCount(), 0u);
    AvResumeAll();
}

// Once its sequence has played the cursor goes by itself and is forgotten: the next click
// leaves alone the ghost that took over its record.
TEST_F(AvSelect, AnEndedTargetCursorIsForgotten) {
    const AvPosition point = {100, 20, 0, 0};
    AvSelectPlaceTargetCursor(&point);
    Frame();
    Frame();
    ASSERT_EQ(AvGhostLiveCount(), 0u);
    AvFlagSet(0, &point);
    AvSelectPlaceTargetCursor(&point);
    EXPECT_EQ(AvGhostLiveCount(), 2u);
    AvFlagClear(0);
}

}  // namespace

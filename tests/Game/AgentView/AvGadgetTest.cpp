// Gadget views: their model at creation, projectiles queued around a launch, and the items
// that come out when they open.
#include "Game/AgentView/AvGadget.h"

#include "Game/AgentView/AvItem.h"
#include "Game/AgentView/AvTestWorld.h"
#include "support/fakes/FakeAvGadget.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t GADGET = 40;

class AvGadgetTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        FakeAvGhostReset();
        FakeAvGadgetReset();
    }

    CGadgetData* Create() {
        AddAgent(GADGET, 100, 0);
        AvGadgetCreate(GADGET, 7);
        m_model = g_fakeAvGhost.lastCreated;
        return (CGadgetData*)AvFindGadget(GADGET);
    }

    FakeAvGhostModel* m_model = nullptr;
};

TEST_F(AvGadgetTest, ScaleByteHundredLeavesTheModelAlone) {
    struct Case {
        uint32_t scale;
        float viewScale;
        float modelScale;  // 0: never set
    };
    for (const Case& c : {Case{100, 1.0f, 0.0f}, Case{150, 1.5f, 1.5f}}) {
        SCOPED_TRACE(c.scale);
        g_fakeAvGadget.record.scale = c.scale;
        CGadgetData* view = Create();
        ASSERT_TRUE(view && m_model);
        EXPECT_EQ(m_model->data.fileName, u"gadget.mdl");
        EXPECT_EQ(m_model->buildFlags, MODEL_FLAG_NO_IMPOSTOR);
        EXPECT_EQ(m_model->layer, GADGET_LAYER);
        EXPECT_EQ(m_model->sequence, GADGET_SEQ_IDLE);
        EXPECT_EQ(m_model->sequenceFlags, 7u);
        EXPECT_FLOAT_EQ(view->m_scale, c.viewScale);
        EXPECT_FLOAT_EQ(m_model->scale, c.modelScale);
        AvGadgetDestroy(GADGET);
        FakeAvFrame(0.01f, m_eye, m_target);
    }
}

// A gadget in sight joins the frame's models as a character does; the game view asks its kind.
TEST_F(AvGadgetTest, AGadgetInSightIsDrawnAndTellsItsKind) {
    CGadgetData* view = Create();
    ASSERT_TRUE(view && m_model);
    EXPECT_EQ(FakeAvFrame(0.01f, m_eye, m_target), 1u);
    EXPECT_EQ(AvGadgetGetKind(GADGET), 7u);
}

// The launch's execute point is 0.5 s away, but a projectile queued before it waits on its
// own trigger due at once: the next pass sends it off and waits for its landing.
TEST_F(AvGadgetTest, ProjectileQueuedBeforeLaunchGoesOnTheNextPass) {
    CGadgetData* view = Create();
    m_model->data.sequences = {GADGET_SEQ_LAUNCH};
    m_model->data.tags = {{{1, 0.5f}}};
    AvPosition target = {300, 0, 0, 0};
    AvGadgetProjectile(GADGET, &target, 2.0f, 9, 0);
    AvGadgetLaunch(GADGET);
    ASSERT_NE(view->m_actionQueue.Head(), nullptr);
    ASSERT_NE(view->m_triggerList.Head(), nullptr);
    EXPECT_EQ(view->m_triggerList.Head()->m_type, GADGET_TRIGGER_EXECUTE);

    AvTriggerUpdate(0.01f);
    EXPECT_EQ(view->m_actionQueue.Head(), nullptr);
    const IAgentView::CTrigger* launch = view->m_triggerList.Head();
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->m_type, GADGET_TRIGGER_EXECUTE);
    EXPECT_TRUE(launch->m_dependents.IsEmpty());
    const IAgentView::CTrigger* landing = view->m_triggerList.Next(launch);
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(landing->m_type, GADGET_TRIGGER_LANDED);
    EXPECT_FLOAT_EQ(landing->DueTime() - (float)AvTriggerGetClock(), 2.0f);
}

TEST_F(AvGadgetTest, TwoDropPairsStartAtTheOpenEvent) {
    Create();
    m_model->data.sequences = {GADGET_SEQ_OPEN, GADGET_SEQ_IDLE};
    m_model->data.tags = {{{1, 0.4f}}};
    for (uint32_t item : {51u, 52u, 53u}) {
        AddAgent(item, 0, 0);
        AvItemCreate(item, item);
    }
    AvGadgetAddDrop(51, GADGET);
    AvGadgetAddDrop(53, GADGET + 1);
    AvGadgetAddDrop(52, GADGET);
    AvGadgetOpen(GADGET, 0);
    EXPECT_EQ(m_model->sequence, GADGET_SEQ_OPEN);
    EXPECT_EQ(m_model->sequenceFlags, 7u);
    auto arc = [](uint32_t item) { return ((CItemData*)AvFindItem(item))->m_launchArc; };

    AvTriggerUpdate(0.3f);
    EXPECT_EQ(arc(51) + arc(52), 0u);
    AvTriggerUpdate(0.2f);
    EXPECT_EQ(arc(51), 1u);
    EXPECT_EQ(arc(52), 1u);
    EXPECT_EQ(arc(53), 0u);
    EXPECT_EQ(AvGadgetDropCount(), 1u);
}

// The server may name a party the mission client has not heard of yet.
TEST_F(AvGadgetTest, UnknownPartyKeepsTheColours) {
    Create();
    g_fakeAvGadget.party = 0;
    CLogCapture log;
    AvGadgetSetPartyColors(GADGET, 0x1234);
    EXPECT_EQ(g_fakeAvGadget.tints, 0u);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"2 Gadget 40: party key 0x1234 is not known; colours kept"}));
}

}  // namespace

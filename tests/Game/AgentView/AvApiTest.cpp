// The API: start and stop, the frame, views made by type, getters and the events that the
// server may send for an agent without a view.
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvTrigger.h"
#include "support/LogCapture.h"
#include "Game/AgentView/AvTestWorld.h"

namespace {

class AvApiTest : public CAvTest {};

int s_deferredRuns;

TEST_F(AvApiTest, AFrameOfNoTimeDoesNothing) {
    AvTriggerCreateWithCallback(1, 0, 0, nullptr, [](IAgentView::CTrigger*) { ++s_deferredRuns; });
    s_deferredRuns = 0;
    AvCharDeferred([] { ++s_deferredRuns; });  // no action pending: at once
    EXPECT_EQ(s_deferredRuns, 1);
    s_deferredRuns = 0;
    AvUpdate(0);
    EXPECT_EQ(s_deferredRuns, 0);
    EXPECT_EQ(AvTriggerPendingCount(), 1u);
    AvUpdate(0.01f);
    EXPECT_EQ(s_deferredRuns, 1);
}

TEST_F(AvApiTest, CharacterViewsAreMadeAndDestroyedWithTheirNotifications) {
    g_fakeAv.allegiance = 3;
    AddAgent(5, 10, 20);
    AvCharCreatePlayer(5, 0x20000001, 77);
    EXPECT_EQ(FakeAvTakeNoteIds(), std::vector<std::string>{"0x10000007:5"});
    EXPECT_EQ(AvGetType(5), AV_TYPE_CHAR);
    EXPECT_EQ(AvCharGetPlayerId(5), 77u);
    EXPECT_EQ(AvCharHasPlayer(5), 1u);
    EXPECT_EQ(AvCharGetAllegiance(5), 3u);
    EXPECT_EQ(AvValidate(5), 1u);
    EXPECT_EQ(AvMatchesFilter(5, 0x08), 1u);  // allegiance 3's bit
    EXPECT_EQ(AvMatchesFilter(5, 0x02), 0u);
    float pos[3];
    AvGetPosition(5, pos);
    EXPECT_EQ(pos[0], 10);
    EXPECT_EQ(pos[1], 20);
    AvCharDestroy(5);
    AvCharDestroy(6);  // no view: still told
    EXPECT_EQ(FakeAvTakeNoteIds(), (std::vector<std::string>{"0x10000008:5", "0x10000008:6"}));
    EXPECT_EQ(AvGetType(5), 0u);
    EXPECT_EQ(AvCharGetAllegiance(5), 7u);
}

TEST_F(AvApiTest, AnItemReplacesAnyViewOfItsAgent) {
    AddAgent(5, 0, 0);
    AvCharCreate(5, 0x20000001);
    AvSetLabelFilterA(AV_TYPE_CHAR);  // the character's label is shown
    FakeAvTakeNotes();
    CLogCapture log;
    AvItemCreate(5, 900);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"2 Agentview type 219 replaced by item"});
    EXPECT_EQ(FakeAvTakeNoteIds(), std::vector<std::string>{"0x1000001a:5"});
    EXPECT_EQ(AvGetType(5), AV_TYPE_ITEM);
    EXPECT_EQ(AvItemGetItemId(5), 900u);
    AvItemPickedBy(5, 3);
    EXPECT_EQ(AvGetType(5), 0u);
}

TEST_F(AvApiTest, EventsForAgentsWithoutAViewAreLoggedAndDropped) {
    AddAgent(5, 0, 0);
    AvGadgetCreate(5, 40);
    CLogCapture log;
    AvGadgetCreate(5, 41);  // over a view: the first stays
    AvGadgetCreate(0, 41);
    AvCharEquip(9, 1, 100);
    AvCharEquip(0, 1, 100);
    AvCharSheathe(9, 1);
    AvCharSetAttackSpeed(9, 1.0f, 1.0f);
    AvCharSetOverrideForm(9, 0x20000003);
    AvGadgetOpen(9, 1);
    AvGadgetDestroy(9);
    EXPECT_EQ(log.Take().size(), 9u);
    EXPECT_EQ(AvGetType(5), AV_TYPE_GADGET);
    AvGadgetDestroy(5);
    EXPECT_EQ(AvGetType(5), 0u);
}

TEST_F(AvApiTest, LogSaveWritesNothingAndSaysSo) {
    CLogCapture log;
    AvLogSave(u"AvError.log");
    EXPECT_EQ(log.Take(), std::vector<std::string>{"2 AgentView log not saved: the agent views keep no log"});
}

TEST_F(AvApiTest, CinematicsSetFullOpacitySuspendAndLowerShadows) {
    AvPrefsSet(0, 3);
    AvCinematicBegin();
    EXPECT_EQ(AvIsCinematicMode(), 1u);
    EXPECT_FALSE(AvManagerIsActive());
    EXPECT_EQ(AvPrefsGet(0), 1u);
    AvCinematicEnd();
    EXPECT_EQ(AvIsCinematicMode(), 0u);
    EXPECT_TRUE(AvManagerIsActive());
    EXPECT_EQ(AvPrefsGet(0), 3u);
}

TEST_F(AvApiTest, TheCameraGivesDistancesAndTheGroundDirection) {
    const float eye[3] = {0, 0, -100};
    const float target[3] = {30, 40, 0};
    AvSetCamera(eye, target);
    const float point[3] = {3, 4, -100};
    EXPECT_FLOAT_EQ(AvCameraDistance(point), 5);
    EXPECT_FLOAT_EQ(AvGetCameraDirection2D()[0], 0.6f);
    EXPECT_FLOAT_EQ(AvGetCameraDirection2D()[1], 0.8f);
}

TEST_F(AvApiTest, ShutDownRemovesEveryViewAndClearsTheAgents) {
    AddAgent(5, 0, 0);
    AddAgent(6, 0, 0);
    AvCharCreate(5, 0x20000001);
    AvGadgetCreate(6, 1);
    AvShutdown();
    EXPECT_EQ(AvManagerArrayCount(), 0u);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"AgentClearAll(1)"});
    AvInit();
}

}  // namespace

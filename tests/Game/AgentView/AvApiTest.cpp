// The API: start and stop, the frame, views made by type, getters and the events that the
// server may send for an agent without a view.
#include <cstdarg>

#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvItem.h"
#include "Game/AgentView/AvTrigger.h"
#include "Engine/Text/Text.h"
#include "support/LogCapture.h"
#include "support/FrameHarnessText.h"
#include "Game/AgentView/AvLog.h"
#include "Game/AgentView/AvTestWorld.h"
#include "Game/Item/ItemData.h"
#include "support/fakes/FakeAvCharNeighbours.h"
#include "support/fakes/FakeAvComposite.h"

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

// Collecting the frame's models builds the pending composites first, and a character view
// hands in its composite's model, advanced by the frame.
TEST_F(AvApiTest, CollectingBuildsCompositesAndTakesTheCharactersModel) {
    AddAgent(5, 10, 20);
    AvCharCreatePlayer(5, 0x30000001, 77);
    FakeAvComposite* composite = FakeAvLastComposite();
    ASSERT_NE(composite, nullptr);
    const uint32_t updates = composite->model->updates, builds = g_fakeAvPendingBuilds;
    Array<HModel> models;
    uint32_t first = 0, count = 0;
    AvCollectModels(0.016f, &models, &first, &count);
    EXPECT_EQ(g_fakeAvPendingBuilds, builds + 1);
    ASSERT_EQ(count, 1u);
    EXPECT_NE(FakeAvCompositeScript(models[first]), nullptr);
    EXPECT_EQ(composite->model->updates, updates + 1);
    for (uint32_t i = 0; i < models.Count(); ++i) HandleClose(HandleOf(models[i]));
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

TEST_F(AvApiTest, AZeroAttackSpeedFromTheServerIsDropped) {
    AddAgent(5, 0, 0);
    AvCharCreate(5, 0x20000001);
    CLogCapture log;
    AvCharSetAttackSpeed(5, 0, 1.0f);
    AvCharSetAttackSpeed(5, 1.0f, 0);
    EXPECT_EQ(log.Take().size(), 2u);
    AvCharSetAttackSpeed(5, 1.5f, 1.0f);
    EXPECT_TRUE(log.Take().empty());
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

// The focus moves between two characters and then to a marker: the controlled mark follows
// it, and an item reserved for the first character matches the not-reserved label filter
// only while that character has the focus (or once the reservation is lifted).
TEST_F(AvApiTest, TheFocusMovesTheControlledMarkAndReservedItemsFollow) {
    AddAgent(5, 0, 0);
    AddAgent(6, 0, 0);
    AddAgent(20, 0, 0);
    AvCharCreate(5, 0x20000001);
    AvCharCreate(6, 0x20000001);
    AvItemCreate(20, 77);
    AvItemAssign(20, 5);
    AvSetLabelFilterA(AV_TYPE_ITEM | AV_FILTER_NOT_RESERVED);
    g_fakeAv.markerId = 3;
    auto controlled = [](uint32_t agent) { return AvCharFind(agent)->IsControlled(); };
    auto itemListed = [] { return (ManagerFindAgent(20)->m_flags & AV_FLAG_FILTER_A) != 0; };
    EXPECT_FALSE(itemListed());  // no focus yet: reserved for someone else

    AvSetFocus(5);
    EXPECT_TRUE(controlled(5));
    EXPECT_TRUE(itemListed());
    AvSetFocus(6);
    EXPECT_FALSE(controlled(5));
    EXPECT_TRUE(controlled(6));
    EXPECT_FALSE(itemListed());
    AvSetFocus(5);
    AvObserveMarker(3);
    EXPECT_FALSE(controlled(5));
    EXPECT_FALSE(itemListed());
    AvItemAssign(20, 0);
    EXPECT_TRUE(itemListed());
}

// An item's label may turn compact only when its data allows it and nobody else holds it.
TEST_F(AvApiTest, AnItemsLabelStaysFullForItsDataFlagOrAnotherOwner) {
    struct Case {
        uint32_t dataFlags;
        uint32_t owner;  // 5 has the focus
        bool full;
    } cases[] = {
        {0, 0, false},
        {ITEM_FLAG_NO_COMPACT_LABEL, 0, true},
        {0x4 | 0x2000, 0, false},  // other data bits leave it alone
        {0, 5, false},
        {0, 6, true},
        {ITEM_FLAG_NO_COMPACT_LABEL, 5, true},
    };
    AddAgent(5, 0, 0);
    AddAgent(6, 0, 0);
    AvCharCreate(5, 0x20000001);
    AvCharCreate(6, 0x20000001);
    AvSetFocus(5);
    uint32_t agent = 20, item = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.dataFlags << " owner " << c.owner);
        g_fakeAvItems.push_back({item, 2});
        g_fakeAvItemFlags.push_back({item, c.dataFlags});
        AddAgent(agent, 0, 0);
        AvItemCreate(agent, item);
        AvItemAssign(agent, c.owner);
        EXPECT_EQ((ManagerFindAgent(agent)->m_flags & AV_FLAG_NO_COMPACT_LABEL) != 0, c.full);
        ++agent;
        ++item;
    }
    // The focus moving to the owner lets the last but one compact again.
    AvSetFocus(6);
    EXPECT_EQ(ManagerFindAgent(24)->m_flags & AV_FLAG_NO_COMPACT_LABEL, 0u);
    g_fakeAvItems.clear();
    g_fakeAvItemFlags.clear();
}

std::string AgentLogText(const char16_t* name, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FrameTestReadableText(AvLogAgentCodeV(name, format, args));
    va_end(args);
    return text;
}

TEST_F(AvApiTest, AgentLogLinesNameTheAgentAndCutTheMessage) {
    EXPECT_EQ(AgentLogText(TextCode(77), "scale=%g elapsed=%g", 2.5, 0.25), "1864{77{},\"scale=2.5 elapsed=0.25\"}");
    EXPECT_EQ(AgentLogText(TextCode(78), "%s", std::string(300, 'a').c_str()),
              "1864{78{},\"" + std::string(255, 'a') + "\"}");
    CLogCapture log;
    AvLogAgent(2, nullptr, "no name %d", 5);  // logged at once
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("no name 5"), std::string::npos);
}

}  // namespace

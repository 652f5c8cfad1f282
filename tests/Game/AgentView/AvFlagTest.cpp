// Command flags: planted as ghosts on the ground, moved, cleared and forgotten when they end.
#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvGhostTestHooks.h"
#include "Game/AgentView/AvTestWorld.h"
#include "support/fakes/FakeAvGhostModel.h"

namespace {

// Plants and clears flags by number and checks the result through the ghosts they create: how many
// live, where the newest stands and which model file it asked for. The ghost count is the main
// evidence, since a leaked or doubly removed flag would change it. The fake model's record is
// shared between tests, so SetUp resets it.
class AvFlagTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        FakeAvGhostReset();
    }
    static std::u16string Path(uint32_t fileId) {
        char16_t path[3];
        MakeArchiveFilePath(fileId, path);
        return std::u16string(path, 2);
    }
};

TEST_F(AvFlagTest, EachFlagStandsAsItsModel) {
    constexpr uint32_t MODELS[8] = {254690, 254695, 254696, 254697, 254695, 254695, 254695, 254695};
    for (uint32_t flag = 0; flag < 8; ++flag) {
        SCOPED_TRACE(flag);
        AvPosition point = {10.0f * (float)flag, 20, 0, 0};
        AvFlagSet(flag, &point);
        // Flags 4 to 7 share the model of flag 1, so the file alone cannot tell them apart; the
        // differing x below does.
        EXPECT_EQ(g_fakeAvGhost.lastCreated->data.fileName, Path(MODELS[flag]));
        EXPECT_EQ(AvGhostTestNewest()->m_pos[0], point.x);
    }
    EXPECT_EQ(AvGhostLiveCount(), 8u);
}

TEST_F(AvFlagTest, PlantingAgainMovesTheFlag) {
    AvPosition first = {10, 20, 0, 0}, second = {30, 40, 0, 0};
    AvFlagSet(3, &first);
    AvFlagSet(3, &second);
    // A count of one holds whether the old ghost is moved or replaced.
    EXPECT_EQ(AvGhostLiveCount(), 1u);
    EXPECT_EQ(AvGhostTestNewest()->m_pos[0], 30);
    EXPECT_EQ(AvGhostTestNewest()->m_pos[1], 40);
}

TEST_F(AvFlagTest, PlantingWhileSuspendedOnlyTakesTheFlagAway) {
    AvPosition point = {10, 20, 0, 0};
    AvFlagSet(2, &point);
    AvSuspendAll();
    // The old ghost goes, but no new one is made until views resume.
    AvFlagSet(2, &point);
    EXPECT_EQ(AvGhostLiveCount(), 0u);
    AvResumeAll();
}

TEST_F(AvFlagTest, ClearingAFlagNotPlantedDoesNothing) {
    AvPosition point = {10, 20, 0, 0};
    AvFlagSet(1, &point);
    AvFlagClear(0);
    // Flag 7 is a valid number, as planting all eight shows, but only flag 1 stands here.
    AvFlagClear(7);  // beyond the array
    EXPECT_EQ(AvGhostLiveCount(), 1u);
    AvFlagClear(1);
    EXPECT_EQ(AvGhostLiveCount(), 0u);
}

TEST_F(AvFlagTest, AFlagThatEndsByItselfIsForgotten) {
    AvPosition point = {10, 20, 0, 0};
    AvFlagSet(1, &point);
    AvGhostEndAfter(AvGhostTestNewest(), 0);
    AvUpdate(0.01f);
    EXPECT_EQ(AvGhostLiveCount(), 0u);
    AvFlagClear(1);  // its slot was cleared: nothing to destroy twice
    // Planting again shows that the emptied slot can be reused.
    AvFlagSet(1, &point);
    EXPECT_EQ(AvGhostLiveCount(), 1u);
}

}  // namespace

// Mannequins: built from an appearance and equipment where they were last placed, drawn near
// the camera, cleared and ended with the views; out-of-range indexes from the server dropped.
#include <string>

#include "Game/AgentView/AvTestWorld.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAvComposite.h"

namespace {

// Drives the mannequin calls through short helpers and reads the outcome from a fake composite
// layer. Building a figure uses the placement last stored for its index, while placing stores a
// new one without moving a figure already built, so the order of the two calls decides where a
// figure stands. Collecting a frame's models shows which figures are near enough to be drawn. Live
// composite and model counts, the latter against a baseline, show that replaced, cleared and
// shut-down figures were released.
class AvMannequinTest : public CAvTest {
protected:
    // Models other tests left alive (ghosts, link objects) are not the figures'.
    const int m_modelsBefore = FakeAvLiveCompositeModels();
protected:
    // The baseline count is already taken by now, since member initialisers run when the fixture
    // is constructed, before SetUp.
    void SetUp() override {
        CAvTest::SetUp();
        FakeAvCompositeReset();
    }

    // The three arrays run in parallel, one entry per item, so the composite receives item 7 with
    // colour 3 and extra 0, and item 9 with colour 4 and extra 1.
    static void Set(uint32_t index, uint32_t appearance = 0x1234) {
        const uint32_t ids[] = {7, 9};
        const uint32_t colors[] = {3, 4};
        const uint32_t extras[] = {0, 1};
        AvMannequinSet(index, appearance, 2, ids, colors, extras);
    }
    static void Place(uint32_t index, float x, float y, float fx, float fy) {
        const float position[3] = {x, y, 5};  // the camera's eye stays at the origin
        const float facing[2] = {fx, fy};
        AvMannequinPlace(index, position, facing);
    }
    // The models drawn this frame, closed again.
    std::vector<FakeAvCompositeModel*> Drawn() {
        Array<HModel> models;
        uint32_t first = 0, count = 0;
        AvCollectModels(0.1f, &models, &first, &count);
        std::vector<FakeAvCompositeModel*> drawn;
        // Each collected handle must be closed here, or it would keep its model alive and upset
        // the live counts. The pointers returned therefore stay good only while the figures
        // themselves exist.
        for (uint32_t i = 0; i < models.Count(); ++i) {
            drawn.push_back((FakeAvCompositeModel*)HandleGet(HandleOf(models[i]), 0));
            HandleClose(HandleOf(models[i]));
        }
        return drawn;
    }
};

TEST_F(AvMannequinTest, ASetBeforeAnyPlaceStandsAtTheOriginFacingPlusXAtTwoAndAHalfTimesSize) {
    Set(3);
    FakeAvComposite* composite = FakeAvLastComposite();
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->flags, 2u);
    EXPECT_EQ(composite->resolution, 0u);
    EXPECT_EQ(composite->appearance, 0x1234u);
    EXPECT_EQ(composite->items, (std::vector<std::array<uint32_t, 3>>{{7, 3, 0}, {9, 4, 1}}));
    FakeAvCompositeModel* model = composite->model;
    ASSERT_TRUE(model->placed);
    EXPECT_EQ(std::vector<float>(model->position, model->position + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(model->forward, model->forward + 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(model->sequence, 0x8985FC38u);
    EXPECT_EQ(model->sequenceFlags, 0u);
    EXPECT_EQ(model->scale, 2.5f);
    ASSERT_EQ(g_fakeAvDownloads.size(), 1u);
    // Ids 7 and 9 each bring two files, 70 and 71, then 90 and 91, all asked for in the one
    // download.
    EXPECT_EQ(g_fakeAvDownloads[0].files, (std::vector<uint32_t>{70, 71, 90, 91}));
    EXPECT_EQ(g_fakeAvDownloads[0].flags, 16u);
}

TEST_F(AvMannequinTest, APlaceAfterTheBuildWaitsForTheNextSet) {
    Set(0);
    FakeAvCompositeModel* first = FakeAvLastComposite()->model;
    Place(0, 100, 200, 0, 1);
    EXPECT_EQ(first->position[0], 0);
    EXPECT_EQ(first->forward[0], 1);
    Set(0);  // rebuilt: the old figure goes
    EXPECT_EQ(FakeAvLiveComposites(), 1);
    EXPECT_EQ(FakeAvLiveCompositeModels() - m_modelsBefore, 1);
    FakeAvComposite* composite = FakeAvLastComposite();
    EXPECT_EQ(std::vector<float>(composite->position, composite->position + 3), (std::vector<float>{100, 200, 5}));
    FakeAvCompositeModel* model = composite->model;
    EXPECT_EQ(std::vector<float>(model->position, model->position + 3), (std::vector<float>{100, 200, 5}));
    EXPECT_EQ(std::vector<float>(model->forward, model->forward + 3), (std::vector<float>{0, 1, 0}));
}

TEST_F(AvMannequinTest, OnlyFiguresCloserThan5000ToTheCameraAreDrawnStill) {
    // The camera's eye is the origin.
    Place(0, 4999, 0, 1, 0);
    Set(0);
    FakeAvCompositeModel* near = FakeAvLastComposite()->model;
    Place(1, 3000, 4000, 1, 0);  // exactly 5000
    Set(1);
    FakeAvCompositeModel* atLimit = FakeAvLastComposite()->model;
    Set(2);  // built at the origin, then placed far: the figure stays where it stands
    FakeAvCompositeModel* moved = FakeAvLastComposite()->model;
    Place(2, 9000, 0, 1, 0);
    // Figure 2 is drawn although its stored placement is now 9000 away, so the distance is taken
    // from where it was built. The comparison also fixes the order: index 0 before index 2.
    EXPECT_EQ(Drawn(), (std::vector<FakeAvCompositeModel*>{near, moved}));
    EXPECT_EQ(near->stillUpdates, 1u);
    EXPECT_EQ(atLimit->stillUpdates, 0u);
    AvMannequinClear(0);
    EXPECT_EQ(Drawn(), (std::vector<FakeAvCompositeModel*>{moved}));
}

TEST_F(AvMannequinTest, ClearingKeepsThePlacementAndAnUnusedIndexIsLeftAlone) {
    CLogCapture log;
    AvMannequinClear(5);  // never used
    AvMannequinClear(63);
    Place(4, 10, 20, 0, -1);
    Set(4);
    AvMannequinClear(4);
    EXPECT_EQ(FakeAvLiveComposites(), 0);
    EXPECT_EQ(FakeAvLiveCompositeModels() - m_modelsBefore, 0);
    AvMannequinClear(4);  // cleared twice
    // No new Place comes before this, so the position and facing checked below can only be those
    // stored before the clears.
    Set(4);
    FakeAvCompositeModel* model = FakeAvLastComposite()->model;
    EXPECT_EQ(std::vector<float>(model->position, model->position + 3), (std::vector<float>{10, 20, 5}));
    EXPECT_EQ(std::vector<float>(model->forward, model->forward + 3), (std::vector<float>{0, -1, 0}));
    // Clearing an index that is in range but empty is no error, so unlike index 64 it logs
    // nothing.
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(AvMannequinTest, AnIndexPastTheLastFromTheServerIsLoggedAndDropped) {
    struct Case {
        const char* entry;
        uint32_t index;
    };
    // 64 is the first index past the end. The two large values would be negative as signed 32-bit
    // numbers and so slip under a check that only compared a signed index with 64.
    for (const Case& c : {Case{"AvMannequinSet", 64}, Case{"AvMannequinPlace", 64}, Case{"AvMannequinClear", 64},
                          Case{"AvMannequinSet", 0xFFFFFFFF}, Case{"AvMannequinPlace", 0x80000000}}) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.index));
        CLogCapture log;
        std::string entry = c.entry;
        if (entry == "AvMannequinSet") Set(c.index);
        else if (entry == "AvMannequinPlace") Place(c.index, 1, 2, 1, 0);
        else AvMannequinClear(c.index);
        EXPECT_EQ(log.Take(), std::vector<std::string>{"2 " + entry + ": mannequin index " + std::to_string(c.index) +
                                                       " out of range; dropped"});
        EXPECT_EQ(FakeAvLiveComposites(), 0);
        EXPECT_TRUE(g_fakeAvDownloads.empty());
    }
    Place(63, 1, 2, 1, 0);  // the last index is taken
    Set(63);
    EXPECT_EQ(FakeAvLiveComposites(), 1);
    EXPECT_EQ(FakeAvLastComposite()->position[0], 1);
}

TEST_F(AvMannequinTest, TheViewsShutdownClosesEveryFigure) {
    Set(0);
    Place(9, 1, 1, 1, 0);  // a placement only
    Set(12);
    Set(12);
    // Three indexes were used, but index 9 has only a placement and the second Set of 12 replaced
    // its first figure, which leaves two.
    EXPECT_EQ(FakeAvLiveComposites(), 2);
    Drawn();
    AvShutdown();
    EXPECT_EQ(FakeAvLiveComposites(), 0);
    EXPECT_EQ(FakeAvLiveCompositeModels() - m_modelsBefore, 0);
    AvInit();  // a new map's views: no figures from the last
    EXPECT_TRUE(Drawn().empty());
}

}  // namespace

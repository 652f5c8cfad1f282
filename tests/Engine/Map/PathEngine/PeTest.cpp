// The outside path engine holder over a recording engine: the calls and their order, the
// probe positions, the curved paths and the two-leg move; and the holder without the
// library, which loads nothing and answers nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Map/PathEngine/Pe.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"
#include "support/fakes/FakePeLib.h"

namespace {

const std::string MESH = "mesh tokens";

// The fake library and the call log are global, so both are reset before each test. A holder left
// in m_holder is destroyed afterwards.
class PeEngine : public ::testing::Test {
protected:
    void SetUp() override {
        g_fakePeLib = {};
        CallLogTake();
    }
    void TearDown() override {
        // A test that destroys the holder itself has to set m_holder to null, or it would be
        // destroyed twice.
        if (m_holder) PeDestroy(m_holder);
    }
    void Load() {
        m_holder = PeCreateFromMesh((uint32_t)MESH.size(), MESH.data());
        ASSERT_NE(m_holder, nullptr);
        // Drops the calls made while loading, so that a test's log begins with its own.
        CallLogTake();
    }
    std::vector<PePosition> Path(PePosition from, PePosition to, uint32_t smooth, uint32_t max = 8) {
        std::vector<PePosition> out(max);
        // The preset 99 exposes a call that returns without writing the count.
        uint32_t count = 99;
        PeFindPath(m_holder, from, to, smooth, max, &count, out.data());
        out.resize(count);
        return out;
    }
    std::vector<PePosition> Move(PePosition from, float vx, float vy, uint32_t stop) {
        std::vector<PePosition> out(8);
        uint32_t count = 99;
        PeMoveAlong(m_holder, from, vx, vy, stop, 8, &count, out.data());
        out.resize(count);
        return out;
    }
    PeHolder* m_holder = nullptr;
};

// Coordinates are cut to whole numbers, not rounded. A point with a non-zero plane or reserved
// field gets a "!", so expected texts without one also check that both fields are zero.
std::string Text(const std::vector<PePosition>& points) {
    std::string out;
    for (const PePosition& p : points)
        out += std::to_string((int)p.x) + "," + std::to_string((int)p.y) + (p.plane || p.reserved ? "!" : "") + " ";
    return out;
}

TEST_F(PeEngine, LoadingAndTeardownCallTheEngineInOrder) {
    m_holder = PeCreateFromMesh((uint32_t)MESH.size(), MESH.data());
    ASSERT_NE(m_holder, nullptr);
    EXPECT_EQ(PeIsLoaded(m_holder), 1);
    EXPECT_EQ(CallLogText(CallLogTake()),
              "LoadLibrary(PathEngine.dll)\nGetEntry(1)\nEntry\nNewShape(0,10 10,3 10,-3 0,-10 -10,-3 -10,3)\n"
              "LoadMesh(tok,mesh tokens,null)\nGenerateCollisionPreprocess\nGeneratePathfindPreprocess\n");
    // A second mesh first lets the first one go; no bytes leave the holder without mesh.
    EXPECT_TRUE(PeLoadMesh(m_holder, (uint32_t)MESH.size(), MESH.data()));
    EXPECT_EQ(CallLogTake()[0], "ReleaseMesh");
    // Loading zero bytes succeeds although it leaves no mesh. The log shows that only the mesh
    // goes and that the shape and library stay for the next load.
    EXPECT_TRUE(PeLoadMesh(m_holder, 0, nullptr));
    EXPECT_EQ(PeIsLoaded(m_holder), 0);
    EXPECT_EQ(CallLogText(CallLogTake()), "ReleaseMesh\n");
    EXPECT_TRUE(PeLoadMesh(m_holder, (uint32_t)MESH.size(), MESH.data()));
    CallLogTake();
    PeDestroy(m_holder);
    m_holder = nullptr;
    // Teardown runs against the order of loading: mesh, shape, then library.
    EXPECT_EQ(CallLogText(CallLogTake()), "ReleaseMesh\nReleaseShape\nFreeLibrary\n");
}

TEST_F(PeEngine, AMeshTheEngineRefusesFailsTheHolder) {
    g_fakePeLib.refuseMesh = true;
    // No holder comes back to be destroyed, so the failed creation has to release the shape and
    // the library itself.
    EXPECT_EQ(PeCreateFromMesh((uint32_t)MESH.size(), MESH.data()), nullptr);
    std::vector<std::string> calls = CallLogTake();
    // Stops the test before size() - 2 could wrap around on a short log.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "ReleaseShape");
    EXPECT_EQ(calls.back(), "FreeLibrary");
}

TEST_F(PeEngine, EngineErrorsAreLoggedAndTheEngineGoesOn) {
    Load();
    CLogCapture log;
    EXPECT_EQ(FakePeLibReportError("NonFatal", "mesh edge"), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 Path error (NonFatal): mesh edge"});
}

TEST_F(PeEngine, AltitudesAreProbedFromHighAboveAtRoundedPositions) {
    Load();
    float altitude = 1;
    // 10.6 becomes 11 and -3.4 becomes -3. The plane 2 and the reserved 9 do not appear in the
    // probe.
    EXPECT_EQ(PeQueryAltitude(m_holder, {10.6f, -3.4f, 2, 9}, &altitude), 1);
    EXPECT_EQ(altitude, -120.0f);
    EXPECT_EQ(CallLogText(CallLogTake()), "PositionFor3D(11,-3,50000)\n");
    EXPECT_EQ(PeQueryAltitude(m_holder, {-2000, 0, 0, 0}, &altitude), 0);
    // A failed query overwrites the caller's value with 0 instead of leaving the earlier -120.
    EXPECT_EQ(altitude, 0.0f);
}

TEST_F(PeEngine, PathsAreCurvedOnlyWhenAskedAndCutToTheCallersRoom) {
    Load();
    // The start rounds to (0, 1), since 0.5 goes up. Its plane and reserved values of 3 are not
    // carried into the result, as the missing "!" shows.
    EXPECT_EQ(Text(Path({0.4f, 0.5f, 3, 3}, {200, 100, 0, 0}, 0)), "0,1 100,50 200,100 ");
    EXPECT_EQ(CallLogText(CallLogTake()),
              "PositionFor3D(0,1,50000)\nPositionFor3D(200,100,50000)\nFindShortestPath(0 1 7,200 100 7)\n"
              "ReleasePath(3)\n");
    EXPECT_EQ(Text(Path({0, 0, 0, 0}, {200, 100, 0, 0}, 1)), "0,0 99,50 100,50 101,50 200,100 ");
    std::vector<std::string> calls = CallLogTake();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[3], "GenerateCurvedPath(0,0,0,20,0.300000012,0.400000006)");
    // The straight path of three points and the curved one of five are separate engine objects,
    // and both have to be released.
    EXPECT_EQ(calls[4], "ReleasePath(3)");
    EXPECT_EQ(calls[5], "ReleasePath(5)");
    EXPECT_EQ(Path({0, 0, 0, 0}, {200, 100, 0, 0}, 1, 2).size(), 2u);
    // When the engine gives no curve, the three points of the straight path are the answer.
    g_fakePeLib.curve = false;
    EXPECT_EQ(Path({0, 0, 0, 0}, {200, 100, 0, 0}, 1).size(), 3u);
    CallLogTake();
    // Both ends are probed even though the start is already off the mesh. No search follows, so
    // there is no path to release.
    EXPECT_TRUE(Path({-2000, 0, 0, 0}, {200, 100, 0, 0}, 0).empty());
    EXPECT_EQ(CallLogTake().size(), 2u);  // the two probes and nothing else
}

TEST_F(PeEngine, AMoveThatMeetsAWallSlidesAlongItForOneMoreLeg) {
    Load();
    // The first leg meets x = 100 at (100, 50): one unit back off the wall, then the rest of
    // the movement along the wall.
    EXPECT_EQ(Text(Move({0, 0, 0, 0}, 200, 100, 0)), "99,49 99,149 ");
    // The second leg starts from the position probed at (99, 49), not from the contact point, and
    // its end is given as the absolute position (99, 149).
    EXPECT_EQ(CallLogText(CallLogTake()),
              "PositionFor3D(0,0,50000)\nFirstCollision(0 0 7,200,100)\nPositionFor3D(99,49,50000)\n"
              "FirstCollision(99 49 7,99,149)\n");
    // With the stop argument set, the move ends at the wall and the second leg is left out.
    EXPECT_EQ(Text(Move({0, 0, 0, 0}, 200, 100, 1)), "99,49 ");
    // The start's 0.2 is rounded away before the movement counts: 0 + 30.4 gives 30, while 0.2 +
    // 30.4 = 30.6 would have given 31.
    EXPECT_EQ(Text(Move({0.2f, 0, 0, 0}, 30.4f, 20.6f, 0)), "30,21 ");
    EXPECT_TRUE(Move({-2000, 0, 0, 0}, 10, 10, 0).empty());
}

TEST_F(PeEngine, WithoutTheLibraryNothingLoadsAndNothingIsAnswered) {
    // This has to be set before the holder is made, because creation is where the library is
    // loaded.
    g_fakePeLib.present = false;
    m_holder = PeCreateFromMesh((uint32_t)MESH.size(), MESH.data());
    ASSERT_NE(m_holder, nullptr);  // the chunk is accepted; its mesh is not used
    EXPECT_EQ(PeIsLoaded(m_holder), 0);
    float altitude = 5;
    EXPECT_EQ(PeQueryAltitude(m_holder, {1, 1, 0, 0}, &altitude), 0);
    EXPECT_EQ(altitude, 0.0f);
    EXPECT_TRUE(Path({0, 0, 0, 0}, {200, 100, 0, 0}, 0).empty());
    EXPECT_TRUE(Move({0, 0, 0, 0}, 200, 100, 0).empty());
    PeDestroy(m_holder);
    m_holder = nullptr;
    // One attempt in the whole test: the queries do not try again, and with nothing loaded there
    // is no library to free.
    EXPECT_EQ(CallLogText(CallLogTake()), "LoadLibrary(PathEngine.dll)\n");
}

}  // namespace

/*
 * Runs map creation, reading and bloating against fake components and checks the order in which
 * the components are called. Each fake logs what it did to g_mapCalls, and g_mapFailing names the
 * component that is to fail. The tests build a small map file in memory from chunks, pass it to
 * MapFileRead or MapFileBloat, then drain the log with Calls() and compare it. Both globals
 * outlive a test, so the fixture resets them before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Services/Riff.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapFormat.h"
#include "FakeMapComponents.h"
#include "support/ByteWriter.h"
#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// The kind sits in the low bits and the stage in the top four, as << binds tighter than |: kind 8
// at stage 2 gives 0x20000008.
constexpr uint32_t Id(uint32_t kind, uint32_t stage) { return kind | stage << 28; }

struct Chunk {
    uint32_t id;
    Bytes data;
};

// Chunks are written in the order listed, each under its full id, so a test controls exactly which
// kinds and stages the file holds.
Bytes File(const std::vector<Chunk>& chunks) {
    HRiff riff = RiffCreate(RIFF_TYPE_MAP);
    for (const Chunk& c : chunks) {
        RiffChunkBeginWrite(riff, c.id)->Append(c.data.data(), (uint32_t)c.data.size());
        RiffChunkEndWrite(riff, c.id);
    }
    Array<uint8_t> out;
    RiffWrite(riff, &out);
    HandleClose(HandleOf(riff));
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

Bytes Header() { return CByteWriter().U32(MAP_HEADER_SIGNATURE).U32(MAP_HEADER_VERSION).Vec(); }
// The four floats are the map rectangle x0, y0, x1, y1: a 6144 square centred on the origin, the
// same size as the empty map below.
Bytes Params() {
    return CByteWriter()
        .U32(MAP_PARAMS_SIGNATURE)
        .U8(MAP_PARAMS_VERSION)
        .F32(-3072)
        .F32(-3072)
        .F32(3072)
        .F32(3072)
        .U32(0x03000000)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0)
        .Vec();
}

// Only what the components did: the record's own kinds (parameters, mission, lights,
// visibility) call none of them.
Lines Calls() {
    Lines calls;
    // Swapping with an empty list also clears the log, so each call returns only what happened
    // since the previous one.
    calls.swap(g_mapCalls);
    return calls;
}

class MapKinds : public ::testing::Test {
protected:
    void SetUp() override {
        g_mapCalls.clear();
        // A test may leave a name here, as the Path failure does; without the reset the next test
        // would fail in that component too.
        g_mapFailing.clear();
        MsProgressInit(&m_progress, nullptr, nullptr);
    }
    MsProgress m_progress;
};

// Zones are created before the terrain, so they are wired to it as soon as it exists. The wiring
// has no counterpart on the way down: the destroy list mirrors the create entries alone.
TEST_F(MapKinds, EmptyMapsWireTheTerrainAndDestroyBackwards) {
    const MathVec2 dims = {6144, 6144};
    MapData* map = MapCreateEmpty(MAP_TYPE_CLIENT, &dims, &m_progress);
    EXPECT_EQ(Calls(),
              (Lines{"create Props", "create Zones", "create Collision", "create CubeMap", "create Terrain",
                     "wire Zones Terrain", "create Water", "create Path", "create Environment", "create Locations",
                     "create Shore", "create Sight", "create Sound", "create Occluders", "create PathEngine"}));
    MapDestroy(map);
    EXPECT_EQ(Calls(),
              (Lines{"destroy PathEngine", "destroy Occluders", "destroy Sound", "destroy Sight", "destroy Shore",
                     "destroy Locations", "destroy Environment", "destroy Path", "destroy Water", "destroy Terrain",
                     "destroy CubeMap", "destroy Collision", "destroy Zones", "destroy Props"}));
}

TEST_F(MapKinds, APathFailureDestroysWhatCameBeforeInReverse) {
    // Only header, parameters and path are stored.
    Bytes file = File({{Id(0, 2), Header()}, {Id(12, 2), Params()}, {Id(8, 2), {'p'}}});
    g_mapFailing = "Path";
    CLogCapture log;
    EXPECT_EQ(MapFileRead(MAP_TYPE_CLIENT, u"F", (uint32_t)file.size(), file.data(), &m_progress), nullptr);
    Lines calls = Calls();
    auto at = std::find(calls.begin(), calls.end(), "load Path");
    ASSERT_NE(at, calls.end());
    // Comparing the whole tail shows that neither Path itself nor any kind that follows it, such
    // as Environment, is destroyed.
    EXPECT_EQ(Lines(at + 1, calls.end()), (Lines{"destroy Water", "destroy Terrain", "destroy CubeMap",
                                                 "destroy Collision", "destroy Zones", "destroy Props"}));
    Lines lines = log.Take();
    // Exactly one line may say corrupt, so the teardown must not report the failure again.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("corrupt") != std::string::npos; }),
              1);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Map 'F' corrupt chunk 'Path Bloated Data'") != std::string::npos;
    }));
    EXPECT_EQ(m_progress.m_tasks.Count(), 1u);  // every kind's task ended
}

// The zones (made before) learn of the path data when the Path chunk imports.
TEST_F(MapKinds, AnImportedPathReachesTheZones) {
    Bytes file = File({{Id(0, 2), Header()}, {Id(12, 2), Params()}, {Id(8, 2), {'p'}}});
    MapData* map = MapFileRead(MAP_TYPE_CLIENT, u"F", (uint32_t)file.size(), file.data(), &m_progress);
    ASSERT_NE(map, nullptr);
    Lines calls = Calls();
    auto at = std::find(calls.begin(), calls.end(), "load Path");
    ASSERT_NE(at, calls.end());
    // Without this check at[1] would read past the end if the load were the last call logged.
    ASSERT_NE(at + 1, calls.end());
    EXPECT_EQ(at[1], "wire Zones Path");
    MapDestroy(map);
}

TEST_F(MapKinds, PathBloatNeedsThePropsBuiltFromTheirBloat) {
    struct Case {
        const char* failing;
        bool ok;
    };
    const Case cases[] = {{"", true}, {"Props", false}};
    Bytes file = File({{Id(0, 1), Header()},
                       {Id(12, 1), Params()},
                       {Id(4, 1), {'p'}},
                       {Id(2, 1), {'t'}},
                       {Id(14, 1), {'c'}},
                       {Id(8, 1), {'q'}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Set on every pass, since SetUp runs once for both cases.
        g_mapFailing = c.failing;
        CLogCapture log;
        Array<uint8_t> out;
        EXPECT_EQ(
            MapFileBloat(u"F", (uint32_t)file.size(), file.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, &m_progress, &out),
            c.ok);
        Lines calls = Calls();
        // The bloat parses the collision shapes for the path build; the run frees all it built.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "import Collision"), calls.end());
        // With the props failing, the path bloat is never started, yet the error names the Path
        // chunk and the output stays empty.
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "bloat Path") != calls.end(), c.ok);
        EXPECT_EQ(log.Contains("Map 'F' corrupt chunk 'Path Bloated Data'"), !c.ok);
        EXPECT_EQ(out.Count() != 0, c.ok);
    }
}

TEST_F(MapKinds, ATerrainOfNamesAloneIsCorrupt) {
    // Dependencies but no data: the terrain is never handed a chunk it would have to refuse.
    Bytes deps = CByteWriter().U32(MAP_PATH_SIGNATURE).U8(MAP_PATH_VERSION).Text16(u"a.tex").U16(0).Vec();
    // Bit 24 marks the dependency chunk, giving id 0x21000002; the data chunk 0x20000002 is left
    // out.
    Bytes file = File({{Id(0, 2), Header()}, {Id(12, 2), Params()}, {Id(2, 2) | 1 << 24, deps}});
    CLogCapture log;
    EXPECT_EQ(MapFileRead(MAP_TYPE_CLIENT, u"F", (uint32_t)file.size(), file.data(), &m_progress), nullptr);
    EXPECT_TRUE(log.Contains("Map 'F' corrupt chunk 'Terrain Bloated Data'"));
    Lines calls = Calls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "load Terrain"), calls.end());
}

TEST_F(MapKinds, LoadedMapsKeepAnEmptyCollisionRecord) {
    Bytes file = File({{Id(0, 2), Header()}, {Id(12, 2), Params()}, {Id(14, 2), {'c'}}});
    MapData* map = MapFileRead(MAP_TYPE_CLIENT, u"F", (uint32_t)file.size(), file.data(), &m_progress);
    ASSERT_NE(map, nullptr);
    Lines calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "load Collision"), calls.end());
    // Reading a map loads the collision chunk without importing it, whereas the bloat above has to
    // import it.
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "import Collision"), calls.end());
    MapDestroy(map);
}

}  // namespace

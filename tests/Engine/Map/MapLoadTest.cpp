#include "Engine/Map/Map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Map/Collision/CollApi.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Locations/LocApi.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapFormat.h"
#include "Engine/Map/MapLight.h"
#include "Engine/Map/Occluders/Occluders.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "MapTestKit.h"
#include "TvContentIds.h"
#include "support/ByteWriter.h"
#include "support/LogCapture.h"

using namespace MapTest;

namespace {

constexpr uint32_t KIND_HEADER = 0, KIND_TERRAIN = 2, KIND_MISSION = 7, KIND_PARAMS = 12, KIND_LIGHT = 15;
constexpr uint32_t MAP_ID = TvContent::MAP_TEST_MAP;

size_t Count(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
}

bool IsDefault(const MapData* map) {
    return map->params.rect.x0 == -3072.0f && map->params.rect.x1 == 3072.0f && map->params.navWords[0] == 0 &&
           MapMissionGetStartCount(&map->mission, 0) == 1;
}

Bytes WideParams() {
    CByteWriter w;
    w.U32(MAP_PARAMS_SIGNATURE).U8(MAP_PARAMS_VERSION).F32(-3072).F32(-3072).F32(-3072 + 4097 * 96).F32(3072);
    w.U32(0x03000000).U32(0).U32(0).U32(0).U32(0);
    return w.Vec();
}

struct LoadCase {
    const char* name;
    Bytes stream0;             // empty: the fixture's stream 0 as it is
    bool fixtureOnStream1;     // stream 1 holds the fixture bloated beforehand
    const char16_t* fileName;  // null: the map's id path
    size_t rebloats;
    bool isDefault;
    uint32_t starts0;  // starts in list 0 when loaded
    const char* line;  // logged exactly once (null: nothing to check)
};

Bytes Bloated(const Bytes& stripped) {
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Array<uint8_t> out;
    EXPECT_TRUE(MapFileBloat(u"FILE", (uint32_t)stripped.size(), stripped.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                             &progress, &out));
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

TEST(MapLoad, Scenarios) {
    BeInteractive();
    const Bytes fixture = StrippedMap();
    ASSERT_FALSE(fixture.empty());
    const LoadCase cases[] = {
        {"stream 1 missing re-bloats once", {}, false, nullptr, 1, false, 2, nullptr},
        {"stream 1 present", {}, true, nullptr, 0, false, 2, nullptr},
        {"a second failure does not retry", Variant(fixture, {{Id(KIND_MISSION, 1), {'b', 'a', 'd'}}}), false, nullptr,
         1, true, 0, "corrupt chunk 'Mission Bloated Data'"},
        {"no Mission chunk: created", Variant(fixture, {{Id(KIND_MISSION, 1), {}}}), false, nullptr, 1, false, 1,
         nullptr},
        {"no Header chunk: missing", Variant(fixture, {{Id(KIND_HEADER, 1), {}}}), false, nullptr, 1, true, 0,
         "missing chunk 'Header Stripped Data'"},
        {"a broken Light chunk frees its lights", Variant(fixture, {{Id(KIND_LIGHT, 1), {'L', 'I'}}}), false, nullptr,
         1, true, 0, "corrupt chunk 'Light Bloated Data'"},
        // Wider than any terrain (4097 cells) and without terrain data: the terrain would be
        // made over the rectangle, so the map fails when its parameters are read.
        {"a rectangle no terrain covers", Variant(fixture, {{Id(KIND_PARAMS, 1), WideParams()}, {Id(KIND_TERRAIN, 1), {}}}),
         false, nullptr, 1, true, 0, "no terrain covers the map rectangle"},
        {"(null)", {}, false, u"(null)", 0, true, 0, nullptr},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMapArchive archive;
        if (!c.stream0.empty()) archive.Write(MAP_ID, 0, c.stream0);
        if (c.fixtureOnStream1) archive.Write(MAP_ID, 1, Bloated(fixture));
        std::u16string path = CMapArchive::Path(MAP_ID);
        CLogCapture log;
        ASSERT_TRUE(MapLoad(c.fileName ? c.fileName : path.c_str(), nullptr, nullptr));
        auto lines = log.Take();
        MapData* map = MapGetCurrent();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(Count(lines, "Attempting to re-bloat"), c.rebloats);
        EXPECT_EQ(IsDefault(map), c.isDefault);
        EXPECT_EQ(Count(lines, "Creating default map"), c.isDefault && !c.fileName ? 1u : 0u);
        if (!c.isDefault) {
            EXPECT_EQ(MapMissionGetStartCount(&map->mission, 0), c.starts0);
            // Keyed by the map's id path when stored, un-keyed by the same when read.
            EXPECT_EQ(map->params.navWords[0], 0x11111111u);
            EXPECT_EQ(map->params.navWords[3], 0x44444444u);
            EXPECT_TRUE(archive.Has(MAP_ID, 1));
        }
        // The re-bloat notice, and the final line of a map that could not be read.
        EXPECT_EQ(Count(lines, "' failed to load"), c.rebloats + (c.isDefault && !c.fileName ? 1u : 0u));
        if (c.line) {
            EXPECT_EQ(Count(lines, c.line), 1u);
        }
        MapUnload();
        EXPECT_EQ(MapGetCurrent(), nullptr);
    }
}

TEST(MapLoad, TheFixtureMapsSmallKinds) {
    BeInteractive();
    CMapArchive archive;
    std::u16string path = CMapArchive::Path(MAP_ID);
    ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
    MapData* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(MapMissionGetStartCount(&map->mission, 1), 1u);
    EXPECT_EQ(MapMissionGetStartCount(&map->mission, 2), 1u);
    ASSERT_EQ(map->light->records.Count(), 1u);
    EXPECT_EQ(map->light->records[0].intensity, 200 * 0.234375f - 30.0f);
    ASSERT_EQ(map->locations->lists[0].Count(), 1u);
    EXPECT_EQ(map->locations->lists[0][0].x, 100.0f);
    EXPECT_EQ(map->collision->shapes.Count(), 0u);  // a loaded map never parses its shapes
    EXPECT_EQ(map->terrain->dims[0], 64u);
    EXPECT_EQ(map->zones != nullptr && map->environment != nullptr && map->sound != nullptr, true);
    // One cube-map sample, flagged for the composite models, and one occluder quad.
    ASSERT_EQ(map->cubeMap->samples.Count(), 1u);
    HHandle cube = MapGetEnvironmentCube(1);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(IGrTextureFromHandle(cube), IGrTextureFromHandle(MapGetNearestCubeMap({5000, 5000, 0})));
    HandleClose(cube);
    ASSERT_EQ(map->occluders->occluders.Count(), 1u);
    EXPECT_EQ(map->occluders->occluders[0]->points.Count(), 4u);
    EXPECT_EQ(MapIsCreated(), 1);
    MapUnload();
    EXPECT_EQ(MapIsCreated(), 0);
}

TEST(MapLoad, HeaderlessBloatedFilesFailAsMissing) {
    BeInteractive();
    CMapArchive archive;  // the bloat reads the props' models
    Bytes bloated = Variant(Bloated(StrippedMap()), {{Id(KIND_HEADER, 2), {}}});
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    CLogCapture log;
    EXPECT_EQ(MapFileRead(MAP_TYPE_CLIENT, u"FILE", (uint32_t)bloated.size(), bloated.data(), &progress), nullptr);
    EXPECT_TRUE(log.Contains("Map 'FILE' missing chunk 'Header Bloated Data'"));
}

struct SlotWatch {
    MapData* first;
    bool sawFirst = true;
};

void WatchSlot(void* user, float) {
    SlotWatch* watch = static_cast<SlotWatch*>(user);
    if (MapGetCurrent() != watch->first) watch->sawFirst = false;
}

TEST(MapLoad, TheOldMapStaysCurrentUntilTheNewOneIsReady) {
    BeInteractive();
    CMapArchive archive;
    std::u16string path = CMapArchive::Path(MAP_ID);
    ASSERT_TRUE(MapLoad(u"(null)", nullptr, nullptr));
    SlotWatch watch{MapGetCurrent()};
    ASSERT_TRUE(MapLoad(path.c_str(), WatchSlot, &watch));
    EXPECT_TRUE(watch.sawFirst);
    EXPECT_NE(MapGetCurrent(), watch.first);
    EXPECT_EQ(MapGetCurrent()->params.navWords[1], 0x22222222u);
    MapUnload();
}

TEST(MapLoad, DownloadsBloatIntoStream1) {
    BeInteractive();
    CMapArchive archive;
    const Bytes fixture = StrippedMap();
    Array<uint8_t> out;
    ASSERT_TRUE(MapBloatFile(MAP_ID, (uint32_t)fixture.size(), fixture.data(), &out, nullptr, nullptr));
    Bytes written = archive.Read(MAP_ID, 1);
    EXPECT_EQ(written, Bytes(out.Ptr(), out.Ptr() + out.Count()));
    EXPECT_EQ(written, Bloated(fixture));  // every run writes the same bytes
    // Kinds without a bloat are copied; stages move from Stripped to Bloated.
    EXPECT_EQ(Chunk(written, Id(KIND_MISSION, 2)), Chunk(fixture, Id(KIND_MISSION, 1)));
    EXPECT_TRUE(Chunk(written, Id(KIND_MISSION, 1)).empty());
    EXPECT_FALSE(Chunk(written, Id(4, 2, 1)).empty());  // the props' dependencies
}

}  // namespace

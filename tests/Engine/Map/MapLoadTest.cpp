#include "Engine/Map/Map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Map/Collision/CollApi.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Locations/LocApi.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapFormat.h"
#include "Engine/Map/MapLight.h"
#include "Engine/Map/Occluders/Occluders.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "CntCodes.h"
#include "CntHeightCodec.h"
#include "MapTestKit.h"
#include "TvContentIds.h"
#include "support/ByteWriter.h"
#include "support/LogCapture.h"

using namespace MapTest;

namespace {

constexpr uint32_t KIND_HEADER = 0, KIND_TERRAIN = 2, KIND_MISSION = 7, KIND_PATH = 8, KIND_PARAMS = 12,
                   KIND_LIGHT = 15;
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

// The fixture's parameters (their nav words keyed by its path) over another rectangle.
Bytes ParamsOver(const Bytes& fixture, const MathRect& rect) {
    Bytes params = Chunk(fixture, Id(KIND_PARAMS, 1));
    const float corners[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
    for (int i = 0; i < 4; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &corners[i], 4);
        ByteStoreLe32(params.data() + 5 + 4 * i, bits);
    }
    return params;
}

// A stored Terrain chunk of w x h cells: a ramp, one tile type, no shadows.
Bytes StrippedTerrain(uint32_t w, uint32_t h) {
    std::vector<int32_t> heights;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) heights.push_back(-16 * (int32_t)(x % 64 + 2 * y));
    CntBytes out;
    out.U32(0x87821134);
    out.U8(17);
    CntSubChunkBegin(CNT_STAGE_STRIP, 0, &out);
    out.U32(3 | 2u << 6 | 96u << 8 | (h / 32 - 1) << 16 | (w / 32 - 1) << 24);
    for (uint32_t b : {127u, 0u, 0u, 140u, 178u}) out.U8(b);
    CntSubChunkBegin(CNT_STAGE_STRIP, 1, &out);
    CntHeightEncode(w, h, heights, &out);
    CntSubChunkBegin(CNT_STAGE_STRIP, 2, &out);
    for (uint32_t i = 0; i < w * h; ++i) out.U8(0);
    CntSubChunkBegin(CNT_STAGE_STRIP, 4, &out);
    CntBitListEncode({0}, &out);
    CntSubChunkBegin(CNT_STAGE_STRIP, 5, &out);
    CntBitListEncode({0}, &out);
    CntSubChunkBegin(CNT_STAGE_STRIP, 3, &out);
    for (uint32_t i = 0; i < w * h / 4; ++i) out.U8(0);
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, &out);
    return out.Data();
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
        // Wider than a made terrain (4097 cells) and without terrain data: only an imported
        // terrain covers that, so the bloat has no terrain to build the path over and the
        // map fails, logged.
        {"a rectangle only terrain data covers",
         Variant(fixture,
                 {{Id(KIND_PARAMS, 1), WideParams()}, {Id(KIND_TERRAIN, 1), {}}, {Id(KIND_TERRAIN, 1, 1), {}}}),
         false, nullptr, 1, true, 0, "corrupt chunk 'Path Bloated Data'"},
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

// Only the vertex count limits an imported terrain: a map 8192 cells long and 32 wide reads
// its parameters, bloats and imports its terrain whole through the map's own reader.
TEST(MapLoad, ALongNarrowMapLoads) {
    BeInteractive();
    const Bytes fixture = StrippedMap();
    const MathRect rect = {-3072.0f, -1536.0f, -3072.0f + 8192 * 96, 1536.0f};
    CMapArchive archive;
    archive.Write(MAP_ID, 0,
                  Variant(fixture, {{Id(KIND_PARAMS, 1), ParamsOver(fixture, rect)},
                                    {Id(KIND_TERRAIN, 1), StrippedTerrain(8192, 32)},
                                    {Id(KIND_PATH, 1), {}},
                                    {Id(KIND_PATH, 1, 1), {}}}));
    std::u16string path = CMapArchive::Path(MAP_ID);
    CLogCapture log;
    ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
    MapData* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    // Stream 1 is bloated from the stored file once; nothing of it is refused.
    EXPECT_FALSE(log.Contains("corrupt chunk"));
    EXPECT_FALSE(log.Contains("missing chunk"));
    EXPECT_FALSE(log.Contains("Creating default map"));
    EXPECT_EQ(map->params.rect.x1, rect.x1);
    ASSERT_NE(map->terrain, nullptr);
    EXPECT_EQ(map->terrain->dims[0], 8192u);
    EXPECT_EQ(map->terrain->dims[1], 32u);
    EXPECT_EQ(map->terrain->mapMgr.heights.At(8191, 3), -16.0f * (63 + 6));
    MapUnload();
}

// A bloated map whose rectangle only terrain data covers, without that data: the reader
// makes no terrain over it and fails the map as missing its terrain, logged.
TEST(MapLoad, NoTerrainIsMadeOverARectangleOnlyDataCovers) {
    BeInteractive();
    CMapArchive archive;
    const Bytes bloated = Bloated(StrippedMap());
    Bytes wide = Chunk(bloated, Id(KIND_PARAMS, 2));
    ASSERT_FALSE(wide.empty());
    const float x1 = -3072.0f + 4097 * 96;
    uint32_t bits;
    std::memcpy(&bits, &x1, 4);
    ByteStoreLe32(wide.data() + 13, bits);
    const Bytes file =
        Variant(bloated, {{Id(KIND_PARAMS, 2), wide}, {Id(KIND_TERRAIN, 2), {}}, {Id(KIND_TERRAIN, 2, 1), {}}});
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    CLogCapture log;
    EXPECT_EQ(MapFileRead(MAP_TYPE_CLIENT, u"FILE", (uint32_t)file.size(), file.data(), &progress), nullptr);
    EXPECT_TRUE(log.Contains("Terrain: map rectangle 393312 x 6144 is too large"));
    EXPECT_TRUE(log.Contains("Map 'FILE' missing chunk 'Terrain Bloated Data'"));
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

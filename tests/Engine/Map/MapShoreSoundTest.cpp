// The fixture map's shore chains, sound regions and defaults as loaded through the map, and
// a map carrying a mesh for the outside path engine, which this system cannot load: its
// ground and paths stay the map's own.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Map/PathEngine/Pe.h"
#include "Engine/Map/Shore/Shr.h"
#include "Engine/Map/Sound/MapSound.h"
#include "MapTestKit.h"
#include "TvContentIds.h"

using namespace MapTest;

namespace {

// Id(22, 1) turns this kind into chunk id 0x10000016: the kind in the low bits, the stripped stage
// from bit 28.
constexpr uint32_t KIND_PATH_ENGINE = 22;

TEST(MapShoreSound, TheFixtureMapsChainsRegionsAndDefaults) {
    BeInteractive();
    CMapArchive archive;
    std::u16string path = CMapArchive::Path(TvContent::MAP_TEST_MAP);
    ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
    MapData* map = MapGetCurrent();
    // Null and the chain count are asserted, not just expected, because the lines below index
    // chains 0 to 2.
    ASSERT_NE(map->shore, nullptr);
    ASSERT_EQ(map->shore->chains.size(), 3u);
    const ShrChain& basin = *map->shore->chains[0];
    const ShrChain& bank = *map->shore->chains[1];
    EXPECT_EQ(basin.loop, 1u);
    EXPECT_EQ(basin.points.size(), 4u);
    EXPECT_EQ(bank.loop, 0u);
    EXPECT_EQ(bank.points.size(), 3u);
    EXPECT_EQ(bank.altitude, -20.0f);
    EXPECT_EQ(bank.waveRate, 0.0f);
    EXPECT_EQ(map->shore->chains[2]->loop, 1u);
    EXPECT_EQ(basin.texture, CMapArchive::Path(TvContent::TEXTURE_NOISE));
    ASSERT_NE(map->sound, nullptr);
    EXPECT_EQ(map->sound->regions.size(), 3u);
    EXPECT_EQ(std::u16string(map->sound->defaults.first), CMapArchive::Path(TvContent::SOUND_CHIME));
    EXPECT_EQ(std::u16string(map->sound->defaults.second), CMapArchive::Path(TvContent::SOUND_SURF));
    EXPECT_EQ(std::u16string(map->sound->regions[2].second), CMapArchive::Path(TvContent::SOUND_WIND));
    MapUnload();
}

// Takes altitudes from the unchanged map, then from the same map with a mesh chunk added, and
// expects exactly equal floats.
TEST(MapShoreSound, WithoutTheOutsideLibraryTheMapAnswersFromItsOwnData) {
    BeInteractive();
    const std::vector<MapPoint> points = {{-1000, 1000, 0, 0}, {500, -200, 0, 0}, {2900, 2900, 0, 0}};
    // A point whose query does not answer 1 fails the test but still adds an entry, so the lists
    // of both loads keep the same length and order. EXPECT is needed here: ASSERT returns without
    // a value, which a lambda with a result cannot do.
    auto altitudes = [&] {
        std::vector<float> out;
        for (const MapPoint& p : points) {
            float altitude = 0;
            EXPECT_EQ(MapQueryAltitude(p, 1.0f, &altitude, nullptr), 1);
            out.push_back(altitude);
        }
        return out;
    };
    std::u16string path = CMapArchive::Path(TvContent::MAP_TEST_MAP);
    std::vector<float> own;
    {
        // The block ends this archive before withMesh is made, since each one is made the default
        // archive.
        CMapArchive archive;
        ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
        own = altitudes();
        MapUnload();
    }
    const std::string mesh = "tok mesh: 3 vertices 1 face";
    CMapArchive withMesh;
    withMesh.Write(TvContent::MAP_TEST_MAP, 0,
                   Variant(StrippedMap(), {{Id(KIND_PATH_ENGINE, 1), Bytes(mesh.begin(), mesh.end())}}));
    ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
    MapData* map = MapGetCurrent();
    ASSERT_NE(map->pathEngine, nullptr);
    // The chunk leaves a path engine object on the map, but one that reports nothing loaded.
    EXPECT_EQ(PeIsLoaded(map->pathEngine), 0);
    EXPECT_EQ(altitudes(), own);
    // Without this, two lists of zeros would also compare equal.
    EXPECT_NE(own[0], 0.0f);  // the terrain's, not the engine's "no position"
    MapUnload();
}

}  // namespace

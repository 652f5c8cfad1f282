// The fixture map's terrain: its stored chunk, written by the content tool from a height
// image, bloats and imports with the heights of that image.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Map/Services/MsProgress.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "MapTestKit.h"

namespace {

// The source image: plain PGM, pixel 64 is sea level, 16 world units a step, heights
// stored downwards (test_map.txt).
std::vector<float> SourceHeights(uint32_t* w, uint32_t* h) {
    std::ifstream file(TV_CONTENT_DATA "/maps/terrain.pgm");
    std::string word;
    std::vector<std::string> words;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] == '#') continue;
        std::istringstream in(line);
        while (in >> word) words.push_back(word);
    }
    EXPECT_EQ(words.at(0), "P2");
    *w = (uint32_t)std::stoul(words.at(1));
    *h = (uint32_t)std::stoul(words.at(2));
    std::vector<float> heights;
    for (size_t i = 4; i < words.size(); ++i) heights.push_back(-16.0f * (float)(std::stoi(words[i]) - 64));
    return heights;
}

TEST(MapTerrain, FixtureTerrainImportsWithItsSourceHeights) {
    MapTest::Bytes stripped = MapTest::Chunk(MapTest::StrippedMap(), MapTest::Id(2, 1));
    ASSERT_FALSE(stripped.empty());
    MapBloatState state{};
    state.params.rect = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Array<uint8_t> bloated;
    ASSERT_TRUE(TrnBloat(&state, (uint32_t)stripped.size(), stripped.data(), &progress, &bloated));
    TrnTerrain* t = TrnImport(&state.params, 0, bloated.Count(), bloated.Ptr(), u"", &progress);
    bloated.Free();
    ASSERT_NE(t, nullptr);
    uint32_t w = 0, h = 0;
    std::vector<float> source = SourceHeights(&w, &h);
    ASSERT_EQ(t->dims[0], w);
    ASSERT_EQ(t->dims[1], h);
    ASSERT_EQ(source.size(), (size_t)w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) ASSERT_EQ(t->mapMgr.heights.At(x, y), source[y * w + x]) << x << "," << y;
    // The plateau stands at 640, the basin below sea level (z > 0); the plateau's flat top
    // is lit as the flat plain is.
    EXPECT_EQ(t->mapMgr.heights.At(10, 10), -640.0f);
    EXPECT_GT(t->mapMgr.heights.At(48, 48), 0.0f);
    EXPECT_EQ(t->mapMgr.intensity.At(10, 10), t->mapMgr.intensity.At(40, 10));
    EXPECT_EQ(t->mapMgr.GetTileCount(), 2u);
    uint8_t shadow[TRN_SHADOW_IMAGE_BYTES];
    ASSERT_TRUE(TrnShadowDecode(&t->mapMgr, 0, 0, shadow));
    EXPECT_EQ(shadow[136 * TRN_SHADOW_ROW_BYTES + 17] & 0x80, 0x80);  // the disc's centre
    ASSERT_TRUE(TrnShadowDecode(&t->mapMgr, 1, 1, shadow));
    EXPECT_EQ(shadow[136 * TRN_SHADOW_ROW_BYTES + 17], 0);
    TrnDestroy(t);
}

}  // namespace

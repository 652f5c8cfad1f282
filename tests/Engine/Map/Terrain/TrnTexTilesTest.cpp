// The terrain's tile texture set made from the map's texture file names: each name read
// once, one atlas slot per tile texture type, records kept across calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Str.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "TvContentIds.h"
#include "support/TestArchive.h"

namespace {

struct Terrain {
    Terrain() {
        const MathRect rect = {0, 0, TRN_CHUNK_WORLD, TRN_CHUNK_WORLD};
        t = TrnCreate(&rect, 0);
    }
    ~Terrain() { TrnDestroy(t); }
    void Set(const std::vector<std::u16string>& names) {
        std::vector<const char16_t*> p;
        for (const auto& n : names) p.push_back(n.c_str());
        TrnTexSetTileTextures(t, (uint32_t)p.size(), p.data());
    }
    std::vector<uint16_t> Slots() {
        uint32_t count = 0;
        const uint16_t* slots = TrnGetTileSlots(t, &count);
        return std::vector<uint16_t>(slots, slots + count);
    }
    uint32_t Records() {
        uint32_t n = 0;
        for (TrnTexFile* f = t->tex.atlas.files.Head(); f; f = t->tex.atlas.files.Next(f)) ++n;
        return n;
    }
    TrnTerrain* t;
};

TEST(TrnTexTiles, EveryTypeGetsTheSlotOfItsFile) {
    CTestArchive archive(TV_CONTENT_ARCHIVE);
    Terrain terrain;
    ASSERT_NE(terrain.t, nullptr);
    const std::u16string grass = CTestArchive::Path(TvContent::TEXTURE_GRASS);
    const std::u16string rock = CTestArchive::Path(TvContent::TEXTURE_ROCK);
    const std::u16string sand = CTestArchive::Path(TvContent::TEXTURE_SAND);
    std::u16string grassUpper = grass;
    for (char16_t& c : grassUpper)
        if (c >= u'a' && c <= u'z') c = (char16_t)(c - 32);

    // A name given again (in any letter case) shares its first place: three files, the
    // neutral tile before them.
    terrain.Set({grass, rock, grassUpper, sand});
    EXPECT_EQ(terrain.Slots(), (std::vector<uint16_t>{1, 2, 1, 3}));
    EXPECT_EQ(terrain.Records(), 3u);
    EXPECT_EQ(terrain.t->tex.byType[0], terrain.t->tex.byType[2]);
    EXPECT_EQ(terrain.t->tex.atlas.m_tileDims[0], 2u);
    EXPECT_EQ(terrain.t->tex.atlas.m_tileDims[1], 2u);
    const uint16_t grassColour = terrain.t->tex.byType[0]->avgColour;

    // Laid out again: the records come back in the new order with their own images.
    terrain.Set({sand, grass});
    EXPECT_EQ(terrain.Slots(), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(terrain.Records(), 2u);
    EXPECT_EQ(terrain.t->tex.byType[1]->avgColour, grassColour);
    EXPECT_EQ(terrain.t->tex.byType[1]->atlasPos[0], 0.0f);
    EXPECT_EQ(terrain.t->tex.byType[1]->atlasPos[1], 0.5f);

    // No files: the one default record for type 0.
    terrain.Set({});
    EXPECT_EQ(terrain.Slots(), (std::vector<uint16_t>{1}));
    ASSERT_EQ(terrain.Records(), 1u);
    EXPECT_EQ(std::u16string(terrain.t->tex.byType[0]->name), u"SolidWhite");
}

}  // namespace

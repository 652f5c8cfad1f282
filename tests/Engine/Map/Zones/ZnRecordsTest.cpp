// Definitions, ground-cover textures and model records.

#include <gtest/gtest.h>

#include "Engine/Map/Zones/ZnInternal.h"

using namespace IZones;

namespace {

// Makes one layer without models. An id of 0 leaves the choice to the store, while the 12 asked
// for below is taken as it is.
ZoneDef* MakeDef(DefStore* store, uint32_t id) {
    const uint32_t fade = 0, counts = 0;
    const float radius = 20, keepOut = 0, density = 1, scale = 0;
    const uint8_t pattern = 0;
    const DefFields f{1, 0, &fade, &radius, &keepOut, &density, &scale, &pattern, &counts, nullptr, nullptr};
    return ZnDefCreate(store, id, 1, f, nullptr);
}

}  // namespace

TEST(ZnDefTest, DeletedIdsComeBackLastFirstAndThenTheNextSlot) {
    DefStore store;
    ZnDefStoreInit(&store);
    for (uint32_t i = 1; i <= 6; ++i) EXPECT_EQ(MakeDef(&store, 0)->id, i);
    ZnDefDelete(&store, 5);
    EXPECT_EQ(MakeDef(&store, 0)->id, 5u);
    // The freed 5 is used up, so the next id is 7, the one after the six made.
    EXPECT_EQ(MakeDef(&store, 0)->id, 7u);
    EXPECT_EQ(MakeDef(&store, 12)->id, 12u);
    // Asking for 12 by number moved the end of the store, so the next id is 13 and the gap from 8
    // to 11 is passed over.
    EXPECT_EQ(MakeDef(&store, 0)->id, 13u);
    ZnDefStoreDestroy(&store);
}

TEST(ZnDefTest, MipLevelFromRadiusIsStrict) {
    const struct {
        float radius;
        uint32_t level;
    } cases[] = {{0, 0}, {9.59f, 0}, {9.6f, 1}, {19.2f, 2}, {76.7f, 3}, {153.5f, 4}, {200, 4}};
    // 9.59 stays at level 0 where 9.6 already gives 1, and 153.5 and 200 share level 4. The radius
    // is printed because every case fails on this same line.
    for (const auto& c : cases) EXPECT_EQ(ZnLayerMipLevel(c.radius), c.level) << c.radius;
}

TEST(ZnDefTest, LayerDistanceFollowsDetailAndFadeClass) {
    EXPECT_EQ(ZnLayerDistance(2, 0, 0), 7180.0f);
    EXPECT_EQ(ZnLayerDistance(1, 1, 2), 2416.0f);
    EXPECT_EQ(ZnLayerDistance(1, 0, 0), 1420.0f);
    EXPECT_EQ(ZnLayerDistance(1, 4, 7), 14360.0f);  // a class of 3 or more counts as 1
}

TEST(ZnDefTest, PurgeKeepsReferencedDefinitions) {
    DefStore store;
    ZnDefStoreInit(&store);
    ZoneDef* kept = MakeDef(&store, 0);
    MakeDef(&store, 0);
    ZnDefAddRef(kept);
    // A new definition starts with no reference, so the purge takes the second one, whose id 2 is
    // then handed out again, and leaves the first to its AddRef.
    ZnDefPurge(&store);
    EXPECT_EQ(store.m_defArray[1], kept);
    EXPECT_EQ(store.m_defArray[2], nullptr);
    EXPECT_EQ(MakeDef(&store, 0)->id, 2u);
    ZnDefRelease(kept);
    ZnDefStoreDestroy(&store);
}

TEST(ZnDefDeathTest, ReleasingAnUnreferencedDefinitionIsFatal) {
    DefStore store;
    ZnDefStoreInit(&store);
    ZoneDef* def = MakeDef(&store, 0);
    // The release runs in a child process, so the store of this one is untouched and still has to
    // be destroyed.
    EXPECT_DEATH(ZnDefRelease(def), "def->refCount");
    ZnDefStoreDestroy(&store);
}

TEST(ZnModelTest, CoverTextureNamesAreCaseBlindAndSizedByCode) {
    ModelStore store;
    ZnModelStoreInit(&store);
    const char16_t* names[] = {u"a", u"A", u"b"};
    const uint8_t codes[] = {0, 1, 15};
    // u"A" lands on the record of u"a", so three names make two records and u"b" gets id 2.
    ZnCoverTexturesRegister(&store, 3, names, codes);
    EXPECT_EQ(ZnModelStoreFind(&store, u"a")->id, 1u);
    EXPECT_EQ(ZnModelStoreFind(&store, u"A")->id, 1u);
    EXPECT_EQ(ZnModelStoreFind(&store, u"b")->id, 2u);
    EXPECT_EQ(ZnModelStoreFind(&store, u"c"), nullptr);
    // Two values for each name asked: u"A" fills the first pair, u"B" the second.
    uint32_t sizes[4];
    const char16_t* asked[] = {u"A", u"B"};
    ZnCoverTexturesGetSizes(&store, 2, asked, sizes);
    EXPECT_EQ(sizes[0], 8u);
    EXPECT_EQ(sizes[1], 8u);
    EXPECT_EQ(sizes[2], 2048u);
    EXPECT_EQ(sizes[3], 1024u);
    ZnModelStoreDestroy(&store);
}

TEST(ZnModelTest, BoundsRecordsSetRadiusHeightAndViewDistance) {
    // Packs the kind at byte 0 and two floats at bytes 4 and 8; the last four bytes stay 0.
    auto record = [](uint32_t kind, float a, float b) {
        std::vector<uint8_t> r(16);
        std::memcpy(r.data(), &kind, 4);
        std::memcpy(r.data() + 4, &a, 4);
        std::memcpy(r.data() + 8, &b, 4);
        return r;
    };
    // Two kind-0 records: the height from the first, the view distance from the second.
    std::vector<uint8_t> bounds = record(0, 100, 300);
    for (uint8_t v : record(0, 500, 200)) bounds.push_back(v);
    ModelInfo info{nullptr, 0, 0, 3000, 0};
    ZnModelInfoFromBounds(&info, 0x40, bounds.data(), 2);
    EXPECT_EQ(info.height, 300.0f);
    // The 1000 is twice the 500 of the second record.
    EXPECT_FLOAT_EQ(info.viewDistance, 1000 * 5.2083335f / 0.767327f);
    EXPECT_EQ(info.flag, 1u);
    ModelInfo small{nullptr, 0, 0, 3000, 0}, far{nullptr, 0, 0, 3000, 0}, cyl{nullptr, 0, 0, 3000, 0};
    // The same factor, about 6.79 on twice the radius, would give some 136 for 10 and 67900 for
    // 5000, but the results are held at 3000 and 16000.
    ZnModelInfoFromBounds(&small, 0, record(0, 10, 10).data(), 1);
    ZnModelInfoFromBounds(&far, 0, record(0, 5000, 10).data(), 1);
    ZnModelInfoFromBounds(&cyl, 0, record(1, 40, 120).data(), 1);
    EXPECT_EQ(small.viewDistance, 3000.0f);
    EXPECT_EQ(far.viewDistance, 16000.0f);
    EXPECT_EQ(cyl.radius, 40.0f);
    EXPECT_EQ(cyl.height, 120.0f);
    EXPECT_EQ(cyl.viewDistance, 3000.0f);
}

TEST(ZnApiTest, DetailAppliesToMapsMadeAfterIt) {
    MapParams params{};
    params.rect = {0, 0, 3072, 3072};
    ZnSetDetail(0);
    EXPECT_EQ(ZnGetDetail(), 1u);
    ZnSetDetail(2);
    ZnZones* zones = ZnCreate(&params, 0);
    // The detail is shared by the whole process and read when a map is made, so this change must
    // leave the existing map at 2.
    ZnSetDetail(1);
    EXPECT_EQ(zones->map.detail, 2u);
    EXPECT_EQ(zones->map.levels[0].width, 168);
    EXPECT_EQ(zones->map.m_propsInvalid, 1u);
    ZnSetSeeThrough(zones, 0);
    EXPECT_EQ(zones->map.seeThroughDisabled, 1u);
    ZnSetSeeThrough(zones, 1);
    EXPECT_EQ(zones->map.seeThroughDisabled, 0u);
    Array<ZnPlacement> out;
    EXPECT_DEATH(ZnGetPlacements(zones, 5, 1, &out), "minMipLevel < ZONE_LEVEL_COUNT");
    ZnFree(zones);
}

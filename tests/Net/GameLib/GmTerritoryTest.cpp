/*
 * Pins three territory lookups against literal tables: whether two territories share districts,
 * which language list a kind yields, and which language a kind and a wanted language resolve to.
 * The functions are called directly, with no order between the tests.
 */
#include "Net/GameLib/GmTerritory.h"

#include <gtest/gtest.h>

#include <vector>

TEST(GmTerritory, WhoSharesDistricts) {
    // Argument order matters: 0 with -2 shares, -2 with 0 does not.
    constexpr struct {
        int32_t a, b;
        bool shared;
    } CASES[] = {
        {0, 0, true},  {0, 4, true},   {3, 1, true},   {5, 5, true},   {6, 6, true},   {5, 6, false},
        {0, 5, false}, {6, 2, false},  {0, -2, true},  {4, -2, true},  {5, -2, false}, {6, -2, false},
        {7, 0, false}, {7, -2, false}, {-2, 0, false}, {-1, 0, false}, {0, 7, false},  {0, -1, false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.a << " with " << c.b);
        EXPECT_EQ(GmTerritoriesShareDistricts(c.a, c.b), c.shared);
    }
}

TEST(GmTerritory, DistrictLanguages) {
    uint32_t count;
    const uint32_t* languages = GmTerritoryDistrictLanguages(2, &count);
    EXPECT_EQ(std::vector<uint32_t>(languages, languages + count), (std::vector<uint32_t>{0, 2, 3, 4, 5, 9, 10}));
    for (int32_t kind : {0, 1, 3, 6, -2}) {
        SCOPED_TRACE(kind);
        languages = GmTerritoryDistrictLanguages(kind, &count);
        EXPECT_EQ(std::vector<uint32_t>(languages, languages + count), std::vector<uint32_t>{0});
    }
}

TEST(GmTerritory, DistrictLanguageOfAPair) {
    // A language on the kind's list comes back unchanged, such as 10 for kind 2; one missing from
    // it, such as 8, becomes 0.
    constexpr struct {
        int32_t kind;
        uint32_t language, want;
    } CASES[] = {{2, 3, 3}, {2, 10, 10}, {2, 1, 0}, {2, 8, 0}, {2, 11, 0}, {0, 3, 0}, {-2, 2, 0}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.kind << ", " << c.language);
        EXPECT_EQ(GmTerritoryDistrictLanguage(c.kind, c.language), c.want);
    }
}

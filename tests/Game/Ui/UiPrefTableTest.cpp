#include <gtest/gtest.h>

#include <vector>

#include "Game/Ui/Ui.h"

// The hook hands preference 42 to the login screens and the rest to the game view.

namespace {

std::vector<uint32_t> Codes(uint32_t pref) {
    const PrMapping* rows = nullptr;
    uint32_t count = 99;
    UiPrefGetValueTable(pref, &rows, &count);
    std::vector<uint32_t> codes;
    for (uint32_t i = 0; i < count; ++i) codes.push_back(rows[i].code);
    if (!count) {
        EXPECT_EQ(rows, nullptr);
    }
    return codes;
}

}  // namespace

TEST(UiPrefTable, EachPreferenceGetsItsOwnersTable) {
    EXPECT_EQ(Codes(42), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(Codes(17), (std::vector<uint32_t>{0, 1, 2, 7, 3, 4, 5, 6}));
    EXPECT_EQ(Codes(0), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Codes(43).size(), 4u);
    EXPECT_TRUE(Codes(1).empty());
    EXPECT_TRUE(Codes(44).empty());
}

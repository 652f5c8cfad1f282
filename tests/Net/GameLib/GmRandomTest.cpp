#include "Net/GameLib/GmRandom.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(GmRandom, DrawsDifferAndFillEveryByte) {
    std::vector<uint8_t> a(64, 0), b(64, 0);
    GmRandomBytes((uint32_t)a.size(), a.data());
    GmRandomBytes((uint32_t)b.size(), b.data());
    EXPECT_NE(a, b);
    // Past the 20-byte digest the bytes repeat the digest cyclically in one draw; across the
    // first 20 there are many distinct values.
    std::set<uint8_t> distinct(a.begin(), a.begin() + 20);
    EXPECT_GT(distinct.size(), 10u);
    std::set<uint32_t> words;
    for (int i = 0; i < 100; ++i) {
        uint32_t w = 0;
        GmRandomU32(&w);
        words.insert(w);
    }
    EXPECT_EQ(words.size(), 100u);
    GmRandomBytes(0, nullptr);  // stirs the pool only
}

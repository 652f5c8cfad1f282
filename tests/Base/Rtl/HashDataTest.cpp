/*
 * Checks a 32-bit hash over a byte range against fixed values, from no bytes at all to a run
 * holding each byte value once.
 */
#include "Base/Rtl/HashData.h"

#include <gtest/gtest.h>

#include <string>

struct HashCase {
    // A std::string carries its own length, so the zero bytes in two of the cases reach the hash.
    std::string bytes;
    uint32_t want;
};

TEST(HashData, MatchesTheSharedTable) {
    // Expected values computed from the published table with an independent script.
    std::string all;
    for (int i = 0; i < 256; ++i) all += (char)i;
    const HashCase cases[] = {
        {"", 0x325D1EAE},
        {"a", 0x009B3C2D},
        {"abc", 0xC88E0EAE},
        {"Torvane", 0x5410C795},
        {std::string(4, '\0'), 0xAB04F187},
        {all, 0x657E338B},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(HashData(c.bytes.data(), c.bytes.size()), c.want);
    }
}

/*
 * Runs location chunks through LocBloat, which expands the compact stripped form, and LocLoad,
 * which builds the lists from the expanded form. The same stripped sample serves the exact byte
 * comparison and the truncation test, while hand-built expanded chunks show what the loader
 * refuses.
 */
#include "Engine/Map/Locations/LocApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Map/Services/MsMap.h"
#include "support/ByteWriter.h"

namespace {

// A Stripped chunk: one location in list 0, two in list 1, the end tag.
std::vector<uint8_t> Stripped() {
    CByteWriter w;
    w.U32(LOC_SIGNATURE).U32(0);
    w.U8(0).U16(1).U32(100).U32(200).U8(64).U16(65535);
    // Each record holds its byte before its 16-bit value; the expanded form swaps them and stores
    // both as floats.
    w.U8(1).U16(2).U32((uint32_t)-300).U32((uint32_t)-400).U8(128).U16(0).U32(1).U32(2).U8(0).U16(1);
    w.U8(255);
    return w.Vec();
}

TEST(LocData, BloatGivesSizedSubChunksThatLoad) {
    auto src = Stripped();
    Array<uint8_t> out;
    ASSERT_TRUE(LocBloat((uint32_t)src.size(), src.data(), &out));
    CByteWriter want;
    want.U32(LOC_SIGNATURE).U32(0);
    // The size counts the 16-bit record count plus 16 bytes per record: 18 here, and 34 for the
    // two records of list 1.
    want.U8(0)
        .U32(2 + 16)
        .U16(1)
        .U32(100)
        .U32(200)
        .F32((float)(65535 * 0.9999847412109375))
        .F32((float)(64 * 0.02454369328916073));
    want.U8(1)
        .U32(2 + 32)
        .U16(2)
        .U32((uint32_t)-300)
        .U32((uint32_t)-400)
        .F32(0.0f)
        .F32((float)(128 * 0.02454369328916073));
    want.U32(1).U32(2).F32((float)0.9999847412109375).F32(0.0f);
    want.U8(255).U32(0);
    EXPECT_EQ(std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count()), want.Vec());

    Locations* loc = LocLoad(out.Count(), out.Ptr());
    ASSERT_NE(loc, nullptr);
    ASSERT_EQ(loc->lists[0].Count(), 1u);
    ASSERT_EQ(loc->lists[1].Count(), 2u);
    // The stored byte 64 is a quarter of 256 steps, hence a quarter turn.
    EXPECT_FLOAT_EQ(loc->lists[0][0].angle, (float)(M_PI / 2));
    EXPECT_EQ(loc->lists[1].Capacity(), 2u);  // trimmed to its count
    LocDestroy(loc);
}

struct BadCase {
    const char* name;
    std::vector<uint8_t> data;
};

TEST(LocData, LoadFailsOnForeignTagsAndMissingEnd) {
    // Each chunk breaks one rule; the last one announces a record but its size covers the count
    // alone.
    const BadCase cases[] = {
        {"tag 2", CByteWriter().U32(LOC_SIGNATURE).U32(0).U8(2).U32(2).U16(0).U8(255).U32(0).Vec()},
        {"no end tag", CByteWriter().U32(LOC_SIGNATURE).U32(0).U8(0).U32(2).U16(0).Vec()},
        {"second word", CByteWriter().U32(LOC_SIGNATURE).U32(1).U8(255).U32(0).Vec()},
        {"record past the end", CByteWriter().U32(LOC_SIGNATURE).U32(0).U8(0).U32(2).U16(1).Vec()},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocLoad((uint32_t)c.data.size(), c.data.data()), nullptr);
    }
}

TEST(LocData, EveryTruncatedStrippedChunkFailsToBloat) {
    auto src = Stripped();
    // Stops one byte short of the full chunk, where just the end tag is lacking.
    for (size_t n = 0; n < src.size(); ++n) {
        SCOPED_TRACE(n);
        Array<uint8_t> out;
        EXPECT_FALSE(LocBloat((uint32_t)n, src.data(), &out));
    }
}

}  // namespace

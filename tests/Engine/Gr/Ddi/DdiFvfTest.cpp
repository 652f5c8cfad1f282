/*
 * Pins the vertex layout that a format word implies: fields are packed in ascending bit order, so
 * an offset is the sum of the field sizes below its bit and a stride the sum over all set bits.
 */
#include "Engine/Gr/Ddi/DdiFvf.h"

#include <gtest/gtest.h>

TEST(DdiFvf, FieldsLieInBitOrder) {
    struct Case {
        uint32_t fvf, bit, offset;
    };
    const Case cases[] = {
        {0x10D, GR_FVF_NORMAL, 12},    {0x10D, GR_FVF_DIFFUSE, 24},        {0x10D, GR_FVF_TEXCOORD0, 28},
        {0x11D, GR_FVF_TANGENT, 28},  // the colour comes before the tangent
        {0x13B, GR_FVF_BITANGENT, 32}, {0x341, GR_FVF_TEXCOORD0 << 1, 32}, {0x107, GR_FVF_NORMAL, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fvf << " " << c.bit);
        EXPECT_EQ(DdiFvfFieldOffset(c.fvf, c.bit), c.offset);
    }
    struct Stride {
        uint32_t fvf, stride;
    };
    const Stride strides[] = {
        {0x10D, 36}, {0x107, 36}, {0x341, 40}, {0x11D, 48}, {0x13F, 12 + 4 + 12 + 4 + 12 + 12 + 8}, {0x0, 0}};
    for (const Stride& s : strides) {
        SCOPED_TRACE(testing::Message() << std::hex << s.fvf);
        EXPECT_EQ(DdiFvfStride(s.fvf), s.stride);
    }
    // 0x45 joins the normal bit 0x4 to 0x40 and is refused; 0x49 joins 0x40 to a colour instead.
    EXPECT_FALSE(DdiFvfIsValid(0x45));
    EXPECT_TRUE(DdiFvfIsValid(0x49));
}

/*
 * Checks that little- and big-endian loads and stores work at unaligned addresses, and that floats
 * pass as their raw bits.
 */
#include "Base/Rtl/Byte.h"

#include <gtest/gtest.h>

#include "support/ByteWriter.h"

TEST(Byte, LoadsAndStoresBothOrdersAtOddAddresses) {
    const uint8_t bytes[] = {0xAA, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(ByteLoadLe16(bytes + 1), 0x0201u);
    EXPECT_EQ(ByteLoadLe32(bytes + 1), 0x04030201u);
    EXPECT_EQ(ByteLoadLe64(bytes + 1), 0x0807060504030201ull);
    EXPECT_EQ(ByteLoadBe16(bytes + 1), 0x0102u);
    EXPECT_EQ(ByteLoadBe32(bytes + 1), 0x01020304u);
    EXPECT_EQ(ByteLoadBe64(bytes + 1), 0x0102030405060708ull);

    uint8_t out[9] = {};
    ByteStoreLe32(out + 1, 0x04030201u);
    ByteStoreBe32(out + 5, 0x05060708u);
    EXPECT_EQ(0, memcmp(out + 1, bytes + 1, 8));
}

TEST(Byte, FloatsTravelAsTheirBits) {
    CByteWriter w;
    w.F32(-1.5f);
    // -1.5f is 0xBFC00000, stored low byte first. The explicit length 4 is needed because the text
    // begins with zero bytes.
    EXPECT_EQ(w.Str(), std::string("\x00\x00\xc0\xbf", 4));
    EXPECT_EQ(ByteLoadLeF32(w.Vec().data()), -1.5f);
}

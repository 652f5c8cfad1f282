/*
 * Sets flags on two model instances made from the same file name, and checks that a later value
 * replaces an earlier one and that neither names nor instances mix.
 */
#include <gtest/gtest.h>

#include "MdlTestKit.h"

// Animation switches: named values an instance keeps for its sequences, 0 until set.

using namespace MdlTest;

namespace {

using AnimSwitch = MdlTest::ModelFiles;

TEST_F(AnimSwitch, EachNameKeepsItsLastValueOnItsOwnInstance) {
    const float origin[3] = {};
    HModel a = ModelCreateFromFile(m_dir.Path16("missing.mdl").c_str(), origin, 0, nullptr);
    HModel b = ModelCreateFromFile(m_dir.Path16("missing.mdl").c_str(), origin, 0, nullptr);
    EXPECT_EQ(ModelAnimGetFlag(a, 0xD0997AE3), 0u);
    ModelAnimSetFlag(a, 0xD0997AE3, 1);
    ModelAnimSetFlag(a, 0x12345678, 5);
    // Another name was set in between, so the value to replace has to be found by name.
    ModelAnimSetFlag(a, 0xD0997AE3, 2);
    EXPECT_EQ(ModelAnimGetFlag(a, 0xD0997AE3), 2u);
    EXPECT_EQ(ModelAnimGetFlag(a, 0x12345678), 5u);
    EXPECT_EQ(ModelAnimGetFlag(b, 0xD0997AE3), 0u);
    HandleClose(HandleOf(a));
    HandleClose(HandleOf(b));
}

}  // namespace

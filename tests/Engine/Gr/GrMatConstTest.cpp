/*
 * Checks that a constant's name maps to one lasting number, through the GrMatConst calls and the
 * DdiMatConst ones, which share a registry. The first test needs that registry empty and so runs
 * in a child; the second compares returned numbers with each other, so earlier registrations don't
 * disturb it.
 */
#include "Engine/Gr/GrMatConst.h"

#include <gtest/gtest.h>

#include <string>

#include "support/InChild.h"
#include "support/LogCapture.h"

// Named material constants: dense numbers in order of first registration.

namespace {

TEST(GrMatConst, NumbersAreDenseInRegistrationOrder) {
    // The registry is process-wide: start from an empty one.
    EXPECT_IN_CHILD({
        CLogCapture log;
        EXPECT_EQ(GrMatConstRegister("waterFresnel"), 0u);
        EXPECT_EQ(GrMatConstRegister("skyHazeScale"), 1u);
        EXPECT_EQ(GrMatConstRegister("waterFresnel"), 0u);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(GrMatConstRegister("Water"), 2u);  // case matters
        EXPECT_EQ(GrMatConstRegister("water"), 3u);
        for (int i = 0; i < 40; ++i) EXPECT_EQ(GrMatConstRegister(("c" + std::to_string(i)).c_str()), 4u + i);
        EXPECT_STREQ(DdiMatConstGetName(1), "skyHazeScale");
        EXPECT_STREQ(DdiMatConstGetName(43), "c39");
        EXPECT_STREQ(DdiMatConstGetName(44), "");
    });
}

TEST(GrMatConst, ADisagreeingRegisterCountIsLoggedAndTheSmallerKept) {
    CLogCapture log;
    uint32_t index = DdiMatConstRegister("trnShinyStrength", 1);
    EXPECT_EQ(DdiMatConstRegister("trnShinyStrength", 3), index);
    EXPECT_TRUE(log.Contains("Constant trnShinyStrength already specified as 1 registers not 3."));
    EXPECT_EQ(GrMatConstGetRegisters("trnShinyStrength"), 1u);
    // The smaller count wins from either side: above, 1 then 3 stays at 1; here 4 then 2 drops to
    // 2.
    uint32_t wide = DdiMatConstRegister("grWide", 4);
    EXPECT_EQ(DdiMatConstRegister("grWide", 2), wide);
    EXPECT_EQ(GrMatConstGetRegisters("grWide"), 2u);
}

}  // namespace

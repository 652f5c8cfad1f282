#include "Engine/Controls/CtlTextNatural.h"

#include <gtest/gtest.h>

// Natural order as the template browser sorts its names.
TEST(CtlTextNaturalCompare, DigitRunsCompareByValue) {
    struct Case {
        const char16_t *a, *b;
        int32_t result;
    } cases[] = {
        {u"x2", u"x10", -1},
        {u"x10", u"x2", 1},
        {u"x02", u"x2", 0},
        {u"", u"", 0},
        {u"a", u"", 1},
        {u"Build", u"build", -1},  // code units, case counts
        {u"x2b", u"x10a", 1},      // the text after the numbers decides first
        {u"x2a", u"x10a", -1},     // then the numbers at the end
        {u"x2a1", u"x10a1", -1},   // or at the next pair of runs
        {u"v99999999999999999999999", u"v100000000000000000000000", -1},  // no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CtlTextNaturalCompare(c.a, c.b), c.result);
        EXPECT_EQ(CtlTextNaturalCompare(c.b, c.a), -c.result);
    }
}

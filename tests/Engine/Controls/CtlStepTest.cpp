/*
 * Checks an accumulator that turns fractional deltas into whole steps: each add returns what
 * completes whole steps and leaves the rest in the remainder for the next add. A table runs delta
 * sequences, each through its own accumulator; a second test feeds in huge and non-finite deltas
 * and a zero step.
 */
#include "Engine/Controls/CtlStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct StepCase {
    const char* name;
    float step;
    uint32_t flags;
    std::vector<float> deltas;
    // What each add returns, in the deltas' unit and not as a step count: with step 120, 60 then
    // 120 gives 0 then 120, with 60 left over. Needs an entry for each delta, since the test
    // indexes it by delta.
    std::vector<float> sums;
    float remainder;
};

const StepCase STEP_CASES[] = {
    {"small deltas add up", 1.0f, 0, {0.4f, 0.4f, 0.4f}, {0.0f, 0.0f, 1.0f}, 0.2f},
    {"several steps at once, downwards", 1.0f, 0, {-2.5f}, {-2.0f}, -0.5f},
    {"wheel notches", 120.0f, 0, {60.0f, 120.0f, 60.0f}, {0.0f, 120.0f, 120.0f}, 0.0f},
    {"a reversal keeps the remainder", 1.0f, 0, {0.8f, -0.1f}, {0.0f, 0.0f}, 0.7f},
    {"a reversal drops the remainder", 1.0f, CTL_STEP_RESET_ON_REVERSE, {0.8f, -0.1f}, {0.0f, 0.0f}, -0.1f},
    {"the same direction keeps it", 1.0f, CTL_STEP_RESET_ON_REVERSE, {0.8f, 0.3f}, {0.0f, 1.0f}, 0.1f},
    {"a zero delta changes nothing", 1.0f, CTL_STEP_RESET_ON_REVERSE, {0.8f, 0.0f, 0.3f}, {0.0f, 0.0f, 1.0f}, 0.1f},
};

}  // namespace

TEST(CtlStep, AccumulatesWholeSteps) {
    for (const StepCase& c : STEP_CASES) {
        SCOPED_TRACE(c.name);
        CtlStepAccum accum;
        CtlStepAccumInit(&accum, c.step, c.flags);
        for (size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_FLOAT_EQ(CtlStepAccumAdd(&accum, c.deltas[i]), c.sums[i]) << i;
        EXPECT_NEAR(accum.remainder, c.remainder, 1e-5f);
    }
}

// Deltas come from devices: a huge one must not hang the step loops, and one that is not a
// number must not poison the remainder.
TEST(CtlStep, OutlandishDeltasNeitherHangNorPoison) {
    CtlStepAccum accum;
    CtlStepAccumInit(&accum, 1.0f, 0);
    EXPECT_EQ(CtlStepAccumAdd(&accum, 1e30f), 1e30f);
    EXPECT_LT(std::fabs(accum.remainder), 1.0f);
    CtlStepAccumInit(&accum, 1.0f, 0);
    CtlStepAccumAdd(&accum, 0.5f);
    EXPECT_EQ(CtlStepAccumAdd(&accum, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(CtlStepAccumAdd(&accum, std::numeric_limits<float>::infinity()), 0.0f);
    // Completes a step only if the 0.5 added before the two non-finite deltas is still held.
    EXPECT_FLOAT_EQ(CtlStepAccumAdd(&accum, 0.5f), 1.0f);
    EXPECT_DEATH(CtlStepAccumInit(&accum, 0.0f, 0), "step > 0.0f");
}

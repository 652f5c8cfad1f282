#include "Engine/Gr/GrStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The pass planner: layers in, passes of stage records out.

namespace {

// Plans every pass of the layers with one capacity for each and writes them as text: a
// record is "colorOp,alphaOp,texLayer" (plus ",f<hex flags>" when it has flags), records
// separated by spaces and passes by " | ". A pass reported as not the last but followed by
// nothing would show as a missing pass.
std::string Plan(const std::vector<uint32_t>& ops, const std::vector<uint32_t>& flags, uint32_t capacity) {
    std::string out;
    std::vector<uint32_t> counts;
    for (uint32_t pass = 0; pass < 16; ++pass) {
        counts.push_back(capacity);
        std::vector<GrStageDef> stages(capacity, GrStageDef{0xAAAA, 99, 99, 0xDEAD, 99, 0x5555, 77, 88, 66});
        uint32_t done = 7;
        GrStageBuildPass((uint32_t)ops.size(), ops.data(), flags.data(), pass, counts.data(), stages.data(), &done);
        if (pass) out += " | ";
        for (uint32_t i = 0; i < counts[pass]; ++i) {
            const GrStageDef& s = stages[i];
            // Words the caller owns stay as they were; word 7 is cleared.
            EXPECT_EQ(s.argBits, 0xAAAAu);
            EXPECT_EQ(s.texArray, 0x5555);
            EXPECT_EQ(s.programId, -1);
            char rec[64];
            snprintf(rec, sizeof rec, "%s%u,%u,%d", i ? " " : "", s.colorOp, s.alphaOp, s.texLayer);
            out += rec;
            if (s.flags) {
                snprintf(rec, sizeof rec, ",f%x", s.flags);
                out += rec;
            }
        }
        EXPECT_LE(done, 1u);
        if (done) return out;
    }
    return out + " | (never done)";
}

struct PlanCase {
    const char* name;
    std::vector<uint32_t> ops;
    std::vector<uint32_t> flags;
    uint32_t capacity;
    const char* want;
};

const PlanCase PLAN_CASES[] = {
    {"one plain layer", {0}, {0}, 8, "0,16,0 0,24,-1"},
    {"chained op in one pass", {0, 13}, {0, 0}, 3, "0,16,0 13,16,1 0,24,-1"},
    // The group continues into the next pass, combined there with its last layer's op.
    {"chained op over two passes", {0, 13}, {0, 0}, 2, "0,16,0 0,24,-1 | 0,16,1 13,24,-1"},
    // Layer 1 (the second argument that cannot merge) starts a group of its own, so pass 0
    // holds layer 0 and layer 2 only.
    {"second odd argument waits",
     {0, 1, 13, 1, 3},
     {0x300000, 0x4, 0, 0, 0},
     6,
     "0,16,-1,f300000 13,16,2 0,24,-1 | 14,16,1,f4 13,24,-1 | 0,0,3 3,16,4 1,24,-1"},
    // A new-pass flag after the first layer breaks the group and ends the pass that places it.
    {"new-pass flag",
     {0, 3, 3},
     {0, 0x400000, 0},
     8,
     "0,16,0 0,24,-1 | 0,16,1,f400000 3,24,-1,f400000 | 0,16,2 3,24,-1"},
    // Once a stage has 0x80000, every later record of every later pass carries it.
    {"second-source flag is carried",
     {0, 13, 13},
     {0x80000, 0, 0},
     2,
     "0,16,0,f80000 0,24,-1,f80000 | 0,16,1,f80000 13,24,-1,f80000 | 0,16,2,f80000 13,24,-1,f80000"},
    {"argument loaded with the texture", {0}, {0x9}, 8, "3,16,0,f9 0,24,-1"},
    // The argument layer must come first: the load-type layer follows with the reversed op,
    // and the reversed op uses alpha, so the load writes alpha too.
    {"reversed load", {0, 4}, {0, 0x1}, 8, "3,3,1,f1 20,16,0 0,24,-1"},
    {"mergeable argument reversed", {0, 3}, {0, 0x1}, 8, "3,16,1,f1 3,16,0 0,24,-1"},
    // The second argument's texture is a stage of its own; its argument follows.
    {"argument after its texture", {0, 3, 3}, {0, 0x1, 0x1}, 8, "3,16,1,f1 3,16,0 3,16,2,f1 3,16,-1,f1 0,24,-1"},
    {"group not starting with a load", {3, 3}, {0x1, 0}, 8, "3,16,0,f1 3,16,1 3,24,-1"},
    // An op that cannot be chained ends its group; the next group joins the same pass.
    {"unchainable op", {0, 5, 5}, {0, 0, 0}, 8, "0,16,0 5,16,1 5,16,2 0,24,-1"},
    // A texture-less layer after the first is still placed before the plan ends.
    {"identity layer", {0, 3}, {0, 0x200009}, 8, "0,16,0 3,16,-1,f200009 0,24,-1"},
    {"identity layer, one stage a pass", {0, 3}, {0, 0x200009}, 2, "0,16,0 0,24,-1 | 0,16,-1,f200009 3,24,-1"},
};

TEST(GrStage, PlansLayersIntoPasses) {
    for (const PlanCase& c : PLAN_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Plan(c.ops, c.flags, c.capacity), c.want);
    }
}

TEST(GrStage, OpPropertiesAndLoadOps) {
    // Alpha users: 11, 12, the effect ops and every op whose reversed form is one (15 has none).
    const bool uses[16] = {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    for (uint32_t op = 0; op < 16; ++op) EXPECT_EQ(GrStageOpUsesAlpha(op), uses[op]) << op;
    EXPECT_TRUE(GrStageOpUsesAlpha(16));
    EXPECT_EQ(GrStageLoadOp(0x7), 3u);  // first match wins
    EXPECT_EQ(GrStageLoadOp(0x100006), 7u);
    EXPECT_EQ(GrStageLoadOp(0x6), 13u);
    EXPECT_EQ(GrStageLoadOp(0x4), 14u);
    EXPECT_EQ(GrStageLoadOp(0x78), GR_TEXOPS);
}

// What an inconsistent caller gets: the engine's own layers end the program, layers from
// outside fail the plan.
struct BrokenCase {
    const char* name;
    std::vector<uint32_t> ops;
    std::vector<uint32_t> flags;
    uint32_t pass;
    std::vector<uint32_t> counts;
    const char* assertion;
};
const BrokenCase BROKEN_CASES[] = {
    {"earlier pass with another count", {0, 3, 3}, {0, 0x400000, 0}, 1, {3, 8}, "state.currentStage == stageCount"},
    {"identity without argument", {0}, {0x200000}, 0, {8}, "colorOp != GR_TEXOPS"},
    // A reversed load that needs two stages never fits one: no pass could make progress.
    {"capacity too small for a reversed load", {0, 4}, {0, 0x1}, 0, {1}, "a pass places a stage"},
    {"effect op as a layer op", {0, 17}, {0, 0}, 0, {8}, "texOp\\[layer\\] < GR_TEXOP_FIRST_EFFECT"},
};

TEST(GrStage, InconsistentLayersFailOrEndTheProgram) {
    for (const BrokenCase& c : BROKEN_CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> counts = c.counts;
        std::vector<GrStageDef> stages(8);
        uint32_t done = 0;
        EXPECT_FALSE(IGrStageTryBuildPass((uint32_t)c.ops.size(), c.ops.data(), c.flags.data(), c.pass, counts.data(),
                                          stages.data(), &done));
        EXPECT_DEATH(GrStageBuildPass((uint32_t)c.ops.size(), c.ops.data(), c.flags.data(), c.pass, counts.data(),
                                      stages.data(), &done),
                     c.assertion);
    }
}

TEST(GrStage, CheckedPlanMatchesThePlainOne) {
    const uint32_t ops[] = {0, 1, 13, 1, 3};
    const uint32_t flags[] = {0x300000, 0x4, 0, 0, 0};
    uint32_t counts[2] = {6, 6};
    GrStageDef a[6], b[6];
    uint32_t doneA = 0, doneB = 0;
    GrStageBuildPass(5, ops, flags, 0, counts, a, &doneA);
    uint32_t countsB[2] = {6, 6};
    ASSERT_TRUE(IGrStageTryBuildPass(5, ops, flags, 0, countsB, b, &doneB));
    ASSERT_EQ(counts[0], countsB[0]);
    EXPECT_EQ(doneA, doneB);
    for (uint32_t i = 0; i < counts[0]; ++i) {
        EXPECT_EQ(a[i].colorOp, b[i].colorOp);
        EXPECT_EQ(a[i].alphaOp, b[i].alphaOp);
        EXPECT_EQ(a[i].texLayer, b[i].texLayer);
    }
}

}  // namespace

/*
 * Checks how a model's world transforms are turned into one matrix per geometry group. A group
 * with one transform can use that transform's slot directly; a group with several gets their mean,
 * written by a compiled instruction stream. Setting a transform marks the combiner dirty, and an
 * update or a request for bounds runs the stream. Means may overwrite slots that other means read,
 * so the order of the stream matters. The remaining tests cover rejected transforms, moved bounds,
 * a damaged stream and a change of geometry.
 */
#include "Engine/Gr/GrModelCombiner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GrModelTestKit.h"
#include "support/LogCapture.h"

// The combiner: slot layout, the instruction stream, the means, bad transforms, bounds and
// the broken-stream recovery.

namespace {

using namespace GrTest;

// A copy, so it can be compared with the stream after a rebuild.
std::vector<uint32_t> Stream(const GrCombiner& c) {
    return std::vector<uint32_t>(c.m_instructions.Ptr(), c.m_instructions.Ptr() + c.m_instructions.Count());
}

GrMatrix Translation(float x, float y, float z) {
    GrMatrix m;
    GrMatrixIdentity(&m);
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

constexpr uint32_t END = GR_COMBINE_END;

TEST_F(GrModelFixture, ThreeGroupsCompileToOneMeanAndTwoDirectSlots) {
    HGrModel model = Model(Grouped({{0}, {1}, {0, 1}}), Material(2));
    GrCombiner& c = IGrModelFromHandle(model)->m_combiner;
    EXPECT_EQ(c.m_worldToCombined.Count(), 2u);
    EXPECT_EQ(c.m_combined.Count(), 3u);
    // Four lists, each closed by END. The four-source list comes first and the two-source list
    // third; here the latter holds one entry, slot 2 from slots 0 and 1. Groups 0 and 1 need no
    // instruction.
    EXPECT_EQ(Stream(c), (std::vector<uint32_t>{END, END, 2, 0, 1, END, END}));

    Place(model, 0, {2, 0, 0});
    Place(model, 1, {4, 6, 0});
    IGrCombinerUpdate(&c, IGrModelFromHandle(model)->m_submodel.Ptr(), 1, 0);
    const GrMatrix& mean = c.m_combined[2];
    // (2 + 4) / 2 and (0 + 6) / 2.
    EXPECT_EQ(mean.m[0][3], 3);
    EXPECT_EQ(mean.m[1][3], 3);
    EXPECT_EQ(mean.m[0][0], 1);
    EXPECT_EQ(c.m_combined[0].m[0][3], 2);  // the direct slots are untouched
    EXPECT_EQ(c.m_combinedDirty, 0u);
}

TEST_F(GrModelFixture, ATransformOnlyBlendedSharesItsGroupsSlot) {
    // Group 0 blends w0 and w1; group 1 blends w1, w2, w3 and w0 (four sources).
    HGrModel model = Model(Grouped({{0, 1}, {1, 2, 3, 0}}), Material(2));
    GrCombiner& c = IGrModelFromHandle(model)->m_combiner;
    // w0's best group is 0 (two transforms); w1 also maps to 0, so w1 moves past the groups;
    // w2 and w3 map to group 1, so w3 moves out and w2 keeps slot 1.
    EXPECT_EQ(c.m_worldToCombined[0], 0u);
    EXPECT_EQ(c.m_worldToCombined[2], 1u);
    // The test does not fix which of the two extra slots w1 and w3 get, so the expected stream
    // below is built from the slots found.
    EXPECT_GE(c.m_worldToCombined[1], 2u);
    EXPECT_GE(c.m_worldToCombined[3], 2u);
    // Four transforms and two groups fit in four slots because each group's result replaces a
    // transform that is no longer needed.
    EXPECT_EQ(c.m_combined.Count(), 4u);
    // The four-source mean runs first: it reads w0 and w2 before their groups overwrite them.
    uint32_t w1 = c.m_worldToCombined[1], w3 = c.m_worldToCombined[3];
    EXPECT_EQ(Stream(c), (std::vector<uint32_t>{1, w1, 1, w3, 0, END, END, 0, 0, w1, END, END}));

    const float at[4] = {0, 4, 8, 12};
    for (uint32_t w = 0; w < 4; ++w) Place(model, w, {at[w], 0, 0});
    IGrCombinerUpdate(&c, IGrModelFromHandle(model)->m_submodel.Ptr(), 1, 0);
    // Had group 0 been written first, slot 0 would hold 2 instead of 0 and this mean would be 6.5.
    EXPECT_EQ(c.m_combined[1].m[0][3], 6);  // (4 + 8 + 12 + 0) / 4
    EXPECT_EQ(c.m_combined[0].m[0][3], 2);  // (0 + 4) / 2, written over w0
    // After the update index 0 yields the group's mean, not the 0 that was placed there.
    EXPECT_EQ(IGrModelGetCombinedMatrix(IGrModelFromHandle(model), 0)->m[0][3], 2);
}

TEST_F(GrModelFixture, AThreeSourceMeanUsesTheSinglePrecisionThird) {
    HGrModel model = Model(Grouped({{0, 1, 2}}), Material(2));
    GrCombiner& c = IGrModelFromHandle(model)->m_combiner;
    for (uint32_t w = 0; w < 3; ++w) Place(model, w, {1, 0, 0});
    IGrCombinerUpdate(&c, IGrModelFromHandle(model)->m_submodel.Ptr(), 1, 0);
    // Compared exactly, so the factor must be this float and not a division by 3.
    EXPECT_EQ(c.m_combined[0].m[0][3], 3.0f * 0.33333334f);
}

// Only the first row is replaced; the other two stay those of an identity.
struct BadCase {
    const char* name;
    float row0[4];
};
const float INF = INFINITY, NAN_ = NAN;
const BadCase BAD_CASES[] = {
    {"translation 1e6", {1, 0, 0, 1000000}},
    {"translation -1e6", {1, 0, 0, -1000000}},
    {"infinite row", {INF, 0, 0, 0}},
    {"NaN in a row", {NAN_, 0, 0, 0}},
    {"NaN translation", {1, 0, 0, NAN_}},
};

TEST_F(GrModelFixture, BadTransformsBecomeIdentityAndTheLogStopsAfterEight) {
    HGrModel model = Model(Triangle(), Material(2));
    GrModel* m = IGrModelFromHandle(model);
    CLogCapture log;
    // Two rounds of five cases make ten bad transforms, enough to pass the limit of eight in a
    // single run.
    for (int round = 0; round < 2; ++round) {
        for (const BadCase& bad : BAD_CASES) {
            SCOPED_TRACE(bad.name);
            GrMatrix matrix = Translation(0, 0, 0);
            for (int k = 0; k < 4; ++k) matrix.m[0][k] = bad.row0[k];
            // The count carries on from call to call, so it is read here and not assumed to start
            // at 0. Whether lines are expected depends on it.
            uint32_t before = IGrCombinerGetBadTransformCount();
            // Throws away earlier lines, so the four counted below belong to this call.
            log.Take();
            IGrCombinerSetTransform(&m->m_combiner, 0, &matrix, 0x41424344);
            EXPECT_EQ(IGrCombinerGetBadTransformCount(), before + 1);
            const GrMatrix& stored = *IGrModelGetCombinedMatrix(m, 0);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 4; ++j) EXPECT_EQ(stored.m[i][j], i == j ? 1.0f : 0.0f);
            std::vector<std::string> lines = log.Take();
            if (before < 8) {
                ASSERT_EQ(lines.size(), 4u);
                EXPECT_NE(lines[0].find("Bad transform (index 0) set on model 0x41424344."), std::string::npos);
            } else {
                EXPECT_TRUE(lines.empty());
            }
        }
    }
    // Just below the limit is kept.
    GrMatrix near = Translation(999999, 0, -999999);
    IGrCombinerSetTransform(&m->m_combiner, 0, &near, 0);
    EXPECT_EQ(IGrModelGetCombinedMatrix(m, 0)->m[0][3], 999999);
    GrMatrix sheared = Translation(0, 0, 0);
    sheared.flags = GR_MATRIX_SHEAR;
    // Shear is a caller's error and stops the program, unlike the bad numbers above, which are
    // replaced.
    EXPECT_DEATH(IGrCombinerSetTransform(&m->m_combiner, 0, &sheared, 0), "!\\(m.flags & GR_MATRIX_SHEAR\\)");
    // The triangle uses a single transform, so index 1 is already out of range.
    EXPECT_DEATH(IGrCombinerSetTransform(&m->m_combiner, 1, &near, 0), "index < m_worldToCombined.Count\\(\\)");
}

TEST_F(GrModelFixture, AOneGroupTranslationMovesTheBoundAndOthersEncloseSpheres) {
    HGrGeoset triangle = Triangle();
    HGrModel model = Model(triangle, Material(2));
    GrModel* m = IGrModelFromHandle(model);
    GrBound local;
    IGrGeosetGetGroupBounds(IGrGeosetFromHandle(triangle), &local);
    Place(model, 0, {10, 20, 30});
    uint32_t count;
    const GrSphere* spheres;
    // No update is called first: asking for the bounds applies the transform just placed.
    IGrModelGetTransformedBounds(m, &count, &spheres);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(spheres[0].x, local.m_center.x + 10);
    EXPECT_EQ(spheres[0].z, local.m_center.z + 30);
    EXPECT_EQ(spheres[0].r, local.m_sphereRadius);
    // A reference into the model, so it also shows the bound after the turn further down.
    const GrBound& world = m->m_submodel[0].worldBound;
    EXPECT_EQ(world.m_center.y, local.m_center.y + 20);
    EXPECT_EQ(world.m_boxExtent.z, 0);  // the flat box is kept, not a sphere's cube
    EXPECT_EQ(world.m_boxExtent.x, local.m_boxExtent.x);

    // A quarter turn about z: the bound becomes the cube around the turned sphere.
    GrMatrix turn = {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 5}}, GR_MATRIX_ROTATION};
    IGrCombinerSetTransform(&m->m_combiner, 0, &turn, 0);
    IGrModelGetTransformedBounds(m, &count, &spheres);
    // The turn maps x to -y and y to x, so the sphere's centre follows in the same way.
    EXPECT_FLOAT_EQ(spheres[0].x, -local.m_center.y);
    EXPECT_FLOAT_EQ(spheres[0].y, local.m_center.x);
    // The flat box had no depth. The new one encloses the sphere and is about as deep as its
    // radius, with 0.9 leaving some margin.
    EXPECT_GT(world.m_boxExtent.z, 0.9f * local.m_sphereRadius);
}

TEST_F(GrModelFixture, AStreamNamingASlotOutsideTheTableIsLoggedAndRebuilt) {
    // Slot 9 lies outside both tables, which have three and four slots. In the first case word 3
    // is a source of the instruction that starts at word 2, and the log names that start. In the
    // second, word 0 is the destination of the first instruction.
    struct Case {
        std::vector<std::vector<uint32_t>> groups;
        uint32_t word;  // overwritten with slot 9
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {{{0}, {1}, {0, 1}}, 3, "GrCombiner: Invalid combine instruction at 2 of 7 for model 0x7",
         "GrCombiner: All instructions: ffffffff ffffffff 00000002 00000009 00000001 ffffffff ffffffff "},
        {{{0, 1}, {1, 2, 3, 0}}, 0, "GrCombiner: Invalid combine instruction at 0 of 12 for model 0x7",
         "GrCombiner: Instructions: 00000009 "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first);
        HGrModel model = Model(Grouped(k.groups), Material(2));
        GrModelSetTag(model, 7);
        GrModel* m = IGrModelFromHandle(model);
        // Taken before the damage, as the stream the rebuild has to reproduce.
        std::vector<uint32_t> good = Stream(m->m_combiner);
        m->m_combiner.m_instructions[k.word] = 9;
        CLogCapture log;
        uint32_t count;
        const GrSphere* spheres;
        IGrModelGetTransformedBounds(m, &count, &spheres);
        std::vector<std::string> lines = log.Take();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find(k.first), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find(k.second), std::string::npos) << lines[1];
        EXPECT_EQ(Stream(m->m_combiner), good);  // rebuilt, and dirty for the next update
        // The damaged run is not finished after the rebuild. The dirty mark makes the next request
        // combine again, this time without a message.
        EXPECT_EQ(m->m_combiner.m_combinedDirty, 1u);
        IGrModelGetTransformedBounds(m, &count, &spheres);
        EXPECT_TRUE(log.Take().empty());
    }
}

// The old geometry has one transform and the new one two. The first keeps its value and the second
// is added.
TEST_F(GrModelFixture, ReplacingGeometryKeepsTheWorldTransforms) {
    HGrModel model = Model(Triangle(), Material(2));
    Place(model, 0, {1, 2, 3});
    HGrGeoset grouped = Grouped({{0}, {1}});
    GrModelSetGeometry(model, 0, grouped);
    GrModel* m = IGrModelFromHandle(model);
    EXPECT_EQ(m->m_combiner.m_worldToCombined.Count(), 2u);
    EXPECT_EQ(IGrModelGetCombinedMatrix(m, 0)->m[2][3], 3);
    EXPECT_EQ(IGrModelGetCombinedMatrix(m, 1)->m[2][3], 0);  // new: zero until set
    EXPECT_EQ(m->m_submodel[0].geosetId, IGrGeosetFromHandle(grouped)->m_id);
    // Starts the world transform from an identity, so the 3 read below can only come from the
    // model.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelLoadTransform(model, 0);
    EXPECT_EQ(GrTransformGetCurrent(GR_TRANSFORM_WORLD)->m[2][3], 3);
}

}  // namespace

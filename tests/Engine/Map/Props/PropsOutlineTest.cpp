// The outlines a bloat computes from the props' models: view radii, the model outline moved
// to its place and numbered map-wide, the hand-drawn outlines, and the set's lookups.
#include <gtest/gtest.h>

#include "Base/Rtl/Byte.h"
#include "PropsTestKit.h"
#include "support/fakes/FakeModelCollision.h"

namespace {

class PropsOutlineTest : public ::testing::Test {
protected:
    void SetUp() override { FakeModelCollisionReset(); }

    // Bloats and imports (keeping the outlines).
    PropsSet* Load(const TkPropsChunk& chunk) {
        std::vector<uint8_t> bloated;
        EXPECT_TRUE(TkBloat(TkStripped(chunk), TK_NAMES, &bloated));
        m_bloated = bloated;
        return TkImport(bloated, TK_NAMES, 1);
    }
    float StoredRadius(uint32_t record) {
        const uint8_t* r = m_bloated.data() + 5 + 5 + 2;
        for (uint32_t i = 0; i < record; ++i) r += 48 + 8 * r[47];
        return ByteLoadLeF32(r + 42);
    }
    std::vector<PropsOutlineVertex> Vertices(PropsSet* props) {
        Array<PropsOutlineVertex> v;
        Array<MathVec2> p;
        PropsGetOutlines(props, &v, &p);
        return std::vector<PropsOutlineVertex>(v.Ptr(), v.Ptr() + v.Count());
    }
    std::vector<uint8_t> m_bloated;
};

// A walkable plank: group 1 with a portal edge to group 2, and a ground point.
FakeCollisionFile Plank() {
    return {{{1, 0, 1, 2, -10, 0, -5}, {1, 0, 0, 0, 10, 0, -5}, {1, 2, 0, 0, 10, 40, -5},
             {2, 0, 2, 1, 0, 0, -5}, {2, 2, 0, 0, 0, 20, -5}, {0, 0, 0, 0, 30, 30, 0}},
            {{1, 8, 0, 0}, {0, 25, 0, 0}, {1, 9, 0, 0}},
            {}};
}

TEST_F(PropsOutlineTest, ViewRadiusComesFromTheModel) {
    FakeModelCollisionDeclare(u"wall", {{}, {{1, 7, 0, 0}, {1, 9, 0, 0}}, {}});  // no id 0: the last pair
    FakeModelCollisionDeclare(u"plank", Plank());                                  // id 0: 25
    TkPropsChunk chunk;
    chunk.props.push_back({0, 0, 0, 0, 0, 0, 0, 128, 0, {}});
    chunk.props.push_back({1, 0, 0, 0, 0, 0, 0, 128, 0, {}});
    chunk.props.push_back({2, 0, 0, 0, 0, 0, 0, 128, 0, {}});  // no collision data
    PropsSet* props = Load(chunk);
    ASSERT_NE(props, nullptr);
    EXPECT_FLOAT_EQ(StoredRadius(0), 9 * 1.00390625f);
    EXPECT_FLOAT_EQ(StoredRadius(1), 25 * 1.00390625f);
    EXPECT_EQ(StoredRadius(2), 0.0f);
    PropsDestroy(props);
}

TEST_F(PropsOutlineTest, TwoPropsOfOneModelGetTheirOwnGroupsAndPortals) {
    FakeModelCollisionDeclare(u"plank", Plank());
    TkPropsChunk chunk;
    chunk.props.push_back({1, 1000, 2000, 0, 0, 0, 0, 128, 0, {}});
    chunk.props.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0, {}});                 // "wall": no data
    chunk.props.push_back({1, -500, 0, 100, 0, 0, 64, 128, 0, {}});          // a quarter turn
    chunk.props.push_back({1, 0, 0, 0, 0, 0, 0, 128, PROPS_FLAG_NO_MODEL_OUTLINE, {{1, 1}, {5, 1}}});
    PropsSet* props = Load(chunk);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(FakeModelCollisionOpens(u"plank"), 1u);
    const std::vector<PropsOutlineVertex> v = Vertices(props);
    // Ground first: prop 0's ground point, prop 2's, then prop 3's hand-drawn pair; then the
    // groups of props 0 and 2.
    ASSERT_EQ(v.size(), 2u + 2u + 5u + 5u);
    EXPECT_EQ(v[0].x, 1030.0f);  // 30 x 1.0039 = 30.12, rounded
    EXPECT_EQ(v[0].y, 2030.0f);
    EXPECT_EQ(v[1].x, -470.0f);  // turned: (30, 30) goes to (30, -30)
    EXPECT_EQ(v[1].y, -30.0f);
    EXPECT_EQ(v[2].flags, 0u);
    EXPECT_EQ(v[3].flags, 2u);  // closes the hand-drawn outline
    EXPECT_EQ(v[3].x, 5.0f);
    struct Expect {
        uint32_t group, flags, portal, portalGroup;
    };
    const Expect groups[] = {{1, 4, 1, 2}, {1, 0, 0, 0}, {1, 2, 0, 0}, {2, 4, 2, 1}, {2, 2, 0, 0},
                             {3, 4, 3, 4}, {3, 0, 0, 0}, {3, 2, 0, 0}, {4, 4, 4, 3}, {4, 2, 0, 0}};
    for (uint32_t i = 0; i < 10; ++i) {
        const PropsOutlineVertex& g = v[4 + i];
        EXPECT_EQ(g.group, groups[i].group) << i;
        EXPECT_EQ(g.flags, groups[i].flags) << i;
        EXPECT_EQ(g.portal, groups[i].portal) << i;
        EXPECT_EQ(g.portalGroup, groups[i].portalGroup) << i;
    }
    EXPECT_FLOAT_EQ(v[4].z, -5 * 1.00390625f);
    EXPECT_FLOAT_EQ(v[9].z, 100 - 5 * 1.00390625f);
    uint32_t count = 0;
    const uint16_t* owners = PropsGetOutlineOwners(props, &count);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(std::vector<uint16_t>(owners + 1, owners + 5), (std::vector<uint16_t>{0, 0, 2, 2}));
    PropsDestroy(props);
}

TEST_F(PropsOutlineTest, NearPointsCollapseAndStraightRunsSimplify) {
    FakeModelCollisionDeclare(u"gate", {{{0, 0, 0, 0, 0, 0, 0},
                                         {0, 0, 0, 0, 10, 1, 0},   // within 2 of the line to (20, 0): dropped
                                         {0, 1, 0, 0, 20, 0, 0},        // a seed: kept
                                         {0, 0, 0, 0, 20.2f, 0.3f, 0},  // rounds onto the seed: collapses
                                         {0, 2, 0, 0, 40, 0, 0}},
                                        {},
                                        {}});
    TkPropsChunk chunk;
    chunk.props.push_back({2, 0, 0, 0, 0, 0, 0, 0, 0, {}});
    chunk.props[0].scale = 127;  // 0.996
    PropsSet* props = Load(chunk);
    ASSERT_NE(props, nullptr);
    const std::vector<PropsOutlineVertex> v = Vertices(props);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[1].x, 20.0f);
    EXPECT_EQ(v[1].flags, 1u);
    EXPECT_EQ(v[2].x, 40.0f);
    PropsDestroy(props);
}

}  // namespace

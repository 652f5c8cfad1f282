// The sight build from props and zone placements, the bloated chunk's import with its
// checks, and the ray and swept queries over it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Sight/Sight.h"
#include "support/fakes/FakeModelCollision.h"

namespace {

// These tests place props, build a sight chunk from them, import it and send rays and spheres
// through the result. The fixture declares the models, AddProp fills the prop set, Bloat turns
// that set into bytes and then into m_sight, and Test queries it, so props must be added before
// Bloat and queries must come after it. NodeAt and Under read the imported tree's bytes directly,
// so its shape can be checked apart from the answers it gives. The last test spoils single fields
// of a good chunk and expects the import to return null.
const uint32_t s_nav[4] = {};

std::vector<std::string> s_log;
// Sink is a plain function, so the lines it catches go to s_log, which SetUp empties before each
// test. Each UTF-16 unit is cut to one char, which is enough to search for ASCII words.
void Sink(uint32_t, const char16_t* text) {
    std::string line;
    for (const char16_t* c = text; *c; ++c) line += (char)*c;
    s_log.push_back(line);
}

class SightTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        FakeModelCollisionReset();
        s_log.clear();
        LogAddSink(Sink);
        // The map is centred on the origin, so the root splits at x = 0 and its children at y = 0.
        m_params.rect = {-4096, -4096, 4096, 4096};
        m_props = PropsCreate(&m_params);
        const float lo[3] = {-10, -10, -100}, hi[3] = {10, 10, 0};
        // Up is -z here, so the solids stand from z 0 to z -100. The pillar has class bit 0x8 and
        // the wall 0x4, which lets a query's mask choose between them.
        FakeModelCollisionDeclare(u"pillar", {{}, {}, {FakeSolidBox(0x8, lo, hi)}});
        const float wlo[3] = {-50, -500, -100}, whi[3] = {50, 500, 0};
        FakeModelCollisionDeclare(u"wall", {{}, {}, {FakeSolidBox(0x4, wlo, whi)}});
        // A gate: one solid while shut (state 1), another while open (state 2).
        const float glo[3] = {-20, -20, -100}, ghi[3] = {20, 20, 0};
        // Both solids fill the same box and differ only in class and state bit, so the mask that
        // hits tells which of them is active.
        FakeModelCollisionDeclare(u"gate", {{}, {}, {FakeSolidBox(0x8 | 0x1, glo, ghi), FakeSolidBox(0x4 | 0x2, glo, ghi)}});
    }
    void TearDown() override {
        if (m_sight) SightDestroy(m_sight);
        PropsDestroy(m_props);
        LogRemoveSink(Sink);
    }

    // A negative key means the prop has none. The default up points to -z, and passing another
    // vector replaces it.
    void AddProp(const char16_t* name, float x, float y, uint32_t flags = 0, int32_t key = -1, float scale = 1,
                 const float* up = nullptr) {
        IProps::Prop* prop = new IProps::Prop;
        // The index is read before the push, so it equals the prop's place in propArray.
        prop->index = (uint32_t)m_props->propArray.size();
        prop->position[0] = x, prop->position[1] = y, prop->position[2] = 0;
        prop->forward[1] = 1;
        prop->up[2] = -1;
        if (up) std::memcpy(prop->up, up, sizeof(prop->up));
        prop->scale = scale;
        if (key >= 0) prop->hasKey = true, prop->key = (uint32_t)key;
        m_props->propArray.push_back(prop);
        PropsPlace(m_props, name, 0, flags, prop);
    }

    // Bloats the sight chunk from the props and imports it.
    std::vector<uint8_t> Bloat() {
        // The input holds only the header and the closing 255, so the nodes and placements in the
        // output come from the build.
        const uint8_t stripped[] = {0x54, 0x48, 0x47, 0x53, 2, 0, 0, 0, 255};
        Array<uint8_t> out;
        EXPECT_TRUE(SightBloat(&m_params, 0, sizeof(stripped), stripped, m_props, nullptr, nullptr, &out));
        std::vector<uint8_t> bytes(out.Ptr(), out.Ptr() + out.Count());
        m_sight = SightImport(s_nav, &m_params, (uint32_t)bytes.size(), bytes.data());
        // This can't be an ASSERT, because gtest's fatal assertions need a function that returns
        // void. After a failure the test goes on with m_sight null.
        EXPECT_NE(m_sight, nullptr);
        return bytes;
    }

    // Both ends lie at z -50, halfway up an unscaled pillar, so the tests can reason in x and y
    // alone. Radius 0 is a plain ray.
    int Test(float x0, float y0, float x1, float y1, uint32_t mask, float* fraction, float radius = 0) {
        const float a[3] = {x0, y0, -50}, b[3] = {x1, y1, -50};
        return SightTest(m_sight, a, b, mask, fraction, radius);
    }

    MapParams m_params{};
    PropsSet* m_props = nullptr;
    SightSet* m_sight = nullptr;
};

using SightBuildTest = SightTestBase;
using SightQueryTest = SightTestBase;

// The tree's node at a byte offset: children, split and placement indices.
struct NodeView {
    uint32_t child0, child1;
    float split;
    std::vector<uint32_t> items;
};
// The record is two child offsets, the split, a count and then that many indices, all four bytes
// wide, so a node without items takes 16 bytes. Nothing is range-checked: the offset must be that
// of a node in an imported set.
NodeView NodeAt(const SightSet* sight, uint32_t offset) {
    const uint8_t* p = sight->data->nodes.data() + offset;
    NodeView v{ByteLoadLe32(p), ByteLoadLe32(p + 4), ByteLoadLeF32(p + 8), {}};
    for (uint32_t i = 0; i < ByteLoadLe32(p + 12); ++i) v.items.push_back(ByteLoadLe32(p + 16 + 4 * i));
    return v;
}

// Every placement listed in a subtree.
void Under(const SightSet* sight, uint32_t offset, std::set<uint32_t>* out) {
    // A placement that spans a split is listed on both sides, and the set counts it once.
    const NodeView v = NodeAt(sight, offset);
    out->insert(v.items.begin(), v.items.end());
    // Offset 0 is the root, which is no node's child, so 0 can stand for no child. The import
    // refuses a child at or before its parent, so the descent ends.
    if (v.child0) Under(sight, v.child0, out);
    if (v.child1) Under(sight, v.child1, out);
}

TEST_F(SightBuildTest, NothingPlacedGivesOneEmptyRoot) {
    AddProp(u"nothing", 0, 0);  // a model without sight solids
    AddProp(u"pillar", 100, 100, PROPS_FLAG_NO_SIGHT);
    const std::vector<uint8_t> bytes = Bloat();
    // Each section starts with a tag byte and a four-byte size. The root's 16 bytes are written
    // even when nothing is placed.
    const std::vector<uint8_t> expected = {0x54, 0x48, 0x47, 0x53, 2, 0, 0, 0,  // header
                                           0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           1, 0, 0, 0, 0,  2, 0, 0, 0, 0,  255, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    float fraction = 0;
    // The line passes through the flagged pillar at (100, 100) and the mask includes its class, so
    // a pillar that had slipped in would be hit. A miss sets the fraction to 1.
    EXPECT_EQ(Test(-4000, 100, 4000, 100, 0xC, &fraction), 0);
    EXPECT_EQ(fraction, 1.0f);
}

TEST_F(SightBuildTest, ASixthPlacementSplitsTheLeaf) {
    for (uint32_t i = 0; i < 6; ++i) AddProp(u"pillar", 1000.0f + 100 * i, 1000);
    AddProp(u"pillar", 0, -2000);  // spans the root's split
    Bloat();
    const NodeView root = NodeAt(m_sight, 0);
    EXPECT_TRUE(root.items.empty());
    ASSERT_NE(root.child0, 0u);
    ASSERT_NE(root.child1, 0u);
    EXPECT_LT(root.child1, root.child0);  // written second child first
    EXPECT_EQ(NodeAt(m_sight, root.child1).split, 0.0f);  // the children split y
    // Full leaves below split again as the placements go down.
    std::set<uint32_t> high, low;
    Under(m_sight, root.child1, &high);
    Under(m_sight, root.child0, &low);
    // The second child is the upper x side. It holds the six pillars and the one at x -10 to 10,
    // which the lower side lists as well. Eight listings still refer to only seven placements.
    EXPECT_EQ(high.size(), 6u + 1u);
    EXPECT_EQ(low.size(), 1u);
    EXPECT_EQ(m_sight->data->placements.size(), 7u);
}

TEST_F(SightBuildTest, ALargePlacementStaysAtTheRoot) {
    for (uint32_t i = 0; i < 5; ++i) AddProp(u"pillar", 1000.0f + 100 * i, 1000);
    // Scaling by 14 takes the half sizes from 50 and 500 to 700 and 7000. The unclipped area is
    // 19.6 million against the map's 67.1 million.
    AddProp(u"wall", 0, 0, 0, -1, 14);  // 1400 x 14000: more than a quarter of the map
    Bloat();
    const NodeView root = NodeAt(m_sight, 0);
    // Six entries and no children: the large placement doesn't push the five pillars down, though
    // a sixth small one would.
    EXPECT_EQ(root.items.size(), 6u);
    EXPECT_EQ(root.child0, 0u);
}

TEST_F(SightBuildTest, KeysAndZonePlacementsSurvive) {
    AddProp(u"gate", 500, 500, 0, 0x1234);
    const float up[3] = {0, 0, -1};
    // The name is in capitals while the model was declared as "pillar", so the hit below also
    // shows that letter case doesn't matter.
    FakeZonePlacementsSet({{u"PILLAR", {-500, -500, 0}, {0, 0, -1}, 2}});
    const uint8_t stripped[] = {0x54, 0x48, 0x47, 0x53, 2, 0, 0, 0, 255};
    Array<uint8_t> out;
    // SightBloat is called directly because the fixture's Bloat passes null for the zones.
    ASSERT_TRUE(SightBloat(&m_params, 0, sizeof(stripped), stripped, m_props, (ZnZones*)&up, nullptr, &out));
    m_sight = SightImport(s_nav, &m_params, out.Count(), out.Ptr());
    ASSERT_NE(m_sight, nullptr);
    ASSERT_EQ(m_sight->data->placements.size(), 2u);
    // The order of the two placements isn't assumed: keyed is the index of the gate, and keyed ^ 1
    // is the other one.
    uint32_t keyed = m_sight->data->placements[0].key == 0x1234 ? 0 : 1;
    EXPECT_EQ(m_sight->data->placements[keyed ^ 1].key, SIGHT_NO_KEY);
    // The records begin after the 8-byte header, the node section with its 5-byte head and the
    // next head. They are 56 bytes each, so for keyed = 1 the key is read at 56 + 52 = 108.
    EXPECT_EQ(m_sight->data->keys.at(0x1234), keyed);
    // The key as the u32 at offset 52 of its record.
    const uint8_t* records = out.Ptr() + 8 + 5 + m_sight->data->nodes.size() + 5;
    EXPECT_EQ(ByteLoadLe32(records + 56 * keyed + 52), 0x1234u);
    float fraction;
    EXPECT_EQ(Test(-600, -500, -400, -500, 0, &fraction), 1);  // the zone's pillar, scaled by 2
    // The scaled half width is 20, so the near face is at x -520, 80 of the 200 units along.
    EXPECT_FLOAT_EQ(fraction, 80.0f / 200);
}

TEST_F(SightBuildTest, SingularTransformsAreLeftOutAndMirroredOnesInverted) {
    // Scale 0 flattens the transform, which then has no inverse to carry a ray into the model's
    // space.
    AddProp(u"pillar", 0, 1000, 0, -1, 0);  // scale 0
    const float flipped[3] = {0, 0, 1};
    AddProp(u"pillar", 1000, 1000, 0, -1, 1, flipped);
    Bloat();
    EXPECT_EQ(m_sight->data->placements.size(), 1u);
    bool logged = false;
    for (const std::string& line : s_log) logged |= line.find("singular") != std::string::npos;
    EXPECT_TRUE(logged);
    // Mirrored in z: the solid spans z 0 to 100 in the world.
    float fraction;
    const float a[3] = {1000, 900, 50}, b[3] = {1000, 1100, 50};
    EXPECT_EQ(SightTest(m_sight, a, b, 0, &fraction, 0), 1);
    EXPECT_FLOAT_EQ(fraction, 90.0f / 200);
    const float c[3] = {1000, 900, -50}, d[3] = {1000, 1100, -50};
    // The same line at z -50 must miss, or the solid would have been kept unmirrored.
    EXPECT_EQ(SightTest(m_sight, c, d, 0, &fraction, 0), 0);
}

TEST_F(SightBuildTest, SolidsWithTooManyPlanesAreLeftOut) {
    FakeSolid many{0x8, {}};
    // The 65 side planes stand 10 from the axis, four floats each, with n.p + d <= 0 inside. The
    // two planes added after the loop cap the column at z 0 and -100.
    for (uint32_t i = 0; i < 65; ++i) {
        const float a = 6.2831853f * (float)i / 65;
        many.planes.insert(many.planes.end(), {std::cos(a), std::sin(a), 0, -10});
    }
    many.planes.insert(many.planes.end(), {0, 0, 1, 0, 0, 0, -1, -100});  // a usable prism but for its size
    FakeModelCollisionDeclare(u"column", {{}, {}, {many}});
    AddProp(u"column", 0, 0);
    AddProp(u"pillar", 100, 0);
    Bloat();
    // The column loses its only solid and so gets no placement, while the pillar beside it is
    // kept.
    EXPECT_EQ(m_sight->data->placements.size(), 1u);
}

TEST_F(SightQueryTest, RaysAndSpheres) {
    AddProp(u"pillar", 1000, 0);
    AddProp(u"wall", -2000, 0);
    Bloat();
    struct Case {
        float x0, y0, x1, y1;
        uint32_t mask;
        float radius;
        int hit;
        float fraction;
    };
    // The pillar spans x 990 to 1010 and the wall x -2050 to -1950. A sphere pushes each face out
    // by its radius without rounding the corners: with 25 the pillar's face moves to x 965, giving
    // 65 / 200, where a true sphere would first touch at x 975.
    const Case cases[] = {
        {-3000, 0, 3000, 0, 0, 0, 1, 3990.0f / 6000},    // mask 0: the pillar (class 8) only
        {-3000, 0, 3000, 0, 0x4, 0, 1, 950.0f / 6000},   // the wall (class 4) only
        {-3000, 0, 3000, 0, 0xC, 0, 1, 950.0f / 6000},   // both: the nearer
        {3000, 0, -3000, 0, 0x8, 0, 1, 1990.0f / 6000},  // the other way
        {1000, 0, 1000, 500, 0x8, 0, 0, 1},               // starts inside: the ray passes
        {1000, 0, 1000, 500, 0x8, 5, 1, 0},               // the sphere is stopped at once
        {900, 30, 1100, 30, 0x8, 0, 0, 1},                // passes beside
        {900, 30, 1100, 30, 0x8, 25, 1, 65.0f / 200},     // a sphere of 25 meets the grown box
        {1000, 200, 1000, 15, 0x8, 0, 0, 1},              // stops short
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the query writes the fraction on a miss too.
        float fraction = -1;
        EXPECT_EQ(Test(c.x0, c.y0, c.x1, c.y1, c.mask, &fraction, c.radius), c.hit) << c.x0 << " " << c.y0;
        EXPECT_NEAR(fraction, c.fraction, 1e-4) << c.x0 << " " << c.y0;
    }
}

TEST_F(SightQueryTest, GateStatesSwitchTheirSolids) {
    AddProp(u"gate", 0, 1000, 0, 77);
    Bloat();
    struct Case {
        uint32_t state, mask;
        int hit;
    };
    // State 0 matches neither solid, so even the mask with both classes passes.
    for (const Case& c : {Case{0, 0xC, 0}, Case{1, 0x8, 1}, Case{1, 0x4, 0}, Case{2, 0x4, 1}, Case{2, 0x8, 0}}) {
        SightSetPlacementState(m_sight, 77, c.state);
        // If an unknown key reached the gate, it would put it in state 1 and the cases for states
        // 0 and 2 would fail.
        SightSetPlacementState(m_sight, 78, 1);  // no such key
        float fraction;
        EXPECT_EQ(Test(-100, 1000, 100, 1000, c.mask, &fraction), c.hit) << c.state << " " << c.mask;
    }
}

TEST_F(SightQueryTest, ASegmentOnTheSplitGoesToTheLowerSide) {
    // Five pillars in the far corner fill the root, so the next small placement splits it.
    for (uint32_t i = 0; i < 5; ++i) AddProp(u"pillar", 3000, 3000.0f - 100 * i);
    AddProp(u"pillar", -15, 1000);  // lower side of x = 0, reaching to -5
    AddProp(u"pillar", 15, 2000);   // upper side
    Bloat();
    // Without a split the queries would meet a single leaf and prove nothing about the sides.
    ASSERT_NE(NodeAt(m_sight, 0).child0, 0u);
    float fraction;
    EXPECT_EQ(Test(0, 0, 0, 3000, 0, &fraction), 0);  // each solid stops 5 short of the line
    EXPECT_EQ(Test(-6, 0, -6, 3000, 0, &fraction), 1);
    EXPECT_FLOAT_EQ(fraction, 990.0f / 3000);
}

TEST_F(SightQueryTest, APlacementOnBothSidesIsTestedWithTheWholeSegment) {
    for (uint32_t i = 0; i < 5; ++i) AddProp(u"pillar", 3000, 3000.0f - 100 * i);
    AddProp(u"wall", 0, 1000);  // x -50 to 50: listed in both children of the root
    Bloat();
    ASSERT_NE(NodeAt(m_sight, 0).child0, 0u);
    // Crosses x = 0 at y 420 (in the lower child first) and enters the wall at y 500, x 8.6.
    float fraction;
    EXPECT_EQ(Test(-45, 0, 30, 700, 0x4, &fraction), 1);
    // Clipped to the lower child's part, the segment would end at y 420 and miss the wall. The
    // fraction is measured over the whole segment, not over a child's share.
    EXPECT_NEAR(fraction, 500.0f / 700, 1e-5);
}

// Bloated chunks the import must refuse, each changed from a good one.
TEST_F(SightQueryTest, ImportRefusesBadOffsets) {
    for (uint32_t i = 0; i < 6; ++i) AddProp(u"pillar", 1000.0f + 100 * i, 1000);
    const std::vector<uint8_t> good = Bloat();
    // The node section's head is at byte 8: the tag, then its size at 9 and the nodes from 13. The
    // child offsets count from there.
    const uint32_t nodes = 8 + 5, nodeBytes = ByteLoadLe32(good.data() + 9);
    const uint32_t placements = nodes + nodeBytes + 5;
    const uint32_t child1 = ByteLoadLe32(good.data() + nodes + 4);
    struct Case {
        const char* what;
        uint32_t at, value;
    };
    // A child at or before its parent could make a walk loop for ever. The offset -2 is close to
    // the top of 32 bits, where adding a size wraps round to a small number and would slip past a
    // check made on the sum.
    const Case cases[] = {
        {"child before its parent", nodes + child1 + 4, 8},
        {"child at its parent", nodes + child1, child1},
        {"child past the end", nodes + 4, nodeBytes},
        {"placement count past the end", nodes + 12, 1000000},
        {"placement index", nodes + child1 + 16, 6},
        {"model offset", placements, 4000},
        {"model offset near the end", placements, (uint32_t)-2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        ByteStoreLe32(bad.data() + c.at, c.value);
        // The result isn't stored in m_sight, so the good set stays there for TearDown.
        EXPECT_EQ(SightImport(s_nav, &m_params, (uint32_t)bad.size(), bad.data()), nullptr) << c.what;
    }
    // Every shorter length is tried, from empty to one byte missing, so a cut inside any section
    // or in the closing bytes must be noticed.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(SightImport(s_nav, &m_params, (uint32_t)n, good.data()), nullptr) << n;
    std::vector<uint8_t> ragged = good;
    // The placement section's size drops from 6 x 56 = 336 to 335, which is no whole number of
    // records.
    ByteStoreLe32(ragged.data() + placements - 4, ByteLoadLe32(good.data() + placements - 4) - 1);
    EXPECT_EQ(SightImport(s_nav, &m_params, (uint32_t)ragged.size(), ragged.data()), nullptr);
}

}  // namespace

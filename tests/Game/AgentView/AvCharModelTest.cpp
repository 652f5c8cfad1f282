// The test archive's animated character loaded by the real model engine, read as the character
// views read it: (stance, code) through the stance orders and fallbacks to its sequences, the
// random run, the fidgets, the attack's event times, the action points, the three cylinders
// and the file flags.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Base/Rtl/Rand.h"
#include "Engine/Model/MdlTestKit.h"
#include "Game/AgentView/AvCharAnim.h"
#include "TvContentIds.h"

using namespace MdlTest;

namespace {

// The character's sequences in file order (ids ascending).
constexpr uint32_t FIDGET_A = 0x3036F616, FIDGET_B = 0x313AC9D1;
constexpr uint32_t DANCE_FALLBACK_S = 0x80318B68;  // code 44's fallback, stance s
constexpr uint32_t IDLE_S = 0x8985FC36, IDLE_U = 0x8985FC38;
constexpr uint32_t DANCE_U = 0x9EEAF2DC;  // code 44, stance u
constexpr uint32_t ATTACK_U = 0xC2416C88;  // code 17, stance u
constexpr uint32_t IDLE_U_FIRST = 4, ATTACK_INDEX = 8;
constexpr uint32_t STREAK_EDGE_POINT = 0x5D820664, PROJECTILE_POINT = 0x884E;

class AvCharModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        BeInteractive();
        RandSeed(1, 2);
        const float origin[3] = {0, 0, 0};
        m_model = ModelCreateFromFile(CContentArchive::Path(TvContent::MODEL_CHARACTER_ANIM).c_str(), origin, 0, nullptr);
        ASSERT_NE(m_model, nullptr);
        ASSERT_TRUE(Object(m_model)->m_flags & MODEL_FLAG_READY);
        m_anim = AvCharAnimGet(m_model, true);
    }
    void TearDown() override {
        if (m_anim) AvCharAnimRelease(m_anim);
        AvCharAnimShutdown();
        if (m_model) HandleClose(HandleOf(m_model));
        ModelReleaseUnused();
    }

    CContentArchive m_archive;
    HModel m_model = nullptr;
    AvCharAnim* m_anim = nullptr;
};

TEST_F(AvCharModelTest, StanceAndCodeResolveToTheFilesSequences) {
    struct Case {
        uint32_t stance, code, id;
        std::set<uint32_t> indices;
    } cases[] = {
        {0, 2, IDLE_U, {IDLE_U_FIRST, IDLE_U_FIRST + 1, IDLE_U_FIRST + 2}},  // the run of three
        {1, 2, IDLE_S, {3}},
        {2, 2, IDLE_S, {3}},  // w has no idle: its order borrows s
        {0, 44, DANCE_U, {7}},
        // Own stance: s's own dance is missing, so the fallback in s wins over the dance in u.
        {1, 44, DANCE_FALLBACK_S, {2}},
        {0, 17, ATTACK_U, {ATTACK_INDEX}},
        {5, 17, ATTACK_U, {ATTACK_INDEX}},  // t reaches u through its order
        {0, 12, AV_SEQ_NONE, {0}},          // a marker matches no sequence
        {0, 12, AV_SEQ_NONE, {0}},          // and stays none once cached
    };
    for (const Case& c : cases) {
        uint32_t id = 0, index = 0;
        AvCharAnimGetSequence(m_anim, c.stance, c.code, &id, &index);
        EXPECT_EQ(id, c.id) << c.stance << "/" << c.code;
        EXPECT_TRUE(c.indices.count(index)) << c.stance << "/" << c.code << " index " << index;
    }
    // The run's random pick reaches all three.
    std::set<uint32_t> seen;
    for (int i = 0; i < 60; ++i) {
        uint32_t id, index;
        AvCharAnimGetSequence(m_anim, 0, 2, &id, &index);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(AvCharAnimFindSequence(m_anim, 2, 0x33E46F23), 3u);  // w, then s
    EXPECT_EQ(AvCharAnimFindSequence(m_anim, 0, 0x33E46F23), IDLE_U_FIRST);
}

TEST_F(AvCharModelTest, GroupsLengthsAndFidgets) {
    for (uint32_t variant = 1; variant <= 4; ++variant)
        EXPECT_EQ(AvSeqPickInGroup(m_model, IDLE_U, variant), IDLE_U_FIRST + (variant - 1) % 3);
    EXPECT_EQ(AvSeqPickInGroup(m_model, ATTACK_U, 0), ATTACK_INDEX);
    EXPECT_EQ(AvSeqPickInGroup(m_model, 0x33E46F23, 0), AV_SEQ_NONE);
    EXPECT_FLOAT_EQ(AvSeqGetLength(m_model, IDLE_U_FIRST + 1), 1.1f);
    EXPECT_FLOAT_EQ(AvSeqGetLength(m_model, ATTACK_INDEX), 0.8f);

    std::set<uint32_t> fidgets;
    for (int i = 0; i < 40; ++i) fidgets.insert(AvCharAnimRandomFidget(m_anim));
    EXPECT_EQ(fidgets, (std::set<uint32_t>{FIDGET_A, FIDGET_B}));
}

TEST_F(AvCharModelTest, TheAttacksEventTimes) {
    struct Event {
        uint32_t key;
        float seconds;
    } events[] = {{1, 0.4f}, {2, 0.1f}, {6, 0.6f}, {19, 0.3f}, {21, 0.7f}};
    for (const Event& e : events) EXPECT_FLOAT_EQ(AvSeqGetKeyValue(m_model, ATTACK_INDEX, e.key), e.seconds) << e.key;
    EXPECT_TRUE(std::isinf(AvSeqGetKeyValue(m_model, ATTACK_INDEX, 3)));
    EXPECT_TRUE(std::isinf(AvSeqGetKeyValue(m_model, IDLE_U_FIRST, 1)));  // the idle has none
}

TEST_F(AvCharModelTest, PointsCylindersAndFileFlags) {
    EXPECT_TRUE(AvCharAnimHasPoint(m_anim, STREAK_EDGE_POINT));
    EXPECT_TRUE(AvCharAnimHasPoint(m_anim, PROJECTILE_POINT));
    EXPECT_FALSE(AvCharAnimHasPoint(m_anim, 0x64B0B3FA));
    Array<MathVec3> edges;
    ModelGetActionPoints(m_model, STREAK_EDGE_POINT, &edges, nullptr);
    EXPECT_EQ(edges.Count(), 2u);

    const float cylinders[3][2] = {{30, 150}, {24, 140}, {50, 160}};
    for (uint32_t i = 0; i < 3; ++i) {
        float radius = 0, height = 0, third = -1;
        ModelGetCylinder(m_model, i, &radius, &height, &third);
        EXPECT_EQ(radius, cylinders[i][0]) << i;
        EXPECT_EQ(height, cylinders[i][1]) << i;
        EXPECT_EQ(third, 0.0f) << i;
    }
    // 8: pitch with the slope along the facing; 0x20: no shadow.
    EXPECT_EQ(ModelGetFileFlags(m_model), 0x28u);
}

// Views of the same file share one record.
TEST_F(AvCharModelTest, TwoModelsOfTheFileShareTheRecord) {
    const float origin[3] = {100, 0, 0};
    HModel other = ModelCreateFromFile(CContentArchive::Path(TvContent::MODEL_CHARACTER_ANIM).c_str(), origin, 0, nullptr);
    AvCharAnim* anim = AvCharAnimGet(other, true);
    EXPECT_EQ(anim, m_anim);
    AvCharAnimRelease(anim);
    HandleClose(HandleOf(other));
}

}  // namespace

// Character animation data: stance lookups with fallbacks, the shared cache and its expiry,
// the fallback tables and the sequence queries.
#include <set>

#include "Base/Rtl/Rand.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Game/AgentView/AvCharAnim.h"
#include "support/LogCapture.h"
#include "Game/AgentView/AvTestWorld.h"

namespace {

constexpr uint32_t IDLE = 0x33E46F23;   // code 2's base id
constexpr uint32_t DANCE = 0x34D2901F;  // code 44: own stance
constexpr uint32_t DANCE_FALLBACK = 0x337C96C1;
constexpr uint32_t FIDGET = 0x3036F616;

uint32_t V(uint32_t id, char letter) { return AvSeqAppendLetter(id, letter); }

class AvCharAnimTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        TimeTestSetProcessMs(true, 100000);
        RandSeed(1, 2);
    }
    void TearDown() override {
        for (AvCharAnim* anim : m_held) AvCharAnimRelease(anim);
        CAvTest::TearDown();
        TimeTestSetProcessMs(false, 0);
    }

    AvCharAnim* Get(FakeAvModel* model) {
        std::sort(model->sequences.begin(), model->sequences.end());
        AvCharAnim* anim = AvCharAnimGet(model->Handle(), true);
        m_held.push_back(anim);
        return anim;
    }
    void Release(AvCharAnim* anim) {
        m_held.erase(std::find(m_held.begin(), m_held.end(), anim));
        AvCharAnimRelease(anim);
    }
    uint32_t Lookup(AvCharAnim* anim, uint32_t stance, uint32_t code, uint32_t* index = nullptr) {
        uint32_t id, at;
        AvCharAnimGetSequence(anim, stance, code, &id, &at);
        if (index) *index = at;
        return id;
    }

    std::vector<AvCharAnim*> m_held;
};

TEST_F(AvCharAnimTest, LettersPackInBaseTwentyThree) {
    EXPECT_EQ(V(0x30000000, 'a'), 23u * 0x30000000u - 0x20000000u);
    struct Letter {
        char c;
        uint32_t index;
    } letters[] = {{'a', 0}, {'e', 4}, {'j', 9}, {'l', 10}, {'u', 19}, {'v', 15}, {'w', 20}, {'y', 22}, {'z', 21}};
    for (const Letter& l : letters) EXPECT_EQ(V(0, l.c) + 0x20000000u, l.index) << l.c;
    // Every idle variation ends in the fidget letter.
    for (uint32_t id : {0x3036F616u, 0x313AC9D1u, 0x358F8A7Bu, 0x48A1B171u, 0x5E4178FFu, 0xBEC590C6u})
        EXPECT_EQ((id - 0x30000000u) % 23, 4u) << std::hex << id;
}

TEST_F(AvCharAnimTest, FallbackTableAndModelFallbacks) {
    EXPECT_EQ(AvSeqGetFallback(DANCE, 0), DANCE);
    EXPECT_EQ(AvSeqGetFallback(DANCE, 1), DANCE_FALLBACK);
    EXPECT_EQ(AvSeqGetFallback(DANCE, 2), 0x3712868Au);
    EXPECT_EQ(AvSeqGetFallback(0x33E47BF0, 1), AV_SEQ_NONE);  // listed without fallbacks
    EXPECT_EQ(AvSeqGetFallback(0x12345678, 1), AV_SEQ_NONE);  // not listed
    for (const AvSeqFallbackRow& row : g_avSeqFallbackTable)
        EXPECT_EQ(AvSeqGetFallback(row.id, 2), row.fallback[1]) << std::hex << row.id;
    EXPECT_EQ(g_fakeAvModelFallbacks.calls, 1u);  // once per process, at the first start
    ASSERT_EQ(g_fakeAvModelFallbacks.pairs.size(), 296u);
    EXPECT_EQ(g_fakeAvModelFallbacks.pairs[0].id, V(DANCE_FALLBACK, 'b'));
    EXPECT_EQ(g_fakeAvModelFallbacks.pairs[7].id, V(DANCE_FALLBACK, 'd'));
    EXPECT_EQ(g_fakeAvModelFallbacks.pairs[0].fallbackId, 0x9F04883Fu);
}

TEST_F(AvCharAnimTest, AStanceBorrowsFromTheNextStanceOfItsOrder) {
    FakeAvModel model{u"char.mdl", {V(IDLE, 's'), V(IDLE, 'w')}};
    AvCharAnim* anim = Get(&model);
    EXPECT_EQ(Lookup(anim, 0, 2), V(IDLE, 's'));   // u: u, s, ...
    EXPECT_EQ(Lookup(anim, 2, 2), V(IDLE, 'w'));   // own letter
    EXPECT_EQ(Lookup(anim, 10, 2), V(IDLE, 'w'));  // y: y, h, c, w, ...
}

TEST_F(AvCharAnimTest, OwnStanceCodesTakeNoOtherStanceOnTheFirstAttempt) {
    // Code 44 in stance u: its own sequence exists only in stance s, and its first fallback
    // only in stance y, outside u's order: the first attempt may not borrow, the second may
    // try every stance.
    FakeAvModel model{u"char.mdl", {V(DANCE, 's'), V(DANCE_FALLBACK, 'y')}};
    AvCharAnim* anim = Get(&model);
    EXPECT_EQ(Lookup(anim, 0, 44), V(DANCE_FALLBACK, 'y'));
    EXPECT_EQ(Lookup(anim, 1, 44), V(DANCE, 's'));
}

TEST_F(AvCharAnimTest, ARunOfEqualIdsPlaysOneAtRandom) {
    FakeAvModel model{u"char.mdl", {V(IDLE, 'u'), V(IDLE, 'u'), V(IDLE, 'u'), V(0x3712868A, 'u')}};
    AvCharAnim* anim = Get(&model);
    std::set<uint32_t> seen;
    for (int i = 0; i < 100; ++i) {
        uint32_t index;
        Lookup(anim, 0, 2, &index);
        seen.insert(index);
    }
    uint32_t first = V(IDLE, 'u') < V(0x3712868A, 'u') ? 0 : 1;
    EXPECT_EQ(seen, (std::set<uint32_t>{first, first + 1, first + 2}));
}

TEST_F(AvCharAnimTest, NoSequenceIsCachedAndPosition255Plays) {
    FakeAvModel model{u"big.mdl", {}};
    for (uint32_t i = 0; i < 300; ++i) model.sequences.push_back(V(IDLE, 'u') - 254 + i);  // sorted
    AvCharAnim* anim = Get(&model);
    ASSERT_EQ(anim->m_dataArray[255].id, V(IDLE, 'u'));  // after the zero record
    EXPECT_EQ(Lookup(anim, 0, 2), V(IDLE, 'u'));
    EXPECT_EQ(anim->stanceTable[0 + 12 * 2], 255);
    uint32_t index = 99;
    EXPECT_EQ(Lookup(anim, 0, 59, &index), AV_SEQ_NONE);  // a marker: no sequence
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(anim->stanceTable[0 + 12 * 59], AV_ANIM_NO_SEQUENCE);
}

TEST_F(AvCharAnimTest, AModelWithTooManyRunsKeepsTheFirstAndSaysSo) {
    FakeAvModel model{u"huge.mdl"};
    for (uint32_t i = 0; i < 70000; ++i) model.sequences.push_back(0x40000000 + i);
    CLogCapture log;
    AvCharAnim* anim = Get(&model);
    EXPECT_EQ(anim->m_dataArray.Count(), 1u + AV_ANIM_MAX_RUNS);
    EXPECT_EQ(anim->m_dataArray[AV_ANIM_MAX_RUNS].id, 0x40000000u + AV_ANIM_MAX_RUNS - 1);
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST_F(AvCharAnimTest, FindSequenceAndPointsAndFidgets) {
    FakeAvModel model{u"char.mdl", {V(0x30000001, 'h'), V(0x30000001, 'u'), FIDGET, 0x3036F617}, {9, 3, 5}};
    AvCharAnim* anim = Get(&model);
    uint32_t firstU = V(0x30000001, 'h') < V(0x30000001, 'u') ? 1 : 0;
    EXPECT_EQ(AvCharAnimFindSequence(anim, 1, 0x30000001), firstU);      // s: s, 9 (d), 5 (t), then u
    EXPECT_EQ(AvCharAnimFindSequence(anim, 3, 0x30000001), 1 - firstU);  // h: its own
    EXPECT_EQ(AvCharAnimFindSequence(anim, 3, 0x30000099), 0u);
    EXPECT_TRUE(AvCharAnimHasPoint(anim, 5));
    EXPECT_FALSE(AvCharAnimHasPoint(anim, 4));
    EXPECT_EQ(AvCharAnimRandomFidget(anim), FIDGET);
    uint32_t set, clear;
    AvCharAnimGetStateBits(CHAR_ANIM_CODE_NONE, 35, &set, &clear);
    EXPECT_EQ(set, 0x20u);
    EXPECT_EQ(clear, 0x20u);
    AvCharAnimGetStateBits(55, 3, &set, &clear);
    EXPECT_EQ(set, 0u);
    EXPECT_EQ(clear, 0x410u);  // code 3 keeps 0x20; code 55 held 0x410
}

TEST_F(AvCharAnimTest, RecordsAreSharedAndExpireAMinuteAfterTheirLastRelease) {
    FakeAvModel model{u"Char.mdl", {V(IDLE, 'u')}};
    FakeAvModel sameFile{u"CHAR.MDL", {}};
    FakeAvModel other{u"other.mdl", {}};
    AvCharAnim* anim = Get(&model);
    EXPECT_EQ(Get(&sameFile), anim);
    Lookup(anim, 0, 2);
    Release(anim);
    Release(anim);  // idle from t = 100000
    TimeTestSetProcessMs(true, 130000);
    EXPECT_EQ(Get(&model), anim);  // reused within the minute: still resolved
    EXPECT_NE(anim->stanceTable[24], 0);
    Release(anim);  // idle from t = 130000
    TimeTestSetProcessMs(true, 189000);
    Release(Get(&other));  // a scan: 59 s idle is not enough
    EXPECT_EQ(AvCharAnimCacheCount(), 2u);
    TimeTestSetProcessMs(true, 200000);
    Release(Get(&other));  // 11 s since the last scan: no scan
    EXPECT_EQ(AvCharAnimCacheCount(), 2u);
    TimeTestSetProcessMs(true, 204001);
    Release(Get(&other));  // a scan: 74 s idle
    EXPECT_EQ(AvCharAnimCacheCount(), 1u);
}

TEST_F(AvCharAnimTest, PickInGroupLengthAndKeys) {
    FakeAvModel model{u"char.mdl", {5, 7, 7, 9}, {}, {1, 2.5f, 3, 4}, {{}, {{3, 0.25f}, {3, 0.5f}}}};
    HModel h = model.Handle();
    EXPECT_EQ(AvSeqPickInGroup(h, 6, 0), AV_SEQ_NONE);
    EXPECT_EQ(AvSeqPickInGroup(h, 5, 0), 0u);
    EXPECT_EQ(AvSeqPickInGroup(h, 7, 3), 1u);  // variant 3 in a group of 2
    EXPECT_EQ(AvSeqPickInGroup(h, 7, 2), 2u);
    EXPECT_FLOAT_EQ(AvSeqGetLength(h, 1), 2.5f);
    EXPECT_FLOAT_EQ(AvSeqGetLength(h, AV_SEQ_NONE), 1.0f);
    EXPECT_FLOAT_EQ(AvSeqGetKeyValue(h, 1, 3), 0.25f);
    EXPECT_TRUE(std::isinf(AvSeqGetKeyValue(h, 1, 4)));
    EXPECT_TRUE(std::isinf(AvSeqGetKeyValue(h, AV_SEQ_NONE, 3)));
}

}  // namespace

/*
 * Checks how a seed becomes a deck of skills. The builder goes through the sections in table
 * order, lists the main skills and then the elite ones of each, and ends a full deck with a short
 * common list. The tests begin with the bare draw, worked by hand, go on to decks of one section
 * and of all sections, and compare the membership test with the built deck, since both must give
 * the same answer for a seed. Seed 0 is a case apart: it builds nothing, yet membership is true.
 */
#include "Game/Const/ConstSealedDeck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstInternal.h"
#include "Game/Const/ConstSkill.h"

using IConst::s_sealedPool;
using IConst::s_sealedSection;

namespace {

typedef std::vector<uint32_t> Ids;

// choice is a profession, 0 for the common list alone, or SEALED_DECK_CHOICE_ALL; coreOnly leaves
// out the elite skills.
Ids Build(uint32_t seed, uint32_t deckSize, uint32_t choice, bool coreOnly = false) {
    Array<uint32_t> deck;
    ConstSealedDeckBuild(&deck, seed, deckSize, choice, coreOnly);
    return Ids(deck.Ptr(), deck.Ptr() + deck.Count());
}

Ids Draw(const Ids& pool, const Ids& a, const Ids& b, uint32_t seed, uint32_t want) {
    Array<uint32_t> out;
    ConstSealedDeckDraw(&out, pool.data(), (uint32_t)pool.size(), a.data(), (uint32_t)a.size(), b.data(),
                        (uint32_t)b.size(), seed, want);
    return Ids(out.Ptr(), out.Ptr() + out.Count());
}

Ids Slice(uint32_t start, uint32_t count) { return Ids(s_sealedPool + start, s_sealedPool + start + count); }

const ConstSealedSection& SectionOf(uint32_t profession) {
    for (const ConstSealedSection& s : s_sealedSection)
        if (s.profession == profession) return s;
    ADD_FAILURE() << "no section for " << profession;
    return s_sealedSection[0];
}

bool Has(const Ids& ids, uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// 0 is left out, since that seed builds nothing. 0x7FFFFFFF is the generator's modulus, 2^31 - 1,
// and 0xFFFFFFFF lies beyond it.
constexpr uint32_t SEEDS[] = {1, 65, 123459876, 0x7FFFFFFF, 0xFFFFFFFF};

}  // namespace

TEST(ConstSealedDeck, Missions) {
    for (uint32_t m : {796u, 823u, 830u, 836u}) EXPECT_TRUE(ConstSealedDeckIsMission(m)) << m;
    for (uint32_t m : {795u, 797u, 822u, 837u, 721u}) EXPECT_FALSE(ConstSealedDeckIsMission(m)) << m;
    for (uint32_t m : {721u, 723u, 725u}) EXPECT_TRUE(ConstSealedDeckIsMissionB(m)) << m;
    for (uint32_t m : {720u, 726u, 796u}) EXPECT_FALSE(ConstSealedDeckIsMissionB(m)) << m;
}

// The pools' fixed shape, and the rule every authored entry keeps.
TEST(ConstSealedDeck, PoolsHoldTheirProfessionsSkills) {
    constexpr uint32_t ORDER[] = {7, 5, 4, 6, 3, 1, 2, 10, 8, 9};
    std::set<uint32_t> seen;
    for (uint32_t k = 0; k < SEALED_DECK_SECTIONS; ++k) {
        const ConstSealedSection& s = s_sealedSection[k];
        SCOPED_TRACE(s.profession);
        EXPECT_EQ(s.profession, ORDER[k]);
        // Runs from the main part to the end of the elite part, so non-elite skills must come
        // first and elite ones from eliteStart on.
        for (uint32_t j = s.mainStart; j < s.eliteStart + s.eliteCount; ++j) {
            const ConstSkill* row = ConstSkillGet(s_sealedPool[j]);
            EXPECT_EQ(row->profession, s.profession) << s_sealedPool[j];
            EXPECT_EQ((row->flags & SKILLFLAG_ELITE) != 0, j >= s.eliteStart) << s_sealedPool[j];
            // The set spans the sections, so a skill repeated in another section fails too.
            EXPECT_TRUE(seen.insert(s_sealedPool[j]).second) << "repeated " << s_sealedPool[j];
        }
    }
    EXPECT_EQ(seen.size(), SEALED_DECK_POOL_SKILLS);
    EXPECT_EQ(Slice(SectionOf(7).mainStart, 4), Ids({1018, 1027, 1028, 926}));
    EXPECT_EQ(Slice(SectionOf(5).mainStart, 4), Ids({10, 37, 49, 69}));
    EXPECT_EQ(Slice(SectionOf(1).eliteStart, 4), Ids({317, 335, 355, 364}));
    EXPECT_EQ(SectionOf(7).poolACount, 9u);
    EXPECT_EQ(SectionOf(7).poolBCount, 5u);
    EXPECT_EQ(SectionOf(4).poolACount, 5u);
    EXPECT_EQ(SectionOf(8).poolACount, 19u);
}

// One section by hand: seed 1 gives 48271, 182605794, 1291394886, 1914720637, 2078669042.
// A's pick is entry 48271 % 3 = 1 and B's entry 182605794 % 2 = 0; the rest are drawn from
// A's others, B's others and the pool ({20, 22, 31, 10, ..., 15}): entries 6, 5 and 2 as
// each gap closes.
TEST(ConstSealedDeck, DrawFollowsTheGenerator) {
    const Ids pool = {10, 11, 12, 13, 14, 15};
    const Ids a = {20, 21, 22};
    const Ids b = {30, 31};
    // The candidates number 9, then 8, then 7: 1291394886 % 9 = 6 is 13, 1914720637 % 8 = 5 is 12
    // once 13 is gone, and 2078669042 % 7 = 2 is 31. Each number is the one before times 48271
    // modulo 2^31 - 1, so a draw added or moved changes what follows it.
    EXPECT_EQ(Draw(pool, a, b, 1, 5), Ids({21, 30, 13, 12, 31}));
    // The two picks exceed a want of 1: the count wraps and every candidate is drawn.
    EXPECT_EQ(Draw(pool, a, b, 1, 1), Ids({21, 30, 13, 12, 31, 20, 22, 10, 11, 15, 14}));
    // With A and B empty no picks come first: seed 77 gives 3716867, and 3716867 % 6 = 5 is 15;
    // then 1175744256 % 5 = 1 is 11.
    EXPECT_EQ(Draw(pool, {}, {}, 77, 3), Ids({15, 11, 10}));
    // Without picks a want of 0 does not wrap and draws nothing; a want of 50 stops at the pool's
    // six entries.
    EXPECT_EQ(Draw(pool, {}, {}, 77, 0), Ids());
    EXPECT_EQ(Draw(pool, {}, {}, 77, 50).size(), pool.size());
    for (uint32_t key : {10u, 11u, 12u, 13u, 14u, 15u, 20u, 21u, 22u, 30u, 31u, 99u}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ConstSealedDeckDrawHas(key, pool.data(), 6, a.data(), 3, b.data(), 2, 1, 5),
                  Has(Draw(pool, a, b, 1, 5), key));
    }
}

TEST(ConstSealedDeck, SeedZeroBuildsNothingAndHoldsEverything) {
    EXPECT_TRUE(Build(0, SEALED_DECK_SIZE, SEALED_DECK_CHOICE_ALL).empty());
    // Membership holds here even for SKILLS, the id used as padding.
    for (uint32_t skill : {0u, 5u, 1018u, SKILLS}) EXPECT_TRUE(ConstSealedDeckHasSkill(skill, 0, 7, true)) << skill;
}

TEST(ConstSealedDeck, CommonListAlone) {
    for (uint32_t seed : SEEDS) EXPECT_EQ(Build(seed, SEALED_DECK_SIZE, 0), Ids({0, 2})) << seed;
    EXPECT_TRUE(ConstSealedDeckHasSkill(2, 5, 0, false));
    EXPECT_TRUE(ConstSealedDeckHasSkill(0, 5, 0, true));
    EXPECT_FALSE(ConstSealedDeckHasSkill(1, 5, 0, false));
}

TEST(ConstSealedDeck, FullDeckInSectionOrder) {
    for (uint32_t seed : SEEDS) {
        SCOPED_TRACE(seed);
        Ids all = Build(seed, SEALED_DECK_SIZE, SEALED_DECK_CHOICE_ALL);
        ASSERT_EQ(all.size(), 220u);  // 17 + 3 + 20 + 5 + ... + 17 + 3, then skills 0 and 2
        Ids joined;
        for (const ConstSealedSection& s : s_sealedSection) {
            // A section built alone must equal its stretch of the full deck, so its draw may not
            // depend on the sections before it: the generator cannot simply run on from one
            // section to the next.
            Ids part = Build(seed, SEALED_DECK_SIZE, s.profession);
            EXPECT_EQ(part.size(), s.mainDraw + s.eliteDraw) << s.profession;
            joined.insert(joined.end(), part.begin(), part.end());
        }
        joined.insert(joined.end(), {0, 2});
        EXPECT_EQ(all, joined);
        EXPECT_EQ(std::set<uint32_t>(all.begin(), all.end()).size(), all.size()) << "no skill twice";
        EXPECT_EQ(Build(seed, SEALED_DECK_SIZE, SEALED_DECK_CHOICE_ALL), all) << "the same seed, the same deck";
    }
    EXPECT_NE(Build(1, SEALED_DECK_SIZE, SEALED_DECK_CHOICE_ALL), Build(2, SEALED_DECK_SIZE, SEALED_DECK_CHOICE_ALL));
}

TEST(ConstSealedDeck, ProfessionSevenDrawsItsExtraPools) {
    const ConstSealedSection& s = SectionOf(7);
    Ids poolA = Slice(s.poolAStart, s.poolACount);
    Ids poolB = Slice(s.poolBStart, s.poolBCount);
    Ids main = Slice(s.mainStart, s.mainCount);
    for (uint32_t seed : SEEDS) {
        SCOPED_TRACE(seed);
        // Without the elite skills the 17 are the forced skill 814, one pick from A, one from B
        // and 14 further draws.
        Ids deck = Build(seed, SEALED_DECK_SIZE, 7, true);
        ASSERT_EQ(deck.size(), 17u);
        EXPECT_EQ(deck[0], 814u);
        EXPECT_TRUE(Has(poolA, deck[1]));
        EXPECT_TRUE(Has(poolB, deck[2]));
        // The two picks were taken out of their pools, so they may not turn up again.
        for (size_t i = 3; i < deck.size(); ++i)  // 14 from the 8 + 4 + 69 left
            EXPECT_TRUE(Has(main, deck[i]) || (Has(poolA, deck[i]) && deck[i] != deck[1]) ||
                        (Has(poolB, deck[i]) && deck[i] != deck[2]))
                << deck[i];
    }
}

TEST(ConstSealedDeck, DeckSizesAndCoreOnly) {
    for (const ConstSealedSection& s : s_sealedSection) {
        SCOPED_TRACE(s.profession);
        Ids deck = Build(65, 24, s.profession);
        ASSERT_EQ(deck.size(), 24u);  // 18 main (forced included) and 6 elite
        for (size_t i = 0; i < deck.size(); ++i)
            EXPECT_EQ((ConstSkillGet(deck[i])->flags & SKILLFLAG_ELITE) != 0, i >= 18) << deck[i];
        Ids core = Build(65, SEALED_DECK_SIZE, s.profession, true);
        EXPECT_EQ(core.size(), s.mainDraw);
        // Professions without forced skills draw their whole main count.
        uint32_t forced = (s.forced[0] != SKILLS) + (s.forced[1] != SKILLS);
        // SKILLS marks an unused forced slot. Comparing the first entries works because used slots
        // come before unused ones.
        EXPECT_EQ(Ids(core.begin(), core.begin() + forced), Ids(s.forced, s.forced + forced));
    }
}

// The skill windows' test must agree with the deck the builder lists, skill for skill.
TEST(ConstSealedDeck, MembershipAgreesWithTheBuilder) {
    for (uint32_t seed : {1u, 0xFFFFFFFFu, 65u}) {
        for (const ConstSealedSection& s : s_sealedSection) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", profession " << s.profession);
            Ids deck = Build(seed, SEALED_DECK_SIZE, s.profession);
            // Main skills are listed first, so the deck splits at mainDraw; the last argument of
            // ConstSealedDeckHasSkill tells which of the two parts is asked about.
            Ids main(deck.begin(), deck.begin() + s.mainDraw);
            Ids elite(deck.begin() + s.mainDraw, deck.end());
            // Goes up to SKILLS itself, because with a seed other than 0 the padding id must not
            // count as held.
            for (uint32_t skill = 0; skill <= SKILLS; ++skill) {
                ASSERT_EQ(ConstSealedDeckHasSkill(skill, seed, s.profession, false), Has(main, skill)) << skill;
                ASSERT_EQ(ConstSealedDeckHasSkill(skill, seed, s.profession, true), Has(elite, skill)) << skill;
            }
        }
    }
}

TEST(ConstSealedDeck, ProfessionPastTheTableAnswersFalse) {
    // The seed must not be 0 here, as that answers true. A profession past the table gives false
    // rather than an assertion.
    EXPECT_FALSE(ConstSealedDeckHasSkill(1, 5, CHAR_PROFESSIONS, false));
}

TEST(ConstSealedDeck, AppendSkipsThePadding) {
    Array<uint32_t> out;
    const uint32_t ids[] = {SKILLS, 7, SKILLS, 9};
    // The 4 counts the padding as well; the return value counts what was appended, and the given
    // order is kept.
    EXPECT_EQ(ConstSealedDeckAppend(&out, 4, ids), 2u);
    ASSERT_EQ(out.Count(), 2u);
    EXPECT_EQ(out[0], 7u);
    EXPECT_EQ(out[1], 9u);
}

// The sealed-deck generator over the pool tables. Every deck the server makes must come out
// the same here, so the generator calls follow its order exactly: one Park-Miller stream for
// the section seeds, and a fresh one per section.
#include "Game/Const/ConstSealedDeck.h"

#include <cstring>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Rand.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstInternal.h"
#include "Game/Const/ConstSkill.h"

using namespace IConst;

namespace {

constexpr uint32_t LOG_SEVERITY_ERROR = 2;
constexpr uint32_t SKILL_COMMON_LIST[] = {0, 2};  // in every full deck and in profession 0's
constexpr uint32_t SEALED_MISSION = 796;
constexpr uint32_t SEALED_MISSION_FIRST = 823;
constexpr uint32_t SEALED_MISSION_LAST = 836;
constexpr uint32_t SEALED_MISSION_B_FIRST = 721;
constexpr uint32_t SEALED_MISSION_B_LAST = 725;

// The main seeds of sections 1 to 10, then their elite seeds: the deck seed's first 20 draws.
struct SectionSeeds {
    uint32_t main[SEALED_DECK_SECTIONS];
    uint32_t elite[SEALED_DECK_SECTIONS];
};

// All main seeds are drawn before the first elite seed, so the section at index 0 gets draws 1 and
// 11. Merging the loops would interleave the draws and change every deck.
SectionSeeds ConstSealedDeckSeeds(uint32_t seed) {
    CRandom random;
    random.Seed(seed);
    SectionSeeds seeds;
    for (uint32_t& s : seeds.main) s = random.Next();
    for (uint32_t& s : seeds.elite) s = random.Next();
    return seeds;
}

const uint32_t* ConstSealedDeckPool(uint32_t start) { return s_sealedPool + start; }

// Removes candidate i; the ones after it keep their order.
void ConstSealedDeckTake(Array<uint32_t>* candidates, uint32_t i) {
    // Needs i below Count(), since the length of the move is unsigned. Taking index 1 from {5, 6,
    // 7, 8} moves two entries and leaves {5, 7, 8}. Filling the gap with the last entry would be
    // cheaper, but later draws pick by position and would then give other skills.
    uint32_t* at = candidates->Ptr() + i;
    memmove(at, at + 1, (candidates->Count() - i - 1) * sizeof *at);
    candidates->SetCount(candidates->Count() - 1);
}

// Steps 1 to 3 of a section: the picks of pools A and B go to `picked` (or are compared
// with the key), everything else becomes a candidate. Returns true when a pick is the key.
template <typename Pick>
bool ConstSealedDeckGather(CRandom* random, Array<uint32_t>* candidates, const uint32_t* pool, uint32_t poolCount,
                           const uint32_t* poolA, uint32_t countA, const uint32_t* poolB, uint32_t countB, Pick pick) {
    // Pool A is handled before pool B, which fixes both the order of the draws and the order of
    // the candidates.
    const uint32_t* extra[] = {poolA, poolB};
    const uint32_t counts[] = {countA, countB};
    for (uint32_t e = 0; e < 2; ++e) {
        // An empty pool uses up no random number, and the remainder below would otherwise divide
        // by zero.
        if (!counts[e]) continue;
        uint32_t drawn = random->Next() % counts[e];
        for (uint32_t j = 0; j < counts[e]; ++j) {
            // With pool {4, 5, 6} and drawn 1, skill 5 is the pick while 4 and 6 become candidates
            // in that order. The picked entry is never added, so it cannot be drawn a second time.
            if (j != drawn)
                candidates->Add(extra[e][j]);
            else if (pick(extra[e][j]))
                return true;
        }
    }
    // The main pool follows the leftovers of A and B; a drawn index means a different skill if
    // this order changes.
    candidates->AddN(pool, poolCount);
    return false;
}

}  // namespace

bool ConstSealedDeckIsMission(uint32_t mission) {
    return mission == SEALED_MISSION || (mission >= SEALED_MISSION_FIRST && mission <= SEALED_MISSION_LAST);
}

bool ConstSealedDeckIsMissionB(uint32_t mission) {
    return mission >= SEALED_MISSION_B_FIRST && mission <= SEALED_MISSION_B_LAST;
}

// Skips the SKILLS placeholders and returns how many ids were really added, which the deck build
// subtracts from its main draw.
uint32_t ConstSealedDeckAppend(Array<uint32_t>* out, uint32_t count, const uint32_t* ids) {
    uint32_t appended = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (ids[i] == SKILLS) continue;
        out->Add(ids[i]);
        ++appended;
    }
    return appended;
}

// The picks from pools A and B count towards `want`: with 5 wanted and both pools filled, three
// are left for the loop. Appends to `out` without clearing it, so sections can follow one another.
void ConstSealedDeckDraw(Array<uint32_t>* out, const uint32_t* pool, uint32_t poolCount, const uint32_t* poolA,
                         uint32_t countA, const uint32_t* poolB, uint32_t countB, uint32_t sectionSeed, uint32_t want) {
    CRandom random;
    random.Seed(sectionSeed);
    Array<uint32_t> candidates;
    ConstSealedDeckGather(&random, &candidates, pool, poolCount, poolA, countA, poolB, countB, [&](uint32_t skill) {
        out->Add(skill);
        --want;  // may wrap: then every candidate is drawn
        return false;
    });
    // Ends early when the candidates run out, so a section may yield fewer than `want`.
    for (; want && candidates.Count(); --want) {
        uint32_t i = random.Next() % candidates.Count();
        out->Add(candidates[i]);
        ConstSealedDeckTake(&candidates, i);
    }
}

// Replays ConstSealedDeckDraw with the same seed but compares instead of storing. The two must
// make the same generator calls in the same order, or the answer no longer matches the deck that
// is built.
bool ConstSealedDeckDrawHas(uint32_t key, const uint32_t* pool, uint32_t poolCount, const uint32_t* poolA,
                            uint32_t countA, const uint32_t* poolB, uint32_t countB, uint32_t sectionSeed,
                            uint32_t want) {
    CRandom random;
    random.Seed(sectionSeed);
    Array<uint32_t> candidates;
    if (ConstSealedDeckGather(&random, &candidates, pool, poolCount, poolA, countA, poolB, countB,
                              [&](uint32_t skill) {
                                  --want;
                                  return skill == key;
                              }))
        return true;
    // A key that is not among the candidates can never be drawn, so the replay is skipped. The
    // generator is local, so leaving it early affects nothing else.
    bool present = false;
    for (uint32_t i = 0; i < candidates.Count() && !present; ++i) present = candidates[i] == key;
    if (!present) return false;
    for (; want && candidates.Count(); --want) {
        uint32_t i = random.Next() % candidates.Count();
        if (candidates[i] == key) return true;
        ConstSealedDeckTake(&candidates, i);
    }
    return false;
}

void ConstSealedDeckBuild(Array<uint32_t>* deck, uint32_t seed, uint32_t deckSize, uint32_t professionChoice,
                          bool coreOnly) {
    // Seed 0 stands for no sealed deck: nothing is appended here, and ConstSealedDeckHasSkill
    // accepts every skill for it.
    if (!seed) return;
    SectionSeeds seeds = ConstSealedDeckSeeds(seed);
    for (uint32_t k = 0; k < SEALED_DECK_SECTIONS; ++k) {
        const ConstSealedSection& section = s_sealedSection[k];
        // Seeds are made for all sections beforehand and looked up by k, so skipping a section
        // does not shift the seeds of the others.
        if (professionChoice != SEALED_DECK_CHOICE_ALL && professionChoice != section.profession) continue;
        // A quarter, rounded down, is elite and the main part takes the remainder: size 30 gives 7
        // and 23. At SEALED_DECK_SIZE the section's own counts replace both.
        uint32_t mainCount = deckSize - deckSize / 4;
        uint32_t eliteCount = deckSize / 4;
        if (deckSize == SEALED_DECK_SIZE) {
            mainCount = section.mainDraw;
            eliteCount = section.eliteDraw;
        }
        // Forced skills come first and use up part of the main count, so they do not enlarge the
        // section.
        mainCount -= ConstSealedDeckAppend(deck, SEALED_DECK_FORCED, section.forced);
        ConstSealedDeckDraw(deck, ConstSealedDeckPool(section.mainStart), section.mainCount,
                            ConstSealedDeckPool(section.poolAStart), section.poolACount,
                            ConstSealedDeckPool(section.poolBStart), section.poolBCount, seeds.main[k], mainCount);
        // The elite draw runs on its own seed, so leaving it out does not alter the main picks.
        if (!coreOnly)
            ConstSealedDeckDraw(deck, ConstSealedDeckPool(section.eliteStart), section.eliteCount, nullptr, 0, nullptr,
                                0, seeds.elite[k], eliteCount);
    }
    // These come last and are added on top of deckSize.
    if (professionChoice == SEALED_DECK_CHOICE_ALL || professionChoice == 0)
        ConstSealedDeckAppend(deck, arrsize(SKILL_COMMON_LIST), SKILL_COMMON_LIST);
}

bool ConstSealedDeckHasSkill(uint32_t skill, uint32_t seed, uint32_t profession, bool elite) {
    if (!seed) return true;
    // Mirrors the last step of ConstSealedDeckBuild; neither the seed's value nor `elite` matters
    // for profession 0.
    if (!profession) return skill == SKILL_COMMON_LIST[0] || skill == SKILL_COMMON_LIST[1];
    if (profession >= CHAR_PROFESSIONS) {
        LogMsgA(LOG_SEVERITY_ERROR, "ConstSealedDeckHasSkill: profession %u", profession);
        return false;
    }
    uint32_t k = 0;
    // Finds the first section of the profession; the assertion fails at the last section instead
    // of letting the search run off the table.
    for (; s_sealedSection[k].profession != profession; ++k) ASSERT(k + 1 < SEALED_DECK_SECTIONS);
    const ConstSealedSection& section = s_sealedSection[k];
    SectionSeeds seeds = ConstSealedDeckSeeds(seed);
    // Uses the section's own draw counts, so the answer corresponds to a deck built at
    // SEALED_DECK_SIZE.
    if (elite)
        return ConstSealedDeckDrawHas(skill, ConstSealedDeckPool(section.eliteStart), section.eliteCount, nullptr, 0,
                                      nullptr, 0, seeds.elite[k], section.eliteDraw);
    uint32_t forcedCount = 0;
    bool forced = false;
    // Runs on after a match because the full count is needed: a mainDraw of 16 with two forced
    // skills leaves 14 to replay, as in the build.
    for (uint32_t id : section.forced) {
        if (id == SKILLS) continue;
        ++forcedCount;
        forced = forced || id == skill;
    }
    return ConstSealedDeckDrawHas(skill, ConstSealedDeckPool(section.mainStart), section.mainCount,
                                  ConstSealedDeckPool(section.poolAStart), section.poolACount,
                                  ConstSealedDeckPool(section.poolBStart), section.poolBCount, seeds.main[k],
                                  section.mainDraw - forcedCount) ||
           forced;
}

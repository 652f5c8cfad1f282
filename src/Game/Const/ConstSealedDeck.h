// Sealed decks: in the sealed-deck missions a player may use only the skills of a deck
// generated from a 32-bit deck seed. The game server generates the same deck, so every draw,
// seed and order here is fixed: the deck builder window lists the deck and the skill rules
// ask whether one skill is in it. Read only; any thread.
#pragma once

#include <cstdint>

template <typename T>
class Array;
struct ConstSealedSection;

// The missions that play with a sealed deck (796 and 823 to 836), and those where every
// skill is usable (721 to 725; the skill windows test these first).
bool ConstSealedDeckIsMission(uint32_t mission);
bool ConstSealedDeckIsMissionB(uint32_t mission);

// Appends the deck's skill ids in section order: professionChoice 1 to 10 builds that
// profession's part, SEALED_DECK_CHOICE_ALL every part followed by the common list
// (skills 0 and 2), 0 the common list alone. A deck of SEALED_DECK_SIZE takes each
// profession's fixed counts; any other size draws a quarter (rounded down) elite and the
// rest main. coreOnly leaves the elite draws out. A seed of 0 builds nothing.
void ConstSealedDeckBuild(Array<uint32_t>* deck, uint32_t seed, uint32_t deckSize, uint32_t professionChoice,
                          bool coreOnly);
// Whether the skill is in the main (or, with `elite`, the elite) part of a profession's
// deck of SEALED_DECK_SIZE from the seed, without building it. A seed of 0 answers true;
// profession 0 asks for the common list. A profession past CHAR_PROFESSIONS is logged and
// answers false.
bool ConstSealedDeckHasSkill(uint32_t skill, uint32_t seed, uint32_t profession, bool elite);

// One draw section, as the builder runs it: with a generator seeded from sectionSeed, one
// skill of pool A and one of pool B (when not empty) go to the deck and their others join
// the candidates, then the main pool does; then `want` candidates are drawn in turn. `want`
// is unsigned: when the picks from A and B exceed it, it wraps and every candidate is drawn.
void ConstSealedDeckDraw(Array<uint32_t>* out, const uint32_t* pool, uint32_t poolCount, const uint32_t* poolA,
                         uint32_t countA, const uint32_t* poolB, uint32_t countB, uint32_t sectionSeed, uint32_t want);
// Whether that section would draw `key`, with the same generator calls up to the answer.
bool ConstSealedDeckDrawHas(uint32_t key, const uint32_t* pool, uint32_t poolCount, const uint32_t* poolA,
                            uint32_t countA, const uint32_t* poolB, uint32_t countB, uint32_t sectionSeed,
                            uint32_t want);
// Appends every id other than SKILLS (which pads the forced lists); returns how many.
uint32_t ConstSealedDeckAppend(Array<uint32_t>* out, uint32_t count, const uint32_t* ids);

constexpr uint32_t SEALED_DECK_SIZE = 20;        // the deck the fixed counts are for
constexpr uint32_t SEALED_DECK_CHOICE_ALL = 11;  // every profession and the common list
constexpr uint32_t SEALED_DECK_SECTIONS = 10;    // one per profession
constexpr uint32_t SEALED_DECK_POOL_SKILLS = 1209;
constexpr uint32_t SEALED_DECK_FORCED = 2;

// One profession's section: where its pools lie in the pool table, and what a deck of
// SEALED_DECK_SIZE draws.
struct ConstSealedSection {
    uint32_t profession;
    uint32_t forced[SEALED_DECK_FORCED];  // in every deck of the profession; SKILLS pads
    uint32_t mainStart;  // the profession's non-elite skills
    uint32_t mainCount;
    uint32_t poolAStart;  // one of pool A and one of pool B are always drawn
    uint32_t poolACount;
    uint32_t poolBStart;
    uint32_t poolBCount;
    uint32_t eliteStart;  // the profession's elite skills
    uint32_t eliteCount;
    uint32_t mainDraw;  // the forced skills included
    uint32_t eliteDraw;
};

// The costume sets.
#include "Game/Const/ConstCostume.h"

#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstInternal.h"

using namespace IConst;

// Maps costume sets to item values and back. Set numbers count from 1 while the table rows count
// from 0, so getters subtract one and the searches add it again, leaving 0 free to mean not found.
uint32_t ConstCostumeGetBodyItem(uint32_t set, uint32_t slot, uint32_t profession) {
    // The subtraction is unsigned, so set 0 wraps to a huge number and this one test rejects both
    // ends.
    ASSERT(set - 1 < COSTUME_BODY_COUNT);
    ASSERT(slot < 4);
    ASSERT(profession < CHAR_PROFESSIONS);
    return s_costumeBody[set - 1].items[profession][slot];
}

uint32_t ConstCostumeGetHatItem(uint32_t set, uint32_t profession) {
    ASSERT(set - 1 < COSTUME_HAT_COUNT);
    ASSERT(profession < CHAR_PROFESSIONS);
    return s_costumeHat[set - 1].items[profession];
}

uint32_t ConstCostumeGetBodyKind(uint32_t set) {
    ASSERT(set - 1 < COSTUME_BODY_COUNT);
    return s_costumeBody[set - 1].kind;
}

uint32_t ConstCostumeGetHatKind(uint32_t set) {
    ASSERT(set - 1 < COSTUME_HAT_COUNT);
    return s_costumeHat[set - 1].kind;
}

// Only slot 3 identifies a body set; values from the other slots are not matched. Where sets share
// a value, the lowest number wins.
uint32_t ConstCostumeFindBodySet(uint32_t value, uint32_t profession) {
    ASSERT(profession < CHAR_PROFESSIONS);
    for (uint32_t set = 0; set < COSTUME_BODY_COUNT; ++set)
        if (s_costumeBody[set].items[profession][3] == value) return set + 1;
    return 0;
}

uint32_t ConstCostumeFindHatSet(uint32_t value, uint32_t profession) {
    ASSERT(profession < CHAR_PROFESSIONS);
    for (uint32_t set = 0; set < COSTUME_HAT_COUNT; ++set)
        if (s_costumeHat[set].items[profession] == value) return set + 1;
    return 0;
}

// The costume sets: body sets of four pieces and hat sets, each an item value per
// profession and a kind value per set. Sets count from 1. Read only; any thread.
#pragma once

#include <cstdint>

constexpr uint32_t COSTUME_BODY_COUNT = 23;
constexpr uint32_t COSTUME_HAT_COUNT = 59;
constexpr uint32_t COSTUME_BODY_SLOTS = 4;

// Item values; the bounds fail "set - 1 < COSTUME_BODY_COUNT" ("... COSTUME_HAT_COUNT"),
// "slot < 4" and "profession < CHAR_PROFESSIONS".
uint32_t ConstCostumeGetBodyItem(uint32_t set, uint32_t slot, uint32_t profession);
uint32_t ConstCostumeGetHatItem(uint32_t set, uint32_t profession);
uint32_t ConstCostumeGetBodyKind(uint32_t set);
uint32_t ConstCostumeGetHatKind(uint32_t set);
// The first set whose slot 3 (for hats: whose entry) holds the value for the profession;
// 0 when none does.
uint32_t ConstCostumeFindBodySet(uint32_t value, uint32_t profession);
uint32_t ConstCostumeFindHatSet(uint32_t value, uint32_t profession);

// One body set: four pieces per profession and the set's kind.
struct ConstCostumeBody {
    uint32_t items[11][COSTUME_BODY_SLOTS];  // by profession (0: the costume items themselves)
    uint32_t kind;
};

struct ConstCostumeHat {
    uint32_t items[11];  // by profession (0: the costume item itself)
    uint32_t kind;
};

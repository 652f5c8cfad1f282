// A hero dressed in the player's look: the models and colours of what the agent of the own
// inventory has equipped, or of the costume it shows, and the player's name.
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstCostume.h"

namespace {

constexpr uint32_t CHAR_LOOK_FIRST_SLOT = 2;  // equipment slots 2 to 6 give the five look words
constexpr uint32_t CHAR_COSTUME_BODY_SLOT = 7;
constexpr uint32_t CHAR_COSTUME_HAT_SLOT = 8;
constexpr uint32_t CHAR_SHOW_BODY_COSTUME = 0x10;
constexpr uint32_t CHAR_SHOW_HAT_COSTUME = 0x40;
constexpr uint32_t CHAR_HAT_LOOK = 2;  // slot 4
// The body costume's entries for look words 0, 1, 3 and 4 (slots 2, 3, 5 and 6).
constexpr uint32_t CHAR_BODY_LOOKS[4] = {0, 1, 3, 4};
constexpr uint32_t CHAR_BODY_ENTRIES[4] = {3, 1, 0, 2};

uint32_t LookWord(uint32_t modelWord, const ItemCliData* data) { return modelWord | (uint32_t)data->material << 16; }

// The item in an equipment slot of the inventory, null when the slot is empty.
const ItemCliData* Equipped(uint32_t inventory, uint32_t slot) {
    uint32_t state = 0;
    uint32_t item = ItemCliInventoryGetEquipped(inventory, slot, &state);
    return item ? ItemCliGetData(item) : nullptr;
}

void WearCostume(CharCliHeroData* data, uint32_t inventory) {
    // The costume tables are by profession; a controlled character without one shows none.
    uint32_t primary = CharCliAgentGetPrimaryProfession(CharCliAgentGetControlled());
    if (primary == 0 || primary >= CHAR_PROFESSIONS) return;
    const uint32_t profession = primary - 1;
    const uint32_t flags = CharCliGetVisibilityFlags();
    if (flags & CHAR_SHOW_BODY_COSTUME) {
        const ItemCliData* costume = Equipped(inventory, CHAR_COSTUME_BODY_SLOT);
        uint32_t set = costume ? ConstCostumeFindBodySet(costume->fileId, 0) : 0;
        if (set) {
            for (uint32_t i = 0; i < 4; ++i) {
                const uint32_t look = CHAR_BODY_LOOKS[i];
                data->look[look] = LookWord(ConstCostumeGetBodyItem(set, CHAR_BODY_ENTRIES[i], profession), costume);
                data->lookColours[look] = costume->color;
            }
        }
    }
    if (flags & CHAR_SHOW_HAT_COSTUME) {
        const ItemCliData* hat = Equipped(inventory, CHAR_COSTUME_HAT_SLOT);
        uint32_t set = hat ? ConstCostumeFindHatSet(hat->fileId, 0) : 0;
        if (set) {
            data->look[CHAR_HAT_LOOK] = LookWord(ConstCostumeGetHatItem(set, profession), hat);
            data->lookColours[CHAR_HAT_LOOK] = hat->color;
        }
    }
}

}  // namespace

void CharCliHeroSetLook(uint32_t hero, uint32_t lookFlags) {
    CharCliContext* context = CharCliGetContext();
    CharCliHeroData* data = CharCliSortedGet(context->heroData, &CharCliHeroData::hero, hero);
    if (!data) {
        LogMsgA(LOG_ERROR, "HeroSetLook (hero %d): Hero not in hero pool", (int)hero);
        return;
    }
    data->lookFlags = lookFlags;
    if (!lookFlags) {
        memset(data->look, 0, sizeof(data->look));
        memset(data->lookColours, 0, sizeof(data->lookColours));
        return;
    }
    if (!ItemCliHasOwnInventory()) return;
    const uint32_t inventory = ItemCliGetInventoryOwner();
    for (uint32_t i = 0; i < CHAR_HERO_LOOK_SLOTS; ++i) {
        const ItemCliData* item = Equipped(inventory, CHAR_LOOK_FIRST_SLOT + i);
        data->look[i] = item ? LookWord(item->fileId, item) : 0;
        data->lookColours[i] = item ? item->color : 0;
    }
    WearCostume(data, inventory);
    const char16_t* name = CharCliPlayerGetPlainName(MissionCliGetPlayerId());
    uint32_t n = 0;
    for (; name && n + 1 < CHAR_HERO_NAME_UNITS && name[n]; ++n) data->name[n] = name[n];
    data->name[n] = 0;
}

void CharCliHeroSetLookAndSend(uint32_t hero, uint32_t value) {
    CpsSummary summary;
    CpsPlayerGetSummary(nullptr, &summary);
    CharCliHeroSetLook(hero, summary.appearance);
    CharCliHeroSendMessage1f(hero);
    CharMsgSend56(hero, value + 1);
}

// Knobs for what the vendor pages read of the character and item clients
// (FakeVnReads.cpp, linked in place of the vendor module's VnReads.cpp), and a record of the
// requests they send: "DialogChoice(id)", "QuoteRequest(service,priceList,give:[..],want:[..])",
// "QuoteCancel(service)", "Transaction(service,gold:g,give:[..],gold:g,recv:[..])" (an id with
// a quantity as "IDxQ"), "Sound(archive file id)", "RegisterGuild(fee,name,tag)", "BuyGuildService(service,cost)",
// "ChatLine", "DonateFaction(faction,amount)", "SetAccountName(name)", "BuyTabard(price,[7 words])" in the call log (the line's
// coded text kept in chatLines). Item names are text 5000 + id, element names 7000 + element; no
// element icons.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FakeVnItem {
    uint32_t quantity = 1;
    bool material = false;
    uint32_t element = 0;
    bool flagged4 = true;
    uint32_t value = 0;      // the item data's value
    uint32_t dataFlags = 0;  // the item data's flag word
    bool equipped = false;
    bool described = false;  // a description (text 6000 + id) beside the name (5000 + id)
    uint32_t type = 0;
    bool customized = false;
    uint32_t profession = 11;   // none
    uint32_t components = 14;   // none
    uint32_t upgradeType = 46;  // none
    uint32_t key = 0;           // its definition key (0: none), loot or item by data flag 0x40
    uint32_t formula = 1498;    // none
    uint32_t formulaQuantity = 0;
    uint32_t unlockPrice = 0;  // an upgrade's price in points
    uint32_t target = 0;       // the item type it upgrades
    uint32_t equipSets = 0;    // the equip sets it belongs to, a bit per set
};

struct FakeVnKnobs {
    uint32_t points = 0;      // stat 11
    uint32_t agent = 0;       // the controlled character
    uint32_t profession = 0;  // its primary profession
    std::map<uint32_t, FakeVnItem> items;
    std::vector<uint32_t> unknownItems;  // ReadItemKnown answers no for these (the rest are known)
    std::vector<uint32_t> carried;  // ReadCarriedItems, in order
    uint32_t gold = 0;
    uint32_t stats[16] = {};  // ReadStat
    bool pvp = false;
    std::vector<uint32_t> knownSkills;
    uint32_t secondProfession = 0;
    // The own inventory: an item's bag is where these list it (equipped or none: 21).
    uint32_t owner = 0;
    uint32_t equippedItems[9] = {};
    std::vector<uint32_t> bags[5];  // contents by bag slot, 0 for an empty slot
    uint32_t bagItems[5] = {};      // the bag in each slot
    bool bagShown[5] = {};          // the flag preferences
    uint32_t lastNameFlags = 0;     // the flags of the last name read
    uint32_t guildId = 0;           // the player's own guild
    std::map<uint32_t, std::u16string> guildNames;
    std::vector<std::u16string> chatLines;
    std::u16string playerName;
    uint32_t allianceFaction = 4, alliancePoints = 0;  // 4: no alliance
    std::u16string allianceLeader;                     // empty: unknown
    std::u16string accountName;                        // empty: none
    std::vector<std::pair<uint32_t, std::u16string>> characters;  // status, name
    uint32_t capeFlags = 0;
    std::vector<uint32_t> cape;  // the own guild's seven words; empty: none
    uint32_t guildRank = 0;
    std::vector<std::pair<uint32_t, uint32_t>> creatureModels;  // skeleton, geometry, as shown
};
extern FakeVnKnobs g_fakeVn;
void FakeVnReset();

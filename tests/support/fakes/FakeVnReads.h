// Knobs for what the vendor pages read of the character and item clients
// (FakeVnReads.cpp, linked in place of the vendor module's VnReads.cpp), and a record of the
// requests they send: "DialogChoice(id)", "QuoteRequest(service,priceList,give:[..],want:[..])",
// "QuoteCancel(service)", "Transaction(service,gold:g,give:[..],gold:g,recv:[..])", "DoneSound",
// "RegisterGuild(fee,name,tag)", "BuyGuildService(service,cost)", "ChatLine", "DonateFaction(faction,amount)",
// "SetAccountName(name)" in the call log
// (the line's coded text kept in chatLines). The money text of an amount is "<amount>g".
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
};

struct FakeVnKnobs {
    uint32_t points = 0;      // stat 11
    uint32_t agent = 0;       // the controlled character
    uint32_t profession = 0;  // its primary profession
    std::map<uint32_t, FakeVnItem> items;
    std::vector<uint32_t> carried;  // ReadCarriedItems, in order
    uint32_t guildId = 0;           // the player's own guild
    std::map<uint32_t, std::u16string> guildNames;
    uint32_t gold = 0;  // carried
    std::vector<std::u16string> chatLines;
    std::map<uint32_t, uint32_t> stats;
    std::u16string playerName;
    uint32_t allianceFaction = 4, alliancePoints = 0;  // 4: no alliance
    std::u16string allianceLeader;                     // empty: unknown
    std::u16string accountName;                        // empty: none
    std::vector<std::pair<uint32_t, std::u16string>> characters;  // status, name
    uint32_t capeFlags = 0;
};
extern FakeVnKnobs g_fakeVn;
void FakeVnReset();

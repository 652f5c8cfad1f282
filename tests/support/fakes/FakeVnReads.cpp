// The vendor pages' reads as knobs and their requests as calls (FakeVnReads.h).
#include "support/fakes/FakeVnReads.h"

#include <algorithm>
#include <string>

#include "Game/Ui/Game/Vendor/VnReads.h"
#include "support/CallLog.h"

FakeVnKnobs g_fakeVn;

void FakeVnReset() { g_fakeVn = {}; }

namespace {

std::string Ids(uint32_t count, const uint32_t* ids) {
    std::string s = "[";
    for (uint32_t i = 0; i < count; ++i) s += (i ? "," : "") + std::to_string(ids[i]);
    return s + "]";
}

const FakeVnItem* Item(uint32_t itemId) {
    auto it = g_fakeVn.items.find(itemId);
    return it == g_fakeVn.items.end() ? nullptr : &it->second;
}

}  // namespace

namespace IVnReads {

uint32_t ReadUnlockPoints() { return g_fakeVn.points; }
uint32_t ReadControlledAgent() { return g_fakeVn.agent; }
uint32_t ReadPrimaryProfession() { return g_fakeVn.profession; }

bool ReadMaterialElement(uint32_t itemId, uint32_t* element) {
    const FakeVnItem* item = Item(itemId);
    if (!item || !item->material) return false;
    *element = item->element;
    return true;
}

uint32_t ReadQuantity(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item ? item->quantity : 0;
}

bool ReadFlagged4(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item && item->flagged4;
}

uint32_t ReadCarriedItems(uint32_t max, uint32_t* ids) {
    uint32_t n = 0;
    for (uint32_t id : g_fakeVn.carried)
        if (n < max) ids[n++] = id;
    return n;
}

void SendDialogChoice(uint32_t id) { CallLogAdd("DialogChoice(" + std::to_string(id) + ")"); }

void SendQuoteRequest(uint32_t service, uint32_t priceList, uint32_t giveCount, const uint32_t* give,
                      uint32_t wantCount, const uint32_t* want) {
    CallLogAdd("QuoteRequest(" + std::to_string(service) + "," + std::to_string(priceList) +
               ",give:" + Ids(giveCount, give) + ",want:" + Ids(wantCount, want) + ")");
}

void SendQuoteCancel(uint32_t service) { CallLogAdd("QuoteCancel(" + std::to_string(service) + ")"); }

void SendTransaction(uint32_t service, uint32_t giveGold, uint32_t giveCount, const uint32_t* give, uint32_t recvGold,
                     uint32_t recvCount, const uint32_t* recv) {
    CallLogAdd("Transaction(" + std::to_string(service) + ",gold:" + std::to_string(giveGold) + ",give:" +
               Ids(giveCount, give) + ",gold:" + std::to_string(recvGold) + ",recv:" + Ids(recvCount, recv) + ")");
}

void PlayDoneSound() { CallLogAdd("DoneSound"); }

uint32_t ReadOwnGuildId() { return g_fakeVn.guildId; }

const char16_t* ReadGuildName(uint32_t guildId) {
    auto it = g_fakeVn.guildNames.find(guildId);
    return it == g_fakeVn.guildNames.end() ? nullptr : it->second.c_str();
}

uint32_t ReadGold() { return g_fakeVn.gold; }

void SendRegisterGuild(uint32_t fee, const char16_t* name, const char16_t* tag) {
    CallLogAdd("RegisterGuild(" + std::to_string(fee) + "," + CallLogUtf8(name) + "," + CallLogUtf8(tag) + ")");
}

void SendBuyGuildService(uint32_t service, uint32_t cost) {
    CallLogAdd("BuyGuildService(" + std::to_string(service) + "," + std::to_string(cost) + ")");
}

const char16_t* FormatGold(uint32_t gold) {
    static std::u16string s_text;
    const std::string digits = std::to_string(gold) + "g";
    s_text.assign(digits.begin(), digits.end());
    return s_text.c_str();
}

void ShowChatLine(const char16_t* codedText) {
    g_fakeVn.chatLines.emplace_back(codedText);
    CallLogAdd("ChatLine");
}

uint32_t ReadStat(uint32_t stat) {
    auto it = g_fakeVn.stats.find(stat);
    return it == g_fakeVn.stats.end() ? 0 : it->second;
}

uint32_t ReadFactionLeaning() {
    const uint32_t first = ReadStat(1), second = ReadStat(3);
    return first > second ? 0 : second > first ? 1 : 4;
}

const char16_t* ReadPlayerName() { return g_fakeVn.playerName.c_str(); }

void ReadAllianceFaction(uint32_t* faction, uint32_t* points) {
    *faction = g_fakeVn.allianceFaction;
    *points = g_fakeVn.alliancePoints;
}

const char16_t* ReadAllianceLeaderName() {
    return g_fakeVn.allianceLeader.empty() ? nullptr : g_fakeVn.allianceLeader.c_str();
}

void SendDonateFaction(uint32_t faction, uint32_t amount) {
    CallLogAdd("DonateFaction(" + std::to_string(faction) + "," + std::to_string(amount) + ")");
}

const char16_t* ReadAccountName() { return g_fakeVn.accountName.empty() ? nullptr : g_fakeVn.accountName.c_str(); }

bool ReadCharacterAt(uint32_t index, uint32_t* status, char16_t name[VN_PLAYER_NAME_CHARS]) {
    if (index >= g_fakeVn.characters.size()) return false;
    *status = g_fakeVn.characters[index].first;
    const std::u16string& text = g_fakeVn.characters[index].second;
    const size_t n = std::min<size_t>(text.size(), VN_PLAYER_NAME_CHARS - 1);
    text.copy(name, n);
    name[n] = 0;
    return true;
}

uint32_t ReadOwnCapeFlags() { return g_fakeVn.capeFlags; }

void SendSetAccountName(const char16_t* name) { CallLogAdd("SetAccountName(" + CallLogUtf8(name) + ")"); }

}  // namespace IVnReads

// The vendor pages' reads as knobs and their requests as calls (FakeVnReads.h).
#include "support/fakes/FakeVnReads.h"

#include <algorithm>
#include <string>

#include "Engine/Text/Text.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "support/CallLog.h"

FakeVnKnobs g_fakeVn;

// Puts every knob back to its declared default and also drops what the fakes recorded here, such
// as chat lines and creature models. The call log is separate and keeps its entries. Pointers
// returned earlier into the knobs' strings and vectors must not be used afterwards.
void FakeVnReset() { g_fakeVn = {}; }

namespace {

// Formats an id list for the log: ids 5 and 9 give "[5,9]", and with quantities 1 and 3
// "[5x1,9x3]". A count of 0 gives "[]" without touching the pointers, so they may be null then.
std::string Ids(uint32_t count, const uint32_t* ids, const uint32_t* quantities = nullptr) {
    std::string s = "[";
    for (uint32_t i = 0; i < count; ++i)
        s += (i ? "," : "") + std::to_string(ids[i]) + (quantities ? "x" + std::to_string(quantities[i]) : "");
    return s + "]";
}

// Finds an item without adding one. Null means the test set no such item, and each caller picks
// its own fallback for that.
const FakeVnItem* Item(uint32_t itemId) {
    auto it = g_fakeVn.items.find(itemId);
    return it == g_fakeVn.items.end() ? nullptr : &it->second;
}

}  // namespace

namespace IVnReads {

uint32_t ReadUnlockPoints() { return g_fakeVn.points; }
// Stats 0 to 15 exist; a higher index reads as 0 instead of running past the table.
uint32_t ReadStat(uint32_t stat) { return stat < 16 ? g_fakeVn.stats[stat] : 0; }

// The price shows the index asked for: 100 + index (the table is the character data's).
uint32_t ReadSkillPrice(uint32_t index) { return 100 + index; }

bool ReadPvpContext() { return g_fakeVn.pvp; }

bool ReadSkillKnown(uint32_t skillId) {
    for (uint32_t known : g_fakeVn.knownSkills)
        if (known == skillId) return true;
    return false;
}

uint32_t ReadSecondaryProfession() { return g_fakeVn.secondProfession; }

const char16_t* ReadGoldText(uint32_t amount) { return TextCodeFormat(7000, TEXT_PARAM_NUM1, amount, TEXT_PARAM_END); }

uint32_t ReadControlledAgent() { return g_fakeVn.agent; }
uint32_t ReadPrimaryProfession() { return g_fakeVn.profession; }

// The element is written only on success, so a caller must not read it after false.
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

// Copies ids in the test's order and returns how many were written, not how many are carried: five
// carried with a max of 3 gives 3.
uint32_t ReadCarriedItems(uint32_t max, uint32_t* ids) {
    uint32_t n = 0;
    for (uint32_t id : g_fakeVn.carried)
        if (n < max) ids[n++] = id;
    return n;
}

// Name and description codes are offset by the id, so item 12 is named by code 5012 and described
// by 6012. The flags are recorded even for an unknown item, and the description is set on every
// path, to null when there is none.
const char16_t* ReadItemName(uint32_t itemId, uint32_t nameFlags, uint32_t, const char16_t** description) {
    g_fakeVn.lastNameFlags = nameFlags;
    const FakeVnItem* item = Item(itemId);
    *description = item && item->described ? TextCode(6000 + itemId) : nullptr;
    return item ? TextCode(5000 + itemId) : nullptr;
}

uint32_t ReadEquipSets(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item ? item->equipSets : 0;
}

// Goes by the unknownItems list alone, so an id with no entry in the item table still counts as
// known.
bool ReadItemKnown(uint32_t itemId) {
    return std::find(g_fakeVn.unknownItems.begin(), g_fakeVn.unknownItems.end(), itemId) == g_fakeVn.unknownItems.end();
}

uint32_t ReadItemValue(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item ? item->value : 0;
}

uint32_t ReadItemDataFlags(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item ? item->dataFlags : 0;
}

uint32_t ReadGold() { return g_fakeVn.gold; }

// Unlike ReadItemName, this gives a name for any id, whether or not the test set the item.
const char16_t* ReadItemPlainName(uint32_t itemId, uint32_t) { return TextCode(5000 + itemId); }

uint32_t ReadItemType(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item ? item->type : 0;
}

bool ReadCustomized(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item && item->customized;
}

bool ReadEquipped(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item && item->equipped;
}

// A stack of two or more is refused, as is an item already customized or unknown; a quantity of 0
// passes like 1.
bool ReadCanCustomize(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item && item->quantity <= 1 && !item->customized;
}

// From here to ReadFormula an unknown item reads as a nonzero fallback (11, 14, 46 and 1498)
// rather than the 0 of the reads above, so a test that needs 0 must set the item.
uint32_t ReadItemProfession(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item ? item->profession : 11;
}

uint32_t ReadItemComponents(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item ? item->components : 14;
}

uint32_t ReadUpgradeType(uint32_t itemId) {
    const FakeVnItem* item = Item(itemId);
    return item ? item->upgradeType : 46;
}

uint32_t ReadFormula(uint32_t itemId, uint32_t* quantity) {
    const FakeVnItem* item = Item(itemId);
    *quantity = item ? item->formulaQuantity : 0;
    return item ? item->formula : 1498;
}

const char16_t* ReadElementName(uint32_t element) { return TextCode(7000 + element); }

HFrameImageList CreateElementIcons() { return nullptr; }

HGrMaterial CreateSkillPointMaterial() { return nullptr; }

// Bit 0x40 of the data flags says which of the two definition kinds the item's key belongs to, and
// only a request for that kind succeeds. With flags 0x40 and key 9, asking with lootDef true gives
// 9, and with false gives 0 and a false result. A key of 0 counts as no key.
bool ReadDefinitionKey(uint32_t itemId, bool lootDef, uint32_t* key) {
    const FakeVnItem* item = Item(itemId);
    const bool has = item && item->key && ((item->dataFlags & 0x40) != 0) == lootDef;
    *key = has ? item->key : 0;
    return has;
}

uint32_t ReadInventoryOwner() { return g_fakeVn.owner; }
uint32_t ReadEquippedItem(uint32_t slot) { return slot < 9 ? g_fakeVn.equippedItems[slot] : 0; }

// Zero entries stand for empty places and are skipped, so a bag of {3, 0, 8} yields 3 and 8 and
// positions are not preserved. A bag slot of 5 or more yields nothing.
uint32_t ReadBagContents(uint32_t bagSlot, uint32_t max, uint32_t* ids) {
    uint32_t n = 0;
    if (bagSlot < 5)
        for (uint32_t id : g_fakeVn.bags[bagSlot])
            if (id && n < max) ids[n++] = id;
    return n;
}

uint32_t ReadBagItem(uint32_t bagSlot) { return bagSlot < 5 ? g_fakeVn.bagItems[bagSlot] : 0; }

// Returns the first bag that holds the id. Anything found in no bag is reported as equipped,
// without looking at the item's equipped flag or at equippedItems.
uint32_t ReadItemBag(uint32_t itemId) {
    for (uint32_t bag = 0; bag < 5; ++bag)
        for (uint32_t id : g_fakeVn.bags[bag])
            if (id == itemId) return bag;
    return VN_BAG_EQUIPPED;
}

bool ReadBagShown(uint32_t bagSlot) { return bagSlot < 5 && g_fakeVn.bagShown[bagSlot]; }
// The change is visible to ReadBagShown at once but is not logged, so a test checks the knob.
void WriteBagShown(uint32_t bagSlot, bool shown) {
    if (bagSlot < 5) g_fakeVn.bagShown[bagSlot] = shown;
}

void SendDialogChoice(uint32_t id) { CallLogAdd("DialogChoice(" + std::to_string(id) + ")"); }

void SendQuoteRequest(uint32_t service, uint32_t priceList, uint32_t giveCount, const uint32_t* give,
                      uint32_t wantCount, const uint32_t* want) {
    CallLogAdd("QuoteRequest(" + std::to_string(service) + "," + std::to_string(priceList) +
               ",give:" + Ids(giveCount, give) + ",want:" + Ids(wantCount, want) + ")");
}

void SendQuoteCancel(uint32_t service) { CallLogAdd("QuoteCancel(" + std::to_string(service) + ")"); }

// Gold given comes first in the log and gold received second, both labelled "gold:". Paying 100 at
// service 1 for two of item 7 logs "Transaction(1,gold:100,give:[],gold:0,recv:[7x2])" when
// receive quantities are passed; null quantities leave out the "x" part.
void SendTransaction(uint32_t service, uint32_t giveGold, uint32_t giveCount, const uint32_t* give, uint32_t recvGold,
                     uint32_t recvCount, const uint32_t* recv, const uint32_t* giveQuantities,
                     const uint32_t* recvQuantities) {
    CallLogAdd("Transaction(" + std::to_string(service) + ",gold:" + std::to_string(giveGold) +
               ",give:" + Ids(giveCount, give, giveQuantities) + ",gold:" + std::to_string(recvGold) +
               ",recv:" + Ids(recvCount, recv, recvQuantities) + ")");
}

void PlaySound(uint32_t archiveFileId) { CallLogAdd("Sound(" + std::to_string(archiveFileId) + ")"); }

uint32_t ReadOwnGuildId() { return g_fakeVn.guildId; }

// Only a guild missing from the table gives null; one stored with an empty name gives an empty
// string.
const char16_t* ReadGuildName(uint32_t guildId) {
    auto it = g_fakeVn.guildNames.find(guildId);
    return it == g_fakeVn.guildNames.end() ? nullptr : it->second.c_str();
}

void SendRegisterGuild(uint32_t fee, const char16_t* name, const char16_t* tag) {
    CallLogAdd("RegisterGuild(" + std::to_string(fee) + "," + CallLogUtf8(name) + "," + CallLogUtf8(tag) + ")");
}

void SendBuyGuildService(uint32_t service, uint32_t cost) {
    CallLogAdd("BuyGuildService(" + std::to_string(service) + "," + std::to_string(cost) + ")");
}

// The log notes only that a line was shown; its coded text is kept in chatLines, in order, for the
// test to compare.
void ShowChatLine(const char16_t* codedText) {
    g_fakeVn.chatLines.emplace_back(codedText);
    CallLogAdd("ChatLine");
}

// Compares stats 1 and 3: 500 against 200 gives 0, 200 against 500 gives 1, and a tie, including
// both at 0, gives 4.
uint32_t ReadFactionLeaning() {
    const uint32_t first = ReadStat(1), second = ReadStat(3);
    return first > second ? 0 : second > first ? 1 : 4;
}

const char16_t* ReadPlayerName() { return g_fakeVn.playerName.c_str(); }

void ReadAllianceFaction(uint32_t* faction, uint32_t* points) {
    *faction = g_fakeVn.allianceFaction;
    *points = g_fakeVn.alliancePoints;
}

// An empty knob means no leader and reads as null, so callers have to handle null here, unlike
// with ReadPlayerName.
const char16_t* ReadAllianceLeaderName() {
    return g_fakeVn.allianceLeader.empty() ? nullptr : g_fakeVn.allianceLeader.c_str();
}

void SendDonateFaction(uint32_t faction, uint32_t amount) {
    CallLogAdd("DonateFaction(" + std::to_string(faction) + "," + std::to_string(amount) + ")");
}

const char16_t* ReadAccountName() { return g_fakeVn.accountName.empty() ? nullptr : g_fakeVn.accountName.c_str(); }

// An index past the end returns false and leaves status and name untouched, which lets a caller
// count up from 0 until it fails.
bool ReadCharacterAt(uint32_t index, uint32_t* status, char16_t name[VN_PLAYER_NAME_CHARS]) {
    if (index >= g_fakeVn.characters.size()) return false;
    *status = g_fakeVn.characters[index].first;
    const std::u16string& text = g_fakeVn.characters[index].second;
    // One place is held back for the terminator, which copy does not write; longer names are cut.
    const size_t n = std::min<size_t>(text.size(), VN_PLAYER_NAME_CHARS - 1);
    text.copy(name, n);
    name[n] = 0;
    return true;
}

uint32_t ReadOwnCapeFlags() { return g_fakeVn.capeFlags; }

const uint32_t* ReadOwnCape() { return g_fakeVn.cape.empty() ? nullptr : g_fakeVn.cape.data(); }

uint32_t ReadGuildRank() { return g_fakeVn.guildRank; }

// The count check comes before operator[] because that would add an empty item for an unknown id,
// and later reads would then find it instead of using their fallbacks.
uint32_t ReadUnlockPrice(uint32_t itemId) { return g_fakeVn.items.count(itemId) ? g_fakeVn.items[itemId].unlockPrice : 0; }

uint32_t ReadUpgradeTarget(uint32_t itemId) { return g_fakeVn.items.count(itemId) ? g_fakeVn.items[itemId].target : 0; }

// Records the two files as a pair in creatureModels instead of the log, and reports success for
// any input.
bool ShowCreatureModel(uint32_t, uint32_t skeletonFile, uint32_t geometryFile) {
    g_fakeVn.creatureModels.push_back({skeletonFile, geometryFile});
    return true;
}

// Reads exactly seven words, so the caller's array must hold that many whatever the cape shows.
void SendBuyTabard(uint32_t price, const uint32_t tabard[7]) {
    std::string words;
    for (uint32_t i = 0; i < 7; ++i) words += (i ? "," : "") + std::to_string(tabard[i]);
    CallLogAdd("BuyTabard(" + std::to_string(price) + ",[" + words + "])");
}

void SendSetAccountName(const char16_t* name) { CallLogAdd("SetAccountName(" + CallLogUtf8(name) + ")"); }

}  // namespace IVnReads

/*
 * Stands in for the agent views, characters, items and trades that the game view's actions reach.
 * Questions are answered from the knobs, and commands are written to the call log without being
 * carried out, so a dropped or moved item stays where the knobs put it. Two calls do change the
 * knobs: setting the highlight, and a trade request that goes through, which marks the trade busy.
 * Agents and items the test did not set up get fallback answers, mostly zero.
 */
#include "support/fakes/FakeGmActionNeighbours.h"

#include <cstdio>
#include <string>

#include "Game/Account/Cli/AcctCli.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvWindowCalls.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Game/GmApi.h"
#include "support/CallLog.h"
#include "support/fakes/FakeGmViewNeighbours.h"

FakeGmActionKnobs g_fakeGmAction;

// Puts back every default, the trade's busy mark and the highlight included. The view knobs, which
// AvGetType falls back on, are separate and keep their values.
void FakeGmActionReset() { g_fakeGmAction = {}; }

namespace {

// Arguments are written as unsigned decimals, so a signed value cast by the caller wraps: bag -1
// is logged as 4294967295. Agent 4 and thing 9 give "Give(4,9)".
std::string Call(const char* name, std::initializer_list<uint32_t> args) {
    std::string line = std::string(name) + "(";
    bool first = true;
    for (uint32_t a : args) {
        if (!first) line += ",";
        line += std::to_string(a);
        first = false;
    }
    return line + ")";
}

// Null for an unknown agent, so that each caller picks its own fallback. The pointer leads into
// the knobs and must not be kept across a reset.
const FakeGmActionAgent* Agent(uint32_t agent) {
    auto at = g_fakeGmAction.agents.find(agent);
    return at == g_fakeGmAction.agents.end() ? nullptr : &at->second;
}

// Returns a copy, and for an unknown item one with the struct's defaults, so the callers below
// need no check of their own.
FakeGmActionItem Item(uint32_t item) {
    auto at = g_fakeGmAction.items.find(item);
    return at == g_fakeGmAction.items.end() ? FakeGmActionItem{} : at->second;
}

}  // namespace

// An agent the action knobs do not hold has the view knobs' type (the labels' tests set that).
uint32_t AvGetType(uint32_t agent) { return Agent(agent) ? Agent(agent)->type : g_fakeGmView.agentType; }
// An unknown agent does not read as zero here but as 7, and its info byte below as 255. A test
// that depends on either value should set the agent up.
uint32_t AvCharGetAllegiance(uint32_t agent) { return Agent(agent) ? Agent(agent)->allegiance : 7; }
bool AvCharIsHenchman(uint32_t agent) { return Agent(agent) && Agent(agent)->henchman; }
uint32_t AvCharIsKnown(uint32_t agent) { return Agent(agent) && Agent(agent)->known ? 1 : 0; }
uint32_t AvCharGetInfoByte(uint32_t agent) { return Agent(agent) ? Agent(agent)->infoByte : 255; }
void AvGetFocusPoint(float* out) {
    for (int i = 0; i < 3; ++i) out[i] = g_fakeGmAction.focusPoint[i];
}
uint32_t AvSelectGetHighlight() { return g_fakeGmAction.highlight; }
// Written back to the knob instead of logged, so the next AvSelectGetHighlight returns it and a
// test reads the result from the knob.
void AvSelectSetHighlight(uint32_t agent) { g_fakeGmAction.highlight = agent; }
uint32_t AvGadgetGetFlags(uint32_t agent) { return Agent(agent) ? Agent(agent)->gadgetFlags : 0; }

// One knob answers for every player and another for every agent; the id is ignored.
bool GmApiCanObservePlayer(uint32_t) { return g_fakeGmAction.observePlayers; }
bool GmApiCanObserveAgent(uint32_t) { return g_fakeGmAction.observeAgents; }

// The numbered messages are logged under the name of an action, so an expected line reads
// "Attack(5,0)" and not the message number.
void CharCliSendMessage26(uint32_t a, uint32_t b) { CallLogAdd(Call("Attack", {a, b})); }
void CharCliSendMessage33(uint32_t a) { CallLogAdd(Call("Approach", {a})); }
void CharCliSendMessage39(uint32_t a, uint32_t b) { CallLogAdd(Call("Talk", {a, b})); }
void CharCliSendMessage3f(uint32_t a, uint32_t b) { CallLogAdd(Call("PickUp", {a, b})); }
void CharCliSendMessage51(uint32_t a, uint32_t b) { CallLogAdd(Call("Open", {a, b})); }
void CharCliSendMessage32(uint32_t slot) { CallLogAdd(Call("WeaponSet", {slot})); }
void CharCliSendMessage25(uint32_t a, uint32_t record, uint32_t b) {
    CallLogAdd(Call("AnnounceWeapons", {a, record, b}));
}
void CharCliSendMessage42(uint32_t a) { CallLogAdd(Call("ObserveAgent", {a})); }
void CharCliSendMessage44(uint32_t a) { CallLogAdd(Call("ObservePlayer", {a})); }
void CharCliDropItem(uint32_t item) { CallLogAdd(Call("DropItem", {item})); }
void CharCliDropItemCount(uint32_t item, uint32_t count) { CallLogAdd(Call("DropItemCount", {item, count})); }
void CharCliDropGold(uint32_t amount) { CallLogAdd(Call("DropGold", {amount})); }
void CharCliGiveToAgent(uint32_t agent, uint32_t thing) { CallLogAdd(Call("Give", {agent, thing})); }

uint32_t ItemCliGetCurrentEquipSet() { return g_fakeGmAction.currentSet; }
// Only sets 0 to 3 have entries. Any higher number gives two zeros, and both words are always
// written.
void ItemCliGetEquipSetItems(uint32_t set, uint32_t out[2]) {
    out[0] = set < 4 ? g_fakeGmAction.setItems[set][0] : 0;
    out[1] = set < 4 ? g_fakeGmAction.setItems[set][1] : 0;
}
uint32_t ItemCliGetAgentItemId(uint32_t agent) {
    const auto it = g_fakeGmAction.agentItems.find(agent);
    return it == g_fakeGmAction.agentItems.end() ? 0 : it->second;
}
bool ItemCliIsUsable(uint32_t item) { return Item(item).usable; }
uint32_t ItemCliIsEquippable(uint32_t item) { return Item(item).equipMask; }
uint32_t ItemCliGetFormula(uint32_t item) { return Item(item).formula; }
uint32_t ItemCliGetModifier606(uint32_t item) { return Item(item).kitModifier; }
// The item operations' moves and equips, which the view's drops reach: logged, nothing equipped.
bool ItemCliMoveStack(uint32_t item, int32_t bag, uint32_t slot) {
    CallLogAdd(Call("MoveStack", {item, (uint32_t)bag, slot}));
    return true;
}
void CharCliSendMessage2f(uint32_t item) { CallLogAdd(Call("Equip", {item})); }
void CharCliSendMessage31(uint32_t agent, uint32_t item) { CallLogAdd(Call("EquipHero", {agent, item})); }
void CharCliSendMessage4f(uint32_t slot, uint32_t bag, uint32_t at) { CallLogAdd(Call("Unequip", {slot, bag, at})); }
void CharCliSendMessage50(uint32_t agent, uint32_t slot, uint32_t bag, uint32_t at) {
    CallLogAdd(Call("UnequipHero", {agent, slot, bag, at}));
}
// Ids start at 0x100, so slot 0 still has an id that is not zero: slot 2 gives 0x102, which is 258
// in the log. A negative slot gives 0, for no bag.
uint32_t ItemCliInventoryGetBagId(int32_t bagSlot) { return bagSlot < 0 ? 0 : 0x100 + (uint32_t)bagSlot; }
// Looks the item up itself because an unknown one must answer with the "no bag slot" constant and
// a count of zero, whatever the struct's defaults are.
void ItemCliGetBagItems(uint32_t item, uint32_t* bagSlot, uint32_t* itemCount) {
    auto found = g_fakeGmAction.items.find(item);
    *bagSlot = found == g_fakeGmAction.items.end() ? ITEM_CLI_BAG_SLOT_NONE : found->second.bagKind;
    *itemCount = found == g_fakeGmAction.items.end() ? 0 : found->second.bagCount;
}
// An unknown bag leaves the caller's list as it was, and a known one replaces it whole. A caller
// that reuses a list has to clear it first.
void ItemCliInventoryGetBagContents(uint32_t bagSlot, std::vector<uint32_t>* ids) {
    auto found = g_fakeGmAction.bags.find(bagSlot);
    if (found != g_fakeGmAction.bags.end()) *ids = found->second;
}
// Counts the entries of the bag's list, zeros among them, so empty slots have to be listed: {5, 0,
// 0} is a bag of three slots.
uint32_t ItemCliInventoryGetBagSlotCount(uint32_t bagSlot) {
    auto found = g_fakeGmAction.bags.find(bagSlot);
    return found == g_fakeGmAction.bags.end() ? 0 : (uint32_t)found->second.size();
}
void ItemCliEquipBag(uint32_t item, uint32_t bagSlot) { CallLogAdd(Call("EquipBag", {item, bagSlot})); }
void ItemCliUseItem(uint32_t item) { CallLogAdd(Call("UseItem", {item})); }
void AccountCliTemplateLoad(uint32_t type) { CallLogAdd(Call("TemplateScan", {type})); }
uint32_t ItemCliGetModifier603(uint32_t item) { return Item(item).modifier603; }
// The component alone decides; the item to be upgraded is ignored.
bool ItemCliCanUpgrade(uint32_t, uint32_t component) { return Item(component).upgrades; }
void ItemCliApplyItem(uint32_t applied, uint32_t target) { CallLogAdd(Call("ApplyItem", {applied, target})); }
void ItemCliApplyItemToInventory(uint32_t tool, uint32_t inventory, uint32_t target) {
    CallLogAdd(Call("SalvageStart", {tool, inventory, target}));
}
uint32_t ItemCliGetItemBagOwner(uint32_t item) {
    auto found = g_fakeGmAction.items.find(item);
    return found == g_fakeGmAction.items.end() ? 0 : found->second.bagOwner;
}
// The same number goes out through the pointer and as the result, so the pointer must be valid
// even if the caller wants only the result.
uint32_t ItemCliGetComponents(uint32_t item, uint32_t* value) {
    auto found = g_fakeGmAction.items.find(item);
    *value = found == g_fakeGmAction.items.end() ? 0 : found->second.components;
    return *value;
}
uint32_t ItemCliGetTypeEquipSlot(uint32_t type) {
    auto found = g_fakeGmAction.typeSlots.find(type);
    return found == g_fakeGmAction.typeSlots.end() ? ITEM_CLI_EQUIP_SLOT_NONE : found->second;
}
// Builds its line by hand because the number of dyes varies: item 9 with dyes 3 and 5 gives
// "Dye(9,3,5)". With a count of zero the dyes are not read.
void ItemCliMixDyes(uint32_t item, uint32_t count, const uint32_t* dyes) {
    std::string call = "Dye(" + std::to_string(item);
    for (uint32_t i = 0; i < count; ++i) call += "," + std::to_string(dyes[i]);
    CallLogAdd(call + ")");
}
uint32_t CharCliGetVisibilityFlags() { return g_fakeGmAction.visibility; }
// Does not touch the visibility knob, so CharCliGetVisibilityFlags goes on giving the old flags
// until the test sets new ones.
void CharCliSetVisibilityFlags(uint32_t value, uint32_t mask) { CallLogAdd(Call("SetVisibility", {value, mask})); }
uint32_t ItemCliInventoryGetBagItemId(uint32_t bagSlot) {
    auto found = g_fakeGmAction.bagItems.find(bagSlot);
    return found == g_fakeGmAction.bagItems.end() ? 0 : found->second;
}
void ItemCliSendBagSlotValue(int32_t from, int32_t to) { CallLogAdd(Call("MoveBag", {(uint32_t)from, (uint32_t)to})); }
void ItemCliDestroyItem(uint32_t item) { CallLogAdd(Call("DestroyItem", {item})); }
// Reports success, but no new stack appears in the knobs and the old quantity stays.
bool ItemCliSplitStack(uint32_t item, uint32_t quantity, int32_t bag, uint32_t slot) {
    CallLogAdd(Call("SplitStack", {item, quantity, (uint32_t)bag, slot}));
    return true;
}
void ItemCliUnequipBag(uint32_t item, uint32_t bag, uint32_t slot) { CallLogAdd(Call("UnequipBag", {item, bag, slot})); }
void ItemCliSendRequest78() { CallLogAdd("Salvage78"); }
void ItemCliSendRequest7a() { CallLogAdd("Salvage7a"); }
void ItemCliSendRequest79() { CallLogAdd("Salvage79"); }
void ItemCliSendSalvageChoice(uint32_t choice) { CallLogAdd(Call("SalvageChoice", {choice})); }
uint32_t ItemCliGetModifier592(uint32_t item) { return Item(item).element; }
uint32_t ItemCliGetStorageBagCount() { return g_fakeGmAction.storageBags; }
// Total and remaining come from two separate maps and neither is worked out from the other. A
// feature listed only here has a total but nothing remaining.
uint32_t AcctCliFeatureGetTotal(uint32_t feature) {
    auto found = g_fakeGmAction.features.find(feature);
    return found == g_fakeGmAction.features.end() ? 0 : found->second;
}
uint32_t AcctCliFeatureGetRemaining(uint32_t feature) {
    auto found = g_fakeGmAction.featuresLeft.find(feature);
    return found == g_fakeGmAction.featuresLeft.end() ? 0 : found->second;
}
// Logged "ChangeAppearance(0x...)" with the packed appearance in hex.
void CharCliChangeAppearance(uint32_t appearance) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%x", appearance);
    CallLogAdd(std::string("ChangeAppearance(") + hex + ")");
}
uint32_t CharCliNamedRowGetValue(uint32_t row) {
    auto found = g_fakeGmAction.namedRows.find(row);
    return found == g_fakeGmAction.namedRows.end() ? 0 : found->second;
}
// The gold amounts exist only in the log line; no balance is kept here.
void ItemCliMoveGold(uint32_t carried, uint32_t stored) { CallLogAdd(Call("MoveGold", {carried, stored})); }
void ItemCliAcceptAll(uint32_t bagSlot) { CallLogAdd(Call("AcceptAll", {bagSlot})); }
void ItemCliSendRequest81() { CallLogAdd("UpgradeCancel"); }
void ItemCliSendRequest82() { CallLogAdd("UpgradeConfirm"); }

// The engine knows the agents the views show.
uint32_t AgentIsValid(uint32_t agent) { return AvValidate(agent); }

// --- Items in trades and transactions ---------------------------------------------------------

uint32_t ItemCliGetItemBagSlot(uint32_t item) { return Item(item).bagSlot; }
// Valid slots run from 0 up to, but not including, the "none" constant. The cast keeps the
// comparison signed.
bool ItemCliIsBagIndexValid(int32_t bagSlot) { return bagSlot >= 0 && bagSlot < (int32_t)ITEM_CLI_BAG_SLOT_NONE; }
bool ItemCliIsCustomized(uint32_t item) { return Item(item).customized; }
uint32_t ItemCliGetEquipSetMask(uint32_t item) { return Item(item).equipSets; }

// Each offered item is written as id, "x" and quantity, with 0 when there are no quantities; a
// received item loses the "x" part instead. Byte 1, 100 given, item 7 twice, 0 received and item 9
// without quantities give "Transact(1,100,7x2,0,9)". The result is the knob's, whatever was
// offered.
uint32_t CharCliSendItemOffer(uint32_t byteValue, uint32_t giveValue, uint32_t itemCount, const uint32_t* items,
                              const uint32_t* quantities, uint32_t recvValue, uint32_t recvCount,
                              const uint32_t* recvItems, const uint32_t* recvQuantities) {
    std::string line = "Transact(" + std::to_string(byteValue) + "," + std::to_string(giveValue);
    for (uint32_t i = 0; i < itemCount; ++i)
        line += "," + std::to_string(items[i]) + "x" + std::to_string(quantities ? quantities[i] : 0);
    line += "," + std::to_string(recvValue);
    for (uint32_t i = 0; i < recvCount; ++i)
        line += "," + std::to_string(recvItems[i]) + (recvQuantities ? "x" + std::to_string(recvQuantities[i]) : "");
    CallLogAdd(line + ")");
    return g_fakeGmAction.transactResult;
}

// --- The trade client -------------------------------------------------------------------------

namespace {

// All trade requests pass through here. While the trade is busy a request returns 0 and leaves no
// line.
uint32_t TradeSend(std::initializer_list<uint32_t> args) {
    FakeGmTradeKnobs& trade = g_fakeGmAction.trade;
    if (trade.busy) return 0;
    CallLogAdd(Call("TradeSend", args));
    // A request that goes through makes the trade busy, and nothing here ends that: the test must
    // clear the knob before the next one. If the sent knob is 0, the line is logged but the trade
    // stays free.
    if (trade.sent) trade.busy = 1;
    return trade.sent;
}

// Each side's rows stay valid until that side is read again.
void Offer(std::vector<TradeCliPair>& rows, const std::vector<std::pair<uint32_t, uint32_t>>& pairs, uint32_t gold,
           uint32_t* amount, uint32_t* count, const TradeCliPair** out) {
    // The rows are rebuilt from the knobs at each read, so a change by the test shows at the next
    // call. A side without items gives a count of zero and a null pointer, with its gold still
    // reported.
    rows.clear();
    for (const auto& [item, quantity] : pairs) rows.push_back({item, quantity});
    *amount = gold;
    *count = (uint32_t)rows.size();
    *out = rows.empty() ? nullptr : rows.data();
}

}  // namespace

// Sends a request like the others, so asking can itself make the trade busy. The first number in
// the line is the request's code: offering 3 of item 7 gives "TradeSend(2,7,3)".
uint32_t TradeCliCanTrade() { return TradeSend({0x1}); }
uint32_t TradeCliOfferItem(uint32_t itemId, uint32_t quantity) { return TradeSend({0x2, itemId, quantity}); }
uint32_t TradeCliSetAmount(uint32_t amount) { return TradeSend({0x3, amount}); }
uint32_t TradeCliAccept() { return TradeSend({0x4}); }
uint32_t TradeCliRemoveItem(uint32_t itemId) { return TradeSend({0x5, itemId}); }
uint32_t TradeCliWithdraw() { return TradeSend({0x6}); }
uint32_t TradeCliSubmit() { return TradeSend({0x7}); }
uint32_t TradeCliIsBusy() { return g_fakeGmAction.trade.busy; }
void TradeCliGetOwnOffer(uint32_t* amount, uint32_t* count, const TradeCliPair** pairs) {
    // Each side has a vector of its own, so reading the partner's offer leaves the rows handed out
    // here intact.
    static std::vector<TradeCliPair> s_own;
    Offer(s_own, g_fakeGmAction.trade.own, g_fakeGmAction.trade.ownGold, amount, count, pairs);
}
void TradeCliGetPartnerOffer(uint32_t* amount, uint32_t* count, const TradeCliPair** pairs) {
    static std::vector<TradeCliPair> s_partner;
    Offer(s_partner, g_fakeGmAction.trade.partner, g_fakeGmAction.trade.partnerGold, amount, count, pairs);
}
// Null and an empty name both give "TradePartner()". Each unit is cut to one char, so the line
// matches the name only for ASCII text. A busy trade does not hold this call back.
void TradeCliSetPartnerName(const char16_t* name) {
    std::string line = "TradePartner(";
    for (; name && *name; ++name) line += (char)*name;
    CallLogAdd(line + ")");
}

// The vendor pages' reads of the character and item clients, and their requests.
#include "Game/Ui/Game/Vendor/VnReads.h"

#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/CharData.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Chat/Chat.h"
#include "Game/Comm/CommCli.h"
#include "Game/Composite/Composite.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Item/ItemName.h"
#include "Game/Const/ConstItem.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Ui.h"

namespace {

// The doll's message that shows a composite (p1 -> the handle); the game view's doll takes it.
constexpr uint32_t DOLL_MSG_SET_COMPOSITE = 89;

// ReadMaterialElement compares an item's type with this before it asks for the element, so an item
// of another type gives no element.
constexpr uint32_t ITEM_TYPE_MATERIAL = 11;
constexpr uint32_t ITEM_FLAG_4 = 0x4;
// The sheet is 128 by 128 with icons of 16 by 16, so it has 8 x 8 = 64 places, enough for the 41
// element icons.
constexpr uint32_t ICONS_ART = 143027, ICONS_ART_SIDE = 128, ICON_SIDE = 16;
constexpr uint32_t ICONS_FORMAT = 0, ICONS_TEX_OP = 7, ICONS_LAYERS = 26;
constexpr uint32_t SKILL_POINT_ART = 329774, SKILL_POINT_LAYER = 0x180, SKILL_POINT_MATERIAL_FLAGS = 0x20003E0;
// Given for an item that is not known in detail. Neither is 0, so a caller has to compare with
// these values to find that there is none.
constexpr uint32_t ITEM_COMPONENTS_NONE = 14, ITEM_PROFESSION_NONE_READ = 11;
constexpr uint32_t COMM_TYPE_VENDOR = 10;
constexpr uint32_t BADGE_DISCOUNT = 0x4;
constexpr uint32_t MISSION_FLAG_PVP = 0x40000, MISSION_KIND_PVP = 4;
// By bag slot.
constexpr uint32_t BAG_FLAGS[] = {61, 62, 63, 64, 79};

}  // namespace

namespace IVnReads {

uint32_t ReadUnlockPoints() { return CharCliStatGet(VN_STAT_UNLOCK_POINTS); }

uint32_t ReadStat(uint32_t stat) { return CharCliStatGet(stat); }

// The local player's badge bits are read anew on each call. The second argument is the masked bit
// itself, 0 or 4, so it counts as zero or non-zero: badge bits 0x6 give 4, badge bits 0x2 give 0.
uint32_t ReadSkillPrice(uint32_t index) {
    const uint32_t badge = CharCliPlayerGetBadge(MissionCliGetPlayerId());
    return CharDataGetSkillPrice(index, badge & BADGE_DISCOUNT);
}

// Either sign is enough. The mission kind is asked only when the flag is clear.
bool ReadPvpContext() {
    return (MissionCliGetMissionFlags() & MISSION_FLAG_PVP) || MissionCliGetMissionKind() == MISSION_KIND_PVP;
}

bool ReadSkillKnown(uint32_t skillId) { return CharCliSkillIsKnown(skillId) != 0; }

// Without a controlled agent the answer is 0 and the profession is not looked up, so the lookup
// below never gets agent 0.
uint32_t ReadSecondaryProfession() {
    const uint32_t agent = CharCliAgentGetControlled();
    return agent ? CharCliAgentGetSecondaryProfession(agent) : 0;
}

const char16_t* ReadGoldText(uint32_t amount) { return ItemCliFormatValue(amount, true); }

uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }

uint32_t ReadPrimaryProfession() {
    const uint32_t agent = CharCliAgentGetControlled();
    return agent ? CharCliAgentGetPrimaryProfession(agent) : 0;
}

// On false the element is left as it was, so the caller must test the result before using it. An
// unknown item and an item of another type both end here.
bool ReadMaterialElement(uint32_t itemId, uint32_t* element) {
    const ItemCliData* data = ItemCliGetData(itemId);
    if (!data || data->type != ITEM_TYPE_MATERIAL) return false;
    *element = ItemCliGetModifier592(itemId);
    return true;
}

uint32_t ReadQuantity(uint32_t itemId) { return ItemCliGetQuantity(itemId); }

// An item the client has no data for reads as not flagged, which a caller cannot tell from a known
// item with the bit clear.
bool ReadFlagged4(uint32_t itemId) {
    const ItemCliData* data = ItemCliGetData(itemId);
    return data && (data->flags & ITEM_FLAG_4);
}

// The array must have room for max ids. The owner is asked for only once an own inventory is known
// to exist, and count starts at 0 so that an inventory that adds nothing reads as empty.
uint32_t ReadCarriedItems(uint32_t max, uint32_t* ids) {
    if (!ItemCliHasOwnInventory()) return 0;
    uint32_t count = 0;
    ItemCliInventoryGetItems(ItemCliGetInventoryOwner(), max, ids, &count);
    return count;
}

// Both results start as null, so a name or description that the client does not fill in comes out
// as null and not as a leftover pointer. The description pointer is written in every case and must
// not be null.
const char16_t* ReadItemName(uint32_t itemId, uint32_t nameFlags, uint32_t count, const char16_t** description) {
    const char16_t* name = nullptr;
    *description = nullptr;
    ItemCliGetNameNoExtra(itemId, nameFlags, count, &name, description);
    return name;
}

uint32_t ReadEquipSets(uint32_t itemId) { return ItemCliGetEquipSetMask(itemId); }

bool ReadItemKnown(uint32_t itemId) { return ItemCliValidate(itemId); }

// 0 stands both for an unknown item and for one without value. The sell page relies on this: it
// offers no sale for a value of 0, so an item that has vanished cannot be sold either.
uint32_t ReadItemValue(uint32_t itemId) {
    const ItemCliData* data = ItemCliGetData(itemId);
    return data ? data->value : 0;
}

uint32_t ReadItemDataFlags(uint32_t itemId) {
    const ItemCliData* data = ItemCliGetData(itemId);
    return data ? data->flags : 0;
}

uint32_t ReadGold() { return ItemCliHasOwnInventory() ? ItemCliGetGold() : 0; }

const char16_t* ReadItemPlainName(uint32_t itemId, uint32_t nameFlags) {
    return ItemCliGetName({itemId, nameFlags, 0});
}

uint32_t ReadItemType(uint32_t itemId) {
    const ItemCliData* data = ItemCliGetData(itemId);
    return data ? data->type : 0;
}

bool ReadCustomized(uint32_t itemId) { return ItemCliIsCustomized(itemId); }

// One piece, not yet bound to anyone, and without the state flag that forbids binding it.
bool ReadCanCustomize(uint32_t itemId) { return ItemCliIsPlainSingle(itemId); }

// The none value is the upper bound of the real slots, so it and anything above it count as not
// equipped.
bool ReadEquipped(uint32_t itemId) { return ItemCliGetEquipSlot(itemId) < ITEM_CLI_EQUIP_SLOT_NONE; }

uint32_t ReadItemProfession(uint32_t itemId) {
    return ItemCliIsDetailed(itemId) ? ItemCliGetProfession(itemId) : ITEM_PROFESSION_NONE_READ;
}

// The client call also wants a place for a second result. The local only serves that and is
// dropped; the return value is the answer.
uint32_t ReadItemComponents(uint32_t itemId) {
    uint32_t value = 0;
    return ItemCliIsDetailed(itemId) ? ItemCliGetComponents(itemId, &value) : ITEM_COMPONENTS_NONE;
}

uint32_t ReadFormula(uint32_t itemId, uint32_t* quantity) {
    // The crafter's offer names the items: one the item client does not hold has no formula.
    const bool known = ItemCliValidate(itemId);
    *quantity = known ? ItemCliGetFormulaParam(itemId) : 0;
    // The item is checked once and both results follow that check, so an unknown item gives
    // ITEM_FORMULAS together with quantity 0. The quantity is written in both cases.
    return known ? ItemCliGetFormula(itemId) : ITEM_FORMULAS;
}

// The range check comes first, so an element number of ITEM_ELEMENTS or more gives null and never
// reaches the client.
const char16_t* ReadElementName(uint32_t element) {
    return element < ITEM_ELEMENTS ? ItemCliGetElementName(element) : nullptr;
}

HFrameImageList CreateElementIcons() {
    return FrameImageListCreate(ICONS_FORMAT, ICONS_TEX_OP, ICONS_LAYERS, {ICON_SIDE, ICON_SIDE},
                                {ICONS_ART_SIDE, ICONS_ART_SIDE}, UiArtPath(ICONS_ART).path, ITEM_ELEMENTS);
}

HGrMaterial CreateSkillPointMaterial() {
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(SKILL_POINT_ART).path, 0);
    if (!texture) return nullptr;
    // The material is made from arrays of texture, operation and layer. With a count of 1, the
    // address of a single local serves as each array.
    const uint32_t op = ICONS_TEX_OP, layer = SKILL_POINT_LAYER;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, SKILL_POINT_MATERIAL_FLAGS, 0);
    // The texture handle is closed whether or not the material was made, so a failed creation
    // leaves nothing open. It has to stay open until GrMaterialCreate has returned.
    HandleClose(HandleOf(texture));
    return material;
}

// The two client calls answer with a number, turned here into found or not found. The key pointer
// goes to whichever call is chosen.
bool ReadDefinitionKey(uint32_t itemId, bool lootDef, uint32_t* key) {
    return (lootDef ? ItemCliGetKindValueAlt(itemId, key) : ItemCliGetKindValue(itemId, key)) != 0;
}

uint32_t ReadUpgradeType(uint32_t itemId) {
    return ItemCliIsDetailed(itemId) ? ItemCliGetModifier603(itemId) : ITEM_NAME_TYPES;
}

uint32_t ReadInventoryOwner() { return ItemCliHasOwnInventory() ? ItemCliGetInventoryOwner() : 0; }

// The owner is looked up only when there is an own inventory. The state is a second result that
// the call needs a place for, and it is not handed on.
uint32_t ReadEquippedItem(uint32_t slot) {
    if (!ItemCliHasOwnInventory()) return 0;
    uint32_t state = 0;
    return ItemCliInventoryGetEquipped(ItemCliGetInventoryOwner(), slot, &state);
}

// The slot is checked before the bag is read. The ids are then packed together: contents 7, 0, 9
// with max 2 give 7, 9 and a count of 2. A position in the result is therefore not a position in
// the bag, and ids beyond max are dropped.
uint32_t ReadBagContents(uint32_t bagSlot, uint32_t max, uint32_t* ids) {
    if (!ItemCliHasOwnInventory() || !ItemCliIsBagIndexValid((int32_t)bagSlot)) return 0;
    std::vector<uint32_t> contents;
    ItemCliInventoryGetBagContents(bagSlot, &contents);
    uint32_t count = 0;
    for (uint32_t id : contents)
        if (id && count < max) ids[count++] = id;
    return count;
}

uint32_t ReadBagItem(uint32_t bagSlot) {
    return ItemCliHasOwnInventory() && ItemCliIsBagIndexValid((int32_t)bagSlot) ? ItemCliInventoryGetBagItemId(bagSlot)
                                                                                : 0;
}

// Bag slots 0 to 4 come back unchanged and all other answers of the client fold into one value: 3
// stays 3, while 5 becomes VN_BAG_EQUIPPED, 21.
uint32_t ReadItemBag(uint32_t itemId) {
    const uint32_t bag = ItemCliGetItemBagSlot(itemId);
    return bag < VN_BAG_SLOTS ? bag : VN_BAG_EQUIPPED;
}

// The bound is tested before the table is indexed. The flags are not consecutive, slot 3 having 64
// and slot 4 having 79, so they cannot be computed from the slot. A slot outside the table reads
// as not shown.
bool ReadBagShown(uint32_t bagSlot) { return bagSlot < VN_BAG_SLOTS && PrGetFlag(BAG_FLAGS[bagSlot]); }

// Uses the same table as ReadBagShown, so each slot reads back the flag written for it. A slot
// outside the table is ignored without a sign to the caller.
void WriteBagShown(uint32_t bagSlot, bool shown) {
    if (bagSlot < VN_BAG_SLOTS) PrSetFlag(BAG_FLAGS[bagSlot], shown);
}

void SendDialogChoice(uint32_t id) { CharCliSendDialogChoice(id); }

void SendQuoteRequest(uint32_t service, uint32_t priceList, uint32_t giveCount, const uint32_t* give,
                      uint32_t wantCount, const uint32_t* want) {
    CharCliSendMessage4c(service, priceList, 0, giveCount, give, 0, wantCount, want);
}

void SendQuoteCancel(uint32_t service) { CharCliSendMessage4b(service); }

// The quantities stand last here so that they can default to null, while the client call takes
// each list right after its ids. Keep the two orders apart when changing either: all the lists
// have the same pointer type, so the compiler would not notice a swap.
void SendTransaction(uint32_t service, uint32_t giveGold, uint32_t giveCount, const uint32_t* give, uint32_t recvGold,
                     uint32_t recvCount, const uint32_t* recv, const uint32_t* giveQuantities,
                     const uint32_t* recvQuantities) {
    CharCliSendItemOffer(service, giveGold, giveCount, give, giveQuantities, recvGold, recvCount, recv, recvQuantities);
}

void PlaySound(uint32_t archiveFileId) { UiPlaySound(UiArtPath(archiveFileId).path, false); }

uint32_t ReadOwnGuildId() { return GuildCliGetOwnGuildId(); }

const char16_t* ReadGuildName(uint32_t guildId) { return GuildCliGetGuildName(guildId); }

void SendRegisterGuild(uint32_t fee, const char16_t* name, const char16_t* tag) {
    CharCliSendMessage36(fee, name, tag);
}

void SendBuyGuildService(uint32_t service, uint32_t cost) { CharCliSendMessage34(service, cost, 0, nullptr); }

void ShowChatLine(const char16_t* codedText) { CommCliShowCodedMessage(COMM_TYPE_VENDOR, codedText); }

uint32_t ReadFactionLeaning() { return CharCliGetFactionLeaning(); }

// The result points to one static buffer that the next call overwrites, so a caller that needs the
// name for longer has to copy it.
const char16_t* ReadPlayerName() {
    // The name as the player types it: a suffix in "(" or "[" and blanks around it go.
    static char16_t s_name[VN_PLAYER_NAME_CHARS];
    const char16_t* name = CharCliPlayerGetName(MissionCliGetPlayerId());
    // A missing name is replaced by an empty string, so the copy has a real source and the caller
    // never gets null.
    ChatCopyName(s_name, name ? name : u"", VN_PLAYER_NAME_CHARS);
    return s_name;
}

void ReadAllianceFaction(uint32_t* faction, uint32_t* points) { GuildCliGetAllianceFaction(faction, points); }

const char16_t* ReadAllianceLeaderName() {
    const uint32_t leader = GuildCliGetAllianceLeader();
    return leader ? GuildCliGetGuildName(leader) : nullptr;
}

void SendDonateFaction(uint32_t faction, uint32_t amount) { CharCliSendMessage35(0, faction, amount); }

// The record, its name pointer and the first character are tested in that order, each making the
// next one readable. A result that is not null is therefore never an empty string.
const char16_t* ReadAccountName() {
    const CharCliAccountName* record = CharCliGetAccountNameRecord();
    return record && record->name && record->name[0] ? record->name : nullptr;
}

// Past the end nothing is written to status or name. The array size in the parameter is not
// enforced by the language, so the caller must really provide VN_PLAYER_NAME_CHARS characters.
bool ReadCharacterAt(uint32_t index, uint32_t* status, char16_t name[VN_PLAYER_NAME_CHARS]) {
    NetCharacterEntry entry;
    if (!NetGameClientGetCharacterAt(index, &entry)) return false;
    *status = entry.deleteMark;
    StrCopy(name, entry.name, VN_PLAYER_NAME_CHARS);
    return true;
}

uint32_t ReadOwnCapeFlags() {
    const uint32_t* cape = GuildCliGetGuildCape(GuildCliGetOwnGuildId());
    return cape ? cape[6] : 0;
}

const uint32_t* ReadOwnCape() { return GuildCliGetGuildCape(GuildCliGetOwnGuildId()); }

uint32_t ReadGuildRank() { return GuildCliGetPlayerValue(); }

void SendBuyTabard(uint32_t price, const uint32_t tabard[7]) { CharCliSendMessage38(price, tabard); }

uint32_t ReadUnlockPrice(uint32_t itemId) { return ItemCliGetModifier614(itemId); }

// Reads the same modifier as ReadUpgradeType but without the check for a detailed item, and the
// two differ in their answer for none: 0 here, ITEM_NAME_TYPES there. They cannot replace each
// other.
uint32_t ReadUpgradeTarget(uint32_t itemId) { return ItemCliGetModifier603(itemId); }

bool ShowCreatureModel(uint32_t doll, uint32_t skeletonFile, uint32_t geometryFile) {
    const float position[3] = {};
    HComposite composite = CpsCreateMonster(skeletonFile, geometryFile, position, nullptr, nullptr);
    // When the figure cannot be made the doll gets no message, and there is no handle to close.
    if (!composite) return false;
    FrameSendMsg(doll, DOLL_MSG_SET_COMPOSITE, &composite, nullptr);
    // The doll takes its own reference while it handles the message, so this one is given up only
    // afterwards. Without the close each shown creature would leave a reference behind.
    HandleClose(HandleOf(composite));
    return true;
}

void SendSetAccountName(const char16_t* name) { CharCliSendMessage4e(0, name); }

}  // namespace IVnReads

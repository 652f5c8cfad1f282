// Inside the item client: the context of slot 16 and the records its parts share. Only the
// item client reads this header; the rest of the program uses ItemCli.h. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Game/Account/AcctTemplate.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Item/ItemName.h"
#include "Game/Item/ItemTimer.h"

struct ItemCliInventory;
struct ItemCliBag;

constexpr uint32_t ITEM_BAG_SLOTS = 21;
constexpr uint32_t ITEM_BAG_SLOT_NONE = 21;
constexpr uint32_t ITEM_BAG_SLOT_BASIC_FIRST = 0;
constexpr uint32_t ITEM_BAG_SLOT_BASIC_LAST = 4;
constexpr uint32_t ITEM_BAG_SLOT_SINGLE = 5;
constexpr uint32_t ITEM_BAG_SLOT_AUX = 6;
constexpr uint32_t ITEM_EQUIP_SLOTS = 9;
constexpr uint32_t ITEM_PLAYER_EQUIP_SETS = 4;
constexpr uint32_t ITEM_EQUIP_SET_MASK = 0xF;
constexpr uint32_t ITEM_TYPE_BAG = 3;
constexpr uint32_t ITEM_TYPE_BOOK = 43;
constexpr uint32_t ITEM_MARKET_LISTS = 6;
constexpr uint32_t ITEM_PROFESSION_NONE = 11;
constexpr uint32_t ITEM_FLAG_TWO_HANDED = 0x200000;
constexpr uint32_t ITEM_FLAG_INTERNAL_ASSIGNED = 0x1;
constexpr uint32_t ITEM_FLAG_INTERNAL_DETAILS = 0x2;
constexpr uint32_t ITEM_FLAG_INTERNAL_INVENTORY = 0x4;
constexpr uint32_t TV_AGENTDEF_ITEM = 4;
// Pages a book index of message 0x138 may name; the book table has this many rows.
constexpr uint32_t ITEM_BOOK_LIMIT = 33;

enum ItemBagType : uint32_t {
    ITEM_BAG_TYPE_NONE = 0,
    ITEM_BAG_TYPE_BASIC = 1,
    ITEM_BAG_TYPE_EQUIP = 2,
    ITEM_BAG_TYPE_AUX = 3,
    ITEM_BAG_TYPE_STORAGE = 4,
    ITEM_BAG_TYPE_SINGLE = 5,
    ITEM_BAG_TYPE_FRESH = 7,
    ITEM_BAG_TYPES
};

struct ItemCliItem {
    uint32_t id = 0;
    uint32_t agent = 0;               // its view's agent while it lies on the ground
    ItemCliBag* openedBag = nullptr;  // the bag it opens, for a bag item in use as a bag
    ItemCliBag* holdingBag = nullptr;
    std::vector<uint32_t> codes;   // ends with ITEM_CODE_TERMINATOR once detailed
    std::u16string customisedFor;  // empty: none
    bool hasCustomisedFor = false;
    ItemCliData data = {};
    std::u16string description;  // empty: none
    std::u16string nameCode;
    std::u16string name;
    std::u16string singleName;
    uint32_t internalFlags = 0;
    uint32_t nameValue = 0;
    uint32_t formula = ITEM_FORMULAS_NONE;
    uint32_t formulaParam = 0;
    uint32_t quantity = 0;
    uint32_t equipSetMask = 0;
    uint32_t profession = ITEM_PROFESSION_NONE;
    uint32_t slot = 0;

    bool IsDetailed() const { return internalFlags & ITEM_FLAG_INTERNAL_DETAILS; }
    bool IsInInventory() const { return internalFlags & ITEM_FLAG_INTERNAL_INVENTORY; }
    bool IsAssigned() const { return internalFlags & ITEM_FLAG_INTERNAL_ASSIGNED; }
    ItemCliInventory* GetInventory() const;
};

struct ItemCliBag {
    uint32_t type = ITEM_BAG_TYPE_FRESH;
    uint32_t bagSlot = ITEM_BAG_SLOT_NONE;
    uint32_t id = 0;
    ItemCliItem* bagItem = nullptr;
    uint32_t itemCount = 0;
    ItemCliInventory* owner = nullptr;
    std::vector<ItemCliItem*> slots;
    uint32_t tableIndex = 0;
};

struct ItemCliInventory {
    uint32_t id = 0;
    ItemCliBag* bags[ITEM_BAG_SLOTS] = {};
    ItemCliBag* bagEquip = nullptr;
    ItemCliItem* held = nullptr;
    uint32_t storageBagCount = 0;
    ItemCliItem* equipSets[ITEM_PLAYER_EQUIP_SETS][2] = {};
    uint32_t currentSet = 0;
    uint32_t other = 0;
    uint32_t gold = 0;
    uint32_t storageGold = 0;
    // The server's PvP equipment once asked for (ItemCliPvp.h); valid when it answered.
    struct EquipSpec {
        AccountTemplateDataEquip data = {};
        bool valid = false;
    };
    std::unique_ptr<EquipSpec> equipSpec;
};

// The loot assignment of one item: its expiry timer and the agent that may take it.
class ItemCliAssignTimer : public ItemTimer {
public:
    explicit ItemCliAssignTimer(uint32_t item) : m_item(item) {}
    ~ItemCliAssignTimer() override { ItemTimerRemoveAll(this); }
    void Fire(uint32_t eventId, uint32_t parameter) override;
    uint32_t m_item;
    uint32_t m_agent = 0;
};

struct ItemCliMarketEntry {
    uint32_t item;
    uint32_t a;
    uint32_t b;
    uint32_t time;
};

struct ItemCliMarketList {
    bool exists = false;
    std::vector<ItemCliMarketEntry> entries;
    uint32_t value = 0;
};

struct ItemCliBookPage {
    std::u16string text[4];
};

struct ItemCliContext {
    std::unordered_map<uint32_t, ItemCliAssignTimer*> assignments;  // by item id
    std::vector<ItemCliBag*> bagTable;                              // null: a free entry
    std::vector<uint32_t> freeBagIndexes;
    std::vector<std::vector<ItemCliBookPage>> books;  // by book index
    // The file table: every file requested in this context, its done flag, and the items
    // waiting for the completion notice.
    std::unordered_map<uint32_t, uint32_t> files;
    std::vector<uint32_t> compositeScratch;
    std::vector<uint32_t> pendingItems;
    bool listenerRegistered = false;
    bool fileNotify = false;
    // The item table, keyed by the server's 32-bit ids: no id grows anything.
    std::unordered_map<uint32_t, ItemCliItem*> items;
    std::unordered_map<uint32_t, ItemCliInventory*> inventories;
    ItemCliInventory* own = nullptr;
    std::vector<ItemCliMarketEntry> marketPending;
    ItemCliMarketList market[ITEM_MARKET_LISTS];
    CItemName* names = nullptr;
};

// The current context's record (slot 16); fatal when the slot is empty.
ItemCliContext* ItemCliGetContext();

// Logs a server message the mirrored state cannot take (the operation and its values) and
// answers false, so the handler refuses it and the connection closes.
bool ItemCliRefuse(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Posts a UI notification whose payload is `count` words.
void ItemCliPost(uint32_t code, uint32_t count = 0, const uint32_t* words = nullptr);
inline void ItemCliPost(uint32_t code, std::initializer_list<uint32_t> words) {
    ItemCliPost(code, (uint32_t)words.size(), words.begin());
}

// --- Items (ItemCliItem.cpp)
ItemCliItem* ItemCliFind(ItemCliContext* context, uint32_t id);  // null when none
ItemCliItem* ItemCliGet(uint32_t id);                            // fatal ("item") when none
ItemCliItem* ItemCliGetDetailed(uint32_t id);                    // and fatal when not detailed
struct ItemCliRecord {
    uint32_t fileId;  // wire form: bit 31 asks for the file
    uint32_t type;
    uint32_t material;
    uint32_t color;
    uint32_t formulaPlus1;
    uint32_t formulaParam;
    uint32_t flags;
    uint32_t value;
};
struct ItemCliDetail {
    uint32_t kindValue;
    uint32_t quantity;
    const char16_t* name;
    uint32_t count;
    const uint32_t* codes;
};
ItemCliItem* ItemCliRecordUpdate(ItemCliContext* context, uint32_t id, const ItemCliRecord& record, bool* existed);
void ItemCliDetailUpdate(ItemCliContext* context, ItemCliItem* item, const ItemCliDetail& detail);
void ItemCliItemFree(ItemCliContext* context, ItemCliItem* item);
void ItemCliRebuildNames(ItemCliContext* context, ItemCliItem* item);
void ItemCliChanged(ItemCliItem* item);
uint32_t ItemCliModifier(const ItemCliItem* item, uint32_t id, bool value18, uint32_t fallback, bool* found = nullptr);

// --- Bags and inventories (ItemCliBag.cpp, ItemCliInv.cpp)
ItemCliInventory* ItemCliFindInventory(ItemCliContext* context, uint32_t id);
ItemCliBag* ItemCliFindBag(ItemCliContext* context, uint32_t bagId);
void ItemCliInventoryCreate(ItemCliContext* context, uint32_t id, uint32_t other);
void ItemCliInventoryDestroy(ItemCliContext* context, ItemCliInventory* inventory);
void ItemCliBagRelease(ItemCliContext* context, ItemCliBag* bag);
ItemCliBag* ItemCliBagCreate(ItemCliContext* context, uint32_t type, uint32_t bagSlot, uint32_t bagId,
                             uint32_t slotCount, ItemCliItem* bagItem);
// Whether the bag can be attached: not a second equipment bag, not an occupied bag slot.
bool ItemCliBagCanAttach(const ItemCliInventory* inventory, const ItemCliBag* bag);
void ItemCliBagAttach(ItemCliInventory* inventory, ItemCliBag* bag);
void ItemCliBagDetach(ItemCliInventory* inventory, ItemCliBag* bag);
void ItemCliBagPlace(ItemCliBag* bag, uint32_t slot, ItemCliItem* item);
void ItemCliBagRemove(ItemCliItem* item);
void ItemCliTakeOut(ItemCliItem* item);
void ItemCliLeaveEquipSets(ItemCliInventory* inventory, ItemCliItem* item);
void ItemCliEquipSetApply(ItemCliInventory* inventory, uint32_t set, ItemCliItem* first, ItemCliItem* second);
void ItemCliWeaponRefresh(ItemCliInventory* inventory, uint32_t slot);
uint32_t ItemCliEquippedState(const ItemCliInventory* inventory, const ItemCliItem* item, uint32_t slot);

// --- Files, books, market, assignment (ItemCliFiles.cpp, ItemCliMarket.cpp, ItemCliAssign.cpp)
void ItemCliFileRequest(ItemCliContext* context, uint32_t itemId, uint32_t count, const uint32_t* fileIds);
void ItemCliFileRequestComposite(ItemCliContext* context, uint32_t fileId);
void ItemCliFileClear(ItemCliContext* context);
void ItemCliBookSetPage(ItemCliContext* context, uint32_t book, uint32_t page, const char16_t* const text[4]);
void ItemCliMarketAdd(ItemCliContext* context, uint32_t item, uint32_t a, uint32_t b, uint32_t age);
void ItemCliMarketCommit(ItemCliContext* context, uint32_t list, uint32_t value);
void ItemCliMarketRemoveItem(ItemCliContext* context, uint32_t item);
void ItemCliMarketClear(ItemCliContext* context);
void ItemCliAssign(ItemCliContext* context, ItemCliItem* item, uint32_t agent, uint32_t ms);
void ItemCliUnassign(ItemCliContext* context, ItemCliItem* item);
void ItemCliAgentFactory(uint32_t agent, uint32_t itemId, uint32_t serverData, AgentNotifyFunc* notify,
                         void** userValue, float radii[3], uint32_t masks[3]);

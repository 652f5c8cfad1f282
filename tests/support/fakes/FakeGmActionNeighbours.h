// What acting in the world reads and drives below the UI, for the UI tests that build the game
// view (the core actions, the proximity list, the weapon bar and the view's interaction): the
// agent views' kinds and allegiances beside the camera modes' agent table
// (FakeGmCamModeNeighbours.h holds which agents exist, where they stand and their flags), the
// focus point, the item client's weapon sets, items and salvage reads as knobs. The requests
// sent to the game server are logged in order: "Attack(agent,announce)" (0x26),
// "Approach(agent)" (0x33), "Talk(agent,announce)" (0x39), "PickUp(agent,announce)" (0x3F),
// "Open(agent,announce)" (0x51), "WeaponSet(set)" (0x32), "AnnounceWeapons(agent,weapon,
// offhand)" (0x25), "ObserveAgent(agent)", "ObservePlayer(player)", "DropItem(item)",
// "DropGold(amount)", "Give(agent,thing)", "Salvage78", "Salvage7a", "Salvage79", "SalvageChoice(n)", "Dye(item,dye...)", "ApplyItem(applied,target)" (108),
// "SalvageStart(tool,inventory,target)" (119), "EquipBag(item,bag slot)", "UseItem(item)",
// "MoveItem(a,b,bag slot,position)", the template folder scans "TemplateScan(type)", the bag
// moves "MoveBag(from,to)" (116), "DestroyItem(item)" and "SetVisibility(value,mask)", the
// new purse and storage totals "MoveGold(carried,stored)" (124), "AcceptAll(bag slot)" and
// the upgrade answers "UpgradeCancel" (129) and "UpgradeConfirm" (130), and the stylist's
// "ChangeAppearance(0x...)".
// Bag indexes 0-20 are valid (ItemCliIsBagIndexValid).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct FakeGmActionAgent {
    uint32_t type = 219;       // AvGetType: 219 character, 512 gadget, 1024 item
    uint32_t allegiance = 1;   // AvCharGetAllegiance
    bool henchman = false;     // AvCharIsHenchman
    bool known = true;         // AvCharIsKnown
    uint32_t infoByte = 255;   // AvCharGetInfoByte
    uint32_t gadgetFlags = 0;  // AvGadgetGetFlags
};

struct FakeGmActionItem {
    uint32_t quantity = 1;  // ItemCliGetQuantity
    uint32_t formula = 0;   // ItemCliGetFormula
    uint32_t kitModifier = 0;  // ItemCliGetModifier606
    uint32_t equipMask = 0;    // ItemCliIsEquippable
    bool usable = true;        // ItemCliIsUsable
    uint32_t bagOwner = 0;     // ItemCliGetItemBagOwner (0: in no inventory)
    uint32_t components = 0;   // ItemCliGetComponents: a dye's colour ids, 4 bits each
    uint32_t bagKind = 21;     // ItemCliGetBagItems: the bag slot a bag item is in use as
    uint32_t bagCount = 0;     // and the items it holds
    uint32_t equipSlot = 9;    // ItemCliGetEquipSlot (FakeGmActionEquipped.cpp): 9 not worn
    uint32_t modifier603 = 46;  // ItemCliGetModifier603
    bool upgrades = false;      // ItemCliCanUpgrade(target, this item)
    uint32_t bagSlot = 0;       // ItemCliGetItemBagSlot (21: in no bag)
    bool customized = false;    // ItemCliIsCustomized
    uint32_t equipSets = 0;     // ItemCliGetEquipSetMask
    uint32_t element = 41;      // ItemCliGetModifier592: the material element (41 none)
};

// The trade client as knobs. Its requests are logged by their protocol message number with
// their arguments, "TradeSend(n,args...)", and leave it busy until the test answers (it
// broadcasts the answer and clears busy); "TradePartner(name)" names the partner, "" forgets.
struct FakeGmTradeKnobs {
    uint32_t busy = 0;     // TradeCliIsBusy; set by every request that was sent
    uint32_t sent = 1;     // what every request returns (0: nothing sent, the connection is gone)
    uint32_t ownGold = 0;  // TradeCliGetOwnOffer
    std::vector<std::pair<uint32_t, uint32_t>> own;
    uint32_t partnerGold = 0;  // TradeCliGetPartnerOffer
    std::vector<std::pair<uint32_t, uint32_t>> partner;
};

struct FakeGmActionKnobs {
    std::map<uint32_t, FakeGmActionAgent> agents;  // agents without a row are characters of allegiance 7
    std::map<uint32_t, FakeGmActionItem> items;
    float focusPoint[3] = {0.0f, 0.0f, 0.0f};  // AvGetFocusPoint
    uint32_t equipped = 0;  // ItemCliInventoryGetEquipped of the own slot 0 (FakeGmActionEquipped.cpp)
    // The own inventory's other equipment by slot, worn (state 1); slot 0 here beats `equipped`.
    std::map<uint32_t, uint32_t> wornSlots;
    uint32_t currentSet = 0;                    // ItemCliGetCurrentEquipSet
    uint32_t setItems[4][2] = {};               // ItemCliGetEquipSetItems
    std::map<uint32_t, uint32_t> agentItems;    // ItemCliGetAgentItemId: the item an item agent is (absent: 0)
    uint32_t highlight = 0;                     // AvSelectGetHighlight; the view's hover pick sets it
    bool observePlayers = false, observeAgents = false;  // GmApiCanObservePlayer / Agent
    uint32_t visibility = 0;                    // CharCliGetVisibilityFlags
    std::map<uint32_t, uint32_t> typeSlots;     // ItemCliGetTypeEquipSlot (absent: 9, none)
    // The own bags' items by position (ItemCliInventoryGetBagContents; their sizes are
    // ItemCliInventoryGetBagSlotCount), by bag slot.
    std::map<uint32_t, std::vector<uint32_t>> bags;
    std::map<uint32_t, uint32_t> bagItems;  // ItemCliInventoryGetBagItemId: the bag item in a bag slot
    FakeGmTradeKnobs trade;
    // CharCliSendItemOffer's answer; its calls are logged "Transact(service,give gold,items
    // given,quantities...,gold received,items received...)".
    uint32_t transactResult = 1;
    uint32_t storageBags = 1;                   // ItemCliGetStorageBagCount
    bool noOwnInventory = false;                // ItemCliHasOwnInventory (FakeGmActionEquipped.cpp)
    std::map<uint32_t, uint32_t> features;      // AcctCliFeatureGetTotal (absent: 0)
    std::map<uint32_t, uint32_t> featuresLeft;  // AcctCliFeatureGetRemaining (absent: 0)
    std::map<uint32_t, uint32_t> namedRows;     // CharCliNamedRowGetValue (absent: 0)
};
extern FakeGmActionKnobs g_fakeGmAction;

void FakeGmActionReset();

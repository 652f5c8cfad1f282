// The base of every composite model: the engine model, the item worn in each of the nine
// equipment slots, the linked models (weapons and held items) at four attach points, the
// costume rules that let a costume in one slot override the pieces shown in others, and the
// pending list through which every rebuild is deferred to CpsUpdatePending. Game thread
// only; the reference count is atomic.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/CpsLink.h"
#include "Game/Item/ItemData.h"

constexpr uint32_t ITEM_EQUIP_SLOTS = 9;
constexpr uint32_t CPS_SLOT_NONE = 9;  // a link that shows no slot
constexpr uint32_t CPS_ITEM_FLAG_COLOR = 0x20000000;    // the colour is a dye of its own
constexpr uint32_t CPS_ITEM_FLAG_COSTUME = 0x20000006;  // a piece a costume imposes
constexpr uint32_t CPS_PROFESSION_NONE = 11;            // no costume rules

class CIComposite : public CRefObj {
public:
    CIComposite();
    ~CIComposite() override;

    // Puts an item (0: none) in a slot with a dye (0: the item's own), following the costume
    // rules; the only way equipment changes.
    void SetSlotItem(uint32_t slot, uint32_t itemId, uint32_t dyeColor);
    const ItemCliData& GetSlotItemData(uint32_t slot) const;
    // The item's data changed: the slots wearing it take the new data (with their costume
    // overrides) and are refreshed.
    void RefreshSlotsOfItem(uint32_t itemId);
    // Link -1: links 0 and 1. Marks the link for rebuilding and queues the composite.
    void SetLinkSlot(int32_t link, uint32_t slot);
    // Moves the composite to the end of the pending list.
    void QueueUpdate();
    // The link model that shows the slot's item (`which` picks link 1 of a two-handed item),
    // not a new handle; null when none.
    HModel GetSlotLinkModel(uint32_t slot, uint32_t which) const;

    virtual uint32_t GetItemClassFlags(uint32_t slot);
    virtual void ApplyItem(uint32_t slot);
    virtual void RefreshItem(uint32_t slot);
    virtual void RemoveItem(uint32_t slot);
    // Rebuilds what is dirty; true when nothing is left pending.
    virtual bool Update();
    virtual bool AcceptLinkModel(HModel model);
    virtual uint32_t GetProfession();

    HModel m_model = nullptr;
    uint32_t m_linkInvalid = 0;  // bit n: link n is to be rebuilt
    HModel m_linkModels[CPS_LINKS] = {};
    uint8_t m_linkSlot[CPS_LINKS] = {CPS_SLOT_NONE, CPS_SLOT_NONE, CPS_SLOT_NONE, CPS_SLOT_NONE};
    ItemCliData m_slotItemData[ITEM_EQUIP_SLOTS] = {};
    uint32_t m_slotItemId[ITEM_EQUIP_SLOTS] = {};
    uint32_t m_costumeOverride[ITEM_EQUIP_SLOTS] = {};

private:
    // The links the slot's item type occupies (CPS_LINK_NONE when unused).
    void GetSlotLink(uint32_t slot, uint32_t* first, uint32_t* second) const;
    uint32_t CostumeOverride(uint32_t slot, uint32_t itemId);
    // Turns an item's data into what the slot shows: the costume's piece and colours.
    void ApplyOverride(uint32_t slot, ItemCliData* data) const;
    void RefreshCostumeSlots(uint32_t slot);
    void RebuildLink(uint32_t link);
};

// The action point of each link on the composite's model.
extern const uint32_t g_cpsActionPoint[CPS_LINKS];

// Every live composite, in creation order, and the walk of the pending list: each pending
// composite is updated and leaves the list once its update reports nothing left.
CIComposite* const* CpsBaseLive(uint32_t* count);
void CpsBaseUpdatePending();
bool CpsBaseIsPending(const CIComposite* composite);

/*
 * Turns composite handles into objects and passes calls on to them, and holds the local player's
 * composite. Entry points check the slot, resolve the handle and let CIComposite do the work;
 * models go out as duplicated handles, so the composite keeps its own. Slot changes only queue
 * link rebuilds, which CpsUpdatePending carries out later.
 */
#include "Game/Composite/Composite.h"

#include "Game/Composite/CpsApiInt.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/CpsMonster.h"
#include "Game/Composite/CpsNeighbours.h"

namespace {

constexpr uint32_t COMPOSITE_KEY = HandleKey('c', 'o', 'm', 'p');
constexpr uint32_t CPS_SUMMARY_DEFAULT_EXTRA = 43;  // a dye's colour extra when the item gives none

CIComposite* s_controlledPlayer = nullptr;  // holds a reference of its own

void CheckSlot(uint32_t slot) { ASSERT_TEXT(slot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS"); }

}  // namespace

namespace ICpsApi {

// The cast relies on the key: NewHandle stores a CIComposite under COMPOSITE_KEY, so an object
// found with that key is taken to be one.
CIComposite* Resolve(HComposite composite) {
    CRefObj* object = HandleGet(HandleOf(composite), COMPOSITE_KEY);
    ASSERT_TEXT(object, "composite");
    return static_cast<CIComposite*>(object);
}

CICompositePlayer* LocalPlayer() { return dynamic_cast<CICompositePlayer*>(s_controlledPlayer); }

// Fails separately for no composite at all and for one of another kind, such as a creature's.
CICompositePlayer* ResolvePlayer(HComposite composite) {
    CIComposite* object = composite ? Resolve(composite) : s_controlledPlayer;
    ASSERT_TEXT(object, "composite || s_controlledPlayer");
    CICompositePlayer* player = dynamic_cast<CICompositePlayer*>(object);
    ASSERT_TEXT(player, "player composite");
    return player;
}

HComposite NewHandle(CIComposite* composite, const char* typeName) {
    return (HComposite)HandleCreate(composite, typeName, COMPOSITE_KEY, nullptr, nullptr);
}

// Duplicates only when the caller wants the handle, since a duplicate nobody receives could not be
// closed.
void GiveModel(HModel model, HModel* out) {
    if (out) *out = (HModel)HandleDup(HandleOf(model));
}

}  // namespace ICpsApi

using ICpsApi::GiveModel;
using ICpsApi::Resolve;

HComposite CpsCreateMonster(uint32_t skeletonFileId, uint32_t geometryFileId, const float position[3], HModel* model,
                            float* scale) {
    CICompositeMonster* composite = new CICompositeMonster;
    composite->m_model = ICpsMonster::CreateSimpleModel(skeletonFileId, geometryFileId, position);
    GiveModel(composite->m_model, model);
    if (scale) *scale = 1.0f;
    return ICpsApi::NewHandle(composite, "HComposite");
}

HModel CpsGetModel(HComposite composite) { return (HModel)HandleDup(HandleOf(Resolve(composite)->m_model)); }

void CpsSetSlotItem(HComposite composite, uint32_t slot, uint32_t itemId, uint32_t dyeColor) {
    CheckSlot(slot);
    Resolve(composite)->SetSlotItem(slot, itemId, dyeColor);
}

uint32_t CpsGetSlotItem(HComposite composite, uint32_t slot) {
    CheckSlot(slot);
    return Resolve(composite)->m_slotItemId[slot];
}

// After CpsSetSlotItem this still gives the earlier link model, or null, until CpsUpdatePending
// has rebuilt the link.
HModel CpsGetSlotModel(HComposite composite, uint32_t slot, uint32_t which) {
    CheckSlot(slot);
    HModel model = Resolve(composite)->GetSlotLinkModel(slot, which);
    return model ? (HModel)HandleDup(HandleOf(model)) : nullptr;
}

uint32_t CpsGetSlotClassFlags(HComposite composite, uint32_t slot) {
    CheckSlot(slot);
    return Resolve(composite)->GetItemClassFlags(slot);
}

void CpsSetNpcGeometry(HComposite composite, uint32_t agent) {
    ASSERT(agent);
    CIComposite* object = Resolve(composite);
    if (!(CharCliCharacterGetRecord(agent)[CPS_CHAR_RECORD_FLAGS] & CPS_RECORD_COMPOSITE_DATA)) return;
    uint32_t ids[CPS_MONSTER_IDS];
    // A count of 0 leaves the present geometry in place.
    if (uint32_t count = ICpsMonster::ReadCompositeIds(agent, ids))
        ModelCreateCombined(object->m_model, count, ids, nullptr);
}

void CpsUpdatePending() { CpsBaseUpdatePending(); }

void CpsInit() { CpsDataLoad(CPS_DATA_FILE_ID); }
void CpsShutdown() {
    // Dropping the local player below may destroy the last live composite, whose destructor calls
    // CpsCacheDestroy again.
    CpsCacheDestroy();
    CpsSetLocalPlayer(nullptr);
}

void CpsSetLocalPlayer(HComposite composite) {
    CIComposite* player = composite ? Resolve(composite) : nullptr;
    // Taking the new reference before dropping the old one keeps the object alive when the same
    // composite is set again.
    if (player) player->AddRef();
    if (s_controlledPlayer) s_controlledPlayer->Release();
    s_controlledPlayer = player;
}

uint32_t CpsPlayerGetSummary(HComposite composite, CpsSummary* summary) {
    ASSERT_TEXT(summary, "summary");
    // Does not go through ResolvePlayer, which is fatal without a composite; here that case gives
    // a zeroed summary. A composite that is no player reports appearance 0.
    CIComposite* object = composite ? Resolve(composite) : s_controlledPlayer;
    if (!object) {
        MemZero(summary, sizeof(*summary));
        return 0;
    }
    const CICompositePlayer* player = dynamic_cast<const CICompositePlayer*>(object);
    summary->appearance = player ? player->m_appearance : 0;
    summary->count = 0;
    // Entries are packed in this slot order: if only slots 4 and 3 qualify, they fill entries 0
    // and 1 and count is 2.
    for (uint32_t slot : {4u, 2u, 6u, 3u, 5u}) {
        const ItemCliData& data = object->GetSlotItemData(slot);
        if (!data.fileId || !(data.flags & ITEM_FLAG_COMPOSITE)) continue;
        const uint32_t entry = summary->count++;
        summary->ids[entry] = data.fileId;
        summary->colors[entry] = data.color;
        // A dyed item with material 7 gives 7, a dyed one with material 0 gives 43, and an undyed
        // one gives 0.
        summary->colorExtras[entry] =
            (data.flags & CPS_ITEM_FLAG_COLOR) ? (data.material ? data.material : CPS_SUMMARY_DEFAULT_EXTRA) : 0;
    }
    return 1;
}

void CpsRefreshItem(uint32_t item) {
    // Empty slots hold item id 0, so 0 would match them in RefreshSlotsOfItem.
    ASSERT(item);
    uint32_t count;
    CIComposite* const* live = CpsBaseLive(&count);
    for (uint32_t i = 0; i < count; ++i) live[i]->RefreshSlotsOfItem(item);
}


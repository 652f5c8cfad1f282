#include "Game/Composite/Composite.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/CpsMonster.h"
#include "Game/Composite/CpsNeighbours.h"

// No player composite is built yet: there is no local player.

namespace {

constexpr uint32_t COMPOSITE_KEY = HandleKey('c', 'o', 'm', 'p');

CIComposite* Resolve(HComposite composite) {
    CRefObj* object = HandleGet(HandleOf(composite), COMPOSITE_KEY);
    ASSERT_TEXT(object, "composite");
    return static_cast<CIComposite*>(object);
}

void CheckSlot(uint32_t slot) { ASSERT_TEXT(slot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS"); }

void GiveModel(HModel model, HModel* out) {
    if (out) *out = (HModel)HandleDup(HandleOf(model));
}

}  // namespace

HComposite CpsCreateMonster(uint32_t skeletonFileId, uint32_t geometryFileId, const float position[3], HModel* model,
                            float* scale) {
    CICompositeMonster* composite = new CICompositeMonster;
    composite->m_model = ICpsMonster::CreateSimpleModel(skeletonFileId, geometryFileId, position);
    GiveModel(composite->m_model, model);
    if (scale) *scale = 1.0f;
    return (HComposite)HandleCreate(composite, "HComposite", COMPOSITE_KEY, nullptr, nullptr);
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
    if (uint32_t count = ICpsMonster::ReadCompositeIds(agent, ids))
        ModelCreateCombined(object->m_model, count, ids, nullptr);
}

void CpsUpdatePending() { CpsBaseUpdatePending(); }

void CpsInit() { CpsDataLoad(CPS_DATA_FILE_ID); }
void CpsShutdown() { CpsCacheDestroy(); }

uint32_t CpsPlayerGetSummary(HComposite, CpsSummary* summary) {
    ASSERT(summary);
    MemZero(summary, sizeof(*summary));
    return 0;
}

void CpsRefreshItem(uint32_t item) {
    ASSERT(item);
    uint32_t count;
    CIComposite* const* live = CpsBaseLive(&count);
    for (uint32_t i = 0; i < count; ++i) live[i]->RefreshSlotsOfItem(item);
}

void CpsBlitTabard(HGrTexture, uint32_t, uint32_t, const CpsTabard*) {}

/*
 * Keeps what each composite wears in its equipment slots and shows it as models linked to the main
 * model. SetSlotItem works out the costume override, stores the item data and assigns links; the
 * links are only marked invalid and the composite queued. CpsBaseUpdatePending later runs Update,
 * which rebuilds the marked links through RebuildLink. Two process-wide lists hold plain pointers,
 * one to all live composites and one to those waiting, and the constructor and destructor keep
 * them correct.
 */
#include "Game/Composite/CpsBase.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/CpsNeighbours.h"
#include "Game/Const/ConstCostume.h"
#include "Game/Const/ConstItemColor.h"

// Indexed by link. RebuildLink links and unlinks with the same entry, so the order must agree with
// the link numbers ICpsLink::ForItemType hands out.
const uint32_t g_cpsActionPoint[CPS_LINKS] = {0x0932B878, 0x5F19EA9B, 0x00009A20, 0x002AE38F};

namespace {

constexpr uint32_t LINK_BLIT_TEXTURE = 1;
// The costume piece each body slot shows, by slot (slots 2, 3, 5 and 6 only).
constexpr uint32_t s_costumePiece[ITEM_EQUIP_SLOTS] = {0, 0, 3, 1, 0, 0, 2, 0, 0};

std::vector<CIComposite*>& Live() {
    static std::vector<CIComposite*> s_live;
    return s_live;
}

std::vector<CIComposite*>& Pending() {
    static std::vector<CIComposite*> s_pending;
    return s_pending;
}

void Remove(std::vector<CIComposite*>& list, const CIComposite* composite) {
    auto it = std::find(list.begin(), list.end(), composite);
    if (it != list.end()) list.erase(it);
}

bool IsBodySlot(uint32_t slot) { return slot == 2 || slot == 3 || slot == 5 || slot == 6; }

}  // namespace

CIComposite::CIComposite() { Live().push_back(this); }

// Both lists hold plain pointers, so the object must leave them here or later walks would use
// freed memory. The shared cache goes with the last live composite.
CIComposite::~CIComposite() {
    for (uint32_t link = 0; link < CPS_LINKS; ++link)
        if (m_linkModels[link]) HandleClose(HandleOf(m_linkModels[link]));
    if (m_model) HandleClose(HandleOf(m_model));
    Remove(Live(), this);
    if (Live().empty()) CpsCacheDestroy();
    Remove(Pending(), this);
}

// The reference points into the composite, so a later SetSlotItem or RefreshSlotsOfItem changes
// what it shows.
const ItemCliData& CIComposite::GetSlotItemData(uint32_t slot) const {
    ASSERT_TEXT(slot < ITEM_EQUIP_SLOTS, "slot < arrsize(m_slotItemData)");
    return m_slotItemData[slot];
}

void CIComposite::GetSlotLink(uint32_t slot, uint32_t* first, uint32_t* second) const {
    const ItemCliData& data = GetSlotItemData(slot);
    // Item data comes from the server: one without a file shows nothing rather than failing.
    if (!data.fileId) {
        *first = *second = CPS_LINK_NONE;
        return;
    }
    ICpsLink::ForItemType(data.type, first, second);
}

// Gives the file that replaces the item's own in a slot, or 0 for none. Slots 7 and 8 give their
// own item's file; body slots look up the set of the costume in slot 7, and slot 4 that of slot 8.
// Slot 2 under a costume shows piece 3 for the profession, counted from 0. It reads the stored
// data of slots 7 and 8, so these must be stored before the slots they cover are refreshed.
uint32_t CIComposite::CostumeOverride(uint32_t slot, uint32_t itemId) {
    const uint32_t profession = GetProfession();
    if (slot == 7 || slot == 8) return itemId ? ItemCliGetData(itemId)->fileId : 0;
    if (IsBodySlot(slot) && m_slotItemId[7]) {
        const uint32_t set = ConstCostumeFindBodySet(m_slotItemData[7].fileId, 0);
        return set ? ConstCostumeGetBodyItem(set, s_costumePiece[slot], profession - 1) : 0;
    }
    if (slot == 4 && m_slotItemId[8]) {
        const uint32_t set = ConstCostumeFindHatSet(m_slotItemData[8].fileId, 0);
        return set ? ConstCostumeGetHatItem(set, profession - 1) : 0;
    }
    return 0;
}

void CIComposite::ApplyOverride(uint32_t slot, ItemCliData* data) const {
    data->fileId = m_costumeOverride[slot];
    data->flags |= CPS_ITEM_FLAG_COSTUME;
    if (slot == 7 || slot == 8) return;
    // A covered slot takes the costume's colour, not that of the item beneath: slot 4 from slot 8,
    // the body slots from slot 7.
    const ItemCliData& costume = m_slotItemData[slot == 4 ? 8 : 7];
    data->color = costume.color;
    data->material = costume.material;
}

// Settles the override first, then takes one of three ways: empty the slot, refresh the colour of
// the same item, or swap the item. A slot with item id 0 still shows something when a costume
// covers it. The links of the old item are released before its data is overwritten, because
// RemoveItem finds them through the stored type.
void CIComposite::SetSlotItem(uint32_t slot, uint32_t itemId, uint32_t dyeColor) {
    ASSERT_TEXT(slot < ITEM_EQUIP_SLOTS, "slot < arrsize(m_slotItemId)");
    bool costumeChanged = false;
    const uint32_t profession = GetProfession();
    if (profession >= 1 && profession <= 10) {
        const uint32_t override = CostumeOverride(slot, itemId);
        // False only when the old and new override are both 0. A slot with a costume is thus
        // applied again on each call, even with the same item.
        costumeChanged = override != m_costumeOverride[slot] || override;
        m_costumeOverride[slot] = override;
    }

    ItemCliData data = {};
    if (itemId) data = *ItemCliGetData(itemId);
    if (!itemId && !m_costumeOverride[slot]) {
        if (!m_slotItemId[slot] && !m_slotItemData[slot].fileId && !costumeChanged) return;
        RemoveItem(slot);
        m_slotItemData[slot] = {};
        m_slotItemId[slot] = 0;
        if (costumeChanged) RefreshCostumeSlots(slot);
        return;
    }

    // A dye passed in reaches the costume slots themselves and slots without an override; covered
    // slots keep the colour ApplyOverride gave them.
    const bool dyeApplies = !m_costumeOverride[slot] || slot == 7 || slot == 8;
    if (m_costumeOverride[slot]) ApplyOverride(slot, &data);
    if (dyeApplies && dyeColor) {
        data.flags |= CPS_ITEM_FLAG_COLOR;
        data.color = (uint16_t)dyeColor;
    }
    // A reference, not a copy: it shows the old item until m_slotItemData[slot] is assigned, so
    // the comparisons have to come first.
    const ItemCliData& stored = m_slotItemData[slot];
    const bool colorChanged = ((data.flags ^ stored.flags) & CPS_ITEM_FLAG_COLOR) || data.color != stored.color;

    if (itemId == m_slotItemId[slot] && !costumeChanged) {
        if (!colorChanged) return;
        m_slotItemData[slot] = data;
        RefreshItem(slot);
        return;
    }
    if (m_slotItemId[slot] || stored.fileId) RemoveItem(slot);
    m_slotItemId[slot] = itemId;
    m_slotItemData[slot] = data;
    ApplyItem(slot);
    // Comes last because the covered slots read this slot's new id and data.
    if (costumeChanged) RefreshCostumeSlots(slot);
}

// Runs the covered slots through SetSlotItem with their own items, so they gain or lose the
// costume. The recursion ends after one level, as slots 2 to 6 match neither branch.
void CIComposite::RefreshCostumeSlots(uint32_t slot) {
    if (slot == 8) {
        SetSlotItem(4, m_slotItemId[4], 0);
    } else if (slot == 7) {
        for (uint32_t body : {5u, 3u, 6u, 2u}) SetSlotItem(body, m_slotItemId[body], 0);
        if (MissionCliGetFeatureValue("CostumeRefreshFix", 1)) SetSlotItem(4, m_slotItemId[4], 0);
    }
}

void CIComposite::RefreshSlotsOfItem(uint32_t itemId) {
    for (uint32_t slot = 0; slot < ITEM_EQUIP_SLOTS; ++slot) {
        if (m_slotItemId[slot] != itemId) continue;
        ItemCliData& data = m_slotItemData[slot];
        data = *ItemCliGetData(itemId);
        if (m_costumeOverride[slot]) {
            ApplyOverride(slot, &data);
            static const uint32_t s_hatShown[] = {4}, s_bodyShown[] = {5, 3, 6, 2};
            const uint32_t* shown = slot == 8 ? s_hatShown : s_bodyShown;
            const uint32_t count = slot == 8 ? 1 : slot == 7 ? 4 : 0;
            // The covered slots hold copies of the costume's colour, so they need the new one too:
            // slot 8 passes it to slot 4, slot 7 to the four body slots. Other slots have a count
            // of 0.
            for (uint32_t i = 0; i < count; ++i) {
                m_slotItemData[shown[i]].color = data.color;
                m_slotItemData[shown[i]].material = data.material;
                RefreshItem(shown[i]);
            }
        }
        RefreshItem(slot);
    }
}

// A link of -1 stands for links 0 and 1 together, as an item with two links uses them. The models
// stay as they are until Update.
void CIComposite::SetLinkSlot(int32_t link, uint32_t slot) {
    if (link == -1) {
        SetLinkSlot(0, slot);
        SetLinkSlot(1, slot);
        return;
    }
    ASSERT_TEXT(link >= 0 && (uint32_t)link < CPS_LINKS, "link < arrsize(m_linkSlot)");
    m_linkSlot[link] = (uint8_t)slot;
    m_linkInvalid |= 1u << link;
    QueueUpdate();
}

// Removing first keeps a composite in the list at most once and moves it to the end.
void CIComposite::QueueUpdate() {
    Remove(Pending(), this);
    Pending().push_back(this);
}

HModel CIComposite::GetSlotLinkModel(uint32_t slot, uint32_t which) const {
    uint32_t first, second;
    GetSlotLink(slot, &first, &second);
    // An item with a single link gives that link whatever `which` says.
    const uint32_t link = second != CPS_LINK_NONE && which ? second : first;
    return link == CPS_LINK_NONE ? nullptr : m_linkModels[link];
}

uint32_t CIComposite::GetItemClassFlags(uint32_t slot) {
    uint32_t first, second;
    GetSlotLink(slot, &first, &second);
    if (first == CPS_LINK_NONE || !m_linkModels[first]) return 0;
    return ModelGetFileFlags(m_linkModels[first]);
}

void CIComposite::ApplyItem(uint32_t slot) {
    uint32_t first, second;
    GetSlotLink(slot, &first, &second);
    if (first == CPS_LINK_NONE) return;
    SetLinkSlot(second == CPS_LINK_NONE ? (int32_t)first : -1, slot);
}

// Marks the links that show the slot now; a slot without a link queues nothing.
void CIComposite::RefreshItem(uint32_t slot) {
    bool any = false;
    for (uint32_t link = 0; link < CPS_LINKS; ++link) {
        if (m_linkSlot[link] != slot) continue;
        m_linkInvalid |= 1u << link;
        any = true;
    }
    if (any) QueueUpdate();
}

// Needs the old item's data still in the slot, as that decides which links are cleared.
void CIComposite::RemoveItem(uint32_t slot) {
    uint32_t first, second;
    GetSlotLink(slot, &first, &second);
    if (first == CPS_LINK_NONE) return;
    SetLinkSlot(second == CPS_LINK_NONE ? (int32_t)first : -1, CPS_SLOT_NONE);
}

bool CIComposite::Update() {
    // Shifts the mask while counting links: a mask of 5 rebuilds links 0 and 2 and ends at 0. A
    // bit left over past the last link is fatal.
    for (uint32_t link = 0; m_linkInvalid; ++link, m_linkInvalid >>= 1) {
        ASSERT_TEXT(link < CPS_LINKS, "!m_linkInvalid");
        if (m_linkInvalid & 1) RebuildLink(link);
    }
    return true;
}

// A false result makes RebuildLink close the model and leave the link empty.
bool CIComposite::AcceptLinkModel(HModel) { return true; }

uint32_t CIComposite::GetProfession() { return CPS_PROFESSION_NONE; }

// Drops the old link model first, so each early return leaves the link empty rather than showing
// the earlier item.
void CIComposite::RebuildLink(uint32_t link) {
    HModel& linkModel = m_linkModels[link];
    if (linkModel) {
        if (m_model) ModelUnlink(m_model, g_cpsActionPoint[link], linkModel);
        HandleClose(HandleOf(linkModel));
        linkModel = nullptr;
    }
    const uint32_t slot = m_linkSlot[link];
    if (slot == CPS_SLOT_NONE || !m_model) return;
    const ItemCliData& data = GetSlotItemData(slot);
    if (!data.fileId || !FileExistsId(nullptr, data.fileId, 0)) return;  // until the slot is refreshed

    char16_t path[3];
    MakeArchiveFilePath(data.fileId, path);
    const float origin[3] = {};
    linkModel = ModelCreateFromFile(path, origin, MODEL_FLAG_NO_IMPOSTOR, nullptr);
    ASSERT_TEXT(linkModel, "*modelPtr");
    if (!AcceptLinkModel(linkModel)) {
        HandleClose(HandleOf(linkModel));
        linkModel = nullptr;
        return;
    }

    float radius, height, third;
    ModelGetCylinder(m_model, 0, &radius, &height, &third);
    // The scale takes in the main model's height times its own scale, so the item is fitted to the
    // size the character is shown at.
    ModelSetScale(linkModel, ICpsLink::Scale(ModelGetLinkScale(linkModel), height * ModelGetScale(m_model)));
    ModelLink(m_model, g_cpsActionPoint[link], linkModel, 0);

    if (ConstItemColorIsDefault(data.color, data.flags)) return;
    HGrTexture texture = nullptr, mask = nullptr;
    // The handles received here are closed on each way out, including a mask that comes without a
    // texture.
    ModelGetTexture(linkModel, LINK_BLIT_TEXTURE, &texture, &mask);
    if (!texture) {
        LogMsgA(LOG_ERROR,
                "Linked item specifies a custom color but uses a model file %xthat does not define an armor texture.",
                data.fileId);
        if (mask) HandleClose(HandleOf(mask));
        return;
    }
    ConstColorTransform adjust;
    ConstItemColorUnpack(data.color, data.flags, data.material, &adjust);
    const float* c = adjust.c;
    if (!mask) {
        GrTextureAdjustColor(texture, c[0], c[1], c[2], c[3], c[4]);
    } else {
        // Recolours a working texture, gives it the mask's alpha while keeping its colours, and
        // blends it over the original, so the dye shows only as far as the mask lets it.
        HGrTexture work = GrTextureCreateAlias(texture);
        GrTextureAdjustColor(work, c[0], c[1], c[2], c[3], c[4]);
        GrTextureBlt(work, {0, 0}, mask, GR_BLT_PRESERVE_DEST_RGB);
        GrTextureBlt(texture, {0, 0}, work, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA);
        HandleClose(HandleOf(work));
        HandleClose(HandleOf(mask));
    }
    HandleClose(HandleOf(texture));
}

// Points into the list's own storage: creating or destroying a composite during a walk makes the
// pointer invalid.
CIComposite* const* CpsBaseLive(uint32_t* count) {
    *count = (uint32_t)Live().size();
    return Live().data();
}

void CpsBaseUpdatePending() {
    // Updates may queue other composites; those wait for the next call.
    std::vector<CIComposite*> walk = Pending();
    // Walks a copy because Remove erases from the list itself. A composite whose Update returns
    // false stays queued for the next call.
    for (CIComposite* composite : walk)
        if (composite->Update()) Remove(Pending(), composite);
}

// Compares pointers only. True from QueueUpdate until an Update returns true or the composite is
// destroyed.
bool CpsBaseIsPending(const CIComposite* composite) {
    return std::find(Pending().begin(), Pending().end(), composite) != Pending().end();
}

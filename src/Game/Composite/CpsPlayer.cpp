#include "Game/Composite/CpsPlayer.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Composite/CpsPlayerInt.h"
#include "Game/Composite/Data/CpsData.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstCostume.h"
#include "Game/Const/ConstItemColor.h"

namespace {

constexpr uint32_t MODEL_FLAGS = 0x100, MODEL_FLAGS_ALT = 0x110;
// HEAD and FACE are bit masks for SetComponentMask (components 0, 1 and 2 give 1 + 2 + 4 = 0x7),
// while HAIR and HEADGEAR below are component indexes and need Bit() before they can be used as
// masks.
constexpr uint32_t HEAD = 0x7;    // face, component 1 and hair
constexpr uint32_t FACE = 0x1;
constexpr uint32_t COSTUME_BODY_HIDES_HEAD = 15;  // body costume set that hides the head
// Set numbers as ConstCostumeFindHatSet returns them, not composite ids; HidesFace keeps its own
// list by id.
constexpr uint32_t s_faceHidingHats[] = {10, 12, 13, 16, 17};
constexpr uint32_t HAIR = 2, HEADGEAR = 1;

uint32_t Bit(uint32_t component) { return 1u << component; }

}  // namespace

// The stored race, sex and profession are the ones ChooseAssets settled on and may differ from the
// packed appearance. Later lookups must use these members, because only their parts are known to
// exist.
CICompositePlayer::CICompositePlayer(uint32_t flags, uint32_t resolution, uint32_t appearance,
                                     const float position[3], HModel* model, float* scale)
    : m_appearance(appearance), m_flags(flags), m_resolution(resolution) {
    ASSERT_TEXT(resolution < CPS_RESOLUTIONS, "resolution < arrsize(s_scaleR)");
    uint32_t race = ICpsPlayer::LookField(appearance, CPS_LOOK_RACE);
    uint32_t sex = ICpsPlayer::LookField(appearance, CPS_LOOK_SEX);
    uint32_t profession = ICpsPlayer::LookField(appearance, CPS_LOOK_PROFESSION);
    // Has to run before ChooseAssets, whose asset check asserts that all three values are in
    // range.
    ICpsPlayer::CheckAppearance(&race, &sex, &profession);
    m_complete = ICpsPlayer::ChooseAssets(flags, &race, &sex, &profession);
    m_race = race;
    m_sex = sex;
    m_profession = profession;

    float s = 1.0f;
    if (m_complete) {
        // The appearance's height is a 4-bit field, whatever the server sent.
        s = ICpsPlayer::ComputeScale(ICpsPlayer::LookHeight(appearance), sex, profession);
        m_model = ICpsPlayer::CreatePlayerModel(ICpsPlayer::SkeletonFile(flags, race, sex, profession), resolution,
                                                position, flags & CPS_PLAYER_MODEL_ALT ? MODEL_FLAGS_ALT : MODEL_FLAGS);
        ModelSetScale(m_model, s);
        BuildBase();
    } else {
        // Missing art is never fatal: the character shows as an empty model.
        m_model = ModelCreateFromFileSimple(u"", position);
        // Both masks start as 0xFFFF; clearing them keeps Update from building parts for a model
        // that has none.
        m_geometryDirty = m_textureDirty = 0;
    }
    // The caller receives a duplicated handle of its own, apart from the one held in m_model.
    if (model) *model = (HModel)HandleDup(HandleOf(m_model));
    if (scale) *scale = s;
    QueueUpdate();
}

CICompositePlayer::~CICompositePlayer() {
    for (uint32_t c = COMPOSITE_COMPONENTS; c-- > 0;) m_componentItem[c].Clear();
    for (uint32_t c = COMPOSITE_COMPONENTS; c-- > 0;) m_componentBase[c].Clear();
}

void CICompositePlayer::SetBase(uint32_t component, uint32_t id, bool track) {
    bool pending = false;
    if (m_componentBase[component].SetComposite(id, m_sex, m_resolution, &pending) && pending && track)
        m_pendingScaled |= Bit(component);
}

void CICompositePlayer::BuildBase() {
    using namespace ICpsPlayer;
    const ConstColorCompact skin = GetSkinColor(m_appearance, m_race, m_sex, m_profession);
    const ConstColorCompact hair = GetHairColor(m_appearance, m_race, m_sex, m_profession);
    // The face takes both colours, skin as secondary and hair as primary, so a change of hair
    // colour has to repaint component 0 as well as the hair.
    SetBase(0, GetFace(m_appearance, m_race, m_sex, m_profession), true);
    m_componentBase[0].SetSecondaryColor(skin);
    m_componentBase[0].SetPrimaryColor(hair);
    SetBase(HAIR, GetHair(m_appearance, m_race, m_sex, m_profession), true);
    m_componentBase[HAIR].SetPrimaryColor(hair);
    // Components 3..6 take the first part of types 3, 5, 6 and 4.
    static const uint32_t s_bodyType[] = {3, 5, 6, 4};
    // The table order is the component order: type 3 goes to component 3, type 5 to 4, type 6 to 5
    // and type 4 to 6. Only skin colour is set on these parts.
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t count = 0;
        const uint16_t* ids = CpsDataGetIds(s_bodyType[i], m_race, m_profession, &count);
        ASSERT_TEXT(count, "count");  // the asset check found them
        SetBase(3 + i, ids[0], true);
        m_componentBase[3 + i].SetSecondaryColor(skin);
    }
}

// An unknown id is given the class CPS_DATA_CLASSES, which is past the table, so it ends in the
// same logged refusal as a class without a component. Callers must test for CPS_COMPONENT_NONE
// before indexing, since that value is one past the last component.
uint32_t CICompositePlayer::ComponentOf(uint32_t id, const char* caller) const {
    const CpsDataRecord* record = CpsDataFindRecord(id);
    const uint32_t classId = record ? CpsDataRecordClass(*record) : CPS_DATA_CLASSES;
    const uint32_t component = classId < CPS_DATA_CLASSES ? ConstCompositeGetComponentKind(classId) : CPS_COMPONENT_NONE;
    if (component >= COMPOSITE_COMPONENTS) {
        LogMsgA(LOG_ERROR, "%s: Undefined component for composite item %u.", caller, id);
        return CPS_COMPONENT_NONE;
    }
    return component;
}

// Every refusal comes before the first change, so a rejected item leaves the component, masks and
// dirty bits as they were. The profession test uses m_profession, the settled one.
void CICompositePlayer::SetItem(uint32_t id, uint32_t color, uint32_t flags, uint32_t colorExtra) {
    const CpsDataRecord* record = CpsDataFindRecord(id);
    if (!record) {
        LogMsgA(LOG_ERROR, "Composite: unknown composite id %u refused", id);
        return;
    }
    if (CpsDataRecordProfession(*record) != m_profession) {
        LogMsgA(LOG_ERROR, "Composite item %u is not compatible with character profession %u", id, m_profession);
        return;
    }
    if (record->flags & CPS_RECORD_DEV) {
        LogMsgA(LOG_ERROR, "Composite::ValidateComposite(): Composite item %u marked with DEV flag used in LIVE build",
                id);
        return;
    }
    const uint32_t c = ComponentOf(id, "CICompositePlayer::SetItem()");
    if (c == CPS_COMPONENT_NONE) return;
    CICompositeComponent& component = m_componentItem[c];
    // Putting the same id on again skips the reload and the geometry rebuild, but still goes
    // through the colours and repaints below. That lets a dye change use this same path cheaply.
    if (component.m_id != id) {
        bool pending = false;
        if (component.SetComposite(id, m_sex, m_resolution, &pending) && pending) m_pendingScaled |= Bit(c);
        m_geometryDirty |= Bit(c);
    }
    if (!ConstItemColorIsDefault(color, flags)) {
        ConstColorTransform adjust;
        ConstItemColorUnpack(color, flags, colorExtra, &adjust);
        component.SetColors(adjust);
    }
    // The costume tables are indexed from profession 1, so profession 0 would wrap around in the
    // subtraction. This step only hides parts; showing them again is left to ApplyHeadCostumes and
    // RemoveItem.
    if (m_profession >= 1) {
        if (ConstCostumeFindBodySet(id, m_profession - 1) == COSTUME_BODY_HIDES_HEAD) SetComponentMask(0, HEAD, 0, HEAD);
        const uint32_t hat = ConstCostumeFindHatSet(id, m_profession - 1);
        for (uint32_t set : s_faceHidingHats)
            if (hat == set) SetComponentMask(0, FACE, 0, FACE);
    }
    m_textureDirty |= Bit(c);
    QueueUpdate();
}

// Show bits are applied after hide bits, so a component named in both ends up shown. Only bits
// that really flip become dirty: with a base mask of 0xFFFF, hiding HEAD gives 0xFFF8 and marks
// 0x7, and hiding it again marks nothing.
void CICompositePlayer::SetComponentMask(uint32_t showBase, uint32_t hideBase, uint32_t showItem,
                                         uint32_t hideItem) {
    const uint16_t base = (uint16_t)((m_baseMask & ~hideBase) | showBase);
    const uint16_t item = (uint16_t)((m_itemMask & ~hideItem) | showItem);
    const uint16_t changed = (uint16_t)((base ^ m_baseMask) | (item ^ m_itemMask));
    m_geometryDirty |= changed;
    m_textureDirty |= changed;
    m_baseMask = base;
    m_itemMask = item;
    QueueUpdate();
}

// Does not queue an update itself; the caller must reach QueueUpdate, directly or through
// SetComponentMask.
void CICompositePlayer::ClearItemComponent(uint32_t component) {
    m_componentItem[component].Clear();
    m_geometryDirty |= Bit(component);
    m_textureDirty |= Bit(component);
}

void CICompositePlayer::ClearItems() {
    for (uint32_t c = 0; c < COMPOSITE_COMPONENTS; ++c) m_componentItem[c].Clear();
    m_geometryDirty = m_textureDirty = 0xFFFF;
    QueueUpdate();
}

void CICompositePlayer::ClearTeamColor() {
    // Base component 7 is where SetTeamColor puts the emblem.
    m_componentBase[7].Clear();
    m_geometryDirty |= Bit(7);
    m_textureDirty |= Bit(7);
    QueueUpdate();
}

// Works out head visibility from slots 7 and 8 together. The costume that hides the whole head
// wins outright; otherwise everything is shown first and the face is then hidden if slot 8 calls
// for it, so the result does not depend on which slot changed last.
void CICompositePlayer::ApplyHeadCostumes() {
    if (m_slotItemData[7].fileId == CPS_COSTUME_HIDES_HEAD) {
        SetComponentMask(0, HEAD, 0, HEAD);
        return;
    }
    SetComponentMask(HEAD, 0, HEAD, 0);
    if (ICpsPlayer::HidesFace(m_slotItemData[8].fileId)) SetComponentMask(0, FACE, 0, FACE);
}

void CICompositePlayer::ApplyItem(uint32_t slot) {
    // Slots 7 and 8 only affect visibility here and are not passed to SetItem. Slot 8 also empties
    // the headgear and hair items, so the base hair can show again.
    if (slot == 8) {
        ClearItemComponent(HEADGEAR);
        ClearItemComponent(HAIR);
        ApplyHeadCostumes();
        return;
    }
    if (slot == 7) {
        ApplyHeadCostumes();
        return;
    }
    const ItemCliData& data = m_slotItemData[slot];
    // Item data comes from the server: one without a file shows nothing.
    if (!data.fileId) {
        LogMsgA(LOG_ERROR, "Composite: item in slot %u has no file", slot);
        return;
    }
    if (data.flags & ITEM_FLAG_COMPOSITE)
        SetItem(data.fileId, data.color, data.flags, data.material);
    else
        CIComposite::ApplyItem(slot);
}

// Unlike ApplyItem, this has no special case for slots 7 and 8 and sends a slot without a file to
// the base class instead of logging it.
void CICompositePlayer::RefreshItem(uint32_t slot) {
    const ItemCliData& data = m_slotItemData[slot];
    if (data.fileId && (data.flags & ITEM_FLAG_COMPOSITE))
        SetItem(data.fileId, data.color, data.flags, data.material);
    else
        CIComposite::RefreshItem(slot);
}

// Reads the slot's stored data to learn what is being taken off, so it must be called while the
// slot still holds the old item.
void CICompositePlayer::RemoveItem(uint32_t slot) {
    if (slot == 7) {
        // The whole head comes back first and the face is hidden again afterwards; in the opposite
        // order a hat in slot 8 would lose its effect.
        if (m_slotItemData[7].fileId == CPS_COSTUME_HIDES_HEAD) SetComponentMask(HEAD, 0, HEAD, 0);
        if (ICpsPlayer::HidesFace(m_slotItemData[8].fileId)) SetComponentMask(0, FACE, 0, FACE);
        return;
    }
    if (slot == 8) {
        // Same idea in reverse: the face returns, then a costume in slot 7 that covers the head
        // hides all of it again.
        if (ICpsPlayer::HidesFace(m_slotItemData[8].fileId)) SetComponentMask(FACE, 0, FACE, 0);
        if (m_slotItemData[7].fileId == CPS_COSTUME_HIDES_HEAD) SetComponentMask(0, HEAD, 0, HEAD);
        return;
    }
    const ItemCliData& data = m_slotItemData[slot];
    if (!data.fileId || !(data.flags & ITEM_FLAG_COMPOSITE)) {
        CIComposite::RemoveItem(slot);
        return;
    }
    const uint32_t c = ComponentOf(data.fileId, "CICompositePlayer::RemoveItem()");
    if (c == CPS_COMPONENT_NONE) return;
    ClearItemComponent(c);
    // Headgear and hair replace each other: taking either off brings both back.
    if (c == HAIR) ClearItemComponent(HEADGEAR);
    if (c == HEADGEAR) ClearItemComponent(HAIR);
    QueueUpdate();
}

// For composite items the flags come from the last combined geometry: CollectParts noted the
// part's position and ModelCreateCombined was given m_partFlags to fill. An item that added no
// geometry has index 255 and gives 0.
uint32_t CICompositePlayer::GetItemClassFlags(uint32_t slot) {
    const ItemCliData& data = GetSlotItemData(slot);
    if (!m_slotItemId[slot]) return 0;
    if (!data.fileId || !(data.flags & ITEM_FLAG_COMPOSITE)) return CIComposite::GetItemClassFlags(slot);
    const uint32_t c = ComponentOf(data.fileId, "CICompositePlayer::GetItemClassFlags()");
    if (c == CPS_COMPONENT_NONE) return 0;
    const uint8_t index = m_componentClassIndex[c];
    return index == CPS_CLASS_INDEX_NONE ? 0 : (uint32_t)m_partFlags[index];
}

bool CICompositePlayer::AcceptLinkModel(HModel model) {
    return !(m_flags & CPS_PLAYER_READY_LINKS) || ModelIsReady(model);
}

void CICompositePlayer::Paint(const CICompositeComponent& component, uint32_t index) {
    component.Blit(m_model, m_profession, m_sex, index, m_resolution);
}

bool CICompositePlayer::Update() {
    // The head components share their rectangles: they are painted together.
    if (m_textureDirty & HEAD) m_textureDirty |= HEAD;
    const bool linksDone = CIComposite::Update();
    ASSERT_TEXT(linksDone, "rv");

    for (uint32_t c = 0; c < COMPOSITE_COMPONENTS; ++c) {
        if (!(m_pendingScaled & Bit(c))) continue;
        bool base = false, item = false;
        m_componentBase[c].UpgradeTextures(&base);
        m_componentItem[c].UpgradeTextures(&item);
        if (base || item) continue;
        m_pendingScaled &= ~Bit(c);
        m_geometryDirty |= Bit(c);
        m_textureDirty |= Bit(c);
    }
    if (!m_geometryDirty && !m_textureDirty) return !m_pendingScaled;

    uint32_t parts[CPS_PLAYER_PARTS];
    const uint32_t count = CollectParts(parts);
    // Base part first, then the item: an item's textures paint over the base part's.
    for (uint32_t c = 0; c < COMPOSITE_COMPONENTS; ++c) {
        if (!(m_textureDirty & Bit(c))) continue;
        if ((m_baseMask & Bit(c)) && m_componentBase[c].m_id) Paint(m_componentBase[c], c);
        if ((m_itemMask & Bit(c)) && m_componentItem[c].m_id) Paint(m_componentItem[c], c);
    }
    if (count && m_geometryDirty) ModelCreateCombined(m_model, count, parts, m_partFlags);
    m_geometryDirty = m_textureDirty = 0;
    return !m_pendingScaled;
}

uint32_t CICompositePlayer::CollectParts(uint32_t parts[CPS_PLAYER_PARTS]) {
    // Filling bytes with 255 works because the indexes are single bytes. It wipes positions from
    // the previous build, which would point at the wrong part flags.
    std::memset(m_componentClassIndex, CPS_CLASS_INDEX_NONE, sizeof(m_componentClassIndex));
    uint32_t count = 0;
    // Each component adds at most a base and an item geometry, so eight components fit exactly in
    // the 16 entries of CPS_PLAYER_PARTS.
    for (uint32_t c = 0; c < COMPOSITE_COMPONENTS; ++c) {
        const CICompositeComponent& base = m_componentBase[c];
        const CICompositeComponent& item = m_componentItem[c];
        const bool itemShown = (m_itemMask & Bit(c)) && item.m_id;
        bool overlay = false;
        const uint32_t itemGeometry = itemShown ? item.Geometry(&overlay) : 0;
        if ((m_baseMask & Bit(c)) && base.m_id) {
            bool unused;
            const uint32_t baseGeometry = base.Geometry(&unused);
            // An item's own geometry replaces the base part unless it goes over it.
            if (!(itemGeometry && !overlay) && baseGeometry) parts[count++] = baseGeometry;
        }
        if (itemGeometry) {
            // The index is taken before the part is appended. If component 0 adds one base part
            // and component 1 a base part plus an overlay, the overlay is parts[2] and its index
            // is 2.
            m_componentClassIndex[c] = (uint8_t)count;
            parts[count++] = itemGeometry;
        }
    }
    return count;
}

// Compares field by field with the stored packed appearance, not with the settled race, sex and
// profession. When it returns 0 nothing has been changed; when no field differs it returns 1
// without writing the scale.
uint32_t CICompositePlayer::UpdateAppearance(uint32_t appearance, float* scale) {
    using namespace ICpsPlayer;
    ASSERT_TEXT(m_model, "m_model");
    uint32_t changed = 0;
    for (uint32_t field = 0; field < CPS_LOOK_FIELDS; ++field)
        if (LookField(appearance, field) != LookField(m_appearance, field)) changed |= Bit(field);
    if (!changed) return 1;
    if (changed & (Bit(CPS_LOOK_PROFESSION) | Bit(CPS_LOOK_RACE) | Bit(CPS_LOOK_SEX))) return 0;
    // An empty model has no parts to recolour, so the new value is just recorded with a neutral
    // scale.
    if (!m_complete) {
        m_appearance = appearance;
        if (scale) *scale = 1.0f;
        return 1;
    }

    const float s = ComputeScale(LookHeight(appearance), m_sex, m_profession);
    if (changed & Bit(CPS_LOOK_HEIGHT)) ModelSetScale(m_model, s);
    if (scale) *scale = s;
    const ConstColorCompact skin = GetSkinColor(appearance, m_race, m_sex, m_profession);
    const ConstColorCompact hair = GetHairColor(appearance, m_race, m_sex, m_profession);
    if (changed & Bit(CPS_LOOK_SKIN_COLOR)) {
        for (uint32_t c : {0u, 3u, 4u, 5u, 6u}) m_componentBase[c].SetSecondaryColor(skin);
        // Skin shows on the face and all four body parts, so every component is repainted.
        m_textureDirty = 0xFFFF;
    }
    // Hair colour belongs here because it is the face's primary colour. The geometry is rebuilt
    // only for a new face; a colour change needs just the repaint.
    if (changed & (Bit(CPS_LOOK_FACE) | Bit(CPS_LOOK_HAIR_COLOR) | Bit(CPS_LOOK_SKIN_COLOR))) {
        SetBase(0, GetFace(appearance, m_race, m_sex, m_profession), false);
        m_componentBase[0].SetPrimaryColor(hair);
        m_componentBase[0].SetSecondaryColor(skin);
        m_textureDirty |= Bit(0);
        if (changed & Bit(CPS_LOOK_FACE)) m_geometryDirty |= Bit(0);
    }
    if (changed & (Bit(CPS_LOOK_HAIR_COLOR) | Bit(CPS_LOOK_HAIR_STYLE))) {
        SetBase(HAIR, GetHair(appearance, m_race, m_sex, m_profession), false);
        m_componentBase[HAIR].SetPrimaryColor(hair);
        m_textureDirty |= Bit(HAIR);
        if (changed & Bit(CPS_LOOK_HAIR_STYLE)) m_geometryDirty |= Bit(HAIR);
    }
    // A change of height alone was already applied through ModelSetScale and adds no repaint of
    // its own.
    if (m_textureDirty) QueueUpdate();
    m_appearance = appearance;
    return 1;
}

// The entry points of player composites and of the creature composites of agents.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsApiInt.h"
#include "Game/Composite/CpsMonster.h"
#include "Game/Composite/CpsMonsterInt.h"
#include "Game/Composite/CpsNeighbours.h"
#include "Game/Composite/CpsPlayerInt.h"

namespace {

constexpr uint32_t CPS_SCALE_UNCHANGED = 100;  // a tint's scale byte that leaves the model as it is

}  // namespace

// The constructor receives both out pointers, so nothing is filled in here. The type name differs
// from a creature's, but NewHandle uses one key for both, so Resolve accepts either handle.
HComposite CpsCreatePlayer(uint32_t flags, uint32_t resolution, uint32_t appearance, const float position[3],
                           HModel* model, float* scale) {
    CICompositePlayer* composite = new CICompositePlayer(flags, resolution, appearance, position, model, scale);
    return ICpsApi::NewHandle(composite, "HCompositePlayer");
}

// Collects class files, tint, record flags and map type into one CpsMonsterSource and lets
// ICpsMonster build the model from it. An unknown class or a missing record degrades to zeros
// instead of failing.
HComposite CpsCreateMonsterForAgent(uint32_t agent, uint32_t classId, const float position[3], HModel* model,
                                    float* scale) {
    CICompositeMonster* composite = new CICompositeMonster;
    // Class ids come from the server: an unknown class has no files.
    static const uint32_t s_noFiles[2] = {};
    const uint32_t* files = CharCliClassGetFiles(classId);
    // With the two zeros in place both file ids can be read below, and modelFileId 0 leads to the
    // logged branch.
    if (!files) files = s_noFiles;
    const uint32_t* record = CharCliCharacterGetRecord(agent);
    CpsMonsterSource source = {};
    source.classId = classId;
    source.tint = CharCliCharacterGetTint(agent);
    source.modelFileId = files[0];
    source.skinFileId = files[1];
    source.recordFlags = record ? record[CPS_CHAR_RECORD_FLAGS] : 0;
    source.mapType = MissionCliGetMap();
    // Declared outside the block because source.ids points into it and CreateModel reads source
    // afterwards.
    uint32_t ids[CPS_MONSTER_IDS];
    if (source.recordFlags & CPS_RECORD_COMPOSITE_DATA) {
        source.idCount = ICpsMonster::ReadCompositeIds(agent, ids);
        source.ids = ids;
    }
    if (source.modelFileId) {
        composite->m_model = ICpsMonster::CreateModel(source, position);
    } else {
        // Class rows come from the server: a creature without a model file shows empty.
        LogMsgA(LOG_ERROR, "Composite: creature class %#x has no model file", classId);
        composite->m_model = ModelCreateFromFileSimple(u"", position);
    }
    const float s = ICpsMonster::TintScale(source.tint);
    // The top byte of the tint is the scale: 0x64 there is 100 and skips the call, while 0x32 is
    // 50 and sets the scale. The caller's out scale gets s in both cases.
    if (source.tint >> 24 != CPS_SCALE_UNCHANGED) ModelSetScale(composite->m_model, s);
    ICpsApi::GiveModel(composite->m_model, model);
    if (scale) *scale = s;
    return ICpsApi::NewHandle(composite, "HComposite");
}

HModel CpsCreateItemModel(uint32_t itemId, const float position[3]) {
    // LocalPlayer gives null when no local player is set, and that null is passed on.
    return ICpsPlayer::CreateItemModel(ICpsApi::LocalPlayer(), itemId, position);
}

uint32_t CpsGetGeometry(uint32_t compositeId) {
    const CICompositePlayer* player = ICpsApi::LocalPlayer();
    // Without a local player the geometry is looked up for sex 0.
    return ICpsPlayer::CompositeGeometry(compositeId, player ? player->m_sex : 0);
}

void CpsClearItems(HComposite composite) { ICpsApi::ResolvePlayer(composite)->ClearItems(); }

void CpsSetComponentItem(HComposite composite, uint32_t compositeId, uint32_t color, uint32_t colorExtra) {
    ASSERT(compositeId);
    // The extra doubles as the dye switch: 0 passes no flag, while 5 passes CPS_ITEM_FLAG_COLOR
    // together with 5.
    ICpsApi::ResolvePlayer(composite)->SetItem(compositeId, color, colorExtra ? CPS_ITEM_FLAG_COLOR : 0, colorExtra);
}

void CpsSetComponentMask(HComposite composite, uint32_t showBase, uint32_t hideBase, uint32_t showItem,
                         uint32_t hideItem) {
    ICpsApi::ResolvePlayer(composite)->SetComponentMask(showBase, hideBase, showItem, hideItem);
}

uint32_t CpsUpdateAppearance(HComposite composite, uint32_t appearance, float* scale) {
    return ICpsApi::ResolvePlayer(composite)->UpdateAppearance(appearance, scale);
}

void CpsSetTeamColor(HComposite composite, uint32_t teamColor) {
    // Zero is refused here but allowed in CpsSetTabard, where it goes together with a tabard.
    ASSERT_TEXT(teamColor, "teamColorId");
    ICpsApi::ResolvePlayer(composite)->SetTeamColor(teamColor, nullptr);
}

void CpsSetTabard(HComposite composite, const CpsTabard* tabard, uint32_t teamColor) {
    ICpsApi::ResolvePlayer(composite)->SetTeamColor(teamColor, tabard);
}

void CpsClearTeamColor(HComposite composite) { ICpsApi::ResolvePlayer(composite)->ClearTeamColor(); }

// The character model: a composite the view dresses with the nine equipment slots, its
// animation set, and the rebuild that keeps the equipment when the detail level changes.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Time.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharAnim.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Engine/Map/Map.h"

namespace {

constexpr uint32_t DETAIL_FULL = 0;
constexpr uint32_t DETAIL_HALF = 1;
constexpr uint32_t DETAIL_UNDECIDED = 2;
constexpr uint32_t PLAYER_OWN = 2;  // player composite flag of the own character
constexpr uint32_t ANIM_REDRESSED = 6;
constexpr float DEEP_WATER = 24.0f;
constexpr uint32_t APPEARANCE_ITEMS = 5;
constexpr uint32_t APPEARANCE_ITEM_PLAIN = 2;  // the item that may be a model of its own
constexpr uint32_t COLOR_EXTRA_DEFAULT = 43;  // an item's colour extra when its file id has none
constexpr uint32_t PORTRAIT_SEQUENCE = 0x8985FC38;
constexpr uint32_t PORTRAIT_PLAY_FLAGS = 0;

// One view a millisecond looks at its detail level: a map full of players spreads its
// rebuilds over several frames.
uint32_t s_detailTick = ~0u;

// Hangs the model file `file` on `model` at the link point the file names, when the file's
// model is ready now. The link keeps the hung model; false when nothing was hung (the file is
// not a model, not here yet, or names no point the model has), so the caller falls back to the
// composite's component.
bool LinkPlainItem(HModel model, uint32_t file, const float position[3]) {
    if (!model) return false;
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    HModel item = ModelCreateFromFile(path, position, 0, nullptr);
    if (!item) return false;
    const bool linked = ModelIsReady(item) && ModelLink(model, ModelGetLinkPoint(item), item, 0);
    HandleClose(HandleOf(item));
    return linked;
}

}  // namespace

uint32_t AvChar::WantedDetailLevel() const {
    return m_viewFlags & AV_CHAR_OWN || AvMapGetType() == AV_MAP_GAME || PrGetFlag(AV_PREF_FLAG_FULL_DETAIL)
               ? DETAIL_FULL
               : DETAIL_HALF;
}

AvCharAnim* AvChar::TakeAnimSet(HModel model, float scale) const {
    ASSERT_TEXT(scale > 0.05f && scale < 20.0f, "scale > 0.05f && scale < 20.0f");
    if (!model) return nullptr;
    AvCharAnim* set = AvCharAnimGet(model, (m_definitionFlags & AV_CHAR_DEFINITION_FIDGETS) != 0);
    HandleClose(HandleOf(model));
    return set;
}

const uint32_t* AvChar::Definition() const { return m_definition ? CharCliGetDefinition(m_definition) : nullptr; }

void AvChar::BuildModel() {
    RemoveLinkObjectsExcept(AV_LINK_PERMANENT, true);
    if (m_detailLevel == DETAIL_UNDECIDED) m_detailLevel = WantedDetailLevel();
    if (m_animSet) AvCharAnimRelease(m_animSet);
    m_animSet = nullptr;
    if (m_composite) HandleClose(HandleOf(m_composite));
    HModel model = nullptr;
    float scale = 1.0f;
    bool own = (m_viewFlags & AV_CHAR_OWN) != 0;
    uint32_t flags = own ? PLAYER_OWN : 0;
    // A look the character client holds for the agent dresses it as a player with its five
    // items (the third may be a model file of its own, hung on the figure); players without
    // one wear their definition's look; every other character is its class's creature.
    if (const uint32_t* look = CharCliGetAppearance(m_agentId)) {
        m_composite = CpsCreatePlayer(flags, m_detailLevel, look[0], m_pos, &model, &scale);
        for (uint32_t i = 0; i < APPEARANCE_ITEMS; ++i) {
            uint32_t file = CharCliGetAppearanceItem(m_agentId, i);
            if (!(file & 0xFFFF)) continue;
            if (i == APPEARANCE_ITEM_PLAIN && LinkPlainItem(model, file, m_pos)) continue;
            uint32_t extra = file >> 16 ? file >> 16 : COLOR_EXTRA_DEFAULT;
            CpsSetComponentItem(m_composite, file & 0xFFFF, CharCliGetAppearanceDye(m_agentId, i), extra);
        }
    } else if (m_playerId) {
        const uint32_t* definition = Definition();
        uint32_t appearance = definition ? definition[AV_DEFINITION_APPEARANCE] : 0;
        m_composite = CpsCreatePlayer(flags, m_detailLevel, appearance, m_pos, &model, &scale);
    } else {
        m_composite = CpsCreateMonsterForAgent(m_agentId, m_definition, m_pos, &model, &scale);
    }
    if (!m_overrideComposite) SetModel(model);
    m_animSet = TakeAnimSet(model, scale);
    AddMissionMarker();
    if (own) CpsSetLocalPlayer(m_composite);
    m_compositeScale = scale;
    if (!m_overrideComposite) SetScale(scale, false);
}

void AvChar::CopyModel(HModel* model, HComposite* composite) const {
    *model = nullptr;
    *composite = nullptr;
    if (m_overrideComposite) {
        *composite = CpsCreateMonsterForAgent(m_agentId, m_overrideDefinition, m_pos, model, nullptr);
    } else if (m_playerId) {
        const uint32_t* definition = Definition();
        uint32_t appearance = definition ? definition[AV_DEFINITION_APPEARANCE] : 0;
        *composite = CpsCreatePlayer(0, 0, appearance, m_pos, model, nullptr);
        if (m_composite)
            for (uint32_t slot = 0; slot < AV_CHAR_SLOTS; ++slot)
                CpsSetSlotItem(*composite, slot, CpsGetSlotItem(m_composite, slot), 0);
    } else {
        *composite = CpsCreateMonsterForAgent(m_agentId, m_definition, m_pos, model, nullptr);
    }
    if (*model) ModelPlaySequenceById(*model, PORTRAIT_SEQUENCE, PORTRAIT_PLAY_FLAGS);
}

void AvChar::RebuildKeepingEquipment() {
    uint32_t items[AV_CHAR_SLOTS] = {};
    if (m_composite)
        for (uint32_t slot = 0; slot < AV_CHAR_SLOTS; ++slot) items[slot] = CpsGetSlotItem(m_composite, slot);
    BuildModel();
    for (uint32_t slot = 0; slot < AV_CHAR_SLOTS; ++slot) {
        if (!items[slot]) continue;
        CpsSetSlotItem(m_composite, slot, items[slot], 0);
        if (slot < 2 && m_overrideComposite) CpsSetSlotItem(m_overrideComposite, slot, items[slot], 0);
    }
    ApplyTeamTint();
    PlayAnimation(ANIM_REDRESSED);
}

void AvChar::UpdateDetailLevel() {
    if (!m_playerId || !m_composite) return;
    uint32_t tick = TimeGetMs();
    if (tick == s_detailTick) return;
    s_detailTick = tick;
    uint32_t wanted = WantedDetailLevel();
    if (wanted == m_detailLevel) return;
    m_detailLevel = wanted;
    RebuildKeepingEquipment();
}

// The world's up is -z: a position below the water's surface has the greater z. Going in
// splashes and leaves a ripple round the controlled character; coming out ends the ripple.
void AvChar::UpdateWater() {
    if (AvMapGetType() >= AV_MAP_NONE) return;
    float level = MapGetWaterLevel();
    bool in = m_pos[2] > level;
    bool was = (m_viewFlags & AV_CHAR_IN_WATER) != 0;
    m_viewFlags = m_pos[2] > level + DEEP_WATER ? m_viewFlags | AV_CHAR_DEEP_WATER : m_viewFlags & ~AV_CHAR_DEEP_WATER;
    m_viewFlags = in ? m_viewFlags | AV_CHAR_IN_WATER : m_viewFlags & ~AV_CHAR_IN_WATER;
    if (in && !was && IsControlled()) QueueWaterGhosts();
    if (!in && was)
        if (IAgentView::CGhost* ripple = AvGhostFindWater(m_agentId)) AvGhostEndAfter(ripple, 0);
}

void AvChar::ReleaseComposites() {
    if (m_composite) HandleClose(HandleOf(m_composite));
    if (m_overrideComposite) HandleClose(HandleOf(m_overrideComposite));
    m_composite = m_overrideComposite = nullptr;
}


// The server's word for a view without one: its appearance changed.
void AvCharRebuildComposite(uint32_t agent) {
    if (AvChar* view = AvCharFind(agent)) view->RebuildKeepingEquipment();
}

void AvCharSetAppearance(uint32_t agent, uint32_t) {
    if (AvChar* view = AvCharFind(agent)) view->RebuildKeepingEquipment();
}

void AvCharCopyModel(uint32_t agent, HModel* model, HComposite* composite) {
    *model = nullptr;
    *composite = nullptr;
    if (AvChar* view = AvCharFind(agent)) view->CopyModel(model, composite);
}

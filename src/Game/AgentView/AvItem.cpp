/*
 * Shows an item in the world, from its drop through an optional flight to its pickup. The
 * constructor builds the model and lands the item at once, unless AvItemExpectThrow named its
 * agent beforehand; then it stays hidden until Launch. Launch hangs the model on an arc model and
 * sets a trigger, and OnTrigger ends the flight in Land, which adds the glint, the drop sound and
 * the label state. BeginPickup freezes the view and notes who picks it up, and
 * AvItemCompletePickups later removes the views of that picker. The lists of expected throws and
 * running pickups are shared by all item views.
 */
#include "Game/AgentView/AvItem.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Model/Model.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvGadget.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSelect.h"
#include "Game/AgentView/AvSound.h"
#include "Game/AgentView/AvTrigger.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstItemColor.h"
#include "Game/Item/ItemData.h"

using namespace IAgentView;

namespace {

constexpr uint32_t BUILD_FLAGS = MODEL_FLAG_NO_IMPOSTOR;
constexpr uint32_t IDLE_PLAY_FLAGS = MODEL_PLAY_AT_END | MODEL_PLAY_NO_BLEND;
constexpr uint32_t DYED_TEXTURE = 1;
constexpr uint32_t AGENT_DEF_CHAR = 1;  // the character client's agents
constexpr float HIT_RADIUS_SCALE = 1.5f;
constexpr float HIT_MIN_HEIGHT = 25.0f;
// Items of these types are props of a cinematic and stay drawn in one.
constexpr uint8_t CINEMATIC_TYPES[] = {6, 21};

struct ItemSounds {
    uint32_t drop, pickUp;
};

// Callers pass 0xFF for an item without data, which falls to the default pair: 91607 for the drop
// and 91614 for the pickup.
ItemSounds SoundsOf(uint8_t type) {
    switch (type) {
        case 0: case 19: return {91602, 91603};
        case 2: case 15: case 16: case 24: return {91612, 91613};
        case 4: case 13: case 27: case 32: return {91617, 91618};
        case 5: case 26: return {91626, 91627};
        case 7: return {91604, 91605};
        case 10: return {91619, 91620};
        case 20: return {91606, 91611};
        default: return {91607, 91614};
    }
}

std::vector<uint32_t> s_throws;                          // item agents a dropper will launch
std::vector<std::pair<uint32_t, uint32_t>> s_pickups;  // {item agent, picker}

// Null while the item client does not know the item. A view can exist in that state, so callers
// must cope with null.
const ItemCliData* DataOf(uint32_t itemId) { return ItemCliValidate(itemId) ? ItemCliGetData(itemId) : nullptr; }

HModel CreateModel(uint32_t fileId, const float* position) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return ModelCreateFromFile(path, position, BUILD_FLAGS, nullptr);
}

void PlaySound(uint32_t fileId, const float* position) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    AvSoundPlay3d(path, position, false);
}

// Clearing the pointer makes a second call harmless and tells OnTrigger and Animate that no arc or
// glint is left.
void Close(HModel* model) {
    if (*model) HandleClose(HandleOf(*model));
    *model = nullptr;
}

// The dye of a plain item's texture 1.
void Dye(HModel model, const ItemCliData& data) {
    if (ConstItemColorIsDefault(data.color, data.flags)) return;
    ConstColorTransform t;
    ConstItemColorUnpack(data.color, data.flags, data.material, &t);
    HGrTexture texture = nullptr, source = nullptr;
    ModelGetTexture(model, DYED_TEXTURE, &texture, &source);
    if (texture) GrTextureAdjustColor(texture, t.c[0], t.c[1], t.c[2], t.c[3], t.c[4]);
    // ModelGetTexture hands out handles for both textures, so both are closed even though only the
    // first is adjusted.
    if (texture) HandleClose(HandleOf(texture));
    if (source) HandleClose(HandleOf(source));
}

}  // namespace

CItemData::CItemData(uint32_t agentId, uint32_t itemId) : CAgentData(agentId, AV_TYPE_ITEM), m_itemId(itemId) {
    BuildModel();
    // One expected throw is used up per view. The landed flag stays unset on this path, and
    // Animate draws nothing without it.
    auto thrown = std::find(s_throws.begin(), s_throws.end(), agentId);
    if (thrown != s_throws.end()) {
        s_throws.erase(thrown);  // hidden until the dropper launches it
        return;
    }
    Land();
}

CItemData::~CItemData() {
    // The flag tells that s_pickups holds a pair for this view. Dropping the pair keeps a later
    // AvItemCompletePickups from acting on an item that has gone. The order of the pairs is free,
    // so the last one fills the gap.
    if (m_flags & AV_ITEM_PICKING_UP) {
        for (size_t i = 0; i < s_pickups.size(); ++i) {
            if (s_pickups[i].first != m_agentId) continue;
            s_pickups[i] = s_pickups.back();
            s_pickups.pop_back();
            break;
        }
    }
    Close(&m_glint);
    Close(&m_arc);
}

void CItemData::BuildModel() {
    const ItemCliData* data = DataOf(m_itemId);
    // Nothing to show until the item client knows the item; a plain item without a file
    // from the server has no model either.
    if (!data || (!(data->flags & ITEM_FLAG_COMPOSITE) && !data->fileId)) return;
    // A composite item is put together from its item id and is not dyed here; a plain one comes
    // from its data's file and gets its colour from Dye.
    HModel model = (data->flags & ITEM_FLAG_COMPOSITE) ? CpsCreateItemModel(m_itemId, m_pos)
                                                       : CreateModel(data->fileId, m_pos);
    if (!model) return;
    if (!(data->flags & ITEM_FLAG_COMPOSITE)) Dye(model, *data);
    SetModel(model);
    // m_model is used right after this, so the view depends on SetModel holding a handle of its
    // own.
    HandleClose(HandleOf(model));
    ModelPlaySequenceById(m_model, AV_ITEM_IDLE_SEQUENCE, IDLE_PLAY_FLAGS);
    const float forward[3] = {m_facing[0], m_facing[1], 0};
    ModelSetPosition(m_model, m_pos, forward);
}

void CItemData::Land() {
    SetFlag(AV_ITEM_LANDED, true);
    const ItemCliData* data = DataOf(m_itemId);
    // The glint is made once, even if the item lands again. An item without data gets one too,
    // since only known data can forbid it.
    if (!m_glint && !(data && (data->flags & ITEM_FLAG_NO_GLINT))) m_glint = CreateModel(AV_ITEM_GLINT_FILE, m_pos);
    PlaySound(SoundsOf(data ? data->type : 0xFF).drop, m_pos);
    RefreshLabelFlag();
}

void CItemData::Launch(uint32_t arc) {
    m_launchArc = arc;
    // Set before the flight and not just at its end, because Animate skips views without this flag
    // and the flight would be invisible.
    SetFlag(AV_ITEM_LANDED, true);
    if (!arc) {
        Land();
        return;
    }
    m_arc = CreateModel(AV_ITEM_ARC_FILE, m_pos);
    // Zeroed first, so a query that fills in nothing reads as a missing sequence below.
    ModelSequenceInfo info = {};
    ModelQuerySequence(m_arc, 0, &info);
    // An arc without its sequence has no flight to show.
    if (!info.id || !m_model) {
        Close(&m_arc);
        Land();
        return;
    }
    ModelLink(m_arc, AV_ITEM_ARC_POINT, m_model, 0);
    // The flight lasts as long as the arc's sequence: with 1.2 seconds, OnTrigger lands the item
    // 1.2 seconds from now.
    AvTriggerCreateForAgent(AV_ITEM_TRIGGER_LAND, info.seconds, 0, this, m_agentId);
}

void CItemData::OnTrigger(CTrigger* trigger) {
    if (trigger->m_type != AV_ITEM_TRIGGER_LAND || !m_arc) return;
    // The model comes off the arc before the arc is closed, and from then on Animate draws it
    // directly.
    ModelUnlink(m_arc, AV_ITEM_ARC_POINT, m_model);
    Close(&m_arc);
    Land();
}

int CItemData::GetSelectStyle(int selected, SelectStyle* out) { return AvWorldObjectSelectStyle(selected, out); }

void CItemData::GetNameText(NameText* name, NameText* secondary) {
    // Both texts are emptied before the early return, so a caller never reads old values. Either
    // pointer may be null.
    if (name) *name = {};
    if (secondary) *secondary = {};
    // An item the server described without its details has no names yet; its label waits.
    if (!ItemCliValidate(m_itemId) || !ItemCliIsDetailed(m_itemId)) return;
    // An owner counts only while its agent is valid. With owner 7 valid and agent 3 in focus, the
    // label is grey and uses the name form for others; once 7 has left, it is shown as for the
    // player's own items.
    bool reserved = m_owner && AgentIsValid(m_owner);
    bool mine = !reserved || m_owner == AvGetFocusAgent();
    uint32_t color = mine ? 0 : AV_ITEM_LABEL_GREY;
    if (name) {
        const ItemCliNameRef ref = {m_itemId, mine ? AV_ITEM_NAME_MINE : AV_ITEM_NAME_OTHERS, 0};
        *name = {ItemCliGetName(ref), 1, color, color, 0};
    }
    if (!secondary) return;
    const char16_t* text = ItemCliGetNameShort(m_itemId, AV_ITEM_NAME_MINE, 0);
    // An owner that left the world reserves nothing, even when its id comes back.
    if (m_owner && !AgentIsValid(m_owner)) m_owner = 0;
    uint32_t def = 0;
    void* object = nullptr;
    // The reservation line names the owner, so it is added only when the owner belongs to the
    // character client. Without a short name it stands alone.
    if (m_owner && AgentGetOwner(m_owner, &def, &object) && def == AGENT_DEF_CHAR) {
        const char16_t* owner = CharCliAgentGetName(m_owner);
        text = text ? TextConcatFormat(text, AV_TEXT_RESERVED_FOR, TEXT_PARAM_CODED1, owner, TEXT_PARAM_END)
                    : TextCodeFormat(AV_TEXT_RESERVED_FOR, TEXT_PARAM_CODED1, owner, TEXT_PARAM_END);
    }
    *secondary = {text, 0, 0, 0, 0};
}

void CItemData::UpdateFrame(float elapsed) {
    if (m_flags & AV_ITEM_PICKING_UP) return;  // stays where it is picked up
    CAgentData::UpdateFrame(elapsed);
}

// The cylinder is more generous than the model, and z grows downwards. A radius of 10 and a height
// of 8 at z 0 give a radius of 15, reaching from -25 to 0. A fully faded item cannot be hit.
int CItemData::HitTest(const float* rayOrigin, const float* rayDir, float* inOutDistance) {
    if (!m_alpha) return 0;
    float cylinder[3] = {m_pos[0], m_pos[1], HIT_RADIUS_SCALE * Radius()};
    float height = std::max(Height(), HIT_MIN_HEIGHT);
    return AvUtilRayHitsCylinder(cylinder, m_pos[2] - height, m_pos[2], rayOrigin, rayDir, inOutDistance);
}

int CItemData::Animate(int skip, float elapsed, Array<HModel>* out) {
    if (skip) return 0;
    // In this mode an item without data is hidden as well, since its type cannot be checked.
    if (AvManagerTestMode(AV_MODE_FULL_OPACITY)) {
        const ItemCliData* data = DataOf(m_itemId);
        if (!data || std::find(std::begin(CINEMATIC_TYPES), std::end(CINEMATIC_TYPES), data->type) ==
                         std::end(CINEMATIC_TYPES))
            return 0;
    }
    FadeByDistance();
    if (!(m_flags & AV_ITEM_LANDED) || !m_alpha) return 0;
    // During the flight the item's model hangs on the arc, so only the arc is updated and handed
    // out.
    if (HModel shown = m_arc ? m_arc : m_model) {
        ModelUpdate(shown, elapsed, nullptr, 0);
        out->Add((HModel)HandleDup(HandleOf(shown)));
    }
    if (m_glint) {
        ModelUpdate(m_glint, elapsed, nullptr, 0);
        out->Add((HModel)HandleDup(HandleOf(m_glint)));
    }
    SetFlag(AV_FLAG_ANIMATED, true);
    return 1;
}

// Items give no preference among themselves: the weight is 0 on a match as well. One being picked
// up matches no filter.
int CItemData::MatchFilter(uint32_t filterMask, float* outWeight) {
    if (outWeight) *outWeight = 0;
    if (!(filterMask & m_type) || (m_flags & AV_ITEM_PICKING_UP)) return 0;
    if ((filterMask & AV_FILTER_NOT_RESERVED) && IsReservedForOther()) return 0;
    return 1;
}

bool CItemData::IsReservedForOther() const {
    return m_owner && m_owner != AvGetFocusAgent() && AgentIsValid(m_owner);
}

void CItemData::SetOwner(uint32_t owner) {
    if (owner == m_owner) return;
    // Stored before the refreshes, because they read m_owner.
    m_owner = owner;
    AvSelectRefresh(m_agentId);  // its ring's colour follows the owner
    RefreshOwnerState();
}

void CItemData::RefreshOwnerState() {
    AvManagerRefreshFilters(this);
    // Before landing there is no need to, as Land refreshes the label flag itself.
    if (m_flags & AV_ITEM_LANDED) RefreshLabelFlag();
}

// An item whose data asks for no compact label, or one reserved for somebody else, always
// shows its full label.
void CItemData::RefreshLabelFlag() {
    const ItemCliData* data = DataOf(m_itemId);
    bool dataWantsFull = data && (data->flags & ITEM_FLAG_NO_COMPACT_LABEL);
    bool ownedByOther = m_owner && m_owner != AvGetFocusAgent();
    SetFlag(AV_FLAG_NO_COMPACT_LABEL, dataWantsFull || ownedByOther);
}

// Replaces only the item's model; glint and arc stay. If BuildModel finds nothing to show, the
// view is left without a model.
void CItemData::Rebuild() {
    ReleaseModel();
    BuildModel();
}

void CItemData::Remove() {
    // A view being picked up outlives this call; AvItemCompletePickups removes it.
    if (!(m_flags & AV_ITEM_PICKING_UP)) AvManagerRemoveAgent(this);
}

void CItemData::BeginPickup(uint32_t picker) {
    s_pickups.push_back({m_agentId, picker});
    SetFlag(AV_ITEM_PICKING_UP, true);
}

// Must be called before the item's view is created, since only the constructor looks at the list.
void AvItemExpectThrow(uint32_t itemAgent) { s_throws.push_back(itemAgent); }

// After a removal the index stays, because the last pair has moved into its place. With pickers 1,
// 2, 1 and picker 1 completing, index 0 is removed twice and the pair of picker 2 remains.
void AvItemCompletePickups(uint32_t picker) {
    for (size_t i = 0; i < s_pickups.size();) {
        if (s_pickups[i].second != picker) {
            ++i;
            continue;
        }
        uint32_t itemAgent = s_pickups[i].first;
        s_pickups[i] = s_pickups.back();
        s_pickups.pop_back();
        CItemData* view = (CItemData*)AvFindItem(itemAgent);
        if (!view) continue;
        // Only a pickup by the focus agent is heard and announced. This reads the view, so it has
        // to come before the removal.
        if (picker == AvGetFocusAgent()) {
            const ItemCliData* data = DataOf(view->m_itemId);
            PlaySound(SoundsOf(data ? data->type : 0xFF).pickUp, view->m_pos);
            uint32_t record[1] = {view->m_itemId};
            FrameBroadcastMsg(AV_NOTIFY_ITEM_PICKED, record, nullptr);
        }
        // The pair has already left the list, so the flag is cleared to spare the destructor a
        // search for it.
        view->SetFlag(AV_ITEM_PICKING_UP, false);
        AvManagerRemoveAgent(view);
    }
}

void AvItemShutdown() {
    s_throws = {};
    s_pickups = {};
}

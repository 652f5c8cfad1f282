// Link objects: models hung on the character model's link points (auras, props, ammunition,
// costume weapons). A record whose model still plays its last animation is not cut short: it
// is marked closing and a type-21 trigger lets it go when the animation ends.
#include <algorithm>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharAnim.h"
#include "Game/AgentView/AvCharProps.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvMap.h"
#include "Game/Const/ConstAgent.h"

namespace {

// LinkPointOf chooses among these ids, and a choice the current animation set does not have ends
// at POINT_BODY.
constexpr uint32_t POINT_HAND = 0x5F19EA9B;
constexpr uint32_t POINT_BACK = 0x0932B878;
constexpr uint32_t POINT_MARKER = 0x9A20;
constexpr uint32_t POINT_BODY = 0x8EBF;  // every model has it: the fallback
constexpr uint32_t POINT_OFF_HAND = 0x002AE38F;
constexpr uint32_t LINK_BUILD_FLAGS = 2;
constexpr uint32_t LINK_MODE = MODEL_LINK_NO_OPACITY;
constexpr uint32_t LINK_LAYER = 2;
constexpr float AURA_SCALE_PER_RADIUS = 0.071428575f;  // an aura spans a body of radius 14
constexpr uint32_t DEFINITION_SECOND_FILE = 0x40;
constexpr uint32_t DEFINITION_THIRD_FILE = 0x80;
constexpr uint32_t MARKER_KEY = 0;

// Records of these types hang the same file twice, model 0 on the back and model 1 in the hand, so
// LinkPointOf needs a case that reads `which` for each of them.
bool HasTwoModels(uint32_t type) { return type == 4 || type == AV_LINK_EMOTE_PROP || type == AV_LINK_WEAPON_PROP_7; }

}  // namespace

// The type fixes the point where it can; only types without a case, auras among them, use the
// point the linked model's own file names.
uint32_t AvChar::LinkPointOf(uint32_t type, uint32_t which, HModel linked) const {
    uint32_t point;
    switch (type) {
    case AV_LINK_AMMO:
    case AV_LINK_WEAPON_PROP_9:
        point = POINT_HAND;
        break;
    case AV_LINK_MISSION_MARKER:
        point = POINT_MARKER;
        break;
    case AV_LINK_ATTACHED_ITEM:
        point = POINT_BODY;
        break;
    case 4:
    case AV_LINK_EMOTE_PROP:
    case AV_LINK_WEAPON_PROP_7:
        point = which ? POINT_HAND : POINT_BACK;
        break;
    case AV_LINK_WEAPON_PROP_8:
        point = POINT_BACK;
        break;
    case AV_LINK_WEAPON_PROP_10:
        point = POINT_OFF_HAND;
        break;
    default:
        point = ModelGetLinkPoint(linked);
        break;
    }
    // The override set, when there is one, decides which points exist. Point 0, no set at all or a
    // point missing from the set all give the body point.
    AvCharAnim* anim = m_overrideAnimSet ? m_overrideAnimSet : m_animSet;
    if (!point || !anim || !AvCharAnimHasPoint(anim, point)) point = POINT_BODY;
    return point;
}

// Closing records are passed over, so a new record may be added under the same type and key while
// the old one still plays out.
LinkObject* AvChar::FindLinkObject(uint32_t type, uint32_t key) const {
    for (LinkObject* object = m_linkObjects.Head(); object; object = m_linkObjects.Next(object))
        if (object->type == type && object->key == key && !object->closing) return object;
    return nullptr;
}

// Returns without a record when the character is dead, the file is not ready or a unique record
// already exists; the caller gets no result to tell these apart.
void AvChar::AddLinkObject(uint32_t type, uint32_t key, uint32_t file, float scale, uint32_t flags) {
    if (IsDead()) return;
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    // Not loaded yet: the caller asks again later.
    if (!(flags & AV_LINK_NO_PRELOAD) && !ModelPreloadFile(path)) return;
    if (flags & AV_LINK_UNIQUE && FindLinkObject(type, key)) return;
    // A view scale other than 1 replaces the requested scale and is not multiplied with it: 2.0
    // asked for at m_scale 1.5 gives 1.5.
    if (m_scale != 1.0f) scale = m_scale;
    LinkObject* object = new LinkObject{type, key, 0, {}, {}, {}};
    m_linkObjects.Link(object, LIST_LINK_BEFORE, nullptr);
    for (uint32_t i = 0; i < (HasTwoModels(type) ? 2u : 1u); ++i) {
        HModel model = ModelCreateFromFile(path, m_pos, LINK_BUILD_FLAGS, nullptr);
        if (scale != 1.0f && scale != 0) ModelSetScale(model, scale);
        ModelSetLayer(model, LINK_LAYER);
        object->models[i] = model;
        // The point is kept because FreeLinkObject must unlink from the same one, and LinkPointOf
        // could answer differently once the animation set has changed.
        object->points[i] = LinkPointOf(type, i, model);
        if (m_model) ModelLink(m_model, object->points[i], model, LINK_MODE);
    }
}

// Undoes the links on m_model, closes the handles and deletes the record, so a caller walking the
// list must have fetched the next record beforehand.
void AvChar::FreeLinkObject(LinkObject* object) {
    for (uint32_t i = 0; i < 2; ++i) {
        HModel model = object->models[i];
        if (!model) continue;
        if (m_model) ModelUnlink(m_model, object->points[i], model);
        HandleClose(HandleOf(model));
    }
    object->link.Unlink();
    delete object;
}

// The longer of the two models decides: with 0.4 and 1.2 left, the record stays for 1.2. With
// nothing left, or when immediate, the object is already deleted on return.
void AvChar::CloseLinkObject(LinkObject* object, bool immediately) {
    float left = 0;
    for (HModel model : object->models)
        if (model) left = std::max(left, ModelGetTimeLeft(model));
    if (immediately || left <= 0) return FreeLinkObject(object);
    object->closing = 1;
    // The trigger carries type and key rather than the pointer, so if the record is freed earlier,
    // OnLinkClosed simply finds nothing.
    AddTrigger(left, AV_TRIG_LINK_CLOSE, object->type, object->key);
}

void AvChar::RemoveLinkObject(uint32_t type, uint32_t key) {
    for (LinkObject* object = m_linkObjects.Head(); object;) {
        LinkObject* next = m_linkObjects.Next(object);
        if (object->type == type && object->key == key && !object->closing) CloseLinkObject(object, false);
        object = next;
    }
}

// Closing records are not skipped here, so an immediate call also frees those still playing.
// BuildModel relies on that, and calls this before it replaces the model they hang on.
void AvChar::RemoveLinkObjectsExcept(uint32_t keepType, bool immediately) {
    for (LinkObject* object = m_linkObjects.Head(); object;) {
        LinkObject* next = m_linkObjects.Next(object);
        if (object->type != keepType) CloseLinkObject(object, immediately);
        object = next;
    }
}

// The type-21 trigger: the closing records of (type, key) have played out.
void AvChar::OnLinkClosed(uint32_t type, uint32_t key) {
    // A live record with the same type and key, added while the old one played out, stays.
    for (LinkObject* object = m_linkObjects.Head(); object;) {
        LinkObject* next = m_linkObjects.Next(object);
        if (object->type == type && object->key == key && object->closing) FreeLinkObject(object);
        object = next;
    }
}

// An aura is sized to the body it surrounds; the server's id is checked against the table.
void AvChar::Aura(uint32_t aura, bool on) {
    if (aura >= AURAS) return (void)LogMsgA(2, "(AgentId=%d) unknown aura %u", (int)m_agentId, aura);
    // A radius of 28 gives scale 2. With no flags, the aura is added only if its file is already
    // loaded, and repeated calls are not filtered for duplicates.
    if (on) AddLinkObject(AV_LINK_AURA, aura, ConstAuraGet(aura)->file, Radius() * AURA_SCALE_PER_RADIUS, 0);
    else RemoveLinkObject(AV_LINK_AURA, aura);
}

// An attached item replaces the one the agent held; the label filters see the change (filter
// bit 0x4 matches characters holding one).
void AvChar::AddAttachedItem(uint32_t index) {
    if (index >= NPC_BANGS) return (void)LogMsgA(2, "(AgentId=%d) unknown attached item %u", (int)m_agentId, index);
    const ConstNpcBang* row = ConstNpcBangGet(index);
    // The second-file bit wins when both are set; with neither, the first file is used.
    uint32_t file = m_definitionFlags & DEFINITION_SECOND_FILE  ? row->files[1]
                    : m_definitionFlags & DEFINITION_THIRD_FILE ? row->files[2]
                                                                : row->files[0];
    for (LinkObject* object = m_linkObjects.Head(); object;) {
        LinkObject* next = m_linkObjects.Next(object);
        // A record with the same index is kept, and the unique flag below then stops a second one:
        // holding 3, a call with 5 closes 3 and adds 5, while a call with 3 changes nothing in the
        // list.
        if (object->type == AV_LINK_ATTACHED_ITEM && object->key != index && !object->closing)
            CloseLinkObject(object, false);
        object = next;
    }
    AddLinkObject(AV_LINK_ATTACHED_ITEM, index, file, 1.0f, AV_LINK_UNIQUE | AV_LINK_NO_PRELOAD);
    m_viewFlags |= AV_CHAR_ATTACHED_ITEM;
    AvManagerRefreshFilters(this);
}

void AvChar::RemoveAttachedItems() {
    for (LinkObject* object = m_linkObjects.Head(); object;) {
        LinkObject* next = m_linkObjects.Next(object);
        if (object->type == AV_LINK_ATTACHED_ITEM && !object->closing) CloseLinkObject(object, false);
        object = next;
    }
    // Cleared at once, even if a closing model is still visible, and before the refresh so that
    // the filters see the new state.
    m_viewFlags &= ~AV_CHAR_ATTACHED_ITEM;
    AvManagerRefreshFilters(this);
}

// BuildModel calls this on every rebuild; the unique flag prevents a second marker if one is still
// listed.
void AvChar::AddMissionMarker() {
    uint32_t kind = AvMapGetMissionKind();
    if (!m_playerId || (kind != 3 && kind != 19)) return;
    AddLinkObject(AV_LINK_MISSION_MARKER, MARKER_KEY, AvCharMissionMarkerFile(), 1.0f,
                  AV_LINK_UNIQUE | AV_LINK_NO_PRELOAD);
}

void AvChar::AddStatusProp() {
    AddLinkObject(AV_LINK_STATUS_PROP, 0, AvCharStatusPropFile(), 1.0f, AV_LINK_UNIQUE | AV_LINK_NO_PRELOAD);
}

void AvCharAttachItem(uint32_t agent, uint32_t tableIndex) {
    if (AvChar* view = AvCharFind(agent)) view->AddAttachedItem(tableIndex);
}

void AvCharDetachItem(uint32_t agent) {
    if (AvChar* view = AvCharFind(agent)) view->RemoveAttachedItems();
}

// Answers from the view flag, not the list, so an item still playing out counts as gone; an agent
// without a view gives 0.
uint32_t AvCharHasAttachedItem(uint32_t agent) {
    AvChar* view = AvCharFind(agent);
    return view && view->m_viewFlags & AV_CHAR_ATTACHED_ITEM ? 1 : 0;
}

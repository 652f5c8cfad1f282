/*
 * Shows a gadget's model, plays its idle, open and launch sequences, and holds queued actions back
 * until a trigger comes due. A projectile is parked on an execute trigger; when that fires,
 * OnTrigger has the projectile created and a landed trigger set for the end of its flight. The
 * landed trigger then releases a parked callback, which runs the effects bound to the matching
 * action in the global view. Each action sits in two lists at once, the gadget's queue and its
 * trigger's dependents. Launch has to come before the projectile is queued if the shot is to wait
 * for the launch animation.
 */
#include "Game/AgentView/AvGadget.h"

#include <cmath>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvProj.h"
#include "Game/AgentView/AvCharAnim.h"
#include "Game/AgentView/AvCharAnimTables.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstColor.h"

using IAgentView::CTrigger;

namespace {

constexpr uint32_t GADGET_BUILD_FLAGS = MODEL_FLAG_NO_IMPOSTOR;
constexpr uint32_t GADGET_IDLE_PLAY = 7;
constexpr uint32_t GADGET_LAUNCH_PLAY = MODEL_PLAY_ONCE;
constexpr uint32_t GADGET_EVENT_EXECUTE = 1;
// Two bits, either of which is enough for MatchFilter: a record with flags 0x4 passes just as one
// with 0x6 does.
constexpr uint32_t GADGET_TARGETABLE = 0x6;
constexpr uint32_t GADGET_TEXTURE_TEAM = 2;
constexpr uint32_t GADGET_TEXTURE_PLAIN = 1;
constexpr float GADGET_GROUND_TOLERANCE = 5.0f;

constexpr uint32_t CODE_PROJECTILE = 11;
constexpr uint32_t CODE_CALLBACK = 12;

// The index of the sequence with that id, AV_SEQ_NONE when the model lacks it.
uint32_t FindSequence(HModel model, uint32_t id) {
    if (!model) return AV_SEQ_NONE;
    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(model, id, &count, &first);
    return count ? first : AV_SEQ_NONE;
}

// The time of the sequence's event, 0 when there is none.
float EventTime(HModel model, uint32_t index, uint32_t event) {
    if (index == AV_SEQ_NONE) return 0;
    // A time that is not finite stands for a missing event; turned into 0, it makes the trigger
    // built from it due at once.
    float at = AvSeqGetKeyValue(model, index, event);
    return std::isfinite(at) ? at : 0;
}

void TintTexture(HGrTexture texture, uint32_t colourId) {
    const ConstColorTransform* tint = ConstColorGetTeamTint(colourId);
    GrTextureAdjustColor(texture, tint->c[0], tint->c[1], tint->c[2], tint->c[3], tint->c[4]);
}

// The model's own copy of its team texture (slot 2, else 1), refreshed; null without either.
HGrTexture TeamTexture(HModel model, uint32_t* slot) {
    for (uint32_t s : {GADGET_TEXTURE_TEAM, GADGET_TEXTURE_PLAIN}) {
        HGrTexture texture = nullptr, source = nullptr;
        ModelGetTexture(model, s, &texture, &source);
        // ModelGetTexture hands out two handles. The source is closed here, while the texture goes
        // to the caller, who must close it.
        if (source) HandleClose(HandleOf(source));
        if (!texture) continue;
        ModelUpdateBlitTexture(model, s);
        *slot = s;
        return texture;
    }
    return nullptr;
}

}  // namespace

int AvWorldObjectSelectStyle(int selected, IAgentView::SelectStyle* out) {
    out->art = 1;
    out->color = selected ? 0xFF00FF00 : 0x6000FF00;
    return 0;
}

CGadgetData::CGadgetData(uint32_t agentId, uint32_t gadgetId) : CAgentData(agentId, AV_TYPE_GADGET), m_gadgetId(gadgetId) {
    m_actionQueue.SetLinkOffset(LINK_OFFSET(ActionChar, queueLink));
    m_triggerList.SetLinkOffset(LINK_OFFSET(CTrigger, m_ownerLink));
    m_flags &= ~(GADGET_FLAG_OPEN | 0x10000u);
    const GadgetCliRecord* record = GadgetCliGetRecord(gadgetId);
    if (!record) return;
    m_gadgetFlags = record->flags;
    if (!record->modelFile) return;
    HModel model = ModelCreateFromFile(record->modelFile, m_pos, GADGET_BUILD_FLAGS, nullptr);
    SetModel(model);
    // The local handle is given up once SetModel has run; from here on the model is reached
    // through m_model, which stays unset for a gadget without a record or model file.
    HandleClose(HandleOf(model));
    ModelSetLayer(m_model, GADGET_LAYER);
    if (record->scale != 100) SetScale(record->scale * 0.01f, true);
    ModelPlaySequenceById(m_model, GADGET_SEQ_IDLE, GADGET_IDLE_PLAY);
}

// Triggers are merely taken off the gadget's list, while actions belong to the gadget and are
// deleted. Each step unlinks the head, which is what brings both loops to an end.
CGadgetData::~CGadgetData() {
    while (CTrigger* trigger = m_triggerList.Head()) trigger->m_ownerLink.Unlink();
    while (ActionChar* action = m_actionQueue.Head()) FreeAction(action);
}

int CGadgetData::GetSelectStyle(int selected, IAgentView::SelectStyle* out) {
    return AvWorldObjectSelectStyle(selected, out);
}

void CGadgetData::GetNameText(IAgentView::NameText* name, IAgentView::NameText* secondary) {
    if (name) *name = {GadgetCliGetName(m_agentId), 0, 0xFFFFFF00, 0xC0FFFF00, 0};
    if (secondary) *secondary = {};
}

// Triggers that hold parked actions fire so that what they wait for is shown; the rest go.
void CGadgetData::FlushQueue() {
    for (CTrigger* t = m_triggerList.Head(); t;) {
        // The successor is read before firing, since firing runs code that may take t off the
        // list. A trigger already firing is skipped so that it is not entered a second time.
        CTrigger* next = m_triggerList.Next(t);
        if (!t->m_dependents.IsEmpty() && !t->m_firing) AvTriggerFire(t);
        t = next;
    }
    while (ActionChar* action = m_actionQueue.Head()) FreeAction(action);
    while (CTrigger* t = m_triggerList.Head()) AvTriggerCancel(t);
}

int CGadgetData::Animate(int skip, float elapsed, Array<HModel>* out) {
    if (skip) return 0;
    FadeByDistance();
    if (!m_alpha || !m_model) return 0;
    ModelUpdate(m_model, elapsed, nullptr, 0);
    // The gadget's model joins the frame's models: without it a gadget was never drawn.
    out->Add((HModel)HandleDup(HandleOf(m_model)));
    SetFlag(AV_FLAG_ANIMATED, true);
    return 1;
}

int CGadgetData::MatchFilter(uint32_t filterMask, float* outWeight) {
    if (outWeight) *outWeight = 0;
    return (filterMask & AV_TYPE_GADGET) && (m_gadgetFlags & GADGET_TARGETABLE) && !(m_flags & GADGET_FLAG_UNTARGETABLE);
}

void CGadgetData::OnTrigger(CTrigger* trigger) {
    switch (trigger->m_type) {
    case GADGET_TRIGGER_OPENED:
        // Open stores GADGET_SEQ_OPEN as the trigger's value, so the drops come out at the open
        // sequence's event 1, or at once when the model has no such sequence or event.
        if ((uint32_t)trigger->m_value == GADGET_SEQ_OPEN) ReleaseDrops();
        return;
    case GADGET_TRIGGER_EXECUTE:
        return LaunchParked(trigger);
    case GADGET_TRIGGER_LANDED:
        return LandParked(trigger);
    default:
        return;
    }
}

// --- Sequences

void CGadgetData::Open(uint32_t modeBits) {
    uint32_t index = FindSequence(m_model, GADGET_SEQ_OPEN);
    if (index != AV_SEQ_NONE) {
        // Set bits in modeBits remove play bits: 0 gives 7, the same as the idle play mode, 0x2
        // gives 4, 0x8 gives 3 and 0xA gives 0.
        uint32_t mode = (modeBits & 0x8 ? 0 : 0x4u) | (modeBits & 0x2 ? 0 : 0x3u);
        ModelPlaySequenceById(m_model, GADGET_SEQ_OPEN, mode);
    }
    AddTrigger(GADGET_TRIGGER_OPENED, EventTime(m_model, index, 1), GADGET_SEQ_OPEN, true);
    SetFlag(GADGET_FLAG_OPEN, true);
}

void CGadgetData::Close(uint32_t modeBits) {
    if (m_model) {
        // As in Open, except that bit 0x4 takes the place of 0x2 in removing the low two play
        // bits.
        uint32_t mode = (modeBits & 0x8 ? 0 : 0x4u) | (modeBits & 0x4 ? 0 : 0x3u);
        if (FindSequence(m_model, GADGET_SEQ_IDLE) != AV_SEQ_NONE) ModelPlaySequenceById(m_model, GADGET_SEQ_IDLE, mode);
        else ModelPlaySequence(m_model, 0, mode);
    }
    SetFlag(GADGET_FLAG_OPEN, false);
}

void CGadgetData::Launch() {
    uint32_t index = FindSequence(m_model, GADGET_SEQ_LAUNCH);
    if (index == AV_SEQ_NONE) {
        LogMsgA(LOG_ERROR, "Gadget lacks launch animation");
        if (m_model) ModelPlaySequence(m_model, 0, GADGET_LAUNCH_PLAY);
    } else {
        ModelPlaySequence(m_model, index, GADGET_LAUNCH_PLAY);
    }
    // INFINITY sends a missing sequence down the same path as a missing execute event: the error
    // is logged and the trigger is due at once, so a projectile parked on it still flies.
    float at = index == AV_SEQ_NONE ? INFINITY : AvSeqGetKeyValue(m_model, index, GADGET_EVENT_EXECUTE);
    if (!std::isfinite(at)) {
        LogMsgA(LOG_ERROR, "Gadget launch animation lacks execute trigger");
        at = 0;
    }
    // Entered in the list so that a projectile queued after this finds the trigger and waits for
    // the animation's execute moment.
    AddTrigger(GADGET_TRIGGER_EXECUTE, at, 0, true);
}

// --- Queued actions

CTrigger* CGadgetData::AddTrigger(uint32_t type, float delay, uintptr_t value, bool entered) {
    CTrigger* trigger = AvTriggerCreateForAgent(type, delay, value, this, m_agentId);
    // The link offset must be set before an action is linked to the trigger. A trigger that is not
    // entered in m_triggerList is also out of reach of FlushQueue's loops.
    trigger->m_dependents.SetLinkOffset(LINK_OFFSET(ActionChar, triggerLink));
    if (entered) m_triggerList.Link(trigger, LIST_LINK_BEFORE, nullptr);
    return trigger;
}

// A projectile or callback queued before its launch waits on a trigger due at once that is
// not in the list, so a later launch does not take it over.
CTrigger* CGadgetData::FirstTriggerOrNew(uint32_t type) {
    // A firing trigger is passed over because its handler may already have looked at its
    // dependents, which would leave a newly parked action waiting for nothing.
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t))
        if (t->m_type == type && !t->m_firing) return t;
    return AddTrigger(type, 0, 0, false);
}

ActionChar* CGadgetData::NewAction(uint32_t code, CTrigger* trigger) {
    ActionChar* action = new ActionChar;
    action->code = code;
    action->agent = m_agentId;
    action->time = (float)AvTriggerGetClock();
    action->effects.SetLinkOffset(LINK_OFFSET(EffectChar, effectLink));
    for (uint32_t& word : action->w) word = 0;
    action->callback = nullptr;
    m_actionQueue.Link(action, LIST_LINK_BEFORE, nullptr);
    trigger->m_dependents.LinkNode(action, LIST_LINK_BEFORE, nullptr);
    return action;
}

// Both links have to be undone before the delete, or the queue or the trigger would keep pointing
// at freed memory.
void CGadgetData::FreeAction(ActionChar* action) {
    action->queueLink.Unlink();
    action->triggerLink.Unlink();
    delete action;
}

// The action's words are untyped, so the floats go in through AvCharFloatWord and LaunchParked
// turns them back with AvCharWordFloat. The word order here must match the reads there.
void CGadgetData::QueueProjectile(const AvPosition* target, float flightSeconds, uint32_t effect, uint32_t key) {
    ActionChar* action = NewAction(CODE_PROJECTILE, FirstTriggerOrNew(GADGET_TRIGGER_EXECUTE));
    action->w[0] = key;
    action->w[1] = AvCharFloatWord(flightSeconds);
    action->w[2] = effect;
    action->w[3] = AvCharFloatWord(target->x);
    action->w[4] = AvCharFloatWord(target->y);
    action->w[5] = target->plane;
}

void CGadgetData::QueueCallback(uint32_t callback, uint32_t value) {
    ActionChar* action = NewAction(CODE_CALLBACK, FirstTriggerOrNew(GADGET_TRIGGER_LANDED));
    action->w[0] = callback;
    // A second action with the same callback id goes to the global view, where effects can be
    // bound to it. The gadget's own action marks the moment of landing, and LandParked pairs the
    // two by w[0].
    if (AvChar* global = AvCharGlobalView()) {
        ActionChar* shared = global->QueueAction(CODE_CALLBACK);
        shared->w[0] = callback;
        shared->w[1] = value;
    }
}

void CGadgetData::LaunchParked(CTrigger* trigger) {
    ActionChar* action = (ActionChar*)trigger->m_dependents.HeadNode();
    if (!action) return;
    float flight = AvCharWordFloat(action->w[1]);
    char16_t file[3] = {};
    const char16_t* modelFile = nullptr;
    // An effect number out of range or without a file leaves modelFile null; the projectile is
    // still created and the landing still follows.
    if (action->w[2] < EFFECTS && ConstEffectGet(action->w[2])->file) {
        MakeArchiveFilePath(ConstEffectGet(action->w[2])->file, file);
        modelFile = file;
    }
    float start[3] = {m_pos[0], m_pos[1], m_pos[2]};
    if (m_model) {
        Array<MathVec3> points;
        ModelGetActionPoints(m_model, GADGET_POINT_LAUNCH, &points, nullptr);
        // The first launch point of the model replaces the gadget's own position; without a model
        // or such a point the shot starts at the position.
        if (points.Count()) start[0] = points[0].x, start[1] = points[0].y, start[2] = points[0].z;
    }
    float end[3] = {AvCharWordFloat(action->w[3]), AvCharWordFloat(action->w[4]), 0};
    end[2] = MapQueryAltitudeAt({end[0], end[1], action->w[5], 0}, GADGET_GROUND_TOLERANCE);
    AvProjCreate(modelFile, start, end, flight, 0);
    // A flight of 1.5 lands 1.5 seconds from now; a zero, negative or non-finite one lands at
    // once. The trigger is entered in the list so that a callback queued during the flight waits
    // for it.
    AddTrigger(GADGET_TRIGGER_LANDED, std::isfinite(flight) && flight > 0 ? flight : 0, 0, true);
    FreeAction(action);
}

void CGadgetData::LandParked(CTrigger* trigger) {
    ActionChar* action = (ActionChar*)trigger->m_dependents.HeadNode();
    if (!action) return;
    if (AvChar* global = AvCharGlobalView()) {
        for (ActionChar* a = global->m_actionQueue.Head(); a; a = global->m_actionQueue.Next(a)) {
            if (a->code != CODE_CALLBACK || a->w[0] != action->w[0]) continue;
            // The effects run before their action is freed, and the loop must stop after that
            // because a can no longer be used to find the next one. One landing therefore releases
            // one matching global action.
            AvCharRunBoundEffects(a);
            AvCharFreeAction(a);
            break;
        }
    }
    FreeAction(action);
}

// --- Colours and targeting

void CGadgetData::SetTeamColour(uint32_t colourId) {
    if (!m_model) return;
    uint32_t slot = 0;
    HGrTexture texture = TeamTexture(m_model, &slot);
    if (!texture) return;
    // Colour 0 leaves the texture untinted, though TeamTexture has already refreshed it.
    if (colourId) TintTexture(texture, colourId);
    HandleClose(HandleOf(texture));
}

// A party the mission client does not know (yet) keeps the colours the gadget has.
void CGadgetData::SetPartyColours(uint32_t partyKey) {
    uint32_t party = MissionCliFindTeamParty(partyKey, 0);
    if (!party) {
        LogMsgA(LOG_ERROR, "Gadget %u: party key %#x is not known; colours kept", m_agentId, partyKey);
        return;
    }
    uint32_t colour = MissionCliGetPartyTeamColor(party);
    if (!m_model) return;
    HGrTexture texture = nullptr, source = nullptr;
    ModelGetTexture(m_model, GADGET_TEXTURE_TEAM, &texture, &source);
    if (source) HandleClose(HandleOf(source));
    // Without a texture in slot 2 the plain colour path takes over, which can fall back to slot 1.
    // A guild cape is therefore drawn on slot 2 or not at all.
    if (!texture) return SetTeamColour(colour);
    ModelUpdateBlitTexture(m_model, GADGET_TEXTURE_TEAM);
    if (const uint32_t* cape = MissionCliGetPartyGuildCape(party)) CpsDrawCape(texture, 0, cape, colour);
    else if (colour) TintTexture(texture, colour);
    HandleClose(HandleOf(texture));
}

void CGadgetData::SetUntargetable(bool on) {
    SetFlag(GADGET_FLAG_UNTARGETABLE, on);
    // MatchFilter turns down later picks, but a gadget that is already selected would keep its
    // marks, so they are cleared here. Turning the flag off does not bring them back.
    if (on) SetFlag(AV_FLAG_SELECTED | AV_FLAG_SECONDARY, false);
}

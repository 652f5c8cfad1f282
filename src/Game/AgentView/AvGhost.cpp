// Ghosts (AvGhost.h): three lists (live, dead since the last gathering, free), the water
// ghosts by agent, the ending triggers and the per-frame follow, facing and update.
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvGhostTestHooks.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Map.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvView.h"
#include "Game/Const/ConstColor.h"

using IAgentView::CAgentData;
using IAgentView::CGhost;
using IAgentView::CTrigger;

namespace {

constexpr uint32_t SEQUENCE_PLAY_ONCE = MODEL_PLAY_NO_BLEND | MODEL_PLAY_ONCE;
constexpr uint32_t BUILD_FLAGS = MODEL_FLAG_NO_IMPOSTOR;
constexpr uint32_t BUILD_FLAGS_INTERFACE = MODEL_FLAG_NO_IMPOSTOR | MODEL_FLAG_INTERFACE_SOUND;
constexpr uint32_t GHOST_LAYER = 2;
constexpr float WATER_RISE = 0.5f;
constexpr uint32_t BEAM_SOURCE_PARAM = 1;
constexpr uint32_t BEAM_TARGET_PARAM = 2;

// One agent may have several entries; AvGhostFindWater returns the one that comes first, so the
// order of the array carries meaning.
struct WaterEntry {
    uint32_t agent;
    CGhost* ghost;
};

// The three lists run through the same m_link, so a ghost is in one of them at a time: live while
// it is shown, dead until the next AvGhostCollect, then free for NewGhost to reuse.
struct GhostState {
    GhostState()
        : live(LINK_OFFSET(CGhost, m_link)), dead(LINK_OFFSET(CGhost, m_link)), free(LINK_OFFSET(CGhost, m_link)) {}

    List<CGhost> live;
    List<CGhost> dead;
    List<CGhost> free;
    Array<WaterEntry> water;
};

GhostState s_ghosts;

void OnGhostTrigger(CTrigger* trigger);

// The ghost travels as the trigger's value, where OnGhostTrigger reads it back. Linking the
// trigger into m_triggers lets Clean cancel it; a pending trigger outside that list could fire for
// a record that has since been reused.
CTrigger* AddTrigger(CGhost* ghost, uint32_t type, float delay) {
    CTrigger* trigger = AvTriggerCreateWithCallback(type, delay, (uintptr_t)ghost, ghost, OnGhostTrigger);
    ghost->m_triggers.Link(trigger, LIST_LINK_BEFORE, nullptr);
    return trigger;
}

// Walks from the end, so the entries shifted down by a removal have already been checked. With
// entries A, B, C and B going, C moves to index 1 and the count becomes 2, with A still first.
void RemoveWater(CGhost* ghost) {
    for (uint32_t i = s_ghosts.water.Count(); i-- > 0;) {
        // Order matters: the first entry of an agent is its water ghost.
        if (s_ghosts.water[i].ghost != ghost) continue;
        for (uint32_t j = i + 1; j < s_ghosts.water.Count(); ++j) s_ghosts.water[j - 1] = s_ghosts.water[j];
        s_ghosts.water.SetCount(s_ghosts.water.Count() - 1);
    }
}

// The loop takes the head until none is left, so it relies on AvCharFreeAction taking the action
// off the trigger's list.
void FreeParked(CTrigger* trigger) {
    while (ActionChar* action = (ActionChar*)trigger->m_dependents.HeadNode()) AvCharFreeAction(action);
}

// Takes a free record before allocating one. A reused record still holds the values of its last
// life, so the fields are set again here; its trigger list was already emptied by Clean.
CGhost* NewGhost(HModel model, uint32_t group, float life, const float* position, uint32_t flags) {
    ASSERT_TEXT(!(flags & GHOST_FLAG_CENTER_ON_BODY) || !(flags & GHOST_FLAG_WATER_EFFECT),
                "!(flags & GHOST_FLAG_CENTER_ON_BODY) || !(flags & GHOST_FLAG_WATER_EFFECT)");
    CGhost* ghost = s_ghosts.free.Head();
    if (ghost) s_ghosts.free.Unlink(ghost);
    else ghost = new CGhost;
    ghost->m_agent = 0;
    ghost->m_point = 0;
    ghost->m_target = 0;
    ghost->m_destroyCallback = nullptr;
    ghost->m_facing[0] = 1;
    ghost->m_facing[1] = 0;
    ghost->m_flags = flags;
    // The ghost gets its own handle and Clean closes it. The caller's handle stays the caller's to
    // close.
    ghost->m_model = (HModel)HandleDup(HandleOf(model));
    for (int i = 0; i < 3; ++i) ghost->m_pos[i] = position[i];

    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(model, group, &count, &first);
    if (!count) first = 0;
    // A life of 0 is replaced by the length of the chosen sequence: one of 1.5 seconds plays once
    // and the ending starts after 1.5 seconds. With another life the sequence plays without the
    // once flag until the trigger fires.
    if (life == 0) {
        ModelSequenceInfo info;
        ModelQuerySequence(model, first, &info);
        life = info.seconds;
        ModelPlaySequence(model, first, SEQUENCE_PLAY_ONCE);
    } else {
        ModelPlaySequence(model, first, MODEL_PLAY_NO_BLEND);
    }
    // An infinite life gets no trigger, so such a ghost stays until AvGhostEndAfter,
    // AvGhostDestroy or AvGhostDestroyAll is called.
    if (!std::isinf(life)) AddTrigger(ghost, TRIGGER_TYPE_GHOST_DESTROY_START, life);
    s_ghosts.live.Link(ghost, LIST_LINK_BEFORE, nullptr);
    return ghost;
}

// The view's position raised to its body centre when asked (z grows downwards).
void ViewPoint(const CAgentData* view, bool centre, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = view->m_pos[i];
    // Subtracting raises the point: a view at z -100 with a height of 80 gives -140.
    if (centre) out[2] -= view->Height() / 2;
}

// Gives the first point when the model has several. On false, out is left as it was and the
// callers fall back to ViewPoint.
bool ActionPoint(const CAgentData* view, uint32_t point, float* out) {
    if (!view->m_model) return false;
    Array<MathVec3> points;
    ModelGetActionPoints(view->m_model, point, &points, nullptr);
    if (!points.Count()) return false;
    out[0] = points[0].x;
    out[1] = points[0].y;
    out[2] = points[0].z;
    return true;
}

bool IsAnimated(const CAgentData* view) { return (view->m_flags & AV_FLAG_ANIMATED) != 0; }

// A beam's end at one of its views: the view model's point, else the body centre.
void BeamEnd(const CAgentData* source, uint32_t point, float* out) {
    ASSERT_TEXT(source, "source");
    ASSERT_TEXT(IsAnimated(source), "source->IsAnimated()");
    // The beam parameters take four floats, while ActionPoint and ViewPoint fill only the first
    // three.
    out[3] = 1;
    if (!ActionPoint(source, point, out)) ViewPoint(source, true, out);
}

// Places the ghost for this frame. If the followed agent has no view, it keeps its last position
// and is not marked as moved.
void Follow(CGhost* ghost) {
    ASSERT_TEXT(ghost->m_flags & GHOST_FLAG_FOLLOW_AGENT, "m_flags & GHOST_FLAG_FOLLOW_AGENT");
    CAgentData* view = ManagerFindAgent(ghost->m_agent);
    if (!view) return;
    ghost->m_flags |= GHOST_FLAG_MOVED;
    bool placed = false;
    if (ghost->m_point && IsAnimated(view)) {
        // A beam needs a link point and both views animated. When the target's view is missing or
        // not animated, the ghost is placed like an ordinary follower, at the action point of the
        // followed view.
        CAgentData* target = ghost->m_flags & GHOST_FLAG_BEAM ? ManagerFindAgent(ghost->m_target) : nullptr;
        if (target && IsAnimated(target)) {
            float from[4], to[4];
            BeamEnd(view, ghost->m_point, from);
            BeamEnd(target, ghost->m_point, to);
            ModelSetParam(ghost->m_model, BEAM_SOURCE_PARAM, from);
            ModelSetParam(ghost->m_model, BEAM_TARGET_PARAM, to);
            // The two parameters carry the ends of the beam, so the model itself just stands at
            // the followed view's position.
            ViewPoint(view, false, ghost->m_pos);
            placed = true;
        } else {
            placed = ActionPoint(view, ghost->m_point, ghost->m_pos);
        }
    }
    if (!placed) ViewPoint(view, (ghost->m_flags & GHOST_FLAG_CENTER_ON_BODY) != 0, ghost->m_pos);
    // Comes last because it overrides the height chosen above and keeps x and y. As z grows
    // downwards, subtracting lifts the effect: a water level of -20 gives -20.5.
    if (ghost->m_flags & GHOST_FLAG_WATER_EFFECT) ghost->m_pos[2] = MapGetWaterLevel() - WATER_RISE;
}

// A face target goes before the followed agent's facing. If that target has no view, the facing
// stays as it is and is not taken from the followed agent.
void Face(CGhost* ghost) {
    if (ghost->m_flags & GHOST_FLAG_FACE_TARGET) {
        CAgentData* target = ManagerFindAgent(ghost->m_target);
        if (!target) return;
        float dx = target->m_pos[0] - ghost->m_pos[0], dy = target->m_pos[1] - ghost->m_pos[1];
        float lengthSq = dx * dx + dy * dy;
        // On top of the target there is no direction: the facing stays.
        if (lengthSq > 0) {
            // Scales the direction to length 1: a target 3 and 4 units away gives a squared length
            // of 25, an inverse of 0.2 and a facing of 0.6, 0.8.
            float inverse = 1.0f / std::sqrt(lengthSq);
            ghost->m_facing[0] = dx * inverse;
            ghost->m_facing[1] = dy * inverse;
        }
        ghost->m_flags |= GHOST_FLAG_MOVED;
    } else if (ghost->m_flags & GHOST_FLAG_FOLLOW_AGENT) {
        CAgentData* view = ManagerFindAgent(ghost->m_agent);
        if (!view) return;
        ghost->m_facing[0] = view->m_facing[0];
        ghost->m_facing[1] = view->m_facing[1];
        ghost->m_flags |= GHOST_FLAG_MOVED;
    }
}

// Follow runs before Face because the direction to a target is measured from the position the
// ghost has this frame.
void Update(CGhost* ghost, float elapsed, Array<HModel>* models) {
    if (ghost->m_flags & GHOST_FLAG_FOLLOW_AGENT) Follow(ghost);
    Face(ghost);
    if (ghost->m_facing[0] == 0 && ghost->m_facing[1] == 0) ghost->m_facing[0] = 1;
    // A ghost that neither follows nor faces anything is not placed again, so its model stays
    // where its creator put it. The flag is cleared below and must be set anew for each change.
    if (ghost->m_flags & GHOST_FLAG_MOVED) {
        float forward[3] = {ghost->m_facing[0], ghost->m_facing[1], 0};
        ModelSetPosition(ghost->m_model, ghost->m_pos, forward);
    }
    ModelUpdate(ghost->m_model, elapsed, nullptr, ghost->m_flags & GHOST_FLAG_ENDING);
    ghost->m_flags &= ~GHOST_FLAG_MOVED;
    // Each gathered model comes with a handle of its own, so the receiver can keep it even if the
    // ghost is destroyed meanwhile.
    models->Add((HModel)HandleDup(HandleOf(ghost->m_model)));
}

void OnGhostTrigger(CTrigger* trigger) {
    uint32_t type = trigger->m_type;
    ASSERT_TEXT(type == TRIGGER_TYPE_GHOST_DESTROY_START || type == TRIGGER_TYPE_GHOST_DESTROY_FINAL ||
                    type == TRIGGER_TYPE_SEQUENCE_CHANGE,
                "trigger->GetType() == TRIGGER_TYPE_GHOST_DESTROY_START || trigger->GetType() == "
                "TRIGGER_TYPE_GHOST_DESTROY_FINAL || trigger->GetType() == TRIGGER_TYPE_SEQUENCE_CHANGE");
    CGhost* ghost = (CGhost*)trigger->m_value;
    if (type == TRIGGER_TYPE_GHOST_DESTROY_START) {
        // The trigger is still linked while the callback runs, so an AvGhostDestroy in it also
        // cancels this trigger. The record then waits in the dead list and is not deleted, which
        // is why m_model can still be read below.
        if (ghost->m_destroyCallback) ghost->m_destroyCallback(ghost);
        // An owner may destroy the ghost from its callback; the trigger went with it.
        if (!ghost->m_model) return;
        ghost->m_triggers.Unlink(trigger);
        // The second step waits as long as the particles need: a life of 3 seconds and particles
        // of 2 seconds remove the ghost after 5. With no particles left it goes at once.
        float particles = ModelGetEmitterLife(ghost->m_model, 1);
        if (particles <= 0) return AvGhostDestroy(ghost);
        ghost->m_flags |= GHOST_FLAG_ENDING;
        AddTrigger(ghost, TRIGGER_TYPE_GHOST_DESTROY_FINAL, particles);
    } else if (type == TRIGGER_TYPE_GHOST_DESTROY_FINAL) {
        ghost->m_triggers.Unlink(trigger);
        AvGhostDestroy(ghost);
    } else {
        // Plays the parked changes in list order and frees each one, so the trigger has no
        // dependents left when it is unlinked.
        while (ActionChar* action = (ActionChar*)trigger->m_dependents.HeadNode()) {
            ASSERT_TEXT(action->code == ACTION_GHOST_CHANGE_SEQUENCE, "ptr->code == ACTION_GHOST_CHANGE_SEQUENCE");
            ModelPlaySequenceById(ghost->m_model, action->w[0], 0);
            AvCharFreeAction(action);
        }
        ghost->m_triggers.Unlink(trigger);
    }
}

// Everything a ghost holds goes; the record stays for its list.
void Clean(CGhost* ghost) {
    HandleClose(HandleOf(ghost->m_model));
    // The null model marks the record as destroyed; OnGhostTrigger tests it after the owner's
    // callback.
    ghost->m_model = nullptr;
    // Parked actions are freed while their trigger still exists, since they are reached only
    // through it.
    while (CTrigger* trigger = ghost->m_triggers.Head()) {
        FreeParked(trigger);
        AvTriggerCancel(trigger);
    }
    if (ghost->m_flags & GHOST_FLAG_WATER_EFFECT) RemoveWater(ghost);
}

}  // namespace

// --- Creation

CGhost* AvGhostCreate(HModel model, uint32_t sequenceGroup, float life, const float* position, uint32_t flags) {
    return NewGhost(model, sequenceGroup, life, position, flags);
}

CGhost* AvGhostCreateOnAgent(HModel model, uint32_t sequenceGroup, float life, uint32_t agent, uint32_t flags) {
    float position[3] = {};
    if (CAgentData* view = ManagerFindAgent(agent))
        ViewPoint(view, (flags & GHOST_FLAG_CENTER_ON_BODY) != 0, position);
    // NewGhost stores the position but does not move the model, and Update skips a ghost that is
    // not marked as moved. Without this call the model would stay where the caller created it. The
    // agent's position is taken once; following needs AvGhostAttach.
    ModelSetPositionOnly(model, position);
    return NewGhost(model, sequenceGroup, life, position, flags);
}

CGhost* AvGhostCreateFromFile(const char16_t* fileName, uint32_t sequenceGroup, float life, const float* position,
                              uint32_t flags) {
    // A null result leaves nothing behind, so the caller can try again later. With the no-wait
    // flag the preload is not even asked for.
    if (!(flags & GHOST_FLAG_NO_PRELOAD_WAIT) && !ModelPreloadFile(fileName)) return nullptr;
    uint32_t build = flags & GHOST_FLAG_INTERFACE_MODEL ? BUILD_FLAGS_INTERFACE : BUILD_FLAGS;
    HModel model = ModelCreateFromFile(fileName, position, build, nullptr);
    ModelSetLayer(model, GHOST_LAYER);
    CGhost* ghost = NewGhost(model, sequenceGroup, life, position, flags);
    // The ghost's duplicate keeps the model alive from here on.
    HandleClose(HandleOf(model));
    return ghost;
}

// --- Behaviour

void AvGhostAttach(CGhost* ghost, uint32_t agent) {
    ghost->m_agent = agent;
    // The point number comes from the ghost's own model but is looked up on the agent's model. 0
    // makes Follow use the view's position or body centre.
    ghost->m_point = ModelGetLinkPoint(ghost->m_model);
    ghost->m_flags |= GHOST_FLAG_FOLLOW_AGENT | GHOST_FLAG_MOVED;
    // A water ghost enters the table only here, so AvGhostFindWater does not find one that was
    // never attached.
    if (ghost->m_flags & GHOST_FLAG_WATER_EFFECT) s_ghosts.water.Add({agent, ghost});
}

// Has an effect only on a ghost that also follows an agent, since Follow draws the beam. The
// target field is shared with AvGhostSetFaceTarget, so the later call sets the target for both.
void AvGhostSetBeamTarget(CGhost* ghost, uint32_t agent) {
    ghost->m_target = agent;
    ghost->m_flags |= GHOST_FLAG_BEAM | GHOST_FLAG_MOVED;
}

void AvGhostSetFaceTarget(CGhost* ghost, uint32_t agent) {
    ghost->m_target = agent;
    ghost->m_flags |= GHOST_FLAG_FACE_TARGET | GHOST_FLAG_MOVED;
}

// On a ghost that follows an agent, Face replaces this direction with the agent's on the next
// update. A direction of 0, 0 becomes 1, 0 in Update.
void AvGhostSetFacing(CGhost* ghost, const float* facing) {
    ghost->m_facing[0] = facing[0];
    ghost->m_facing[1] = facing[1];
    ghost->m_flags = (ghost->m_flags & ~GHOST_FLAG_FACE_TARGET) | GHOST_FLAG_MOVED;
}

void AvGhostSetScale(CGhost* ghost, float scale) {
    if (scale != 0) ModelSetScale(ghost->m_model, scale);
}

void AvGhostSetTeamTint(CGhost* ghost, uint32_t teamColor) {
    HGrTexture texture = nullptr, source = nullptr;
    ModelGetTexture(ghost->m_model, 0, &texture, &source);
    if (texture) {
        const ConstColorTransform* tint = ConstColorGetTeamTint(teamColor);
        GrTextureAdjustColor(texture, tint->c[0], tint->c[1], tint->c[2], tint->c[3], tint->c[4]);
    }
    HandleRelease(HandleOf(texture));
    HandleRelease(HandleOf(source));
}

void AvGhostPlaySequence(CGhost* ghost, uint32_t sequenceId) { ModelPlaySequenceById(ghost->m_model, sequenceId, 0); }

// The callback runs when an ending starts by trigger, be it the ghost's life or AvGhostEndAfter. A
// direct AvGhostDestroy does not call it.
void AvGhostSetDestroyCallback(CGhost* ghost, IAgentView::GhostDestroyProc callback) {
    ghost->m_destroyCallback = callback;
}

CGhost* AvGhostFindWater(uint32_t agent) {
    for (uint32_t i = 0; i < s_ghosts.water.Count(); ++i)
        if (s_ghosts.water[i].agent == agent) return s_ghosts.water[i].ghost;
    return nullptr;
}

CTrigger* AvGhostQueueSequenceChange(CGhost* ghost, float delay) {
    CTrigger* trigger = AddTrigger(ghost, TRIGGER_TYPE_SEQUENCE_CHANGE, delay);
    // Must be set before the caller parks anything: both the firing and FreeParked read the nodes
    // of this list as ActionChar records.
    trigger->m_dependents.SetLinkOffset(LINK_OFFSET(ActionChar, triggerLink));
    return trigger;
}

// --- Ending

void AvGhostEndAfter(CGhost* ghost, float delay) {
    // The ghost leaves the table now, though it stays visible until its ending is over, so a
    // lookup in the meantime does not return a ghost on its way out.
    if (ghost->m_flags & GHOST_FLAG_WATER_EFFECT) RemoveWater(ghost);
    AddTrigger(ghost, TRIGGER_TYPE_GHOST_DESTROY_START, delay);
}

// The ghost must be in the live list. It goes to dead and not straight to free, which keeps
// NewGhost from handing out the record before the next AvGhostCollect.
void AvGhostDestroy(CGhost* ghost) {
    Clean(ghost);
    s_ghosts.live.Unlink(ghost);
    s_ghosts.dead.Link(ghost, LIST_LINK_BEFORE, nullptr);
}

// --- Every frame and map end

bool AvGhostCollect(float elapsed, Array<HModel>* models) {
    while (CGhost* ghost = s_ghosts.dead.Head()) s_ghosts.free.Link(ghost, LIST_LINK_BEFORE, nullptr);
    // The array may already hold other models, so the result compares counts: 5 on entry and 2
    // live ghosts give 7, hence true.
    uint32_t before = models->Count();
    // A ghost may end another's life in its update only through triggers, which run in the
    // views' update, not here; the list stays as it is while it is walked.
    for (CGhost* ghost = s_ghosts.live.Head(); ghost; ghost = s_ghosts.live.Next(ghost)) Update(ghost, elapsed, models);
    return models->Count() > before;
}

void AvGhostDestroyAll() {
    while (CGhost* ghost = s_ghosts.live.Head()) AvGhostDestroy(ghost);
    // By now the live ghosts have moved to dead, so these two lists hold every record. Pointers
    // kept by owners are invalid afterwards.
    for (List<CGhost>* list : {&s_ghosts.dead, &s_ghosts.free}) {
        while (CGhost* ghost = list->Head()) {
            list->Unlink(ghost);
            delete ghost;
        }
    }
    s_ghosts.water.Free();
}

// Ghosts whose particles are still dying out are counted too.
uint32_t AvGhostLiveCount() {
    uint32_t count = 0;
    for (CGhost* ghost = s_ghosts.live.Head(); ghost; ghost = s_ghosts.live.Next(ghost)) ++count;
    return count;
}

// NewGhost links at the end of the live list, so the tail is the newest.
IAgentView::CGhost* AvGhostTestNewest() { return s_ghosts.live.Tail(); }

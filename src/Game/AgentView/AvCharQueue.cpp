// The character action queue: per-view queues of the server's actions, the global sequence of
// every action in creation order (deferred callbacks wait in it), parking on hit triggers,
// the per-frame pump with its congestion rules, the flush, and the view's trigger handling.
#include <cmath>
#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Pool.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvItem.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvProj.h"
#include "Game/AgentView/AvSound.h"

using IAgentView::CTrigger;

namespace {

// A queue that refills while it is handled cannot hold the frame: after this many actions
// ProcessActions returns and leaves the rest for its next call.
constexpr uint32_t MAX_ACTIONS_PER_CALL = 500;
constexpr uint32_t MAX_FLUSH_PASSES = 100;
constexpr uint32_t MAX_CATCH_UP_PASSES = 100;
constexpr float BLOCKED_LIMIT = 6.0f;
// Catching up starts when the head's age reaches this value and goes on until it is below
// CATCH_UP_DONE_AGE, so a late queue is brought nearly up to date and not just under the starting
// limit.
constexpr float CATCH_UP_AGE = 2.0f;
constexpr float CATCH_UP_DONE_AGE = 0.05f;
constexpr float CONGESTION_AGE = 5.0f;
constexpr float CONGESTION_CLOCK = 30.0f;
constexpr uint32_t CODE_DEFERRED = 16;
constexpr uint32_t AV_NOTIFY_SKILL_HIT = 0x10000024;
// Where a projectile leaves the model: the bow's point, else the hand's.
constexpr uint32_t LAUNCH_POINT_BOW = 0xAFF10225;
constexpr uint32_t LAUNCH_POINT_HAND = 0x5F19EA9B;
constexpr float PROJECTILE_GROUND_TOLERANCE = 5.0f;
constexpr float PROJECTILE_RAISE = 24.0f;  // from the target's feet to its body
constexpr uint32_t PROJECTILE_SOUND_STANCE = 4;
constexpr float PROJECTILE_SOUND_FLIGHT = 0.25f;

// The state bits each trigger type sets while pending.
constexpr uint32_t TRIGGER_STATE_BITS[AV_CHAR_TRIGGER_TYPES] = {0, 0, 0, 0x40, 0x100, 0x200, 0, 0, 0, 0, 0x80};

// Shared by all character views. A queued action sits in its view's queue and in `sequence` at
// once, through separate links, so it can leave one and stay in the other.
struct QueueState {
    QueueState() : sequence(LINK_OFFSET(ActionChar, sequenceLink)) {}

    Pool actionPool;
    Pool effectPool;
    List<ActionChar> sequence;
    // Clearing the cause resets only lastAgent, so lastCode means something only while lastAgent
    // is not 0.
    uint32_t lastCode = 0;
    uint32_t lastAgent = 0;
    bool variantMark = false;
    bool stopping = false;
    // INFINITY_F is the resting value: action 24 sets another one and Interrupt puts it back.
    float activationOverride = AvChar::INFINITY_F;
};

QueueState s_queue;

float Now() { return (float)AvTriggerGetClock(); }

// The trigger type an action parks on, 0 for none.
uint32_t ParkingType(uint32_t code) {
    // HandleAction sends these same six codes to ParkOnHit, so the two switches must change
    // together; a code missing here would park on type 0.
    switch (code) {
    case 0:
    case 17:
        return AV_TRIG_PRE_HIT;
    case 11:
    case 22:
        return AV_TRIG_HIT;
    case 1:
    case 18:
        return AV_TRIG_SECOND_HIT;
    default:
        return 0;
    }
}

bool SetsCause(uint32_t code) {
    return code == 0 || code == 1 || code == 11 || code == 12 || code == 17 || code == 18 || code == 22;
}

// Any code in neither list clears the cause, so these four are named to let an earlier cause
// stand.
bool KeepsCause(uint32_t code) { return code == 2 || code == 19 || code == 23 || code == 24; }

uint32_t Argument1(const CTrigger* trigger) { return (uint32_t)(uint64_t)trigger->m_value; }
uint32_t Argument2(const CTrigger* trigger) { return (uint32_t)((uint64_t)trigger->m_value >> 32); }

// Deferred callbacks run as soon as everything queued before them is gone.
void RunDeferredAtHead() {
    // The head is read afresh each round, as a callback may itself queue or free actions. The
    // first entry that is not deferred ends the run.
    while (ActionChar* head = s_queue.sequence.Head()) {
        if (head->code != CODE_DEFERRED) return;
        // The callback is copied out and its action freed before the call, so the callback no
        // longer finds its own entry in the sequence. Nothing unlinks the entry explicitly: the
        // loop relies on the destructor for that.
        AvDeferredProc callback = head->callback;
        head->~ActionChar();
        PoolFree(&s_queue.actionPool, head, sizeof(ActionChar));
        if (!s_queue.stopping) callback();
    }
}

// Triggers of a view without an agent id cannot be routed by agent; they arrive here and are
// dropped once the global view is gone.
void GlobalTriggerProc(CTrigger* trigger) {
    if (AvChar* global = AvCharGlobalView()) global->OnTrigger(trigger);
}

ActionChar* ParkedHead(CTrigger* trigger) { return (ActionChar*)trigger->m_dependents.HeadNode(); }

}  // namespace

// Under the flush rule FireTriggerPass cancels the remaining types: 0, 9 to 12, 17, 20 and
// everything above 21.
bool AvCharTriggerFiresOnFlush(uint32_t type) {
    return (type >= 1 && type <= 8) || (type >= 13 && type <= 16) || type == 18 || type == 19 || type == 21;
}

// --- Module state

void AvCharSetLastCause(uint32_t code, uint32_t agent) {
    s_queue.lastCode = code;
    s_queue.lastAgent = agent;
}
void AvCharClearLastCause() { s_queue.lastAgent = 0; }
void AvCharGetLastCause(uint32_t* code, uint32_t* agent) {
    *code = s_queue.lastCode;
    *agent = s_queue.lastAgent;
}
bool AvCharIsStopping() { return s_queue.stopping; }
void AvCharSetStopping(bool stopping) { s_queue.stopping = stopping; }
// Reading resets the mark, so one setting serves one taker.
bool AvCharTakeVariantMark() {
    bool mark = s_queue.variantMark;
    s_queue.variantMark = false;
    return mark;
}
void AvCharSetVariantMark() { s_queue.variantMark = true; }
float AvCharActivationOverride() { return s_queue.activationOverride; }
void AvCharSetActivationOverride(float seconds) { s_queue.activationOverride = seconds; }
uint32_t AvCharSequenceCount() {
    uint32_t count = 0;
    for (ActionChar* a = s_queue.sequence.Head(); a; a = s_queue.sequence.Next(a)) ++count;
    return count;
}

// Both conditions must hold, so a young clock never counts as congested. A head queued at 22 is 6
// old at clock 28, yet the answer is false; at 31 it is true.
bool AvCharIsSequenceCongested() {
    ActionChar* head = s_queue.sequence.Head();
    return head && Now() - head->time > CONGESTION_AGE && Now() > CONGESTION_CLOCK;
}

void AvCharQueueDeferred(AvDeferredProc callback) {
    // With nothing queued the callback runs inside this call, so the caller must be ready for it
    // to happen before the function returns.
    if (s_queue.sequence.IsEmpty()) return callback();
    ActionChar* action = new (PoolAlloc(&s_queue.actionPool, sizeof(ActionChar), "ActionChar")) ActionChar;
    action->code = CODE_DEFERRED;
    // No view owns a deferred entry: it is linked into the sequence alone and waits there for its
    // turn.
    action->agent = 0;
    action->time = Now();
    action->callback = callback;
    s_queue.sequence.Link(action, LIST_LINK_BEFORE, nullptr);
}

void AvCharFreeAction(ActionChar* action) {
    // Effects outlive the action that caused them. Each loses its cause and its link here, or it
    // would keep a pointer to freed memory.
    while (EffectChar* effect = action->effects.Head()) {
        effect->cause = nullptr;
        effect->effectLink.Unlink();
    }
    action->queueLink.Unlink();
    action->triggerLink.Unlink();
    action->sequenceLink.Unlink();
    action->~ActionChar();
    PoolFree(&s_queue.actionPool, action, sizeof(ActionChar));
    // Removing this action may have brought a deferred entry to the head. This comes last, so that
    // callbacks find the action gone from every list; they may change the queues, so a caller
    // should read a list's head again afterwards.
    RunDeferredAtHead();
}

EffectChar* AvCharAllocEffect() {
    return new (PoolAlloc(&s_queue.effectPool, sizeof(EffectChar), "EffectChar")) EffectChar;
}

void AvCharFreeEffect(EffectChar* effect) {
    // The effect must still be in its queue. A cause and a link into that cause's effect list go
    // together, which is why AvCharFreeAction clears both.
    ASSERT_TEXT(effect->queueLink.IsLinked(), "effect->queueLink.IsLinked()");
    if (effect->cause) ASSERT_TEXT(effect->effectLink.IsLinked(), "effect->effectLink.IsLinked()");
    effect->~EffectChar();
    PoolFree(&s_queue.effectPool, effect, sizeof(EffectChar));
}

void AvCharQueueDestroy() {
    // Set before the loop, so that deferred callbacks still waiting are dropped and not called.
    s_queue.stopping = true;
    while (ActionChar* action = s_queue.sequence.Head()) {
        // Either branch removes at least the head, so the loop ends; the pools follow only when no
        // action lives in them any more.
        if (action->code == CODE_DEFERRED) RunDeferredAtHead();
        else AvCharFreeAction(action);
    }
    PoolDestroy(&s_queue.actionPool, "ActionChar");
    PoolDestroy(&s_queue.effectPool, "EffectChar");
    s_queue.variantMark = false;
}

// --- Queuing

ActionChar* AvChar::QueueAction(uint32_t code) {
    ActionChar* action = new (PoolAlloc(&s_queue.actionPool, sizeof(ActionChar), "ActionChar")) ActionChar;
    action->code = code;
    action->agent = m_agentId;
    action->time = Now();
    action->effects.SetLinkOffset(LINK_OFFSET(EffectChar, effectLink));
    for (uint32_t& word : action->w) word = 0;
    action->callback = nullptr;
    // Linking before null appends, so in both lists the head is the oldest action. The age checks
    // of the pump and of the congestion test depend on that order.
    m_actionQueue.Link(action, LIST_LINK_BEFORE, nullptr);
    s_queue.sequence.Link(action, LIST_LINK_BEFORE, nullptr);
    // Code 11, for example, records this view as the cause, code 2 leaves the former cause
    // standing, and code 3 clears it.
    if (SetsCause(code)) AvCharSetLastCause(code, m_agentId);
    else if (!KeepsCause(code)) AvCharClearLastCause();
    return action;
}

// Moves the action from the view's queue to the sideline, so the next one becomes the head. With
// `leaveSequence` it also stops holding back deferred callbacks, and those now at the head run at
// once.
void AvChar::ParkAction(ActionChar* action, bool leaveSequence) {
    ASSERT_TEXT(action->queueLink.IsLinked(), "action->queueLink.IsLinked()");
    m_actionSidelineQueue.Link(action, LIST_LINK_BEFORE, nullptr);
    if (!leaveSequence) return;
    ASSERT_TEXT(action->sequenceLink.IsLinked(), "action->sequenceLink.IsLinked()");
    action->sequenceLink.Unlink();
    RunDeferredAtHead();
}

// --- Triggers

CTrigger* AvChar::AddTrigger(float delay, uint32_t type, uint32_t argument1, uint32_t argument2) {
    // The type's state bits hold from now on, even before the trigger is due. OnTrigger and the
    // cancel methods drop them when no other trigger of the type counts as pending.
    if (type < AV_CHAR_TRIGGER_TYPES) m_animFlags |= TRIGGER_STATE_BITS[type];
    // Argument 1 fills the low 32 bits and argument 2 the high ones, as Argument1 and Argument2
    // read them: 7 and 1 give 0x100000007. The packing needs a 64-bit uintptr_t.
    uintptr_t value = (uintptr_t)((uint64_t)argument1 | (uint64_t)argument2 << 32);
    CTrigger* trigger = m_agentId ? AvTriggerCreateForAgent(type, delay, value, this, m_agentId)
                                  : AvTriggerCreateWithCallback(type, delay, value, this, GlobalTriggerProc);
    // The dependents are actions linked through their triggerLink, so the offset must be set
    // before any action parks here.
    trigger->m_dependents.SetLinkOffset(LINK_OFFSET(ActionChar, triggerLink));
    m_triggerList.Link(trigger, LIST_LINK_BEFORE, nullptr);
    return trigger;
}

static bool HasOtherLive(const List<CTrigger>& list, uint32_t type, const CTrigger* except) {
    for (CTrigger* t = list.Head(); t; t = list.Next(t))
        if (t != except && t->m_type == type && !t->m_firing) return true;
    return false;
}

// Cancels at most one trigger and passes over those that are firing or have actions parked on
// them, since a parked action needs its trigger to be released.
void AvChar::CancelFirstTrigger(uint32_t type) {
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t)) {
        if (t->m_type != type || t->m_firing || !t->m_dependents.IsEmpty()) continue;
        AvTriggerCancel(t);
        break;
    }
    // FindTrigger also counts triggers that are firing or have parked actions, so the bits stay
    // while one of those remains.
    if (type < AV_CHAR_TRIGGER_TYPES && !FindTrigger(type)) m_animFlags &= ~TRIGGER_STATE_BITS[type];
}

void AvChar::CancelIdleTriggers(uint32_t type) {
    CTrigger* t = m_triggerList.Head();
    while (t) {
        // Taken before the cancel, after which `t` may no longer be in the list.
        CTrigger* next = m_triggerList.Next(t);
        if (t->m_type == type && !t->m_firing && t->m_dependents.IsEmpty()) AvTriggerCancel(t);
        t = next;
    }
    if (type < AV_CHAR_TRIGGER_TYPES && !FindTrigger(type)) m_animFlags &= ~TRIGGER_STATE_BITS[type];
}

// Also returns a trigger that is just firing; FindLiveTrigger leaves those out.
CTrigger* AvChar::FindTrigger(uint32_t type) const {
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t))
        if (t->m_type == type) return t;
    return nullptr;
}

CTrigger* AvChar::FindLiveTrigger(uint32_t type) const {
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t))
        if (t->m_type == type && !t->m_firing) return t;
    return nullptr;
}

// Fires (or, under the flush rule, fires or cancels) the triggers pending when the pass
// starts; those the pass adds wait for the next one.
void AvChar::FireTriggerPass(bool flushRule) {
    Array<CTrigger*> pass;
    Array<uint32_t> types;
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t)) {
        pass.Add(t);
        types.Add(t->m_type);
    }
    // Firing one trigger may remove others, so each saved pointer is looked for in the current
    // list before it is used. The type is compared too, because a new trigger may have taken the
    // address of one that is gone.
    for (uint32_t i = 0; i < pass.Count(); ++i) {
        CTrigger* trigger = nullptr;
        for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t))
            if (t == pass[i] && t->m_type == types[i] && !t->m_firing) trigger = t;
        if (!trigger) continue;
        if (!flushRule || AvCharTriggerFiresOnFlush(trigger->m_type)) AvTriggerFire(trigger);
        else AvTriggerCancel(trigger);
    }
}

// --- Processing

void AvChar::ProcessActions() {
    for (uint32_t handled = 0; handled < MAX_ACTIONS_PER_CALL; ++handled) {
        ActionChar* action = m_actionQueue.Head();
        if (!action) break;
        // The handler must take the action out of the queue, or the next round would meet the same
        // head again.
        HandleAction(action);
        if (m_animFlags & AV_CHAR_ANIM_BLOCKED) break;
    }
    // A call that reached its limit goes on next frame.
    if (!(m_animFlags & AV_CHAR_ANIM_BLOCKED)) return;
    // Hits that directly follow the blocking action park at once, and the first action of another
    // kind waits. With codes 0, 1, 3 queued, 0 parks and blocks, 1 parks on the second hit, and 3
    // stays until the block is lifted.
    while (ActionChar* action = m_actionQueue.Head()) {
        if (!ParkingType(action->code)) break;
        ParkOnHit(action);
    }
}

void AvChar::ParkOnHit(ActionChar* action) {
    uint32_t type = ParkingType(action->code);
    CTrigger* trigger = FindTrigger(type);
    // Without a pending trigger one with no delay is made, so that a parked action has something
    // to release it.
    if (!trigger) trigger = AddTrigger(0, type, 0, 0);
    trigger->m_dependents.LinkNode(action, LIST_LINK_BEFORE, nullptr);
    EnterCombatStance();
    // The action stays in the global sequence, so deferred callbacks queued after it keep waiting
    // until the hit has been handled.
    ParkAction(action, false);
    m_animFlags |= AV_CHAR_ANIM_BLOCKED;
}

// Every known code ends with the action freed, parked or passed to a method that takes it over; an
// unknown code is fatal.
void AvChar::HandleAction(ActionChar* action) {
    switch (action->code) {
    case 0:
    case 1:
    case 11:
    case 17:
    case 18:
    case 22:
        return ParkOnHit(action);
    case 2:
        return Interrupt(action);
    case 3:
        return Attack(action);
    case 5:
        return Emote(action);
    case 6:
        return Celebrate(action);
    case 15:
        if (m_composite) CpsSetNpcGeometry(m_composite, m_agentId);
        return AvCharFreeAction(action);
    case 7:
    case 8:
        PlayModelSequence(action->w[0], 12);
        MagnitudeGhost(action->code, action->w[1]);
        return AvCharFreeAction(action);
    case 9:
        EquipItem(action->w[0], action->w[1]);
        return AvCharFreeAction(action);
    case 12: {
        // Waiting for a landing does not block the view, and the action leaves the sequence, so a
        // long flight holds back neither later actions nor deferred callbacks.
        ParkAction(action, true);
        CTrigger* trigger = nullptr;
        for (CTrigger* t = m_triggerList.Head(); t && !trigger; t = m_triggerList.Next(t))
            if (t->m_type == AV_TRIG_LANDED && Argument1(t) == action->w[0]) trigger = t;
        // If no landing with this key is pending, a trigger with no delay releases the action.
        if (!trigger) trigger = AddTrigger(0, AV_TRIG_LANDED, action->w[0], 1);
        trigger->m_dependents.LinkNode(action, LIST_LINK_BEFORE, nullptr);
        return;
    }
    case 13: {
        if (Priority() < 0x50) PlayAnimation(33);
        float at = EventTime(m_seqIndex, 1);
        // A sequence without the event picks up at once. Otherwise the event's time is divided by
        // the time scale, 0.6 at scale 1.5 giving 0.4, and a scale of 0 counts as 1 to avoid
        // dividing by zero.
        if (at == INFINITY_F) at = 0;
        AddTrigger(at / (m_timeScale == 0 ? 1.0f : m_timeScale), AV_TRIG_PICK_UP, 0, 0);
        return AvCharFreeAction(action);
    }
    case 19:
        return CancelSkill(action);
    case 21:
        return SkillActivate(action);
    case 23:
        return EndSkill(action);
    case 24:
        AvCharSetActivationOverride(AvCharWordFloat(action->w[0]));
        return AvCharFreeAction(action);
    case 25:
        return SkillUse(action);
    case 27:
        EmptyHand(action->w[0]);
        return AvCharFreeAction(action);
    default:
        FATAL_SWITCH(action->code);
    }
}

void AvChar::Interrupt(ActionChar* action) {
    AvCharSetActivationOverride(INFINITY_F);
    if (m_animFlags & 0x100) CancelFirstTrigger(AV_TRIG_DELAYED_ATTACK);
    // Triggers with actions parked on them survive this, so hits already queued still take effect;
    // only empty ones are cancelled.
    for (uint32_t type : {AV_TRIG_AMMO, AV_TRIG_SWING, AV_TRIG_PRE_HIT, AV_TRIG_HIT, AV_TRIG_SECOND_HIT})
        CancelFirstTrigger(type);
    if (m_animation == 35 || (m_animation >= 41 && m_animation <= 44)) PlayAnimation(ChooseIdle());
    AvCharFreeAction(action);
    m_currentSkill = 0;
    m_shotClass = 0;
}

void AvChar::PumpActions() {
    if (m_viewFlags & AV_CHAR_DYING) return StartDeath();
    ActionChar* head = m_actionQueue.Head();
    if (!head) return;
    if (m_animFlags & AV_CHAR_ANIM_BLOCKED) {
        // The age is the waiting head's, not the block's own. Once past the limit the block is
        // lifted, and as 6 is above CATCH_UP_AGE the catch-up below follows directly.
        if (Now() - head->time <= BLOCKED_LIMIT) return;
        LogMsgA(1, "ActionChar queue congestion");
        m_animFlags &= ~AV_CHAR_ANIM_BLOCKED;
    }
    if (Now() - head->time < CATCH_UP_AGE) return ProcessActions();
    // Each pass fires the pending triggers without waiting for their time, which can lift a block,
    // and then handles what has become free.
    for (uint32_t pass = 0; pass < MAX_CATCH_UP_PASSES; ++pass) {
        head = m_actionQueue.Head();
        if (!head || Now() - head->time < CATCH_UP_DONE_AGE) break;
        FireTriggerPass(false);
        ProcessActions();
    }
}

void AvChar::FlushActions() {
    // Handled first, so that the triggers these actions add are already pending for the first
    // pass.
    if (!(m_animFlags & AV_CHAR_ANIM_BLOCKED)) ProcessActions();
    uint32_t pass = 0;
    for (; pass < MAX_FLUSH_PASSES && (!m_triggerList.IsEmpty() || !m_actionQueue.IsEmpty()); ++pass) {
        // Firing comes before processing, since a hit trigger is what lifts the block that holds
        // the queue.
        FireTriggerPass(true);
        ProcessActions();
    }
    // What a flush cannot finish in its passes goes on next frame.
    if (!m_actionQueue.IsEmpty()) {
        LogMsgA(2, "Agent %u: actions left after %u flush passes", m_agentId, pass);
        return;
    }
    // The queue is empty here, but triggers may remain if handlers kept adding them. After this
    // last pass the parked actions are freed before the triggers they are linked to are cancelled.
    FireTriggerPass(true);
    while (ActionChar* action = m_actionSidelineQueue.Head()) AvCharFreeAction(action);
    while (CTrigger* trigger = m_triggerList.Head()) AvTriggerCancel(trigger);
    m_animFlags &= ~AV_CHAR_ANIM_BLOCKED;
}

void AvChar::FlushQueue() {
    // Effects run first, while the actions they are bound to still exist; freeing an action cuts
    // its effects loose.
    RunAllEffects();
    FlushActions();
}

// --- Triggers firing

void AvChar::OnTrigger(CTrigger* trigger) {
    uint32_t type = trigger->m_type;
    // The firing trigger itself is left out of the search, so the bits fall with the last one of
    // its type.
    if (type < AV_CHAR_TRIGGER_TYPES && !HasOtherLive(m_triggerList, type, trigger))
        m_animFlags &= ~TRIGGER_STATE_BITS[type];
    uint32_t a1 = Argument1(trigger), a2 = Argument2(trigger);
    switch (type) {
    case AV_TRIG_COMBAT_END:
        return LeaveCombatStance(true);
    case AV_TRIG_SEQUENCE_END:
        return OnSequenceEnd(a1);
    case AV_TRIG_DELAYED_ATTACK: {
        // Argument 2 packs the animation in its top 8 bits, the trail in bits 16 to 22 and the
        // sequence index in the low 16: 0x29030005 is animation 41, trail 3, index 5. An argument
        // 1 of 0 leaves the index undefined.
        int32_t index = a1 ? (int32_t)(a2 & 0xFFFF) : SEQ_INDEX_UNDEFINED;
        SetAnimation(a2 >> 24, a1, index, INFINITY_F);
        // The swing's streak runs until the blow lands.
        const uint32_t trail = (a2 >> 16) & 0x7F;
        CTrigger* hit = trail ? FindTrigger(AV_TRIG_HIT) : nullptr;
        if (hit && m_baseAlpha) DrawWeaponTrail(trail, hit->DueTime() - (float)AvTriggerGetClock());
        return;
    }
    case AV_TRIG_DELAYED_SKILL: {
        // Here the animation sits in bits 16 to 23: 0x00230004 is animation 35 with index 4.
        int32_t index = a1 ? (int32_t)(a2 & 0xFFFF) : SEQ_INDEX_UNDEFINED;
        return SetAnimation((a2 >> 16) & 0xFF, a1, index, INFINITY_F);
    }
    case AV_TRIG_HIT: {
        m_animFlags &= ~AV_CHAR_ANIM_BLOCKED;
        bool any = false;
        while (ActionChar* action = ParkedHead(trigger)) {
            any = true;
            if (action->code == 11) LaunchProjectile(action);
            if (action->code == 17 || action->code == 22) {
                uint32_t note[2] = {m_agentId, m_currentSkill};
                AvCharPost(AV_NOTIFY_SKILL_HIT, note, 2);
            }
            // The action leaves the trigger before its effects run, so the loop moves on to the
            // next one, and it is freed only afterwards because the effects are reached through
            // it.
            action->triggerLink.Unlink();
            AvCharRunBoundEffects(action);
            AvCharFreeAction(action);
        }
        // Cleared after the loop, which still reads both values. With a second hit pending they
        // are kept, and that hit clears them.
        if (any && !FindTrigger(AV_TRIG_SECOND_HIT)) m_currentSkill = m_shotClass = 0;
        return;
    }
    case AV_TRIG_SECOND_HIT: {
        // Argument 1 is the agent OnPreHit stored in this trigger; 0 means there is no reaction to
        // play.
        if (a1) HitReaction(a1, 0x10000, 0);
        m_animFlags &= ~AV_CHAR_ANIM_BLOCKED;
        bool any = false;
        while (ActionChar* action = ParkedHead(trigger)) {
            any = true;
            action->triggerLink.Unlink();
            AvCharRunBoundEffects(action);
            AvCharFreeAction(action);
        }
        if (any) m_currentSkill = m_shotClass = 0;
        return;
    }
    case AV_TRIG_PRE_HIT:
        return OnPreHit(trigger);
    case AV_TRIG_SWING:
        return OnSwing();
    case AV_TRIG_FIDGET:
        return OnFidget();
    case AV_TRIG_FOOTSTEP:
        return Footstep(a1);
    case AV_TRIG_HIT_FLASH_END:
        m_viewFlags &= ~AV_CHAR_HIT_FLASH;
        if (m_model) ModelEffectRemove(m_model, 8);
        return;
    case AV_TRIG_LANDED:
        // The block is left as it is, since actions waiting for a landing never set it.
        while (ActionChar* action = ParkedHead(trigger)) {
            action->triggerLink.Unlink();
            AvCharRunBoundEffects(action);
            AvCharFreeAction(action);
        }
        return;
    case AV_TRIG_LINK_CLOSE:
        return OnLinkClosed(a1, a2);
    case AV_TRIG_PICK_UP:
        return AvItemCompletePickups(m_agentId);
    case AV_TRIG_RISE:
        // Argument 1 holds the bits of a float, the duration for animation 58.
        if (m_animFlags & AV_CHAR_ANIM_KNOCKED_DOWN && Priority() < 0x202) PlayAnimationFor(58, AvCharWordFloat(a1));
        else PlayAnimation(DefaultIdle());
        return;
    default:
        return;
    }
}

// The projectile flies from the hand (or the bow's point) to the ground at the target, raised
// to the body; its landing releases the actions queued with its key.
void AvChar::LaunchProjectile(ActionChar* action) {
    float flight = AvCharWordFloat(action->w[1]);
    // Written as a negated test so that NaN fails it too: NaN, infinite and negative flights all
    // become 0 and land without delay.
    if (!(flight >= 0 && std::isfinite(flight))) flight = 0;
    float start[3] = {m_pos[0], m_pos[1], m_pos[2]};
    if (m_model) {
        Array<MathVec3> points;
        ModelGetActionPoints(m_model, LAUNCH_POINT_BOW, &points, nullptr);
        if (!points.Count()) ModelGetActionPoints(m_model, LAUNCH_POINT_HAND, &points, nullptr);
        if (points.Count()) start[0] = points[0].x, start[1] = points[0].y, start[2] = points[0].z;
    }
    // The world's up is -z: a point below the ground has the greater z.
    float ground = MapQueryAltitudeAt({start[0], start[1], (uint32_t)m_plane, 0}, 0);
    // A start below the ground moves to 1 above it: with the ground at -10, a start at -4 becomes
    // -11.
    if (start[2] > ground) start[2] = ground - 1;
    float x = AvCharWordFloat(action->w[3]), y = AvCharWordFloat(action->w[4]);
    float end[3] = {x, y, MapQueryAltitudeAt({x, y, action->w[5], 0}, PROJECTILE_GROUND_TOLERANCE) - PROJECTILE_RAISE};
    char16_t file[3];
    if (AvCharEffectFile(action->w[2], file)) {
        if (AvProjectile* projectile = AvProjCreate(file, start, end, flight, 0))
            if (m_shotClass) AvProjSetStreak(projectile, m_shotClass);
    }
    if (m_stance == PROJECTILE_SOUND_STANCE && flight > PROJECTILE_SOUND_FLIGHT)
        AvSoundPlayProjectile(flight, start, end, IsControlled());
    // Added even when no projectile could be made, since actions with the same key in w[0] wait
    // for this landing.
    AddTrigger(flight, AV_TRIG_LANDED, action->w[0], 0);
}

void AvChar::OnPreHit(CTrigger* trigger) {
    if (m_flags & AV_FLAG_ANIMATED && ParkedHead(trigger)) {
        EffectChar* damage = nullptr;
        bool fall = false;
        CListBase& parked = trigger->m_dependents;
        // Looks through the effects of all parked actions: the last one with code 2 is taken as
        // the damage, and a single code 19, or code 18 with the dead status, is enough for a fall.
        for (ActionChar* a = (ActionChar*)parked.HeadNode(); a; a = (ActionChar*)parked.NextNode(a)) {
            for (EffectChar* e = a->effects.Head(); e; e = a->effects.Next(e)) {
                if (e->code == 2) damage = e;
                if (e->code == 19 || (e->code == 18 && e->w[0] & CHAR_STATUS_DEAD)) fall = true;
            }
        }
        if (damage) {
            if (fall) damage->w[4] |= 0x10000;
            HitReaction(damage->agent, damage->w[4], 0);
            // The second hit is told whom to react to. Writing the whole value also sets its
            // argument 2 to 0.
            if (CTrigger* second = FindTrigger(AV_TRIG_SECOND_HIT))
                second->m_value = (uintptr_t)damage->agent;
            // Set after the call, so HitReaction gets the word without this bit and only later
            // readers of the effect see it.
            damage->w[4] |= 0x20000;
        }
    }
    if (!ParkedHead(trigger)) return;
    // The parked actions move on to the hit trigger with their effects not yet run. The view stays
    // blocked, as it is the hit that lifts the block.
    CTrigger* hit = FindTrigger(AV_TRIG_HIT);
    if (!hit) hit = AddTrigger(0, AV_TRIG_HIT, 0, 0);
    while (ActionChar* action = ParkedHead(trigger)) hit->m_dependents.LinkNode(action, LIST_LINK_BEFORE, nullptr);
}

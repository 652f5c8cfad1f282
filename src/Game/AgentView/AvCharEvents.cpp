// The character events of the agent-view API: each turns what the character client reports
// into an action or an effect on the agent's character view; the data events also change the
// agent's character data record, which keeps them for agents without a view.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSelect.h"

using IAgentView::CAgentData;

namespace {

// Agent ids past this are not the agent engine's; a record for one would size the table.
constexpr uint32_t AV_CHAR_DATA_AGENTS = 0x10000;

// Returns null for an agent without a character view, and nothing is queued, so callers must test
// the result before filling the payload. Actions have no record to fall back on, unlike the data
// events below.
ActionChar* Act(uint32_t agent, uint32_t code) {
    AvChar* view = AvCharFind(agent);
    return view ? view->QueueAction(code) : nullptr;
}

// An action whose payload is its first two words.
void ActWords(uint32_t agent, uint32_t code, uint32_t w1, uint32_t w2) {
    if (ActionChar* a = Act(agent, code)) {
        a->w[0] = w1;
        a->w[1] = w2;
    }
}

// The same rule as Act, for effects. QueueEffect also binds the effect to the last recorded cause,
// so the order in which events arrive decides which action it waits for.
EffectChar* Effect(uint32_t agent, uint32_t code) {
    AvChar* view = AvCharFind(agent);
    return view ? view->QueueEffect(code) : nullptr;
}

// The agent's live record, or null (logged) for an id no agent has.
CCharData* DataFor(uint32_t agent, const char* entry) {
    // Agent 0 and ids from 0x10000 up are refused; 0xFFFF is the last one accepted. Callers must
    // stop on null before touching the record.
    if (agent && agent < AV_CHAR_DATA_AGENTS) return AvCharDataGet(agent);
    LogMsgA(2, "%s: agent %u out of range; dropped", entry, agent);
    return nullptr;
}

// Must pass before the index is used on a record's stat array, which is why callers test it ahead
// of their first write.
bool StatIndexOk(uint32_t stat, const char* entry) {
    if (stat < AV_CHAR_STATS) return true;
    LogMsgA(2, "%s: stat %u out of range; dropped", entry, stat);
    return false;
}

// The caller decides what counts as changed: AvCharSetStatus passes the full reported mask,
// AvCharSetStatus2 only the bits that differ.
void PostStatus(uint32_t agent, uint32_t status, uint32_t changed) {
    uint32_t note[3] = {agent, status & AV_CHAR_STATUS_REPORTED, changed};
    AvCharPost(AV_NOTIFY_CHAR_STATUS, note, 3);
}

void PostLevel(uint32_t agent, uint32_t level) {
    uint32_t note[2] = {agent, level};
    AvCharPost(AV_NOTIFY_CHAR_LEVEL, note, 2);
}

// Fills the payload from w[0] on; words not listed keep the zero QueueEffect gave them. Nothing
// checks the length, so a list must fit the payload; the longest here, for code 11, has six words.
void SetWords(EffectChar* e, std::initializer_list<uint32_t> words) {
    uint32_t i = 0;
    for (uint32_t w : words) e->w[i++] = w;
}

// Payload words are integers, so a float is packed here and unpacked by the handler with
// AvCharWordFloat. Passing the float itself in a list would not keep its fraction.
uint32_t F(float value) { return AvCharFloatWord(value); }

}  // namespace

// --- Actions

void AvCharQueueAction0(uint32_t agent) { Act(agent, 0); }
void AvCharQueueAction1(uint32_t agent) { Act(agent, 1); }
void AvCharQueueAction17(uint32_t agent) { Act(agent, 17); }
void AvCharQueueAction18(uint32_t agent) { Act(agent, 18); }
// Damage looks for code 22 as the cause and then leaves out the impact sound.
void AvCharParkedHit(uint32_t agent) { Act(agent, 22); }
void AvCharInterrupt(uint32_t agent) { Act(agent, 2); }
void AvCharRefreshComposite(uint32_t agent) { Act(agent, 15); }
void AvCharCancelSkill(uint32_t agent) { Act(agent, 19); }
void AvCharEndSkill(uint32_t agent) { Act(agent, 23); }

// Neither setting nor taking the mark names an agent, so this call must come directly before the
// attack or skill it is meant for.
void AvCharMarkVariant(uint32_t agent) {
    if (AvCharFind(agent)) AvCharSetVariantMark();
}

void AvCharAttack(uint32_t agent, uint32_t target, uint32_t value) {
    if (ActionChar* a = Act(agent, 3)) {
        a->w[0] = target;
        a->w[2] = value;
        // The mark is taken only once an action exists; an attack by an agent without a view
        // leaves it in place.
        a->w[3] = AvCharTakeVariantMark();
    }
}

void AvCharSkillActivate(uint32_t agent, uint32_t target, uint32_t skill) {
    if (ActionChar* a = Act(agent, 21)) {
        a->w[0] = target;
        a->w[2] = skill;
        a->w[3] = AvCharTakeVariantMark();
    }
}

void AvCharSkillUse(uint32_t agent, uint32_t target, uint32_t skill) { ActWords(agent, 25, target, skill); }

void AvCharEmote(uint32_t agent, uint32_t sequence, uint32_t value, uint32_t flags) {
    if (ActionChar* a = Act(agent, 5)) {
        a->w[0] = sequence;
        // The payload order differs from the parameters: flags go to w[1], where AvChar::Emote
        // reads them, and value to w[2].
        a->w[1] = flags;
        a->w[2] = value;
    }
}

void AvCharVictory(uint32_t agent, uint32_t a, uint32_t b) { ActWords(agent, 6, a, b); }
void AvCharPlayGhostSequence(uint32_t agent, uint32_t sequence, uint32_t magnitude) {
    ActWords(agent, 7, sequence, magnitude);
}
void AvCharPlayGhostSequence2(uint32_t agent, uint32_t sequence, uint32_t magnitude) {
    ActWords(agent, 8, sequence, magnitude);
}

void AvCharEquip(uint32_t agent, uint32_t hand, uint32_t item) {
    ActionChar* a = Act(agent, 9);
    // Logged because the item is lost: no character record is written here, so a view created
    // later will not learn of it from this call.
    if (!a) return (void)LogMsgA(2, "AvCharEquip: agent %u has no character view; dropped", agent);
    a->w[0] = hand;
    a->w[1] = item;
}

void AvCharSheathe(uint32_t agent, uint32_t hand) {
    ActionChar* a = Act(agent, 27);
    if (!a) return (void)LogMsgA(2, "AvCharSheathe: agent %u has no character view; dropped", agent);
    a->w[0] = hand;
}

void AvCharPickUp(uint32_t agent, uint32_t value) {
    if (ActionChar* a = Act(agent, 13)) a->w[0] = value;
}

void AvCharActivationTime(uint32_t agent, float seconds) {
    if (ActionChar* a = Act(agent, 24)) a->w[0] = F(seconds);
}

void AvCharProjectile(uint32_t agent, const AvPosition* target, float flightSeconds, uint32_t key, uint32_t effect) {
    // A character view takes precedence; only an agent without one is tried as a gadget. Target is
    // read when the action is filled, so it must not be null.
    if (!AvCharFind(agent) && AvFindGadget(agent)) return AvGadgetProjectile(agent, target, flightSeconds, key, effect);
    if (ActionChar* a = Act(agent, 11)) {
        a->w[0] = key;
        a->w[1] = F(flightSeconds);
        a->w[2] = effect;
        a->w[3] = F(target->x);
        a->w[4] = F(target->y);
        a->w[5] = target->plane;
    }
}

void AvCharLandingCallback(uint32_t agent, uint32_t callback, uint32_t value) {
    // Agent 0 skips the gadget test and goes to AvCharViewOf, the lookup bound effects use too.
    // The value stored in w[1] later serves Damage as the projectile class.
    if (agent && !AvCharFind(agent) && AvFindGadget(agent)) return AvGadgetCallback(agent, callback, value);
    AvChar* view = AvCharViewOf(agent);
    if (!view) return;
    ActionChar* a = view->QueueAction(12);
    a->w[0] = callback;
    a->w[1] = value;
}

void AvCharDeferred(AvDeferredProc callback) { AvCharQueueDeferred(callback); }

// --- Effects

void AvCharAura(uint32_t agent, uint32_t aura, uint32_t on) {
    if (EffectChar* e = Effect(agent, 0)) SetWords(e, {aura, on});
}

void AvCharEffectNotify(uint32_t agent) { Effect(agent, 1); }

void AvCharEffectGhost(uint32_t agent, uint32_t target, uint32_t effect) {
    if (EffectChar* e = Effect(agent, 9)) SetWords(e, {target, effect});
}

void AvCharResult(uint32_t agent, uint32_t source, uint32_t result) {
    if (EffectChar* e = Effect(agent, 7)) SetWords(e, {source, result});
}

void AvCharFloatingNumber(uint32_t agent, uint32_t a, uint32_t value) {
    if (EffectChar* e = Effect(agent, 13)) SetWords(e, {a, value});
}

void AvCharFloatText(uint32_t agent, int32_t value) {
    if (EffectChar* e = Effect(agent, 4)) SetWords(e, {(uint32_t)value});
}

void AvCharFloatTextColored(uint32_t agent, uint32_t colorKind, int32_t value) {
    if (EffectChar* e = Effect(agent, 5)) SetWords(e, {colorKind, (uint32_t)value});
}

// Allegiance has no place in the record here, so without a view the change is dropped. With one it
// waits in the queue like other effects.
void AvCharSetAllegiance(uint32_t agent, uint32_t allegiance) {
    if (EffectChar* e = Effect(agent, 8)) SetWords(e, {allegiance});
}

void AvCharKnockDown(uint32_t agent, float seconds) {
    // Written as a negated test so that NaN is refused along with zero, negative and infinite
    // times. KnockDown scales its animations by this duration and needs it positive.
    if (!(seconds > 0 && std::isfinite(seconds))) {
        LogMsgA(2, "AvCharKnockDown: agent %u duration %g ignored", agent, (double)seconds);
        return;
    }
    if (EffectChar* e = Effect(agent, 19)) SetWords(e, {F(seconds)});
}

// --- Data events

// A guild or team colour that changes after the view's first frame shows at once: the cape,
// the tint, the label and the bar over the head follow it.
static void RetintView(uint32_t agent) {
    AvChar* view = AvCharFind(agent);
    if (!view) return;
    view->ApplyTeamTint();  // refreshes the label too, once the view was drawn
    if (!(view->m_flags & AV_FLAG_ANIMATED)) view->RefreshNameLabel(view->m_flags, view->m_flags, true);
    view->TintOverhead();
}

void AvCharSetGuild(uint32_t agent, uint32_t guild) {
    CCharData* data = DataFor(agent, "AvCharSetGuild");
    // The new id is cut to 16 bits before comparing, as it is when stored; an unchanged guild
    // causes no repaint.
    if (!data || data->guild == (uint16_t)guild) return;
    data->guild = (uint16_t)guild;
    RetintView(agent);
}

// Repaints even when the guild is the same, but only for an agent with a view; otherwise the
// record is left alone.
void AvCharSetGuildForce(uint32_t agent, uint32_t guild) {
    if (!AvCharFind(agent)) return;
    AvCharDataGet(agent)->guild = (uint16_t)guild;
    RetintView(agent);
}

void AvCharSetTeamColor(uint32_t agent, uint32_t color) {
    CCharData* data = DataFor(agent, "AvCharSetTeamColor");
    if (!data || data->teamColor == (uint8_t)color) return;
    data->teamColor = (uint8_t)color;
    RetintView(agent);
    AvSelectRefresh(agent);  // a ring under the agent takes the team's colour
}

void AvCharSetSeatPose(uint32_t agent, uint32_t pose) {
    CCharData* data = DataFor(agent, "AvCharSetSeatPose");
    if (!data) return;
    data->seatPose = (uint8_t)pose;
    // The pose goes straight to the visible copy without an effect, so it does not wait for any
    // action to land.
    if (AvChar* view = AvCharFind(agent)) view->m_dataVisible.seatPose = (uint8_t)pose;
}

void AvCharSetLevel(uint32_t agent, uint32_t level) {
    CCharData* data = DataFor(agent, "AvCharSetLevel");
    if (!data) return;
    data->level = (uint8_t)level;
    // With a view, effect 6 posts the level note when it plays; without one nothing else would, so
    // it is posted here. Each call thus leads to one note.
    if (EffectChar* e = Effect(agent, 6)) SetWords(e, {level});
    else PostLevel(agent, level);
}

// Skips effect 6, so the visible level changes now and no level ghost appears, yet the note is
// still posted.
void AvCharSetLevelQuiet(uint32_t agent, uint32_t level) {
    CCharData* data = DataFor(agent, "AvCharSetLevelQuiet");
    if (!data) return;
    data->level = (uint8_t)level;
    if (AvChar* view = AvCharFind(agent)) view->m_dataVisible.level = (uint8_t)level;
    PostLevel(agent, level);
}

void AvCharSetProfessions(uint32_t agent, uint32_t primary, uint32_t secondary) {
    CCharData* data = DataFor(agent, "AvCharSetProfessions");
    if (!data) return;
    data->primary = (uint8_t)primary;
    data->secondary = (uint8_t)secondary;
    if (AvChar* view = AvCharFind(agent)) {
        view->m_dataVisible.primary = (uint8_t)primary;
        view->m_dataVisible.secondary = (uint8_t)secondary;
    }
    uint32_t note[3] = {agent, primary, secondary};
    AvCharPost(AV_NOTIFY_CHAR_PROFESSIONS, note, 3);
}

void AvCharStatSet(uint32_t agent, uint32_t stat, float value, float rate) {
    CCharData* data = DataFor(agent, "AvCharStatSet");
    if (!data || !StatIndexOk(stat, "AvCharStatSet")) return;
    data->stat[stat].value = value;
    data->stat[stat].rateA = rate;
    // The record already holds the new numbers; the visible copy gets them when effect 12 plays,
    // in step with the effects queued before it.
    if (EffectChar* e = Effect(agent, 12)) SetWords(e, {stat, F(value), F(rate)});
}

void AvCharStatRateA(uint32_t agent, uint32_t stat, float rate) {
    CCharData* data = DataFor(agent, "AvCharStatRateA");
    if (!data || !StatIndexOk(stat, "AvCharStatRateA")) return;
    data->stat[stat].rateA = rate;
    // Unlike rateB, which travels as effect 15, this rate reaches the visible copy at once.
    if (AvChar* view = AvCharFind(agent)) view->m_dataVisible.stat[stat].rateA = rate;
}

void AvCharStatRateB(uint32_t agent, uint32_t stat, float rate) {
    CCharData* data = DataFor(agent, "AvCharStatRateB");
    if (!data || !StatIndexOk(stat, "AvCharStatRateB")) return;
    data->stat[stat].rateB = rate;
    if (EffectChar* e = Effect(agent, 15)) SetWords(e, {stat, F(rate)});
}

void AvCharStatMaximum(uint32_t agent, uint32_t stat, uint32_t value) {
    CCharData* data = DataFor(agent, "AvCharStatMaximum");
    if (!data || !StatIndexOk(stat, "AvCharStatMaximum")) return;
    AvChar* view = AvCharFind(agent);
    // Without a view the maximum is simply stored: no StatSetMaximum, no outpost refill and no
    // effect.
    if (!view) {
        data->stat[stat].maximum = value;
        return;
    }
    if (data->TestStatus(CHAR_STATUS_DEAD)) data->stat[stat].maximum = value;
    else StatSetMaximum(&data->stat[stat], value);
    // A visible maximum of zero is filled in without waiting for effect 14, since ShowStatChange
    // multiplies by it and would turn every change into 0.
    if (!view->m_dataVisible.stat[stat].maximum) view->m_dataVisible.stat[stat].maximum = value;
    if (MissionCliGetMap() == AV_MAP_OUTPOST) data->stat[stat].current = 1.0f;
    SetWords(view->QueueEffect(14), {stat, value});
}

void AvCharStatAdd(uint32_t agent, uint32_t stat, float delta) {
    // The assertion takes the place of the range check the other stat events make, so only energy
    // may be passed.
    ASSERT_TEXT(stat == AV_CHAR_STAT_ENERGY, "stat == AV_CHAR_STAT_ENERGY");
    CCharData* data = DataFor(agent, "AvCharStatAdd");
    if (!data) return;
    AvCharStat& s = data->stat[stat];
    s.current = StatAdd(std::min(s.value, s.current), delta, nullptr);
    if (EffectChar* e = Effect(agent, 16)) SetWords(e, {stat, F(delta)});
}

void AvCharStatChange(uint32_t agent, uint32_t source, uint32_t stat, float delta, uint32_t cause, uint32_t last) {
    CCharData* data = DataFor(agent, "AvCharStatChange");
    if (!data || !StatIndexOk(stat, "AvCharStatChange")) return;
    AvChar* view = AvCharFind(agent);
    AvCharStat& s = data->stat[stat];
    float applied = 0;
    // Bit 0x1 of last means the change is not shown. Without a view such a change leaves the
    // record alone; with one, the record changes and StatChange leaves the visible stat to the
    // copy made when the queue empties.
    if (view || !(last & 0x1)) s.current = StatAdd(std::min(s.value, s.current), delta, &applied);
    if (view) SetWords(view->QueueEffect(11), {source, stat, F(delta), F(applied), cause, last});
}

void AvCharDamage(uint32_t agent, uint32_t source, float delta, uint32_t cause, uint32_t kind) {
    CCharData* data = DataFor(agent, "AvCharDamage");
    if (!data) return;
    if (!(delta <= 0)) {
        // Damage never heals: a positive (or unreadable) amount counts as none.
        LogMsgA(2, "AvCharDamage: agent %u damage %g taken as 0", agent, (double)delta);
        delta = 0;
    }
    AvCharStat& health = data->stat[AV_CHAR_STAT_HEALTH];
    float applied = 0;
    // Bit 0x2 leaves the record untouched and applied at 0; Damage tests the same bit to leave out
    // the number and the bar. The effect is queued either way, for the flash, the stance and the
    // hit reaction.
    if (!(kind & 0x2)) health.current = StatAdd(std::min(health.value, health.current), delta, &applied);
    if (EffectChar* e = Effect(agent, 2)) SetWords(e, {source, F(delta), F(applied), cause, kind});
}

void AvCharSetStatus(uint32_t agent, uint32_t status) {
    CCharData* data = DataFor(agent, "AvCharSetStatus");
    if (!data) return;
    data->status = status;
    AvCharDataZeroWhenDead(data);
    AvChar* view = AvCharFind(agent);
    if (!view) return PostStatus(agent, status, AV_CHAR_STATUS_REPORTED);
    // The visible status waits for effect 17, while the dead flag on the view is set or cleared
    // right away below.
    SetWords(view->QueueEffect(17), {status});
    bool dead = (status & CHAR_STATUS_DEAD) != 0;
    if (dead) view->m_viewFlags |= AV_CHAR_DEAD;
    else view->m_viewFlags &= ~AV_CHAR_DEAD;
    view->SetUpright(dead);
}

void AvCharSetStatus2(uint32_t agent, uint32_t status) {
    CCharData* data = DataFor(agent, "AvCharSetStatus2");
    if (!data) return;
    uint32_t old = data->status;
    // Only the step from alive to dead clears the stats; a repeated dead status leaves them as
    // they are. Current and rateB go to zero, value, maximum and rateA stay.
    if (status & CHAR_STATUS_DEAD && !(old & CHAR_STATUS_DEAD))
        for (AvCharStat& s : data->stat) s.rateB = s.current = 0;
    data->status = status;
    AvChar* view = AvCharFind(agent);
    if (view) return SetWords(view->QueueEffect(18), {status});
    // XOR leaves the bits that differ: 0x10 to 0x30 gives 0x20, kept only if it is among the
    // reported ones. No note is sent when nothing reported changed.
    uint32_t changed = (status ^ old) & AV_CHAR_STATUS_REPORTED;
    if (changed) PostStatus(agent, status, changed);
}

void AvCharDataReset(uint32_t agent) {
    // Uses the find call and tests for null, so an agent without a record is passed over in
    // silence.
    if (CCharData* data = AvCharDataFind(agent)) AvCharDataResetRecord(data);
}

void AvCharSetAttackSpeed(uint32_t agent, float base, float modifier) {
    AvChar* view = AvCharFind(agent);
    if (!view) return (void)LogMsgA(2, "AvCharSetAttackSpeed: agent %u has no character view; dropped", agent);
    view->SetAttackTiming(base, modifier);
}

// --- Getters

uint32_t AvCharIsKnown(uint32_t agent) { return AvCharFind(agent) || AvCharDataIsKnown(agent) ? 1 : 0; }

// The view's visible status comes first, so callers see what is shown on screen. It can differ
// from the record while a status effect still waits in the queue; the other getters below follow
// the same order.
uint32_t AvCharGetFlags(uint32_t agent) {
    if (AvChar* view = AvCharFind(agent)) return view->m_dataVisible.status;
    return AvCharDataGetStatus(agent);
}

uint32_t AvCharGetLevel(uint32_t agent) {
    if (AvChar* view = AvCharFind(agent)) return view->m_dataVisible.level;
    return AvCharDataGetLevel(agent);
}

uint32_t AvCharGetInfoByte(uint32_t agent) { return AvCharGetLevel(agent) & 0xFF; }

void AvCharGetProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary) {
    if (AvChar* view = AvCharFind(agent)) {
        *primary = view->m_dataVisible.primary;
        *secondary = view->m_dataVisible.secondary;
        return;
    }
    *primary = AvCharDataGetProfession(agent, 0);
    *secondary = AvCharDataGetProfession(agent, 1);
}

void AvCharGetStat(uint32_t agent, uint32_t stat, AvCharStatInfo* out) {
    if (AvChar* view = AvCharFind(agent)) return AvCharDataFill(view->m_dataVisible, stat, out);
    AvCharDataGetStat(agent, stat, out);
}

void AvCharGetEnergy(uint32_t agent, AvCharStatInfo* out) {
    ASSERT_TEXT(out, "stat");
    AvCharGetStat(agent, AV_CHAR_STAT_ENERGY, out);
}

uint32_t AvCharGetClassFlag(uint32_t agent) {
    AvChar* view = AvCharFind(agent);
    // Returns the masked bit itself and not 1, so test it against zero. An agent without a view
    // gives 0.
    return view ? view->m_definitionFlags & AV_CHAR_CLASS_FLAG : 0;
}

uint32_t AvCharGetMarker(uint32_t agent) {
    AvChar* view = AvCharFind(agent);
    return view ? view->m_markerByte : 0;
}

// --- Once a frame: the record table's regeneration and the global view (the manager flushes
// the queues when the global sequence congests).

void AvCharUpdateGlobal(float elapsed) {
    // The records advance before the global view is looked up, so they keep moving even when there
    // is none.
    AvCharDataFadeAll(elapsed);
    AvCharAdvanceBob(elapsed);
    AvChar* global = AvCharGlobalView();
    if (!global) return;
    // Effects without a cause at the head of the queue play before this frame's actions are
    // pumped; bound ones stay until their action runs them.
    global->RunUnboundEffects();
    global->PumpActions();
}

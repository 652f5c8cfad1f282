// Character effects: the visible consequences of actions (numbers, bar drops, flinches,
// knock-downs, markers), held on the affected view until the action that caused them lands.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSelect.h"
#include "Game/AgentView/AvSound.h"
#include "Game/Const/ConstAgent.h"

namespace {

constexpr uint32_t AV_NOTIFY_EFFECT_NOTE = 0x10000073;
constexpr uint32_t AV_NOTIFY_MARKER = 0x1000000A;
constexpr uint32_t AV_NOTIFY_DAMAGE_TAKEN = 0x1000000B;
constexpr uint32_t AV_NOTIFY_HIDDEN_CHANGE = 0x1000001F;
constexpr uint32_t REACT_CRITICAL = 0x1;
constexpr uint32_t REACT_NO_FLINCH = 0x10000;
constexpr uint32_t REACT_DONE = 0x20000;
constexpr uint32_t REACT_NO_SOUND = 0x40000;
constexpr uint32_t REACT_PROJECTILE = 0x80000;
constexpr uint32_t KIND_HEAL = 2;
constexpr float HIT_FLASH_SECONDS = 0.15f;
constexpr uint32_t TEXT_FLOAT_VALUE = 1149;
constexpr uint32_t TEXT_FLOAT_COLORED = 1150;
constexpr uint32_t FLOAT_TEXT_KIND = 2;
constexpr uint32_t FLOAT_TEXT_A = 8;
constexpr uint32_t FLOAT_TEXT_COLOR = 0xFF00FF00;
constexpr uint32_t FLOAT_TEXT_COLORS[4] = {0xFF0000FF, 0xFFFF0000, 0xFFFADC46, 0xFF7D6E96};
constexpr float WORLD_GHOST_GROUND_TOLERANCE = 5.0f;
// An attack's result over the focus agent's target: texts of results 0 to 4, then the rest.
constexpr uint32_t RESULT_TEXTS[5] = {471, 473, 475, 476, 478};
constexpr uint32_t RESULT_TEXT_OTHER = 480;
constexpr uint32_t RESULT_COLOR = 0xFFFFFF00;
constexpr uint32_t RESULT_ICON_C = 9;
constexpr uint32_t RESULT_ICON_D = 2;

// Code 18 carries a whole status word, so it counts only with the dead bit set; code 19 counts
// whatever its payload.
bool IsFallMark(const EffectChar* e) { return e->code == 19 || (e->code == 18 && e->w[0] & CHAR_STATUS_DEAD); }

}  // namespace


// The new effect joins this view's queue and, if the last recorded cause names an action still
// queued on its owner, that action's list too. Without a match the cause stays null and
// RunUnboundEffects may play it. The payload is still zero on return, so the caller must fill its
// words before anything runs the queue.
EffectChar* AvChar::QueueEffect(uint32_t code) {
    EffectChar* effect = AvCharAllocEffect();
    effect->code = code;
    effect->agent = m_agentId;
    effect->cause = nullptr;
    for (uint32_t& word : effect->w) word = 0;
    m_effectQueue.Link(effect, LIST_LINK_BEFORE, nullptr);
    uint32_t causeCode, causeAgent;
    AvCharGetLastCause(&causeCode, &causeAgent);
    if (!causeAgent) return effect;
    AvChar* owner = AvCharFind(causeAgent);
    if (!owner) return effect;
    // The search starts at the tail, so when several queued actions share the code, the one
    // nearest the tail takes the effect.
    for (ActionChar* a = owner->m_actionQueue.Tail(); a; a = owner->m_actionQueue.Prev(a)) {
        if (a->code != causeCode) continue;
        effect->cause = a;
        a->effects.Link(effect, LIST_LINK_BEFORE, nullptr);
        break;
    }
    return effect;
}

// Plays effects from the head and stops at the first one bound to an action. An unbound effect
// behind it waits as well, which keeps the view's effects in queue order.
void AvChar::RunUnboundEffects() {
    while (EffectChar* effect = m_effectQueue.Head()) {
        if (effect->cause) return;
        ProcessEffect(effect);
    }
    // Reached only with an empty queue. Until then the visible stats may lag behind the record,
    // which the events change at once; copying earlier would drop the bar before the blow lands.
    // With value 0.6 and current 0.8 the visible current becomes 0.6.
    if (!m_data) return;
    for (uint32_t i = 0; i < AV_CHAR_STATS; ++i)
        m_dataVisible.stat[i].current = std::min(m_data->stat[i].value, m_data->stat[i].current);
}

// Plays bound effects too, without waiting for their actions. The loop ends because ProcessEffect
// frees each head it is given.
void AvChar::RunAllEffects() {
    while (EffectChar* effect = m_effectQueue.Head()) ProcessEffect(effect);
}

// Called for an action whose effects are due. For each one, the affected view's queue is played
// from its head up to and including that effect, so earlier effects go first even when they belong
// to other actions.
void AvCharRunBoundEffects(ActionChar* action) {
    while (EffectChar* effect = action->effects.Head()) {
        AvChar* view = AvCharViewOf(effect->agent);
        if (!view) {
            // With no view to play it, the effect must leave the action's list here, or the loop
            // would meet the same head again.
            effect->effectLink.Unlink();
            effect->cause = nullptr;
            if (effect->queueLink.IsLinked()) AvCharFreeEffect(effect);
            continue;
        }
        // A damage that a fall follows before this effect plays no flinch.
        EffectChar* damage = nullptr;
        bool fall = false;
        for (EffectChar* e = view->m_effectQueue.Head(); e && e != effect; e = view->m_effectQueue.Next(e)) {
            if (e->code == 2) damage = e;
            if (IsFallMark(e)) fall = true;
        }
        // The bit travels in the damage's w[4] through Damage to HitReaction, which still plays
        // the sound and the impact ghost but returns before blending the flinch.
        if (damage && fall) damage->w[4] |= REACT_NO_FLINCH;
        while (EffectChar* head = view->m_effectQueue.Head()) {
            // Compared before the call, because ProcessEffect frees head and the pointer must not
            // be used afterwards.
            bool last = head == effect;
            view->ProcessEffect(head);
            if (last) break;
        }
        view->RunUnboundEffects();
    }
}

// Plays one effect by its code and frees it at the end. A case must leave by break: a return would
// skip the free and keep the effect at the head of the queue. Floats travel in the payload as
// words and are read back with AvCharWordFloat.
void AvChar::ProcessEffect(EffectChar* effect) {
    const uint32_t* w = effect->w;
    switch (effect->code) {
    case 0:
        Aura(w[0], w[1] != 0);
        break;
    case 4:
        FloatText(FLOAT_TEXT_COLOR, TEXT_FLOAT_VALUE, w[0]);
        break;
    case 5:
        FloatText(w[0] < 4 ? FLOAT_TEXT_COLORS[w[0]] : 0xFFFFFFFF, TEXT_FLOAT_COLORED, w[1]);
        break;
    case 9: {
        char16_t file[3];
        if (AvCharEffectFile(w[1], file)) AddGhost(file, w[0]);
        break;
    }
    case 10:
        WorldGhost(effect);
        break;
    case 1: {
        uint32_t note[3] = {AvCharFloatWord(16.0f), AvCharFloatWord(0.25f), m_agentId};
        AvCharPost(AV_NOTIFY_EFFECT_NOTE, note, 3);
        break;
    }
    case 2:
        Damage(effect);
        break;
    case 3: {
        m_markerByte = (uint8_t)w[0];
        uint32_t note[2] = {m_agentId, w[0]};
        AvCharPost(AV_NOTIFY_MARKER, note, 2);
        break;
    }
    case 6: {
        // The visible level changes here and not when the event arrives, so AvCharGetLevel reports
        // the old level for a view until this effect plays.
        m_dataVisible.level = (uint8_t)w[0];
        LevelGhost();
        uint32_t note[2] = {m_agentId, w[0]};
        AvCharPost(AV_NOTIFY_CHAR_LEVEL, note, 2);
        break;
    }
    case 7:
        AttackResult(effect);
        break;
    case 8:
        // A side change shows at once: the ring, the label and the bar in the new colour.
        m_allegiance = w[0];
        AvSelectRefresh(m_agentId);
        TintOverhead();
        RefreshNameLabel(m_flags, m_flags, true);
        break;
    case 11:
        StatChange(effect);
        break;
    case 12:
        if (w[0] < AV_CHAR_STATS) {
            m_dataVisible.stat[w[0]].rateA = AvCharWordFloat(w[2]);
            m_dataVisible.stat[w[0]].value = AvCharWordFloat(w[1]);
        }
        break;
    case 13:
        PostFloatingNumber(w[1], m_agentId, 1);
        break;
    case 14:
        if (w[0] < AV_CHAR_STATS) {
            AvCharStat& stat = m_dataVisible.stat[w[0]];
            // A dead character's maximum is stored directly, bypassing StatSetMaximum;
            // AvCharStatMaximum follows the same rule for the record.
            if (m_dataVisible.TestStatus(CHAR_STATUS_DEAD)) stat.maximum = w[1];
            else StatSetMaximum(&stat, w[1]);
            if (MissionCliGetMap() == AV_MAP_OUTPOST) stat.current = 1.0f;
        }
        break;
    case 15:
        if (w[0] < AV_CHAR_STATS) m_dataVisible.stat[w[0]].rateB = AvCharWordFloat(w[1]);
        break;
    case 16:
        if (w[0] < AV_CHAR_STATS) {
            AvCharStat& stat = m_dataVisible.stat[w[0]];
            // The sum starts from the lower of value and current: with value 0.6, current 0.8 and
            // a change of -0.1, StatAdd is given 0.6.
            stat.current = StatAdd(std::min(stat.value, stat.current), AvCharWordFloat(w[1]), nullptr);
        }
        break;
    case 17:
    case 18:
        ApplyStatus(w[0]);
        break;
    case 19:
        KnockDown(AvCharWordFloat(w[0]));
        break;
    default:
        FATAL_SWITCH(effect->code);
    }
    AvCharFreeEffect(effect);
}

// The flag allows one flash at a time: a hit during the 0.15 seconds neither adds a second model
// effect nor extends the first.
void AvChar::ShowHitFlash() {
    if (!AvManagerIsActive() || m_viewFlags & AV_CHAR_HIT_FLASH) return;
    m_viewFlags |= AV_CHAR_HIT_FLASH;
    if (m_model) ModelEffectAdd(m_model, 8);
    AddTrigger(HIT_FLASH_SECONDS, AV_TRIG_HIT_FLASH_END, 0, 0);
}

void AvChar::Damage(EffectChar* effect) {
    const uint32_t* w = effect->w;
    float delta = AvCharWordFloat(w[1]);
    // Bit 0x2 of w[4] leaves out both the number and the bar change. Passing only bit 0x1 as the
    // kind keeps damage from ever matching KIND_HEAL and its colour.
    if (!(w[4] & 0x2)) ShowStatChange(w[0], delta, AvCharWordFloat(w[2]), w[3], w[4] & 0x1);
    ShowHitFlash();
    EnterCombatStance();
    // The delta is a fraction of the maximum, so heavier losses pass the test more easily: -0.1
    // compares with 0.2, -0.5 with 1.0. The event is 2 for -0.1, 3 for -0.25 and 4 for -0.5.
    if (delta != 0 && RandFloat() < -2 * delta)
        AvSoundPlayModelEvent(m_model, delta > -0.25f ? 2 : delta > -0.5f ? 3 : 4, m_pos, IsControlled());
    if (!effect->cause) return;
    AvChar* attacker = AvCharFind(effect->cause->agent);
    if (!attacker) return;
    attacker->EnterCombatStance();
    // The XOR is set when exactly one of the two has the party flag, so blows within the party or
    // between two outsiders do not reset the calm.
    if (((attacker->m_viewFlags ^ m_viewFlags) & AV_CHAR_PARTY) != 0) AvMusicResetCalm();
    uint32_t flags = w[4], projectileClass = 0;
    if (effect->cause->code == 22) flags |= REACT_NO_SOUND;
    // Code 12 is queued by AvCharLandingCallback, whose value sits in w[1] and here picks the
    // impact sound in place of the attacker's weapon class.
    if (effect->cause->code == 12) {
        flags |= REACT_PROJECTILE;
        projectileClass = effect->cause->w[1];
    }
    if (!(flags & REACT_DONE)) attacker->HitReaction(m_agentId, flags, projectileClass);
}

bool AvCharEffectFile(uint32_t effect, char16_t out[3]) {
    // Effect ids come from the server: one past the table, or without a model, shows nothing.
    if (effect >= EFFECTS) return false;
    const ConstEffect* row = ConstEffectGet(effect);
    uint32_t file = row->altFile && MissionCliIsLoginKindSpecial() ? row->altFile : row->file;
    // On false, out is left unwritten, so callers must test the result before using the path.
    if (!file) return false;
    MakeArchiveFilePath(file, out);
    return true;
}

void AvChar::FloatText(uint32_t color, uint32_t textCode, uint32_t value) {
    Array<char16_t> text;
    TextCodeFormatToBuffer(&text, textCode, TEXT_PARAM_NUM1, value, TEXT_PARAM_END);
    PostFloatingText(FLOAT_TEXT_KIND, text.Ptr(), &color, FLOAT_TEXT_A, 0);
}

// w1 value, w2 effect, w3 and w4 x and y, w5 the plane (low 16 bits), the duration (next 8)
// and the tint (top 8).
void AvChar::WorldGhost(const EffectChar* effect) {
    const uint32_t* w = effect->w;
    char16_t file[3];
    if (!AvCharEffectFile(w[1], file)) return;
    float x = AvCharWordFloat(w[2]), y = AvCharWordFloat(w[3]);
    PendingGhost* pending = AvCharNewPendingGhost(AvCharGlobalView(), file);
    pending->ghostFlags = AV_PENDING_WORLD;
    // A w[4] of 0x20050003 unpacks to plane 3, duration 5.0 and color 0x20.
    pending->duration = (float)(w[4] >> 16 & 0xFF);
    pending->color = w[4] >> 24;
    pending->position[0] = x;
    pending->position[1] = y;
    pending->position[2] = MapQueryAltitudeAt({x, y, w[4] & 0xFFFF, 0}, WORLD_GHOST_GROUND_TOLERANCE);
    AvCharQueueGhost(pending);
}

void AvChar::AttackResult(EffectChar* effect) {
    const uint32_t* w = effect->w;
    EnterCombatStance();
    if (AvChar* attacker = effect->cause ? AvCharFind(effect->cause->agent) : nullptr) {
        attacker->EnterCombatStance();
        AvSoundPlayEffectParams(attacker->m_weaponSoundClass, RandomArmour(), w[1], m_pos, IsControlled());
        if (w[1] == 0) ImpactGhost(w[0], 1);
    }
    // The focus agent's own attacks say how they went over the target.
    if (w[0] && w[0] == AvGetFocusAgent()) {
        uint32_t code = w[1] < 5 ? RESULT_TEXTS[w[1]] : RESULT_TEXT_OTHER;
        const char16_t* text = TextCodeFormat(code, TEXT_PARAM_END);
        PostFloatingIcon(text, RESULT_COLOR, RESULT_ICON_C, RESULT_ICON_D);
    }
}

void AvChar::StatChange(EffectChar* effect) {
    const uint32_t* w = effect->w;
    if (w[1] != AV_CHAR_STAT_ENERGY) {
        float delta = AvCharWordFloat(w[2]);
        uint32_t kind = delta > 0 ? KIND_HEAL : 0;
        if (delta < 0) {
            EnterCombatStance();
            ShowHitFlash();
        }
        // Bit 0x1 of w[5] holds back the number and the bar change; the stance, the flash and the
        // ghost still follow the delta.
        if (!(w[5] & 0x1)) ShowStatChange(w[0], delta, AvCharWordFloat(w[3]), w[4], kind);
        AvChar* source = w[0] ? AvCharFind(w[0]) : nullptr;
        if (delta != 0) StatGhost(delta < 0, source && source->IsControlled());
        return;
    }
    if (!(w[5] & 0x1)) {
        AvCharStat& energy = m_dataVisible.stat[AV_CHAR_STAT_ENERGY];
        energy.current = StatAdd(std::min(energy.value, energy.current), AvCharWordFloat(w[3]), nullptr);
    }
    StatGhost(false, false);
}

// The number comes from delta and the bar from applied, the amount StatAdd reported when the
// record changed. A delta of -0.125 with a maximum of 480 shows -60, and the damage note carries
// 60.
void AvChar::ShowStatChange(uint32_t source, float delta, float applied, uint32_t skill, uint32_t kind) {
    bool observer = IsControlled() && MissionCliIsObserver();
    AvChar* sourceView = source ? AvCharFind(source) : nullptr;
    bool shown = (m_viewFlags & AV_CHAR_OWN) || observer || (sourceView && sourceView->m_viewFlags & AV_CHAR_OWN);
    if (shown) {
        int32_t amount = (int32_t)std::lround(delta * (float)m_dataVisible.stat[AV_CHAR_STAT_HEALTH].maximum);
        uint32_t color = kind == KIND_HEAL ? 0xFF00FFFF : (observer || m_allegiance != 3) ? 0xFFFF8080 : 0xFFFFFF00;
        if ((observer || color == 0xFFFF8080) && (amount < 0 || (amount == 0 && kind != KIND_HEAL))) {
            uint32_t note[2] = {(uint32_t)-amount, skill};
            AvCharPost(AV_NOTIFY_DAMAGE_TAKEN, note, 2);
        }
        if (m_baseAlpha) {
            if (skill) PostFloatingSkill(skill, (uint32_t)amount, source, color);
            else PostFloatingNumber((uint32_t)amount, source, color);
        } else if (!observer && color == 0xFFFF8080) {
            uint32_t note[2] = {color, 1};
            AvCharPost(AV_NOTIFY_HIDDEN_CHANGE, note, 2);
        }
    }
    // The number may still appear over a dead character, but a late heal must not refill its bar.
    if (m_dataVisible.TestStatus(CHAR_STATUS_DEAD)) return;
    AvCharStat& health = m_dataVisible.stat[AV_CHAR_STAT_HEALTH];
    health.current = StatAdd(std::min(health.value, health.current), applied, nullptr);
}

void AvChar::HitReaction(uint32_t victim, uint32_t flags, uint32_t projectileClass) {
    AvChar* target = AvCharFind(victim);
    if (!target) return;
    bool critical = (flags & REACT_CRITICAL) != 0;
    if (!(flags & REACT_NO_SOUND)) {
        uint32_t param = IsControlled() && (m_stance == 4 || m_stance == 7 || m_stance == 8) ? 2000 : 0;
        // Reads the record, not the visible copy: the event has already taken the damage there, so
        // a killing blow is known while the bar still lags.
        const AvCharStat& health = target->m_data ? target->m_data->stat[AV_CHAR_STAT_HEALTH] : AvCharStat{};
        bool killing = std::min(health.value, health.current) <= 0;
        uint32_t kind = flags & REACT_PROJECTILE ? AvSoundWeaponImpactKind(projectileClass) : m_weaponSoundClass;
        uint32_t armour = target->RandomArmour();
        AvSoundPlayImpact(m_model, kind, armour, target->m_pos, param, critical, killing,
                          IsControlled() || target->IsControlled());
    }
    target->ImpactGhost(m_agentId, critical ? 2 : 0);
    if (flags & REACT_NO_FLINCH || target->m_animFlags & AV_CHAR_ANIM_KNOCKED_DOWN || target->IsDead()) return;
    if (!target->m_model) return;
    uint32_t code = target->m_dataVisible.status & 0x4000 ? 54 : 53;
    uint32_t id;
    int32_t index;
    target->LookUp(code, &id, &index);
    if (index == SEQ_INDEX_UNDEFINED) return;
    ModelBlendSequence(target->m_model, (uint32_t)index, 0, critical ? 0.4f : 0.25f, critical ? 0.1f : 0.05f,
                       critical ? 0.3f : 0.2f, critical ? 0.8f : 0.5f);
}

// The armour of a random body slot answers a blow, the chest the likeliest.
uint32_t AvChar::RandomArmour() const {
    // Slot 2 fills three of the eight entries and slot 3 two. The mask 7 matches the table's
    // length, so both must change together.
    static const uint32_t IMPACT_SLOTS[8] = {2, 2, 2, 3, 3, 4, 5, 6};
    return EquipSoundFlags(IMPACT_SLOTS[RandUnsigned() & 7]);
}

// Fits a fall and a rise into the duration, with any spare time spent on the ground between them.
// A fall of 1.0 and a rise of 2.0 in 1.5 seconds are halved to 0.5 and 1.0, and the rise starts at
// 0.5.
void AvChar::KnockDown(float duration) {
    if (Priority() > 0x201) return;
    uint32_t fallId, riseId;
    int32_t fallIndex, riseIndex;
    LookUp(56, &fallId, &fallIndex);
    LookUp(58, &riseId, &riseIndex);
    if (fallIndex == SEQ_INDEX_UNDEFINED || riseIndex == SEQ_INDEX_UNDEFINED) return PlayAnimationFor(58, duration);
    float fall = AvSeqGetLength(m_model, (uint32_t)fallIndex), rise = AvSeqGetLength(m_model, (uint32_t)riseIndex);
    if (fall + rise > duration) {
        float scale = duration / (fall + rise);
        fall *= scale;
        rise *= scale;
    }
    // A character already down in animation 56 or 57 does not fall again; its pending rise is
    // cancelled and timed anew from this knock-down.
    if (!(m_animFlags & AV_CHAR_ANIM_KNOCKED_DOWN && (m_animation == 56 || m_animation == 57)))
        SetAnimation(56, fallId, fallIndex, fall);
    else
        CancelFirstTrigger(AV_TRIG_RISE);
    AddTrigger(duration - rise, AV_TRIG_RISE, AvCharFloatWord(rise), 0);
}

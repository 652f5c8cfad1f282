// Character animation and attack timing: which animation a character plays and how long it
// takes. Attacks are timed so that the blow lands when the server's interval says, casts are
// stretched to their activation, and the triggers that release parked actions are placed here.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Rand.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharProps.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvSound.h"
#include "Game/Const/ConstSkill.h"

namespace {

// PlaySequence takes a time scale above this as a nonsense duration and falls back to normal
// speed.
constexpr float SCALE_LIMIT = 50.0f;
constexpr float COMBAT_SECONDS = 4.0f;
constexpr uint32_t AV_NOTIFY_SKILL_TIMING = 0x10000027;
constexpr uint32_t AV_NOTIFY_SKILL_END = 0x10000026;
constexpr uint32_t AV_NOTIFY_DIED = 0x1000008D;
constexpr float DEAD_SHADOW_FADE_SECONDS = 5.0f;
// The two limits are the cosines of 22.5 and 67.5 degrees, which cut the circle into eight sectors
// of 45 degrees, each centred on its direction.
constexpr float DIRECTION_STRAIGHT = 0.92388f;
constexpr float DIRECTION_DIAGONAL = 0.382683f;
constexpr float RUN_SQ = 99225.0f;   // speed 315
constexpr float FAST_SQ = 22500.0f;  // speed 150

// Movement codes by direction 0 (ahead) .. 7, one row per gait.
constexpr uint32_t GAIT_ONE[8] = {29, 29, 29, 20, 18, 19, 29, 29};
// Directions 3, 4 and 5 carry the codes 20, 18 and 19 in every row, so the gaits differ only ahead
// and to the sides.
constexpr uint32_t GAIT_RUN[8] = {30, 30, 26, 20, 18, 19, 25, 30};
constexpr uint32_t GAIT_COMBAT[8] = {21, 23, 26, 20, 18, 19, 25, 22};
constexpr uint32_t GAIT_FAST[8] = {24, 28, 26, 20, 18, 19, 25, 27};
constexpr uint32_t GAIT_SLOW[8] = {17, 17, 17, 20, 18, 19, 17, 17};

}  // namespace

// Gives the time within the sequence at normal speed, so callers scale or shift it themselves.
// Infinity stands for no model or no sequence, and callers test for it before they calculate.
float AvChar::EventTime(int32_t sequenceIndex, uint32_t event) const {
    if (!m_model || sequenceIndex == SEQ_INDEX_UNDEFINED) return INFINITY_F;
    return AvSeqGetKeyValue(m_model, (uint32_t)sequenceIndex, event);
}

// Both results are set to "nothing" first, so each early return leaves a pair that SetAnimation
// accepts. An override set goes before the character's own, and a stance outside the table counts
// as stance 0.
void AvChar::LookUp(uint32_t code, uint32_t* sequenceId, int32_t* sequenceIndex) const {
    *sequenceId = 0;
    *sequenceIndex = SEQ_INDEX_UNDEFINED;
    AvCharAnim* set = m_overrideAnimSet ? m_overrideAnimSet : m_animSet;
    if (!set || !m_model) return;
    uint32_t id, index;
    AvCharAnimGetSequence(set, m_stance < CHAR_ANIM_STANCES ? m_stance : 0, code, &id, &index);
    if (id == AV_SEQ_NONE) return;
    *sequenceId = id;
    *sequenceIndex = (int32_t)index;
}

// Changes the code, its state bits and the sequence together. It only records the sequence;
// ApplySequenceChange hands it to the model later.
void AvChar::SetAnimation(uint32_t code, uint32_t sequenceId, int32_t sequenceIndex, float duration) {
    ASSERT_TEXT(code < CHAR_ANIMATIONS, "animation < CHAR_ANIMATIONS");
    uint32_t set, clear;
    // The bits depend on the step from the old code to the new one, so this must run before
    // m_animation is overwritten. An old code outside the table counts as CHAR_ANIM_CODE_NONE.
    AvCharAnimGetStateBits(m_animation < CHAR_ANIMATIONS ? m_animation : CHAR_ANIM_CODE_NONE, code, &set, &clear);
    // Clearing comes first, so a bit named in both masks ends up set.
    m_animFlags = (m_animFlags & ~clear) | set;
    m_animation = code;
    PlaySequence(sequenceId, sequenceIndex, duration);
}

// Records the sequence without touching the code or the state bits. An infinite duration means
// normal speed.
void AvChar::PlaySequence(uint32_t sequenceId, int32_t sequenceIndex, float duration) {
    m_viewFlags |= AV_CHAR_SEQ_CHANGED;
    // A continuous sequence that is asked for again runs on and only gets new timing; any other
    // request starts from the beginning.
    if (sequenceIndex != m_seqIndex || !(m_animFlags & AV_CHAR_ANIM_CONTINUOUS)) m_viewFlags |= AV_CHAR_SEQ_RESTART;
    if (sequenceIndex == SEQ_INDEX_UNDEFINED || !m_model) {
        // With nothing to play, the length of one second still gives the end trigger a time, so
        // the character moves on to its next animation.
        m_seqLength = 1.0f;
        m_timeScale = 1.0f;
    } else {
        m_seqLength = AvSeqGetLength(m_model, (uint32_t)sequenceIndex);
        // A sequence of 3 seconds played over 1.5 gets scale 2. Over 0.05 it would get 60, which
        // is past the limit, and so it plays at 1.
        m_timeScale = std::isinf(duration) ? 1.0f : m_seqLength / duration;
        if (m_timeScale > SCALE_LIMIT) {
            LogMsgA(2, "Animation scale limit exceeded (agent %u: %g)", m_agentId, (double)m_timeScale);
            m_timeScale = 1.0f;
        }
    }
    m_seqId = sequenceId;
    m_seqIndex = sequenceIndex;
}

// When LookUp finds nothing, the code and state bits change all the same and the animation lasts
// one second without a sequence.
void AvChar::PlayAnimationFor(uint32_t code, float duration) {
    uint32_t id;
    int32_t index;
    LookUp(code, &id, &index);
    SetAnimation(code, id, index, duration);
}

// Looks in the model itself and bypasses the animation sets. If the model lacks the sequence, it
// returns false and the current animation stays as it was.
bool AvChar::PlayModelSequence(uint32_t sequenceId, uint32_t code) {
    uint32_t count = 0, first = 0;
    if (m_model) ModelGetSequenceRange(m_model, sequenceId, &count, &first);
    if (count) SetAnimation(code, sequenceId, (int32_t)first, INFINITY_F);
    return count != 0;
}

// The two values are judged separately, so one can be taken while the other is ignored. NaN fails
// the comparison with 0, and infinity fails isfinite.
void AvChar::SetAttackTiming(float interval, float modifier) {
    // The server's zero (or nonsense) keeps the timing the view had.
    if (interval > 0 && std::isfinite(interval)) m_attackInterval = interval;
    else LogMsgA(2, "Agent %u: attack interval %g ignored", m_agentId, (double)interval);
    if (modifier > 0 && std::isfinite(modifier)) m_attackModifier = modifier;
    else LogMsgA(2, "Agent %u: attack modifier %g ignored", m_agentId, (double)modifier);
}

// Carries out what PlaySequence recorded. The two flags are separate because a change without a
// restart must renew the triggers while the model plays on.
void AvChar::ApplySequenceChange() {
    uint32_t mode = m_animation < CHAR_ANIMATIONS ? g_avCharAnimTable[m_animation].playMode : 0;
    if (m_viewFlags & AV_CHAR_SEQ_RESTART && m_seqIndex != SEQ_INDEX_UNDEFINED && m_model)
        ModelPlaySequence(m_model, (uint32_t)m_seqIndex, mode | (m_flags & AV_FLAG_ANIMATED ? 0 : 0x2));
    if (m_viewFlags & AV_CHAR_SEQ_CHANGED) {
        // Play mode bit 0x4 marks a sequence that does not continue, so PlaySequence restarts it
        // even when the same index is asked for again.
        if (mode & 0x4) m_animFlags &= ~AV_CHAR_ANIM_CONTINUOUS;
        else m_animFlags |= AV_CHAR_ANIM_CONTINUOUS;
        // The old triggers are cancelled before the new ones are added, so that the cancelling
        // cannot reach those of the new sequence.
        if (m_animFlags & 0x40) CancelIdleTriggers(AV_TRIG_SEQUENCE_END);
        if (m_animFlags & 0x80) CancelIdleTriggers(AV_TRIG_FOOTSTEP);
        AddFootstepTriggers();
        // Length divided by scale is the real playing time: 3 seconds at scale 2 end after 1.5. A
        // zero scale, which a sequence of zero length yields, is replaced by 1 to avoid dividing
        // by zero.
        AddTrigger(m_seqLength / (m_timeScale == 0 ? 1.0f : m_timeScale), AV_TRIG_SEQUENCE_END, m_animation, 0);
    }
    m_viewFlags &= ~(AV_CHAR_SEQ_RESTART | AV_CHAR_SEQ_CHANGED);
}

// Chooses what follows from the code that has ended, which is not always the current m_animation.
void AvChar::OnSequenceEnd(uint32_t code) {
    switch (code) {
    case 0:
    case 1:
    case 2:
    case 57:
        return PlayAnimation(code);
    case 3:
        // In the combat stance, five draws of eight give 7 and the other three give 3.
        if (m_viewFlags & AV_CHAR_COMBAT) return PlayAnimation((RandUnsigned() & 7) < 5 ? 7 : 3);
        return PlayAnimation(DefaultIdle());
    case 4:
    case 5:
    case 6:
    case 7:
        // Codes 4 to 7 are interludes of the idles 0 to 3, so subtracting 4 returns to the right
        // idle: 6 goes back to 2.
        return PlayAnimation(code - 4);
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
    case 33:
    case 34:
    case 55:
        // ChooseIdle looks at the velocity first, so a character that is moving by now goes
        // straight into its gait.
        return PlayAnimation(ChooseIdle());
    case 12:
    case 58:
    case 59:
        return PlayAnimation(DefaultIdle());
    case 13:
    case 60:
        // Keeps the same sequence going under the same code, back at normal speed.
        return SetAnimation(code, m_seqId, m_seqIndex, INFINITY_F);
    case 56:
        // 57 follows only while the priority is below 513 and the sequence exists; otherwise the
        // character stays as 56 left it.
        if (Priority() < 513) {
            uint32_t id;
            int32_t index;
            LookUp(57, &id, &index);
            if (index != SEQ_INDEX_UNDEFINED) SetAnimation(57, id, index, INFINITY_F);
        }
        return;
    // Parked and sidelined actions are dropped here. Both loops rely on AvCharFreeAction taking
    // the action out of its queue, since Head would otherwise return the same one forever.
    case 62: {
        while (ActionChar* action = m_actionQueue.Head()) AvCharFreeAction(action);
        while (ActionChar* action = m_actionSidelineQueue.Head()) AvCharFreeAction(action);
        if (IsControlled()) {
            uint32_t note[1] = {m_agentId};
            AvCharPost(AV_NOTIFY_DIED, note, 1);
        }
        if (m_shadow) AvShadowFadeOut(m_shadow, DEAD_SHADOW_FADE_SECONDS);
        return;
    }
    default:
        // These gaits repeat through PlaySequence alone, which leaves the code and the state bits
        // as they are.
        if ((code >= 17 && code <= 20) || (code >= 24 && code <= 30))
            return PlaySequence(m_seqId, m_seqIndex, INFINITY_F);
        // These are the waiting loops that ScheduleAttack and SkillUse play until the delayed
        // sequence starts, so they repeat until something replaces them.
        if (code >= 35 && code <= 40) return PlayAnimation(m_animation);
        if (code >= 41 && code <= 52) {
            // The stance must be entered before ChooseIdle runs, because DefaultIdle picks the
            // combat idles by the flag set here.
            EnterCombatStance();
            return PlayAnimation(ChooseIdle());
        }
        return;
    }
}

// --- Choices

uint32_t AvChar::ChooseMovement() const {
    float vx = m_velocity[0], vy = m_velocity[1];
    float speedSq = vx * vx + vy * vy;
    // A standing character may still be turning. CHAR_ANIMATIONS, which is no valid code, tells
    // ChooseIdle that there is no movement at all.
    if (speedSq == 0) {
        if (m_flags & AV_FLAG_TURN_POSITIVE) return 31;
        if (m_flags & AV_FLAG_TURN_NEGATIVE) return 32;
        return CHAR_ANIMATIONS;
    }
    float length = std::sqrt(speedSq);
    float ux = vx / length, uy = vy / length, hx = m_facing[0], hy = m_facing[1];
    // This is the cosine of the angle between movement and facing, given a facing of unit length:
    // 1 is straight ahead, -1 is backwards.
    float r = ux * hx + uy * hy;
    uint32_t direction;
    if (r > DIRECTION_STRAIGHT) {
        direction = 0;
    } else if (r < -DIRECTION_STRAIGHT) {
        direction = 4;
    } else {
        // The sign of the cross product tells the side. Facing (1, 0) and moving along (0, 1)
        // gives r = 0 and s true, hence direction 6; at speed 200 outside combat that is code 25.
        bool s = uy * hx - ux * hy >= 0;
        if (r > DIRECTION_DIAGONAL) direction = s ? 7 : 1;
        else if (r > -DIRECTION_DIAGONAL) direction = s ? 6 : 2;
        else direction = s ? 5 : 3;
    }
    // The order decides: status bit 0x8 overrides every speed, and the run row is for players
    // only. A creature at speed 400 therefore gets the combat or fast row.
    if (m_dataVisible.status & 0x8) return GAIT_ONE[direction];
    if (m_playerId && speedSq >= RUN_SQ) return GAIT_RUN[direction];
    if (speedSq >= FAST_SQ) return m_viewFlags & AV_CHAR_COMBAT ? GAIT_COMBAT[direction] : GAIT_FAST[direction];
    return GAIT_SLOW[direction];
}

// The first match wins, so death and the two status bits override the combat stance. Results can
// differ from call to call because of the random draws.
uint32_t AvChar::DefaultIdle() const {
    if (IsDead()) return 61;
    if (m_dataVisible.status & 0x4000) return 0;
    if (m_dataVisible.status & 0x2000) return 1;
    // Definitions with bit 0x8000 show a combat idle in one draw of four even outside combat.
    if (m_viewFlags & AV_CHAR_COMBAT || (m_definitionFlags & 0x8000 && (RandUnsigned() & 3) == 3))
        return (RandUnsigned() & 7) < 5 ? 7 : 3;
    return 2;
}

// Death is tested before movement, or a corpse with velocity left would walk.
uint32_t AvChar::ChooseIdle() const {
    if (IsDead()) return 61;
    uint32_t movement = ChooseMovement();
    return movement != CHAR_ANIMATIONS ? movement : DefaultIdle();
}

// Idle characters fidget now and then; creatures flagged for their own fidgets rarely.
void AvChar::StartFidgetTimer() {
    if (!m_agentId) return;
    // The pending timer goes first, so repeated calls do not pile up fidgets.
    CancelFirstTrigger(AV_TRIG_FIDGET);
    if (AvIsCinematicMode()) return;
    float r = RandFloat();
    // With r from 0 to 1, players wait 5 to 20 seconds, creatures with bit 0x200 wait 60 to 400
    // and others 5 to 15.
    float delay = m_playerId ? 5 + 15 * r : m_definitionFlags & 0x200 ? 60 + 340 * r : 5 + 10 * r;
    AddTrigger(delay, AV_TRIG_FIDGET, 0, 0);
}

// Plays a fidget only over the idles 0, 1 and 2; any other animation is left alone and just the
// timer is renewed.
void AvChar::OnFidget() {
    if (!AvIsCinematicMode()) {
        uint32_t fidget = AV_SEQ_NONE;
        if (m_animation == 2 && m_definitionFlags & 0x200 && m_animSet) fidget = AvCharAnimRandomFidget(m_animSet);
        uint32_t count = 0, first = 0;
        if (fidget != AV_SEQ_NONE && m_model) ModelGetSequenceRange(m_model, fidget, &count, &first);
        if (m_animation == 1) {
            PlayAnimation(5);
        } else if (m_animation == 0) {
            PlayAnimation(4);
        } else if (count) {
            // ApplySequenceChange passes m_animation to the end trigger, so 12 must be stored here
            // for OnSequenceEnd to return to DefaultIdle.
            m_animation = 12;  // no state-bit change for a fidget
            PlaySequence(fidget, (int32_t)first, INFINITY_F);
        } else if (m_animation == 2) {
            PlayAnimation(6);
        }
    }
    // In cinematic mode this call adds no timer, so the fidgets stop until StartFidgetTimer is
    // called again afterwards.
    StartFidgetTimer();
}

// Entering again while in combat only starts the 4 seconds anew.
void AvChar::EnterCombatStance() {
    if (!m_agentId) return;
    if (m_viewFlags & AV_CHAR_COMBAT) {
        CancelFirstTrigger(AV_TRIG_COMBAT_END);
    } else {
        // The alert count goes up only on the change into combat and is paired with the release in
        // LeaveCombatStance. Code that changes AV_CHAR_PARTY during combat has to keep that pair
        // balanced.
        if (m_viewFlags & AV_CHAR_PARTY) AvManagerAlertAddRef();
        m_viewFlags |= AV_CHAR_COMBAT;
        // Only the peaceful idle and its fidget are replaced at once; a movement or an attack
        // finishes first.
        if (m_animation == 2 || m_animation == 6) PlayAnimation(3);
    }
    AddTrigger(COMBAT_SECONDS, AV_TRIG_COMBAT_END, 0, 0);
}

// Does nothing outside combat, so the alert count is released once for each entry. Pass true from
// the trigger itself, which then needs no cancelling.
void AvChar::LeaveCombatStance(bool fromTrigger) {
    if (!(m_viewFlags & AV_CHAR_COMBAT)) return;
    m_viewFlags &= ~AV_CHAR_COMBAT;
    if (!fromTrigger) CancelFirstTrigger(AV_TRIG_COMBAT_END);
    if (m_viewFlags & AV_CHAR_PARTY) AvManagerAlertRelease();
    if (m_animation == 3 || m_animation == 7) PlayAnimation(2);
}

// --- Attacks

void AvChar::ScheduleAttack(uint32_t code, uint32_t sequenceId, int32_t sequenceIndex, bool variant, float interval,
                            uint32_t trailClass, uint32_t shotClass, ActionChar* action, float* outDuration,
                            float* outHit) {
    // A sequence without a usable hit event counts as hitting almost at once. The small value also
    // keeps the division by hit below valid.
    float hit = EventTime(sequenceIndex, 1);
    if (std::isinf(hit) || hit <= 0) hit = 0.001f;
    float release = INFINITY_F;
    if (m_mainKind == 5 || m_mainKind == 28) {
        if (action) action->w[1] = shotClass;
        if (m_mainKind == 5) release = EventTime(sequenceIndex, 19);
    }
    // The blow lands at half the interval, or at 0.4 of it for the variant. An interval of 2 gives
    // a swing at 0.9 and a hit at 1.0.
    float swing = interval * (variant ? 0.4f : 0.5f) - 0.1f;
    float wanted = swing + 0.1f;
    float second = EventTime(sequenceIndex, 21);
    // A variant whose sequence has no second hit event gets one reckoned from the interval.
    if (std::isinf(second) && variant) second = wanted + 0.3f * interval;
    float duration;
    // When there is time to spare, the character waits and then attacks at normal speed. With
    // interval 2 and the hit event at 0.4, the wait is 0.6. Release and second hit move along, and
    // an infinite time stays infinite.
    if (wanted > hit + 0.05f) {
        float delay = wanted - hit;
        release += delay;
        second += delay;
        PlayAnimation(35);
        // The trigger's argument packs the code from bit 24, the override composite in bit 23, the
        // trail class from bit 16 and the sequence index below. Code 41, trail 1 and index 5 give
        // 0x29010005.
        uint32_t argument2 = code << 24 | (m_hasOverrideComposite ? 0x800000u : 0) | (trailClass & 0x7F) << 16 |
                             ((uint32_t)sequenceIndex & 0xFFFF);
        AddTrigger(delay, AV_TRIG_DELAYED_ATTACK, sequenceId, argument2);
        duration = interval;
    } else {
        // Otherwise the sequence starts now and is stretched or squeezed to hit on time. With
        // interval 1 and the hit event at 0.8, the factor is 0.625, so a sequence of 1.6 seconds
        // plays in 1.0 and hits at 0.5.
        float factor = wanted / hit;
        float length = sequenceIndex == SEQ_INDEX_UNDEFINED || !m_model
                           ? 1.0f
                           : AvSeqGetLength(m_model, (uint32_t)sequenceIndex);
        duration = length * factor;
        SetAnimation(code, sequenceId, sequenceIndex, duration);
        release *= factor;
        second *= factor;
        // Only an attack that starts now draws its streak here; a delayed one carries the trail
        // class in its trigger.
        if (trailClass && m_baseAlpha) DrawWeaponTrail(trailClass, wanted);
    }
    AddTrigger(swing, AV_TRIG_SWING, 0, 0);
    AddTrigger(swing + 0.05f, AV_TRIG_PRE_HIT, 0, 0);
    AddTrigger(wanted, AV_TRIG_HIT, 0, 0);
    // An infinite time means that the sequence has no such event, so no trigger is added.
    if (std::isfinite(release)) AddTrigger(release, AV_TRIG_AMMO, 0, 0);
    if (std::isfinite(second)) {
        AddTrigger(std::max(second - 0.05f, 0.0f), AV_TRIG_SWING, 0, 0);
        AddTrigger(second, AV_TRIG_SECOND_HIT, 0, 0);
    }
    if (outDuration) *outDuration = duration;
    if (outHit) *outHit = wanted;
}

// Takes over the action and frees it at the end, so callers must not use it afterwards.
void AvChar::Attack(ActionChar* action) {
    float attackInterval = m_attackInterval, attackModifier = m_attackModifier;
    if (attackInterval == 0 || attackModifier == 0) {
        // The server attacked before it told the timing: a plain second.
        LogMsgA(2, "Agent %u attacks before its attack timing (interval %g, modifier %g)", m_agentId,
                (double)attackInterval, (double)attackModifier);
        attackInterval = attackModifier = 1.0f;
    }
    bool variant = action->w[3] != 0;
    uint32_t code = variant ? 42 : action->w[2] ? 43 : m_animFlags & AV_CHAR_ANIM_ATTACKED ? 44 : 41;
    uint32_t id;
    int32_t index;
    LookUp(code, &id, &index);
    // The variant's 1.25 times ScheduleAttack's 0.4 is 0.5, so its first blow lands when a plain
    // attack's would. A base of 2 gives interval 2.5 and a hit at 1.0.
    float interval = attackModifier * attackInterval * (variant ? 1.25f : 1.0f);
    uint32_t status = m_dataVisible.status, costume = (status >> 16) & 0xFF, trail = 1, shot = 2;
    if (costume >= 6 && costume <= 15) {
        // Costumes 6 to 14 map to classes 13 to 21, and 15 maps to 12.
        trail = shot = costume == 15 ? 12 : costume + 7;
        action->w[1] = shot;
    } else if (((status >> 24) & 0x7F) == 2) {
        if (m_mainKind == 27) trail = 10;
        else if (m_mainKind == 36) trail = shot = action->w[1] = 10;
        else if (m_mainKind == 35) trail = 9;
        if (m_mainKind == 15) trail = 11;
    }
    ScheduleAttack(code, id, index, variant, interval, trail, shot, action, nullptr, nullptr);
    // Read only now, because ScheduleAttack may have written the shot class into w[1], and before
    // the action is freed.
    m_shotClass = (uint8_t)action->w[1];
    if (AvChar* target = AvCharFind(action->w[0])) target->EnterCombatStance();
    AvCharFreeAction(action);
}

// --- Skills

static const ConstSkill* SkillOf(uint32_t skill) { return skill < SKILLS ? ConstSkillGet(skill) : nullptr; }

static void PostTiming(uint32_t agent, uint32_t skill, float hit, float duration) {
    uint32_t note[4] = {agent, skill, AvCharFloatWord(hit), AvCharFloatWord(duration)};
    AvCharPost(AV_NOTIFY_SKILL_TIMING, note, 4);
}

// The skill's own sequence for the view's stance: its first base sequence, else its second.
bool AvChar::SkillSequence(const ConstSkill* skill, uint32_t* sequenceId, int32_t* sequenceIndex) const {
    AvCharAnim* set = m_overrideAnimSet ? m_overrideAnimSet : m_animSet;
    if (!set || !m_model) return false;
    for (uint32_t base : skill->animations) {
        uint32_t id = 0;
        // A base of 0 is an empty entry, and id still being 0 means that the set has no such
        // sequence for this stance.
        uint32_t index = base ? AvCharAnimFindSequence(set, m_stance < CHAR_ANIM_STANCES ? m_stance : 0, base, &id) : 0;
        if (!id) continue;
        *sequenceId = id;
        *sequenceIndex = (int32_t)index;
        return true;
    }
    // On failure the results are untouched, which lets SkillUse keep what LookUp found before.
    return false;
}

// Here w[0] is the target, w[2] the skill and w[3] the variant. The action is freed on every path.
void AvChar::SkillActivate(ActionChar* action) {
    const ConstSkill* skill = SkillOf(action->w[2]);
    if (!skill) {
        LogMsgA(2, "Agent %u: unknown skill %u activated", m_agentId, action->w[2]);
        return AvCharFreeAction(action);
    }
    m_currentSkill = (uint16_t)action->w[2];
    AvCharPreloadSkillFiles(action->w[2]);
    float activation = skill->activation;
    SkillGhosts(skill, activation);
    // Only type 14 is played as an attack here. Other skills just announce their activation time.
    if (skill->type != 14) {
        PostTiming(m_agentId, m_currentSkill, activation, activation);
        return AvCharFreeAction(action);
    }
    bool variant = action->w[3] != 0;
    uint32_t id;
    int32_t index;
    if (!SkillSequence(skill, &id, &index)) LookUp(variant ? 42 : 41, &id, &index);
    // An activation of 0 means the skill takes as long as a normal attack.
    float interval = m_attackModifier * (activation != 0 ? activation : m_attackInterval) * (variant ? 1.25f : 1.0f);
    float duration = 0, hit = 0;
    uint32_t trail = skill->value21;
    // Code 45 is used whichever sequence was found, and CancelSkill recognises the attack skill by
    // it. A trail of 0 draws no streak but still gives shot class 2.
    ScheduleAttack(45, id, index, variant, interval, trail, trail ? trail : 2, action, &duration, &hit);
    m_shotClass = (uint8_t)action->w[1];
    if (AvChar* target = AvCharFind(action->w[0])) target->EnterCombatStance();
    PostTiming(m_agentId, m_currentSkill, hit, duration);
    AvCharFreeAction(action);
}

// Unlike in SkillActivate, the skill is in w[1]. An unknown skill is not refused: it runs with
// activation 0 unless an override is set.
void AvChar::SkillUse(ActionChar* action) {
    const ConstSkill* skill = SkillOf(action->w[1]);
    float activation = AvCharActivationOverride();
    // The override serves one skill only, so it is put back to infinity as soon as it is used.
    if (std::isfinite(activation)) AvCharSetActivationOverride(INFINITY_F);
    else if (skill) activation = skill->activation;
    else activation = 0;
    m_currentSkill = (uint16_t)action->w[1];
    AvCharPreloadSkillFiles(action->w[1]);
    if (skill) SkillGhosts(skill, activation);
    // Too short to animate: only the hit trigger and the timing note are left.
    if (activation < 0.1f) {
        AddTrigger(activation, AV_TRIG_HIT, 0, 0);
        PostTiming(m_agentId, m_currentSkill, activation, activation);
        return AvCharFreeAction(action);
    }
    bool other = action->w[0] != m_agentId;
    uint32_t code, loop;
    if (skill && skill->flags & 0x100) {
        code = skill->type == 22 ? 46 : 47;
        loop = skill->type == 22 ? 38 : 39;
    } else {
        // The code follows the activation and the target: 1 second on another character gives 51,
        // 2 seconds on oneself give 48, and 0.5 gives 52 for both.
        code = activation <= 0.667f ? 52 : activation <= 1.5f ? (other ? 51 : 50) : (other ? 49 : 48);
        loop = other ? 37 : 36;
    }
    uint32_t id;
    int32_t index;
    LookUp(code, &id, &index);
    // The skill's own sequence replaces the general one, but the code stays, so the state bits do
    // not depend on the skill.
    if (skill) SkillSequence(skill, &id, &index);
    float hit = EventTime(index, 1);
    if (std::isinf(hit)) hit = 0;
    float delay = activation - hit;
    // With activation 2 and the hit event at 0.5, the loop plays for 1.5 seconds first. A sequence
    // without a hit event also goes this way, which keeps a zero hit out of the division below.
    if (delay > 0.1f || hit <= 0) {
        PlayAnimation(loop);
        // The code goes from bit 16, the override composite into bit 24 and the index below: code
        // 51 with index 3 gives 0x00330003.
        uint32_t argument2 = ((m_hasOverrideComposite ? 0x100u : 0) | code) << 16 | ((uint32_t)index & 0xFFFF);
        AddTrigger(delay, AV_TRIG_DELAYED_SKILL, id, argument2);
    } else {
        // A hit above 0 means that EventTime had a model, so m_model is not null here.
        float length = index == SEQ_INDEX_UNDEFINED ? 1.0f : AvSeqGetLength(m_model, (uint32_t)index);
        SetAnimation(code, id, index, length * activation / hit);
    }
    AddTrigger(activation, AV_TRIG_HIT, 0, 0);
    PostTiming(m_agentId, m_currentSkill, activation, activation);
    AvCharFreeAction(action);
}

// Undoes what ScheduleAttack set up: the delayed start and the triggers for ammunition, swing and
// hits.
void AvChar::CancelSkill(ActionChar* action) {
    AvCharSetActivationOverride(INFINITY_F);
    if (m_animFlags & 0x100) CancelFirstTrigger(AV_TRIG_DELAYED_ATTACK);
    for (uint32_t type : {AV_TRIG_AMMO, AV_TRIG_SWING, AV_TRIG_PRE_HIT, AV_TRIG_HIT, AV_TRIG_SECOND_HIT})
        CancelFirstTrigger(type);
    if (m_animation == 45) PlayAnimation(ChooseIdle());
    AddFileGhost(AvCharSkillCancelGhostFile(), 0);
    // The note needs m_currentSkill, so it is posted before the skill is cleared below.
    uint32_t note[2] = {m_agentId, m_currentSkill};
    AvCharPost(AV_NOTIFY_SKILL_END, note, 2);
    AvCharFreeAction(action);
    m_currentSkill = m_shotClass = 0;
}

// The counterpart for casts: it cancels the delayed start and the hit that SkillUse added, and
// leaves the cast animation only if one is still playing.
void AvChar::EndSkill(ActionChar* action) {
    AvCharSetActivationOverride(INFINITY_F);
    if (m_animFlags & 0x200) CancelFirstTrigger(AV_TRIG_DELAYED_SKILL);
    CancelFirstTrigger(AV_TRIG_HIT);
    if (m_animFlags & AV_CHAR_ANIM_CAST) PlayAnimation(ChooseIdle());
    AddFileGhost(AvCharSkillEndGhostFile(), 0);
    AvSoundPlayEffect(0, m_pos, IsControlled());
    uint32_t note[2] = {m_agentId, m_currentSkill};
    AvCharPost(AV_NOTIFY_SKILL_END, note, 2);
    AvCharFreeAction(action);
    m_currentSkill = m_shotClass = 0;
}

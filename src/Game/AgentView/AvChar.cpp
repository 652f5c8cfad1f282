/*
 * Turns the state of a character agent into what is seen of it: model, animation, shadow, fade,
 * health bar and selection marker. The constructor copies the agent's shared data record into the
 * one the view displays and puts the view into the states found there. UpdateFrame then runs the
 * effect and action queues, picks the movement animation and advances the fades, while Animate
 * hands out the model and draws what hangs over the head. AvCharStart must come before the other
 * views are made, and AvCharRelease after the last one is destroyed.
 */
#include "Game/AgentView/AvChar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AvCharOverhead.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Const/ConstColor.h"

using IAgentView::CTrigger;

namespace {

// Indexed by allegiance; 0 has no bit. The values leave out 0x4 and 0x20, which MatchFilter tests
// for other things. Allegiance 3 gives 0x08 and allegiance 5 gives 0x40.
constexpr uint32_t ALLEGIANCE_BITS[7] = {0, 0x01, 0x02, 0x08, 0x10, 0x40, 0x80};
constexpr uint32_t STATUS_MODEL_EFFECT = 0x4;
constexpr uint32_t STATUS_SEATED = 0x1000;
constexpr uint32_t HIGHLIGHT_FLAGS = AV_FLAG_HIGHLIGHT | AV_FLAG_SELECTED | AV_FLAG_SECONDARY;
constexpr float BAR_LENGTH = 27.0f;
constexpr float BAR_HALF_HEIGHT = 1.5f;
// Four of the 252 texels that BarQuad spreads over the whole bar. BAR_FULL_CAPS is twice this, the
// least fill that has room for both end caps.
constexpr float BAR_CAP = 0.015873017f;
constexpr float BAR_FULL_CAPS = 0.031746034f;
constexpr float BAR_STEP = 0.005f;
constexpr float BAR_NEAR = 100.0f;
constexpr float BAR_FAR = 3000.0f;
constexpr float STEP_LIMIT = 10000.0f;
constexpr uint32_t APPEARANCE_KIND = 6;  // the packed appearance's field of the second kind

// The view of agent 0, which has no model, data record or overhead.
AvChar* s_global;
float s_bobPhase;

}  // namespace

uint32_t AvCharAllegianceBit(uint32_t allegiance) { return allegiance < 7 ? ALLEGIANCE_BITS[allegiance] : 0; }

uint32_t AvCharFloatWord(float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

float AvCharWordFloat(uint32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Only the pointer is sent; count is checked but not passed on, so a receiver must know the length
// from the id. The words must stay alive for as long as receivers read them.
void AvCharPost(uint32_t id, const uint32_t* words, uint32_t count) {
    ASSERT(count >= 1);
    FrameBroadcastMsg(id, (void*)words, nullptr);
}

// --- Module start and stop

void AvCharStart() {
    // A second start without AvCharStop between would lose the first global view.
    ASSERT_TEXT(!s_global, "!s_material");
    AvCharOverheadStart();
    s_global = new AvChar(0, 0, 1, 0);
    s_bobPhase = 0;
    AvCharClearLastCause();
    AvCharSetActivationOverride(AvChar::INFINITY_F);
}

void AvCharStop() {
    AvCharSetStopping(true);
    AvCharDancersFree();
    delete s_global;
    s_global = nullptr;
    AvCharOverheadStop();
}

void AvCharRelease() {
    AvCharQueueDestroy();
    AvCharDataDestroyAll();
    AvCharFreeDrops();
    AvCharPendingGhostsDestroy();
    AvCharAttachedSoundsDestroy();
    AvCharSetStopping(false);
}

AvChar* AvCharGlobalView() { return s_global; }

// The phase moves 8 radians a second, so one bob takes about 0.79 seconds. Wrapping at a full turn
// keeps the value small and the sine exact, and since all markers share it they bob in step.
void AvCharAdvanceBob(float elapsed) {
    AvCharOverheadNewFrame();
    s_bobPhase = std::fmod(s_bobPhase + 8 * elapsed, 2.0f * std::numbers::pi_v<float>);
}
float AvCharBobPhase() { return s_bobPhase; }

// Agent 0 means the global view; another agent without a character view gives null.
AvChar* AvCharViewOf(uint32_t agent) { return agent ? AvCharFind(agent) : s_global; }

// --- Creation and destruction

AvChar::AvChar(uint32_t agentId, uint32_t definition, uint32_t allegiance, uint32_t playerId)
    : CAgentData(agentId, AV_TYPE_CHAR),
      m_actionQueue(LINK_OFFSET(ActionChar, queueLink)),
      m_actionSidelineQueue(LINK_OFFSET(ActionChar, queueLink)),
      m_effectQueue(LINK_OFFSET(EffectChar, queueLink)),
      m_triggerList(LINK_OFFSET(CTrigger, m_ownerLink)),
      m_definition(definition),
      m_playerId(playerId),
      m_allegiance(allegiance) {
    AvCharBarBuild(1.0f, false, m_bar);
    // The global view ends its setup here with no data record, which is why the destructor tests
    // m_data.
    if (!agentId) return;
    AvCharOverheadCreate(&m_overhead);
    AvCharOverheadSetBar(&m_overhead, m_bar);
    // Id 0 is ruled out first: otherwise characters without a player would count as the own one
    // whenever the mission has no player id yet.
    if (playerId && playerId == MissionCliGetPlayerId()) m_viewFlags |= AV_CHAR_OWN;
    const uint32_t* record = Definition();
    if (record) m_definitionFlags = record[AV_DEFINITION_FLAGS];
    m_data = AvCharDataGet(agentId);
    BuildModel();
    if (record && CharCliAppearanceUnpack(APPEARANCE_KIND, record[AV_DEFINITION_APPEARANCE]) == 1)
        m_viewFlags |= AV_CHAR_SECOND_KIND;
    // The definition's level fills in only when the shared record has none, and before the copy
    // below so that the displayed data gets it too.
    if (record && m_data->level == AV_CHAR_LEVEL_NONE) m_data->level = (uint8_t)record[AV_DEFINITION_LEVEL];
    m_dataVisible = *m_data;
    m_barShown = HealthFraction();
    SetWeapons(0, 0);
    StartFidgetTimer();
    TintOverhead();
    // The record may already carry lasting states such as dead or seated, so the new view is put
    // into them at once.
    uint32_t status = m_dataVisible.status;
    if (status & STATUS_MODEL_EFFECT && m_model) ModelEffectAdd(m_model, 3);
    if (status & CHAR_STATUS_DEAD) {
        m_viewFlags |= AV_CHAR_DEAD;
        SetUpright(true);
    }
    if (status & STATUS_SEATED) {
        m_viewFlags |= AV_CHAR_SEATED;
        PlayAnimation(16);
    } else {
        PlayAnimation(DefaultIdle());
    }
    if (status & AV_CHAR_STATUS_PROP) AddStatusProp();
    EvaluateParty();
}

// The loops over Head() rely on each free or cancel call unlinking its entry; without that they
// would not end.
AvChar::~AvChar() {
    ReleaseSounds();
    AvCharDropPendingGhosts(this, m_agentId);
    // The record of a party member outlives its view, so it keeps its values; others are reset.
    if (m_data && !(m_viewFlags & AV_CHAR_PARTY)) AvCharDataResetRecord(m_data);
    while (EffectChar* effect = m_effectQueue.Head()) AvCharFreeEffect(effect);
    while (ActionChar* action = m_actionQueue.Head()) AvCharFreeAction(action);
    while (ActionChar* action = m_actionSidelineQueue.Head()) AvCharFreeAction(action);
    if (m_viewFlags & AV_CHAR_COMBAT) LeaveCombatStance(false);
    StopDancing();
    if (IsDead()) ReleaseDrops();
    while (LinkObject* object = m_linkObjects.Head()) FreeLinkObject(object);
    ReleaseComposites();
    if (m_animSet) AvCharAnimRelease(m_animSet);
    if (m_overrideAnimSet) AvCharAnimRelease(m_overrideAnimSet);
    while (CTrigger* trigger = m_triggerList.Head()) AvTriggerCancel(trigger);
    AvCharOverheadRelease(&m_overhead);
    ReleaseShadow();
}

// Clearing the pointer lets this be called at any time and lets UpdateShadow make a new shadow
// later.
void AvChar::ReleaseShadow() {
    if (m_shadow) HandleClose(HandleOf(m_shadow));
    m_shadow = nullptr;
}

void AvChar::UpdateShadow(float elapsed) {
    const float distance = AvCameraDistance(m_pos);
    // The negated test also drops the shadow when the distance is not a number.
    if (!m_model || ModelGetFileFlags(m_model) & AV_CHAR_MODEL_NO_SHADOW || !(distance < AvShadowDistanceMax()) ||
        m_dataVisible.status & AV_CHAR_STATUS_SEATED) {
        ReleaseShadow();
        return;
    }
    if (!m_shadow) m_shadow = AvShadowCreate(m_model, m_pos, m_agentId == AvGetFocusAgent());
    uint32_t rendered = 0;
    AvShadowDraw(m_shadow, m_model, m_pos, (uint32_t)m_plane, elapsed, distance, &rendered);
}

// --- Per frame

void AvChar::UpdateFrame(float elapsed) {
    UpdateDetailLevel();
    CAgentData::UpdateFrame(elapsed);
    if (IsControlled()) AvSetFocusPoint(m_pos);
    UpdateWater();
    // Effects and actions run before the movement choice, so walking has to compete with the
    // animation they leave playing.
    RunUnboundEffects();
    PumpActions();
    UpdateSounds();
    uint32_t movement = ChooseMovement();
    if (movement != CHAR_ANIMATIONS) {
        // Movement replaces an animation of equal or lower priority: 3 against 3 switches, 3
        // against 4 does not. CHAR_ANIMATIONS is past the table's end and means no movement, so it
        // never gets here as an index.
        if (movement != m_animation && g_avCharAnimTable[movement].priority >= Priority()) {
            PlayAnimation(movement);
            SetRippleMoving(true);
        }
        // The own character's steps fill the map's explored trail, unless the player watches.
        if (m_viewFlags & AV_CHAR_OWN && !AvManagerIsObserving()) AvTrailMark(m_pos);
    } else if (m_animFlags & AV_CHAR_ANIM_MOVING) {
        // The character has just come to rest. Only a moving animation is cut back to idle; others
        // are left to play.
        if (m_playerId) StartFidgetTimer();
        PlayAnimation(DefaultIdle());
        SetRippleMoving(false);
    }
    if (m_alphaNow != m_alphaTarget) {
        m_alphaNow += m_alphaRate * elapsed;
        // The sign of the rate tells which side counts as overshoot. Fading from 1 to 0 at -2 a
        // second, steps of 0.3 seconds give 0.4, then -0.2, which is set to exactly 0 and so ends
        // the fade.
        if ((m_alphaRate >= 0 && m_alphaNow > m_alphaTarget) || (m_alphaRate < 0 && m_alphaNow < m_alphaTarget))
            m_alphaNow = m_alphaTarget;
        ApplyAlpha();
    }
    if (m_viewFlags & (AV_CHAR_EMOTE_PROP | AV_CHAR_DANCER) && m_animation != 12 && m_animation != 13) EndEmoteProps();
    if (IsDead()) return;
    for (AvCharStat& stat : m_dataVisible.stat) StatFade(&stat, elapsed);
    UpdateBar();
}

void AvChar::UpdateBar() {
    float fraction = HealthFraction();
    // Animate does not show a full bar without a highlight, so no vertices are spent on it. A
    // later highlight change rebuilds it there.
    if (!(m_flags & HIGHLIGHT_FLAGS) && fraction == 1.0f) return;
    if (!AvCharBarNeedsRebuild(m_barShown, fraction)) return;
    m_barShown = fraction;
    AvCharBarBuild(fraction, m_barHighlighted != 0, m_bar);
    AvCharOverheadSetBar(&m_overhead, m_bar);
    ++m_barBuilds;
}

uint32_t AvChar::Priority() const {
    // With no animation playing the priority is 0, and the bounds check keeps the table from being
    // read past its end.
    return m_animation < CHAR_ANIMATIONS ? g_avCharAnimTable[m_animation].priority : 0;
}

int AvChar::Animate(int skip, float elapsed, Array<HModel>* out) {
    FadeByDistance();
    // A time scale of 0 means that none is set, not that time stands still.
    float step = (m_timeScale == 0 ? 1.0f : m_timeScale) * elapsed;
    // Written as a negation so that a step that is not a number is caught along with negative and
    // huge ones.
    if (!(step >= 0 && step < STEP_LIMIT)) {
        // A step the model cannot take: log it and hold the model where it is.
        LogMsgA(2, "scale=%g elapsed=%g", (double)m_timeScale, (double)elapsed);
        step = 0;
    }
    // Done before the skip test, so a character that is not shown still takes up its new sequence.
    if (m_viewFlags & (AV_CHAR_SEQ_RESTART | AV_CHAR_SEQ_CHANGED)) ApplySequenceChange();
    m_barDrawn = false;
    if (skip) {
        ReleaseShadow();
        return 0;
    }
    UpdateShadow(elapsed);
    // The character's own model joins the frame's models, advanced by the scaled step: without
    // it a character was never drawn.
    if (m_model) {
        ModelUpdate(m_model, step, nullptr, 0);
        // The list gets a handle of its own; the view keeps m_model and the two are closed
        // separately.
        out->Add((HModel)HandleDup(HandleOf(m_model)));
    }
    uint32_t highlighted = m_flags & HIGHLIGHT_FLAGS ? 1 : 0;
    if (highlighted != m_barHighlighted) {
        m_barHighlighted = highlighted;
        m_barShown = HealthFraction();
        AvCharBarBuild(m_barShown, highlighted != 0, m_bar);
        AvCharOverheadSetBar(&m_overhead, m_bar);
        ++m_barBuilds;
    }
    float distance = AvCameraDistance(m_pos);
    // A hurt character shows its bar unasked, a healthy one only when highlighted. The own
    // character, the dead and those on the outpost map have none, nor does one nearer than 100 or
    // farther than 3000 units from the camera.
    if (!(m_viewFlags & AV_CHAR_OWN) && !IsDead() && MissionCliGetMap() != AV_MAP_OUTPOST && distance >= BAR_NEAR &&
        distance <= BAR_FAR && ((m_flags & HIGHLIGHT_FLAGS) || HealthFraction() < 1.0f) && AvManagerIsActive())
        m_barDrawn = true;
    m_markerDrawn = (m_flags & AV_FLAG_SELECTED) && !FrameIsGamepadActive();
    // Up is negative z, so m_pos[2] - Height() is the top of the head. The marker swings between
    // 26.5 and 31.5 units above it.
    if (m_markerDrawn) m_markerZ = m_pos[2] - Height() - 29 + 2.5f * std::sin(AvCharBobPhase());
    // Over the head, turned to the camera: the bar 16 units up, the marker bobbing above it.
    if (m_barDrawn) {
        const float at[3] = {m_pos[0], m_pos[1], m_pos[2] - Height() - 16};
        AvCharOverheadDraw(m_overhead.bar, at, AvGetCameraDirection2D(), highlighted ? 2.25f : 1.0f);
    }
    if (m_markerDrawn) {
        const float at[3] = {m_pos[0], m_pos[1], m_markerZ};
        AvCharOverheadDraw(m_overhead.marker, at, AvGetCameraDirection2D(), 1.5f);
    }
    // The flag stays set, so the tint is applied here only on the first frame that shows the
    // character.
    if (!(m_flags & AV_FLAG_ANIMATED)) {
        SetFlag(AV_FLAG_ANIMATED, true);
        ApplyTeamTint();
    }
    return 1;
}

void AvChar::SetAlpha(float target, uint32_t ms) {
    m_alphaTarget = target;
    if (!ms) {
        m_alphaNow = target;
        m_alphaRate = 0;
    } else {
        // The rate is in alpha per second: from 1 to 0 in 500 ms gives -2. UpdateFrame applies it.
        m_alphaRate = (target - m_alphaNow) / ((float)ms / 1000);
    }
    ApplyAlpha();
}

void AvChar::ApplyAlpha() {
    // The product is cut, not rounded: 0.5 becomes 127, and only a full 1 reaches 255 and clears
    // the own-alpha flag.
    uint8_t alpha = (uint8_t)(std::clamp(m_alphaNow, 0.0f, 1.0f) * 255);
    SetBaseAlpha(alpha);
    m_flags = alpha < 255 ? m_flags | AV_FLAG_OWN_ALPHA : m_flags & ~AV_FLAG_OWN_ALPHA;
}

int AvChar::GetSelectStyle(int hovered, IAgentView::SelectStyle* out) {
    uint32_t flags = AvMapGetMissionFlags();
    // The name colour's own alpha byte is replaced: 0xFF00FF00 becomes 0xC000FF00 when hovered and
    // 0x6000FF00 otherwise.
    out->color = (NameColor(true) & 0x00FFFFFF) | (hovered ? 192u : 96u) << 24;
    out->art = (flags & 0x40000) && m_allegiance == 3 ? 0 : 1;
    return (int)flags;
}

// The pick cylinder spans the body, not the feet and head; a dead character lies low.
int AvChar::HitTest(const float* rayOrigin, const float* rayDir, float* inOutDistance) {
    // A fully faded character cannot be picked.
    if (!m_alpha) return 0;
    float cylinder[3] = {m_pos[0], m_pos[1], Radius()};
    // Up is negative z. A living character 100 units high at z 0 is hit between -80 and -20, a
    // dead one between -20 and 0.
    float zMin = IsDead() ? m_pos[2] - 0.2f * Height() : m_pos[2] - 0.8f * Height();
    float zMax = IsDead() ? m_pos[2] : m_pos[2] - 0.2f * Height();
    return AvUtilRayHitsCylinder(cylinder, zMin, zMax, rayOrigin, rayDir, inOutDistance);
}

// --- The bar

bool AvCharBarNeedsRebuild(float shown, float fraction) {
    // Empty is handled apart, because a drop from 0.004 to 0 is smaller than the step yet must
    // still clear the last sliver.
    if (fraction == 0) return shown != 0;
    return std::fabs(fraction - shown) >= BAR_STEP;
}

// Builds one upright slice of the bar. a is where it starts, b where its fill texture starts and c
// its width, all as fractions of the whole bar. The frame texture follows a, so it stays in place
// while the fill moves. Each row is 32 texels high in a 256 by 128 texture, and an inset of 2
// texels keeps neighbouring rows from bleeding in.
static void BarQuad(AvCharBarVertex* out, float a, float b, float c, uint32_t fillRow, uint32_t frameRow) {
    float y0 = a * BAR_LENGTH - BAR_LENGTH / 2, y1 = y0 + c * BAR_LENGTH;
    float fillU0 = (b * 252 + 2) / 256, fillU1 = fillU0 + c * 252 / 256;
    float frameU0 = (a * 252 + 2) / 256, frameU1 = frameU0 + c * 252 / 256;
    float fillV0 = (float)(fillRow * 32 + 2) / 128, fillV1 = fillV0 + 0.21875f;
    float frameV0 = (float)(frameRow * 32 + 2) / 128, frameV1 = frameV0 + 0.21875f;
    out[0] = {0, y0, BAR_HALF_HEIGHT, fillU0, fillV0, frameU0, frameV0};
    out[1] = {0, y1, BAR_HALF_HEIGHT, fillU1, fillV0, frameU1, frameV0};
    out[2] = {0, y0, -BAR_HALF_HEIGHT, fillU0, fillV1, frameU0, frameV1};
    out[3] = {0, y1, -BAR_HALF_HEIGHT, fillU1, fillV1, frameU1, frameV1};
}

void AvCharBarBuild(float f, bool highlighted, AvCharBarVertex* out) {
    float w = f >= BAR_FULL_CAPS ? BAR_CAP : f / 2;
    uint32_t frame = highlighted ? 1 : 0;
    BarQuad(out, 0, 0, w, 2, frame);
    BarQuad(out + 4, w, w, f - 2 * w, 2, frame);
    // Takes its fill from the right end of the texture, so the fill ends in a proper cap at any
    // length.
    BarQuad(out + 8, f - w, 1 - w, w, 2, frame);
    BarQuad(out + 12, f, f, 1 - f, 3, frame);
}

// --- Filters

int AvChar::MatchFilter(uint32_t mask, float* outWeight) {
    // Cleared before the first return, so a caller never reads an old weight. It is raised to 1
    // only in the two cases below; null is allowed.
    if (outWeight) *outWeight = 0;
    if (m_definitionFlags & 0x10000) return 0;
    uint32_t bit = AvCharAllegianceBit(m_allegiance);
    // One of the four is enough to let the character in; the tests after this can only shut it out
    // again.
    bool first = (mask & 0x100 && m_playerId) || (mask & 0x20 && m_definitionFlags & 0x10) ||
                 (mask & 0x4 && m_viewFlags & AV_CHAR_ATTACHED_ITEM) ||
                 ((mask & AV_TYPE_CHAR) && (mask & bit));
    if (!first) return 0;
    // Allegiances 1 to 6 become 0 to 5; 6 stands for the others, which have no exclusion bits.
    uint32_t index = m_allegiance >= 1 && m_allegiance <= 6 ? m_allegiance - 1 : 6;
    if (IsDead()) {
        if (!(m_definitionFlags & 0x8)) return 0;
        // Living and dead have separate exclusion bits for each allegiance. For allegiance 3 the
        // index is 2, so 0x2000 shuts out the dead and 0x100000 the living.
        if (index < 6 && mask & (0x800u << index)) return 0;
        if (mask & 0x20000 && m_dataVisible.status & STATUS_MODEL_EFFECT) return 0;
        if (mask & 0x4000000 && outWeight) *outWeight = 1.0f;
    } else if (index < 6 && mask & (0x40000u << index)) {
        return 0;
    }
    if (mask & 0x2000000 && IsControlled()) return 0;
    if (mask & 0x8000000 && m_allegiance == 6 && outWeight) *outWeight = 1.0f;
    return 1;
}

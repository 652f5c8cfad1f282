// The character view: the view of every character agent (type AV_TYPE_CHAR). It shows a copy
// of the agent's character data record that follows the live one as effects land, queues the
// server's actions and plays them one after the other, times attacks to the server's interval,
// holds effects back until the blow lands, and keeps the overhead health bar.
// The global view (agent id 0, never in the manager) holds what belongs to no agent.
// Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvCharAnim.h"
#include "Game/AgentView/AvCharData.h"
#include "Game/AgentView/AvCharOverhead.h"
#include "Game/AgentView/AvShadow.h"
#include "Game/AgentView/AvTrigger.h"
#include "Game/AgentView/AvView.h"
#include "Game/Composite/Composite.h"

struct EffectChar;
struct ConstEffect;
struct ConstSkill;
struct PendingGhost;

// One reported action waiting to be shown.
struct ActionChar {
    ActionChar() : effects(0) {}

    uint32_t code;
    uint32_t agent;
    float time;  // view clock when queued
    CLink queueLink;
    CLink sequenceLink;
    CLink triggerLink;
    List<EffectChar> effects;  // bound effects, by their effectLink
    uint32_t w[6];
    AvDeferredProc callback;  // code 16 only
};

// A sound that follows its view (a node of the view's attached-sound list).
struct AvCharAttachedSound {
    HSound sound;
    CLink link;
};

// One consequence of an action, shown when its cause lands.
struct EffectChar {
    uint32_t code;
    uint32_t agent;
    ActionChar* cause;
    CLink queueLink;
    CLink effectLink;
    uint32_t w[6];
};

// A model hung on a link point of the character model (auras, props, ammunition, costume
// weapons); the second model only for the two-model types 4, 5 and 7.
struct LinkObject {
    uint32_t type;
    uint32_t key;
    uint32_t closing;  // waits for its models' last animation (a type-21 trigger)
    HModel models[2];
    uint32_t points[2];  // where each model hangs
    CLink link;
};

// Link object types.
enum AvCharLinkType : uint32_t {
    AV_LINK_AMMO = 0,
    AV_LINK_AURA = 1,
    AV_LINK_MISSION_MARKER = 2,
    AV_LINK_ATTACHED_ITEM = 3,
    AV_LINK_EMOTE_PROP = 5,
    AV_LINK_STATUS_PROP = 6,
    AV_LINK_WEAPON_PROP_7 = 7,
    AV_LINK_WEAPON_PROP_8 = 8,
    AV_LINK_WEAPON_PROP_9 = 9,
    AV_LINK_WEAPON_PROP_10 = 10,
    AV_LINK_PERMANENT = 11,
    AV_LINK_TYPES = 12
};
// AddLinkObject flags: one open record per (type, key); the file need not be preloaded.
constexpr uint32_t AV_LINK_UNIQUE = 0x1;
constexpr uint32_t AV_LINK_NO_PRELOAD = 0x2;

// The definition flag that marks a henchman.
constexpr uint32_t AV_DEFINITION_HENCHMAN = 0x10;

// Animation-state flags.
constexpr uint32_t AV_CHAR_ANIM_CAST = 0x1;
constexpr uint32_t AV_CHAR_ANIM_EMOTE = 0x2;
constexpr uint32_t AV_CHAR_ANIM_CONTINUOUS = 0x4;
constexpr uint32_t AV_CHAR_ANIM_MOVING = 0x8;
constexpr uint32_t AV_CHAR_ANIM_KNOCKED_DOWN = 0x10;
constexpr uint32_t AV_CHAR_ANIM_ATTACKED = 0x20;
constexpr uint32_t AV_CHAR_ANIM_BLOCKED = 0x400;

// View flags.
constexpr uint32_t AV_CHAR_COMBAT = 0x1;
constexpr uint32_t AV_CHAR_ATTACHED_ITEM = 0x2;
constexpr uint32_t AV_CHAR_OWN = 0x4;
constexpr uint32_t AV_CHAR_DEAD = 0x8;
constexpr uint32_t AV_CHAR_EMOTE_PROP = 0x40;
constexpr uint32_t AV_CHAR_DANCER = 0x80;
constexpr uint32_t AV_CHAR_SECOND_KIND = 0x200;  // the definition's appearance is of the second kind
constexpr uint32_t AV_CHAR_TINT = 0x400;         // model effect 10 (colour tint) is on
constexpr uint32_t AV_CHAR_GLOW = 0x800;         // the tint is a glow colour
constexpr uint32_t AV_CHAR_CAPE_HIDDEN = 0x1000;
constexpr uint32_t AV_CHAR_HIT_FLASH = 0x2000;
constexpr uint32_t AV_CHAR_IN_WATER = 0x4000;
constexpr uint32_t AV_CHAR_DEEP_WATER = 0x8000;  // more than 24 units below the surface
constexpr uint32_t AV_CHAR_DYING = 0x10000;
constexpr uint32_t AV_CHAR_PARTY = 0x20000;
constexpr uint32_t AV_CHAR_SEATED = 0x40000;
constexpr uint32_t AV_CHAR_SEQ_RESTART = 0x100000;
constexpr uint32_t AV_CHAR_SEQ_CHANGED = 0x200000;
constexpr uint32_t AV_CHAR_CONTROLLED = 0x400000;  // the local player controls it (the focus agent)

constexpr uint32_t AV_ITEM_KIND_NONE = 46;
// Status bits of the costume weapons (bits 16-23 the main kind, 24-30 the off-hand kind) and
// of the main weapon shown as a fixed prop; of the status prop (link type 6).
constexpr uint32_t AV_CHAR_STATUS_COSTUME = 0x7FFF0000;
constexpr uint32_t AV_CHAR_STATUS_WEAPON_VISUAL = 0x8000;
constexpr uint32_t AV_CHAR_STATUS_PROP = 0x200;
constexpr uint32_t AV_CHAR_STATUS_SEATED = 0x1000;
// A model file that casts no shadow.
constexpr uint32_t AV_CHAR_MODEL_NO_SHADOW = 0x20;
constexpr uint32_t AV_CHAR_DEFINITION_FIDGETS = 0x200;  // definition flag: the model fidgets
constexpr uint32_t AV_CHAR_SLOTS = 9;  // main hand, off-hand, then the other equipment
constexpr int32_t SEQ_INDEX_UNDEFINED = -1;

// Character view trigger types.
enum AvCharTrigger : uint32_t {
    AV_TRIG_COMBAT_END = 1,
    AV_TRIG_AMMO = 2,
    AV_TRIG_SEQUENCE_END = 3,
    AV_TRIG_DELAYED_ATTACK = 4,
    AV_TRIG_DELAYED_SKILL = 5,
    AV_TRIG_HIT = 6,
    AV_TRIG_SECOND_HIT = 7,
    AV_TRIG_PRE_HIT = 8,
    AV_TRIG_FIDGET = 9,
    AV_TRIG_FOOTSTEP = 10,
    AV_TRIG_HIT_FLASH_END = 13,
    AV_TRIG_LANDED = 14,
    AV_TRIG_PICK_UP = 16,
    AV_TRIG_SWING = 18,
    AV_TRIG_RISE = 19,
    AV_TRIG_LINK_CLOSE = 21,
    AV_CHAR_TRIGGER_TYPES = 22
};

// Whether a flush fires (true) or cancels a pending trigger of the type.
bool AvCharTriggerFiresOnFlush(uint32_t type);

// The bar over the head: 16 vertices {x, y, z, fill u, fill v, frame u, frame v}.
struct AvCharBarVertex {
    float x, y, z, fillU, fillV, frameU, frameV;
};
constexpr uint32_t AV_CHAR_BAR_VERTICES = 16;
void AvCharBarBuild(float fraction, bool highlighted, AvCharBarVertex* out);
// The model file of an effect of the game's effect table (the alternative file where the
// login asks for it) as an archive path; false for an id past the table or without model.
bool AvCharEffectFile(uint32_t effect, char16_t out[3]);
// Whether the bar shown at `shown` is rebuilt for `fraction`.
bool AvCharBarNeedsRebuild(float shown, float fraction);

class AvChar : public IAgentView::CAgentData {
public:
    AvChar(uint32_t agentId, uint32_t definition, uint32_t allegiance, uint32_t playerId);
    ~AvChar() override;

    int GetSelectStyle(int hovered, IAgentView::SelectStyle* out) override;
    // The display name in the name colour; the title line of players in outposts.
    void GetNameText(IAgentView::NameText* name, IAgentView::NameText* secondary) override;
    int HitTest(const float* rayOrigin, const float* rayDir, float* inOutDistance) override;
    void UpdateFrame(float elapsed) override;
    void FlushQueue() override;
    int Animate(int skip, float elapsed, Array<HModel>* out) override;
    // The shadow of a visible character near the camera, made on demand and drawn each frame;
    // released when skipped, hidden, seated or out of reach.
    void UpdateShadow(float elapsed);
    void ReleaseShadow();
    int MatchFilter(uint32_t filterMask, float* outWeight) override;
    // A view flag: the base flags at this bit are not the character's.
    void SetControlled(bool on) { m_viewFlags = on ? m_viewFlags | AV_CHAR_CONTROLLED : m_viewFlags & ~AV_CHAR_CONTROLLED; }
    void OnTrigger(IAgentView::CTrigger* trigger) override;

    // --- Action queue
    ActionChar* QueueAction(uint32_t code);
    void ProcessActions();
    void PumpActions();
    void FlushActions();
    void ParkAction(ActionChar* action, bool leaveSequence);
    IAgentView::CTrigger* AddTrigger(float delay, uint32_t type, uint32_t argument1, uint32_t argument2);
    void CancelFirstTrigger(uint32_t type);
    void CancelIdleTriggers(uint32_t type);
    IAgentView::CTrigger* FindTrigger(uint32_t type) const;
    IAgentView::CTrigger* FindLiveTrigger(uint32_t type) const;
    void FireTriggerPass(bool flushRule);
    void HandleAction(ActionChar* action);
    void ParkOnHit(ActionChar* action);
    void OnPreHit(IAgentView::CTrigger* trigger);
    void Interrupt(ActionChar* action);
    void Attack(ActionChar* action);
    void Emote(ActionChar* action);
    void CancelSkill(ActionChar* action);
    void EndSkill(ActionChar* action);
    void SkillActivate(ActionChar* action);
    void SkillUse(ActionChar* action);
    bool SkillSequence(const ConstSkill* skill, uint32_t* sequenceId, int32_t* sequenceIndex) const;
    bool PlayModelSequence(uint32_t sequenceId, uint32_t code);

    // --- Effects
    EffectChar* QueueEffect(uint32_t code);
    void RunUnboundEffects();
    void RunAllEffects();
    void ProcessEffect(EffectChar* effect);
    void HitReaction(uint32_t victim, uint32_t flags, uint32_t projectileClass);
    void ShowStatChange(uint32_t source, float delta, float applied, uint32_t skill, uint32_t kind);
    void ShowHitFlash();
    void Damage(EffectChar* effect);
    void AttackResult(EffectChar* effect);
    void StatChange(EffectChar* effect);
    void KnockDown(float duration);
    void ApplyStatus(uint32_t status);

    // --- Death and resurrection
    void SetDead(uint32_t status);
    void LetGoOfLife();
    // A dying creature's hands and their slots on the composites are emptied.
    void DropWeapons();
    void Resurrect();
    // The first pump after the status marked the view dying.
    void StartDeath();
    // The items that fall from this agent start their arc.
    void ReleaseDrops();

    // --- Ghosts: a ghost of this view from the model file (linked to the model when the file
    // asks for a link point), aimed at or facing the target agent (0 none)
    void AddGhost(const char16_t* fileName, uint32_t target);
    // The same from an effect's record: its alternative file where the login asks for those;
    // nothing for a record without a file.
    void AddGhostFromData(const ConstEffect* data, uint32_t target);
    // A pending ghost of this view from one of the module's files (endless, flags 0).
    PendingGhost* NewFileGhost(uint32_t file);
    void AddFileGhost(uint32_t file, uint32_t target);
    // Where the attacker's blow lands on this view: kind 0 a blow, 1 an attack's result, 2 a
    // critical blow (nothing for others or without the attacker's view).
    void ImpactGhost(uint32_t attacker, uint32_t kind);
    // Ghost A (heals, energy) or B (hurts) of a stat change; the ghost of a level gained.
    void StatGhost(bool hurt, bool sourceControlled);
    void LevelGhost();
    // The ghosts of a skill activated or used with that activation time.
    void SkillGhosts(const ConstSkill* skill, float activation);
    // The magnitude ghost of action 7 or 8.
    void MagnitudeGhost(uint32_t code, uint32_t magnitude);
    // Entering water: the splash and the endless ripple that follows the agent (controlled
    // views only); leaving it ends the ripple.
    void QueueWaterGhosts();
    // In water, the ripple plays its moving or its still sequence.
    void SetRippleMoving(bool moving);

    // --- Footsteps: the sequence's foot-down events (2 left, 6 right) become footstep
    // triggers for the views whose steps are heard; each plays the step of the surface under
    // the foot and the armour's rattle and lays a footprint.
    void AddFootstepTriggers();
    void Footstep(uint32_t foot);
    // The sound flags of the equipment on a slot (0x8: bare).
    uint32_t EquipSoundFlags(uint32_t slot) const;
    uint32_t RandomArmour() const;
    // Effects 4 and 5: a floating text of the text code with the value; effect 10: the
    // world ghost of an effect, queued on the global view.
    void FloatText(uint32_t color, uint32_t textCode, uint32_t value);
    void WorldGhost(const EffectChar* effect);

    // --- Voice, lip sync and attached sounds
    // The voice plays at the view unless one still plays (flag 0x10000: it moves the lips).
    void PlayVoice(const char16_t* file, uint32_t flags);
    // The view keeps its own handle of the sound; a second one replaces the first.
    void SetLipSyncSound(HSound sound);
    void ClearLipSync();
    // Follows the view until it ends; the view keeps its own handle.
    void AttachSound(HSound sound);
    void UpdateSounds();
    // Attached sounds fade out over 250 ms; the voice and lip sync go at once.
    void ReleaseSounds();

    // --- Animation and timing
    void SetAnimation(uint32_t code, uint32_t sequenceId, int32_t sequenceIndex, float duration);
    void PlaySequence(uint32_t sequenceId, int32_t sequenceIndex, float duration);
    void PlayAnimation(uint32_t code) { PlayAnimationFor(code, INFINITY_F); }
    void PlayAnimationFor(uint32_t code, float duration);
    void LookUp(uint32_t code, uint32_t* sequenceId, int32_t* sequenceIndex) const;
    void SetAttackTiming(float interval, float modifier);
    // Cinematics: a sequence of the model's group (variant 0: one at random) as animation 60
    // (looping) or 59, refused above priority 0x300; the looping one ends in the idle. Overlay
    // sequences start (mode 4 when flagged, else 12), stop and take a weight. Both hands are
    // sheathed or re-equipped through the action queue.
    void PlayScriptSequence(uint32_t group, bool looping, uint32_t variant);
    void StopScriptSequence();
    void PlayOverlay(uint32_t sequence, bool flagged);
    void StopOverlay(uint32_t sequence);
    void SetOverlayWeight(uint32_t sequence, float weight);
    void ResetWeapons(bool sheathe);
    uint32_t ChooseMovement() const;
    uint32_t DefaultIdle() const;
    uint32_t ChooseIdle() const;
    void StartFidgetTimer();
    void OnFidget();
    void EnterCombatStance();
    void LeaveCombatStance(bool fromTrigger);
    void ScheduleAttack(uint32_t code, uint32_t sequenceId, int32_t sequenceIndex, bool variant, float interval,
                        uint32_t trailClass, uint32_t shotClass, ActionChar* action, float* outDuration,
                        float* outHit);
    // A streak of the class behind the main hand's weapon (the model itself when the hand is
    // empty) for `duration` seconds, and the swing sound of the type-18 trigger.
    void DrawWeaponTrail(uint32_t trailClass, float duration);
    void OnSwing();
    void ApplySequenceChange();
    void OnSequenceEnd(uint32_t code);
    float EventTime(int32_t sequenceIndex, uint32_t event) const;

    // --- Equipment
    void SetWeapons(uint32_t mainItem, uint32_t offItem);
    void EquipItem(uint32_t slot, uint32_t item);
    void EmptyHand(uint32_t hand);
    // Puts the item (0: none) on the slot of the composite, the hands also on the override form's.
    void SetSlot(uint32_t slot, uint32_t item);
    // Status bits 0x7FFF0000 show costume weapons as props in place of the items in the hands;
    // bit 0x8000 the main weapon as a fixed prop.
    void ApplyCostumeWeapons();
    void ApplyWeaponVisual();
    // The stance a costume gives, and the idle replayed for it.
    void SetStance(uint8_t stance);

    // --- Model and link objects
    void BuildModel();
    void RebuildKeepingEquipment();
    void UpdateDetailLevel();
    void UpdateWater();
    uint32_t WantedDetailLevel() const;
    void ReleaseComposites();
    // The animation set of a composite's new model, whose handle it closes (checks the scale).
    AvCharAnim* TakeAnimSet(HModel model, float scale) const;
    void SetOverrideForm(uint32_t definition);
    void ClearOverrideForm();
    void ReleaseOverrideForm();
    void AddLinkObject(uint32_t type, uint32_t key, uint32_t file, float scale, uint32_t flags);
    void RemoveLinkObject(uint32_t type, uint32_t key);
    void RemoveLinkObjectsExcept(uint32_t keepType, bool immediately);
    void OnLinkClosed(uint32_t type, uint32_t key);
    void Aura(uint32_t aura, bool on);
    void CloseLinkObject(LinkObject* object, bool immediately);
    void FreeLinkObject(LinkObject* object);
    uint32_t LinkPointOf(uint32_t type, uint32_t which, HModel linked) const;
    LinkObject* FindLinkObject(uint32_t type, uint32_t key) const;
    // An item of the creature table hung on the body (link type 3), one at a time.
    void AddAttachedItem(uint32_t index);
    void RemoveAttachedItems();
    // The fixed marker players wear in maps of mission kinds 3 and 19 (none elsewhere).
    void AddMissionMarker();
    // The prop of status bit 0x200 (link type 6).
    void AddStatusProp();
    // The definition's record (null: the character client holds none).
    const uint32_t* Definition() const;
    // A copy of the model for the interface's portraits: new handles the caller closes.
    void CopyModel(HModel* model, HComposite* composite) const;

    // --- Tint, glow and cape
    void ApplyTeamTint();
    void SetGlow(uint32_t glow);
    void SetCapeShown(bool shown);

    // --- Emotes, dancers and celebrations
    void Celebrate(ActionChar* action);
    // Leaves the dancer table (its ghost goes).
    void StopDancing();
    // The emote's props and dance end with the emote.
    void EndEmoteProps();
    uint32_t VisibleProfession() const;

    // --- The party flag (the local player's side), evaluated at creation and on every change
    // the party client reports; a view in combat stance moves the alert count with it.
    void EvaluateParty();

    // --- Bar
    float HealthFraction() const { return StatShown(m_dataVisible.stat[AV_CHAR_STAT_HEALTH]); }
    void UpdateBar();
    // The label colour; `select` the selection's variant (they differ in team maps).
    uint32_t NameColor(bool select) const;
    // The bar and the marker over the head take the name colour.
    void TintOverhead();
    // The agent's name with its guild's tag (dead creatures: the dead form of it), in a buffer
    // of the view until the next call.
    const char16_t* DisplayName();
    uint32_t GuildTagText(const char16_t** tag) const;

    // Fades the model to `target` (0 .. 1) over `ms` milliseconds, at once for 0.
    void SetAlpha(float target, uint32_t ms);
    void ApplyAlpha();
    void LaunchProjectile(ActionChar* action);

    bool IsDead() const { return (m_viewFlags & AV_CHAR_DEAD) != 0; }
    bool IsControlled() const { return (m_viewFlags & AV_CHAR_CONTROLLED) != 0; }
    uint32_t Priority() const;

    static constexpr float INFINITY_F = __builtin_inff();

    List<ActionChar> m_actionQueue;
    List<ActionChar> m_actionSidelineQueue;
    List<EffectChar> m_effectQueue;
    List<IAgentView::CTrigger> m_triggerList;
    List<LinkObject> m_linkObjects{LINK_OFFSET(LinkObject, link)};
    uint32_t m_animation = CHAR_ANIMATIONS;
    float m_timeScale = 1.0f;
    AvCharAnim* m_animSet = nullptr;
    AvCharAnim* m_overrideAnimSet = nullptr;
    float m_attackInterval = 0;
    float m_attackModifier = 1.0f;
    uint32_t m_definition;
    uint32_t m_overrideDefinition = 0;
    // The definition's flags (0x8 dead ones selectable, 0x10 henchman, 0x10000 never selectable).
    uint32_t m_definitionFlags = 0;
    uint32_t m_detailLevel = 2;
    CCharData* m_data = nullptr;
    CCharData m_dataVisible;
    float m_alphaNow = 1.0f, m_alphaRate = 0, m_alphaTarget = 1.0f;
    uint32_t m_animFlags = 0;
    uint32_t m_viewFlags = 0;
    float m_barShown = 1.0f;
    uint32_t m_barHighlighted = 0;
    uint32_t m_barBuilds = 0;  // how often the bar geometry was rebuilt
    bool m_barDrawn = false;   // drawn by the last Animate
    bool m_markerDrawn = false;
    float m_markerZ = 0;  // where the last Animate put the bobbing marker
    AvCharBarVertex m_bar[AV_CHAR_BAR_VERTICES] = {};
    AvCharOverhead m_overhead;  // the bar's and the marker's models
    HShadow m_shadow = nullptr;  // while the character casts one
    uint32_t m_playerId;
    float m_seqLength = 1.0f;
    uint32_t m_seqId = 0;
    int32_t m_seqIndex = SEQ_INDEX_UNDEFINED;
    uint8_t m_markerByte = 0;
    uint32_t m_allegiance;  // 1 to 6
    uint8_t m_weaponSoundClass = 0;
    uint8_t m_shotClass = 0;
    uint16_t m_currentSkill = 0;
    uint8_t m_stance = 0;
    uint8_t m_mainKind = AV_ITEM_KIND_NONE;
    uint8_t m_offKind = AV_ITEM_KIND_NONE;
    uint32_t m_mainItem = 0;  // the item protocol's ids are 32-bit
    uint32_t m_offItem = 0;
    bool m_hasOverrideComposite = false;
    HSound m_voice = nullptr;
    HSound m_lipSyncSound = nullptr;
    List<AvCharAttachedSound> m_attachedSounds{LINK_OFFSET(AvCharAttachedSound, link)};
    HComposite m_composite = nullptr;
    HComposite m_overrideComposite = nullptr;
    float m_compositeScale = 1.0f;
    Array<char16_t> m_nameText;   // the formatted display name the label points at
    Array<char16_t> m_titleText;  // the title line's copy
};

// The item agent will fall from the owner when the owner dies (at once when it is dead
// already and its view goes). The pairs are freed with the records.
void AvCharAddDrop(uint32_t itemAgent, uint32_t owner);
void AvCharFreeDrops();
// Map end, once every view is gone: the attached-sound nodes' pool.
void AvCharAttachedSoundsDestroy();
// Map end: the dancers' ghosts and table.
void AvCharDancersFree();
// A cinematic's end: every character view leaves its cinematic animation and re-equips both
// hands with what the character client says they hold.
void AvCharCinematicEndAll();

// The weapon stance and blow sound class of the item kinds in the hands (46: empty).
void AvCharWeaponStance(uint32_t mainKind, uint32_t offKind, uint8_t* stance, uint8_t* soundClass);

// The allegiance filter bit of allegiance 1 to 6 (0x01, 0x02, 0x08, 0x10, 0x40, 0x80).
uint32_t AvCharAllegianceBit(uint32_t allegiance);

// Module state: the global view, the global action sequence, the last cause, the variant
// mark and the activation override.
void AvCharStart();
// Map end: deferred callbacks no longer run and the global view goes; AvCharRelease frees the
// records and pools once every view is gone.
void AvCharStop();
void AvCharRelease();
bool AvCharIsStopping();
void AvCharSetStopping(bool stopping);
AvChar* AvCharGlobalView();
// The character view of an agent, the global view for 0.
AvChar* AvCharViewOf(uint32_t agent);
// Runs a deferred callback now when no action is pending, else after every action queued so far.
void AvCharQueueDeferred(AvDeferredProc callback);
uint32_t AvCharSequenceCount();
// The selection marker's bob: phase = fmod(phase + 8 x elapsed, 2 pi), once a frame.
void AvCharAdvanceBob(float elapsed);
float AvCharBobPhase();
void AvCharFreeAction(ActionChar* action);
void AvCharFreeEffect(EffectChar* effect);
void AvCharRunBoundEffects(ActionChar* action);
bool AvCharIsSequenceCongested();
void AvCharSetLastCause(uint32_t code, uint32_t agent);
void AvCharGetLastCause(uint32_t* code, uint32_t* agent);
EffectChar* AvCharAllocEffect();
// Frees every action left in the global sequence and the pools (module stop).
void AvCharQueueDestroy();
void AvCharClearLastCause();
bool AvCharTakeVariantMark();
void AvCharSetVariantMark();
float AvCharActivationOverride();
void AvCharSetActivationOverride(float seconds);
// UI notifications with a record: p1 points at `count` words.
void AvCharPost(uint32_t id, const uint32_t* words, uint32_t count);
uint32_t AvCharFloatWord(float value);
float AvCharWordFloat(uint32_t word);

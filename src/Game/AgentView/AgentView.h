// The agent views: the visual side of every agent in the world. The game-state modules tell
// them what the server reports through these entry points; each forwards one event to the
// view of one agent. Game thread only.
//
// Agent ids are the agent engine's. Events for an agent without a view (or for id 0) are
// dropped; those the server may send for such an agent are logged first.
//
// Services of the neighbours that their callers here know by other names: the partition's
// visibility query is PartitionQueryMasked, the map's altitude query MapQueryAltitudeAt (and
// MapQueryAltitude with the normal), the map's ray cast MapIntersectRay, and the ray against
// a drawn model entry ModelIntersectRay.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/SndPlay.h"

class AvChar;

// A map position: x and y, the plane, and a word that is 0.
struct AvPosition {
    float x;
    float y;
    uint32_t plane;
    uint32_t reserved;
};

typedef void (*AvDeferredProc)();

// --- Lifecycle and frame (the game UI root and the game view)

// Starts the views' modules, in a fixed order, for a newly loaded map.
void AvInit();
// Stops them in the reverse sense and removes every view left.
void AvShutdown();
// Once a frame with the frame's elapsed seconds; 0 does nothing at all.
void AvUpdate(float elapsed);
// Appends the views' models to the render list; *first and *count give their share. The
// graphics models that belong to no model instance (the footprint cells around the camera)
// go to ground when given; the caller does not close them.
void AvCollectModels(float elapsed, Array<HModel>* models, uint32_t* first, uint32_t* count,
                     Array<HGrModel>* ground = nullptr);
void AvSetCamera(const float* eye, const float* target);
const float* AvGetCameraEye();
const float* AvGetCameraDirection2D();
float AvCameraDistance(const float* point);
// Writes nothing: the views keep no log of their own.
void AvLogSave(const char16_t* fileName);
void AvLog(uint32_t severity, const char* format, ...);
// Formats at most 256 characters and logs them at that severity after the agent's name (a
// coded text), once the text of both is resolved; without a name the message alone, at once.
void AvLogAgent(uint32_t severity, const char16_t* agentName, const char* format, ...);
uint32_t AvPrefsGet(uint32_t pref);
void AvPrefsSet(uint32_t pref, uint32_t value);

// --- Getters (the game UI)

uint32_t AvValidate(uint32_t agent);
uint32_t AvGetType(uint32_t agent);  // 0 without view
void AvGetPosition(uint32_t agent, float* out);
float AvGetHeight(uint32_t agent);
void AvGetFacing(uint32_t agent, float* out);
void AvGetVelocity(uint32_t agent, float* out);
uint32_t AvMatchesFilter(uint32_t agent, uint32_t filter);
uint32_t AvCharGetPlayerId(uint32_t agent);
uint32_t AvCharGetAllegiance(uint32_t agent);  // 7 without view
uint32_t AvCharHasPlayer(uint32_t agent);
// Whether the character carries an NPC marker (an attached item); 0 without a view.
uint32_t AvCharHasBang(uint32_t agent);
// The colour of the character's name label (ARGB); the team colour byte of its record. Both
// only for an agent with a character view (fatal otherwise).
void AvCharGetNameColor(uint32_t agent, uint32_t* out);
uint32_t AvCharGetTeamColor(uint32_t agent);
uint32_t AvItemGetItemId(uint32_t agent);
uint32_t AvIsCinematicMode();
uint32_t AvGetFocusAgent();
uint32_t AvGetFocusMarker();
void AvGetFocusPoint(float* out);

// --- Display

void AvSetLabelFilterA(uint32_t mask);
void AvSetLabelFilterB(uint32_t mask);
// Switches of the views' display that the game view passes on from the player's flag
// preferences and the input in use; the views keep them for whatever reads them.
enum EAvDisplaySwitch : uint32_t {
    AV_DISPLAY_SWITCH_PREF_17,
    AV_DISPLAY_SWITCH_PREF_57,
    AV_DISPLAY_SWITCH_PREF_58,
    AV_DISPLAY_SWITCH_GAMEPAD,
    AV_DISPLAY_SWITCH_DYNAMIC_TARGETING,  // flag preference 102, only in an explorable map
    AV_DISPLAY_SWITCHES
};
void AvSetDisplaySwitch(EAvDisplaySwitch which, bool on);
bool AvGetDisplaySwitch(EAvDisplaySwitch which);
// Nest: only the first suspend and the last resume touch the views.
void AvSuspendAll();
void AvResumeAll();
void AvSetBaseAlpha(uint32_t agent, uint32_t alpha);
void AvCinematicBegin();
void AvCinematicEnd();

// --- Character views: created and destroyed as the character client learns of them

void AvCharCreate(uint32_t agent, uint32_t definition);
void AvCharCreatePlayer(uint32_t agent, uint32_t definition, uint32_t playerId);
void AvCharDestroy(uint32_t agent);
// Shows (visible non-zero) or hides the character's guild cape.
void AvCharSetVisible(uint32_t agent, uint32_t visible);

// --- Character events, forwarded to the agent's character view (nothing without one, except
// where the view's record keeps the value for a view made later)

// The character client's look of the agent changed (it holds the value): the view dresses anew.
void AvCharSetAppearance(uint32_t agent, uint32_t value);
void AvCharRebuildComposite(uint32_t agent);
void AvCharQueueAction0(uint32_t agent);
void AvCharQueueAction1(uint32_t agent);
void AvCharInterrupt(uint32_t agent);
void AvCharAttack(uint32_t agent, uint32_t target, uint32_t value);
void AvCharAura(uint32_t agent, uint32_t aura, uint32_t on);
void AvCharEffectNotify(uint32_t agent);
void AvCharAttachItem(uint32_t agent, uint32_t tableIndex);
void AvCharDetachItem(uint32_t agent);
void AvCharRefreshComposite(uint32_t agent);
void AvCharMarkVariant(uint32_t agent);
void AvCharEffectGhost(uint32_t agent, uint32_t target, uint32_t effect);
void AvCharEmote(uint32_t agent, uint32_t sequence, uint32_t value, uint32_t flags);
void AvCharVictory(uint32_t agent, uint32_t a, uint32_t b);
void AvCharPlayGhostSequence(uint32_t agent, uint32_t sequence, uint32_t magnitude);
void AvCharPlayGhostSequence2(uint32_t agent, uint32_t sequence, uint32_t magnitude);
void AvCharEquip(uint32_t agent, uint32_t hand, uint32_t item);
void AvCharSheathe(uint32_t agent, uint32_t hand);
void AvCharGlow(uint32_t agent, uint32_t glow);
void AvCharSetGuild(uint32_t agent, uint32_t guild);
void AvCharSetGuildForce(uint32_t agent, uint32_t guild);
void AvCharKnockDown(uint32_t agent, float seconds);
void AvCharSetLevel(uint32_t agent, uint32_t level);
void AvCharSetLevelQuiet(uint32_t agent, uint32_t level);
void AvCharResult(uint32_t agent, uint32_t source, uint32_t result);
void AvCharPickUp(uint32_t agent, uint32_t value);
void AvCharStatMaximum(uint32_t agent, uint32_t stat, uint32_t value);
AvChar* AvCharFind(uint32_t agent);
void AvCharQueueAction17(uint32_t agent);
void AvCharQueueAction18(uint32_t agent);
void AvCharCancelSkill(uint32_t agent);
void AvCharSkillActivate(uint32_t agent, uint32_t target, uint32_t skill);
void AvCharFloatingNumber(uint32_t agent, uint32_t a, uint32_t value);
void AvCharParkedHit(uint32_t agent);
void AvCharEndSkill(uint32_t agent);
void AvCharSkillUse(uint32_t agent, uint32_t target, uint32_t skill);
void AvCharSetTeamColor(uint32_t agent, uint32_t color);
void AvCharSetSeatPose(uint32_t agent, uint32_t pose);
void AvCharDamage(uint32_t agent, uint32_t source, float delta, uint32_t cause, uint32_t kind);
void AvCharStatRateA(uint32_t agent, uint32_t stat, float rate);
void AvCharStatRateB(uint32_t agent, uint32_t stat, float rate);
void AvCharStatChange(uint32_t agent, uint32_t source, uint32_t stat, float delta, uint32_t cause, uint32_t last);
void AvCharActivationTime(uint32_t agent, float seconds);
void AvCharStatAdd(uint32_t agent, uint32_t stat, float delta);
void AvCharStatSet(uint32_t agent, uint32_t stat, float value, float rate);
void AvCharSetAllegiance(uint32_t agent, uint32_t allegiance);
void AvCharSetProfessions(uint32_t agent, uint32_t primary, uint32_t secondary);
void AvCharSetStatus(uint32_t agent, uint32_t status);
void AvCharSetStatus2(uint32_t agent, uint32_t status);
void AvCharProjectile(uint32_t agent, const AvPosition* target, float flightSeconds, uint32_t key, uint32_t effect);
void AvCharLandingCallback(uint32_t agent, uint32_t callback, uint32_t value);
void AvCharFloatText(uint32_t agent, int32_t value);
void AvCharFloatTextColored(uint32_t agent, uint32_t colorKind, int32_t value);
void AvCharSetOverrideForm(uint32_t agent, uint32_t definition);
void AvCharClearOverrideForm(uint32_t agent);
void AvCharPlayVoice(uint32_t agent, const char16_t* sound, uint32_t flags);
void AvCharDataReset(uint32_t agent);
void AvCharSetAttackSpeed(uint32_t agent, float base, float modifier);
void AvCharPartyRefresh(uint32_t agent);
void AvCharPartyRefreshAll();

// Character messages the views take as they come (the character client keeps nothing of
// them): 0x87 {u8, two words, three records of five words}, 0x88 {u8}, 0x89 {u8, three
// words, a point}.
void AvCharMsg87(uint32_t value, uint32_t a, uint32_t b, const uint32_t* recordA, const uint32_t* recordB,
                 const uint32_t* recordC);
void AvCharMsg88(uint32_t value);
void AvCharMsg89(uint32_t value, const uint32_t* words, const float* point);

// --- Runs the callback once later in the frame, from the agent views' update

void AvCharDeferred(AvDeferredProc callback);

// --- Gadget views

void AvGadgetCreate(uint32_t agent, uint32_t gadget);
void AvGadgetDestroy(uint32_t agent);
void AvGadgetOpen(uint32_t agent, uint32_t value);
void AvGadgetClose(uint32_t agent, uint32_t value);
void AvGadgetLaunch(uint32_t agent);
void AvGadgetSetTeamColor(uint32_t agent, uint32_t color);
void AvGadgetSetPartyColors(uint32_t agent, uint32_t colors);
void AvGadgetSetFlag(uint32_t agent, uint32_t on);
void AvGadgetProjectile(uint32_t agent, const AvPosition* target, float flightSeconds, uint32_t a, uint32_t b);
void AvGadgetCallback(uint32_t agent, uint32_t callback, uint32_t value);
// The kind of the gadget (its index in the gadget client's table of kinds); only for an agent
// with a gadget view (fatal otherwise).
uint32_t AvGadgetGetKind(uint32_t agent);
// The flag word of the gadget's record (bits 0x6 make it targetable; the game view gives dragged
// things only to a gadget with 0x4); 0 for an agent without a gadget view.
uint32_t AvGadgetGetFlags(uint32_t agent);

// --- Views of items lying on the ground

void AvItemCreate(uint32_t agent, uint32_t item);
void AvItemAssign(uint32_t agent, uint32_t owner);
void AvItemRebuild(uint32_t agent);
void AvItemRemove(uint32_t agent);
void AvItemPickedBy(uint32_t itemAgent, uint32_t picker);
void AvItemThrow(uint32_t dropper, uint32_t itemAgent);

// --- Character views in cinematics (nothing without a view)

void AvCharFade(uint32_t agent, float alpha, uint32_t durationMs);
// sheathe nonzero: both hands sheathed; 0: both re-equipped with what the character holds.
void AvCharResetWeapons(uint32_t agent, uint32_t sheathe);
// A sequence of the model's animation group (variant 0: one at random), looping or once.
void AvCharPlayAnimation(uint32_t agent, uint32_t group, uint32_t loop, uint32_t variant);
void AvCharStopAnimation(uint32_t agent);
void AvCharPlaySequence(uint32_t agent, uint32_t sequence, uint32_t flag);
void AvCharStopSequence(uint32_t agent, uint32_t sequence);
void AvCharSetSequenceWeight(uint32_t agent, uint32_t sequence, float weight);
// The voice whose level moves the character's lips (a handle the view does not close).
void AvCharSetLipSync(uint32_t agent, HSound sound);
void AvCharClearLipSync(uint32_t agent);

// --- Mannequins (figures without an agent, by index 0 to 63), command flags and music

void AvMannequinSet(uint32_t index, uint32_t appearance, uint32_t count, const uint32_t* ids, const uint32_t* colors,
                    const uint32_t* colorExtras);
void AvMannequinClear(uint32_t index);
void AvMannequinPlace(uint32_t index, const float* position, const float* facing);
// Flags 0 to 7 (fatal beyond): planting again moves the flag; while the views are suspended
// the flag is only taken away. Clearing one not planted does nothing.
void AvFlagSet(uint32_t flag, const AvPosition* point);
void AvFlagClear(uint32_t flag);
void AvFlagShutdown();
void AvMusicSet(uint32_t music);

// --- Selection and focus

// The agent that the ray from near along the unit dir picks (the game view unprojects the
// pointer into it), 0 when none.
uint32_t AvPickRay(uint32_t filter, const float* near, const float* dir);
// The agent under the screen point (x, y from -1 to 1) of the camera's current transforms.
uint32_t AvPick(uint32_t filter, float x, float y);
// Each passes the chosen agent (0 when none) to AvSelectSetManual and returns it.
uint32_t AvCycleNearestTarget(uint32_t filter);
uint32_t AvCycleNextTarget(uint32_t filter);
uint32_t AvCyclePrevTarget(uint32_t filter);
// The next target to the right (left) on screen of the current one, wrapping round.
uint32_t AvCycleRightTarget(uint32_t filter);
uint32_t AvCycleLeftTarget(uint32_t filter);
void AvCycleClear();

uint32_t AvSelectGetManual();
// A client module naming an agent without view is logged and ignored.
void AvSelectSetManual(uint32_t agent);
// Makes the agent the automatic (hover) target, keeping the manual selection.
void AvSelectSetAuto(uint32_t agent);
// The manual target when there is one, else the automatic one.
uint32_t AvSelectGetTarget();
uint32_t AvSelectGetAuto();
uint32_t AvSelectGetHighlight();
// Skills go to the automatic target first while the stick aims at it.
bool AvSelectIsAutoPreferred();
// The agent under the pointer (0 none); an agent without view is logged and ignored.
void AvSelectSetHighlight(uint32_t agent);
// filter = set | (filter & ~clear); returns it.
uint32_t AvSelectSetFilter(uint32_t set, uint32_t clear);
void AvSelectEnableFacing(bool on);
void AvSelectEnableProximity(bool on);
enum EAvAutoTargetMode : uint32_t { AV_AUTO_TARGET_POINTER, AV_AUTO_TARGET_GAMEPAD, AV_AUTO_TARGET_MODES };
void AvSelectSetAutoTargetMode(EAvAutoTargetMode mode);
void AvSelectSetAutoWithManual(bool on);
// The stick's direction {x, y} in the world; shorter than 0.2 leaves the last one.
void AvSelectSetAimDirection(const float* aim);
// The ground target cursor at the point (on the ground of its plane), in place of the last
// one; it plays once and goes. Suspended views only take the last one away.
void AvSelectPlaceTargetCursor(const AvPosition* point);
void AvSetFocus(uint32_t agent);
void AvObserveMarker(uint32_t marker);
uint32_t AvManagerTestMode(uint32_t bits);

// --- Character data (the view's shown copy when the agent has a view, else the record)

struct AvCharStatInfo;
uint32_t AvCharIsKnown(uint32_t agent);
uint32_t AvCharGetFlags(uint32_t agent);
uint32_t AvCharGetLevel(uint32_t agent);
// The character's byte the item names scale level-bound properties by (its level), 255 while
// unknown; the item tooltips hand it to the item client for the character holding the item.
uint32_t AvCharGetInfoByte(uint32_t agent);
void AvCharGetProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary);
void AvCharGetStat(uint32_t agent, uint32_t stat, AvCharStatInfo* out);
void AvCharGetEnergy(uint32_t agent, AvCharStatInfo* out);
// Flag 0x10 of the character's class row (the henchmen's), 0 without view.
constexpr uint32_t AV_CHAR_CLASS_FLAG = 0x10;
uint32_t AvCharGetClassFlag(uint32_t agent);
uint32_t AvCharGetMarker(uint32_t agent);
// A copy of the character's model and its composite for the interface's portraits: new
// handles the caller closes, both null without a view.
HANDLE_TYPE(HComposite);
void AvCharCopyModel(uint32_t agent, HModel* model, HComposite* composite);
// 1 while the character holds an attached item (0 without view).
uint32_t AvCharHasAttachedItem(uint32_t agent);
// Once a frame from AvUpdate: regeneration of the records and the global view's queue (the
// manager flushes a congested sequence).
void AvCharUpdateGlobal(float elapsed);
// Character messages the views take as they come, like 0x87 to 0x89 above: 0x48 {agent, u8};
// 0x5c's agent and value {agent, u32} (only while its first agent is the controlled one);
// 0xa1 {a point, agent, three values}; and the look a player's character joins with
// (0x59's player data words 5 and 6, and message 0xa6 {agent, u8, u8}).
void AvCharMsg48(uint32_t agent, uint32_t value);
void AvCharMsg5C(uint32_t agent, uint32_t value);
void AvCharMsgA1(const AvPosition* point, uint32_t agent, uint32_t a, uint32_t b, uint32_t c);
void AvCharJoinAppearance(uint32_t agent, uint32_t look, uint32_t value);

#include "Game/AgentView/AgentView.h"

// The least agent views: no view exists until the views are built, so every event is dropped
// and every query answers as for an agent without a view. The manual target is kept, as the
// selection keeps it.

namespace {

uint32_t s_manualTarget;

}  // namespace

void AvCharCreate(uint32_t, uint32_t) {}
void AvCharCreatePlayer(uint32_t, uint32_t, uint32_t) {}
void AvCharDestroy(uint32_t) {}
void AvCharSetVisible(uint32_t, uint32_t) {}

void AvCharSetAppearance(uint32_t, uint32_t) {}
void AvCharRebuildComposite(uint32_t) {}
void AvCharQueueAction0(uint32_t) {}
void AvCharQueueAction1(uint32_t) {}
void AvCharInterrupt(uint32_t) {}
void AvCharAttack(uint32_t, uint32_t, uint32_t) {}
void AvCharAura(uint32_t, uint32_t, uint32_t) {}
void AvCharEffectNotify(uint32_t) {}
void AvCharAttachItem(uint32_t, uint32_t) {}
void AvCharDetachItem(uint32_t) {}
void AvCharRefreshComposite(uint32_t) {}
void AvCharMarkVariant(uint32_t) {}
void AvCharEffectGhost(uint32_t, uint32_t, uint32_t) {}
void AvCharEmote(uint32_t, uint32_t, uint32_t, uint32_t) {}
void AvCharVictory(uint32_t, uint32_t, uint32_t) {}
void AvCharPlayGhostSequence(uint32_t, uint32_t, uint32_t) {}
void AvCharPlayGhostSequence2(uint32_t, uint32_t, uint32_t) {}
void AvCharEquip(uint32_t, uint32_t, uint32_t) {}
void AvCharSheathe(uint32_t, uint32_t) {}
void AvCharGlow(uint32_t, uint32_t) {}
void AvCharSetGuild(uint32_t, uint32_t) {}
void AvCharSetGuildForce(uint32_t, uint32_t) {}
void AvCharKnockDown(uint32_t, float) {}
void AvCharSetLevel(uint32_t, uint32_t) {}
void AvCharSetLevelQuiet(uint32_t, uint32_t) {}
void AvCharResult(uint32_t, uint32_t, uint32_t) {}
void AvCharPickUp(uint32_t, uint32_t) {}
void AvCharStatMaximum(uint32_t, uint32_t, uint32_t) {}
AvChar* AvCharFind(uint32_t) { return nullptr; }
void AvCharQueueAction17(uint32_t) {}
void AvCharQueueAction18(uint32_t) {}
void AvCharCancelSkill(uint32_t) {}
void AvCharSkillActivate(uint32_t, uint32_t, uint32_t) {}
void AvCharFloatingNumber(uint32_t, uint32_t, uint32_t) {}
void AvCharParkedHit(uint32_t) {}
void AvCharEndSkill(uint32_t) {}
void AvCharSkillUse(uint32_t, uint32_t, uint32_t) {}
void AvCharSetTeamColor(uint32_t, uint32_t) {}
void AvCharSetSeatPose(uint32_t, uint32_t) {}
void AvCharDamage(uint32_t, uint32_t, float, uint32_t, uint32_t) {}
void AvCharStatRateA(uint32_t, uint32_t, float) {}
void AvCharStatRateB(uint32_t, uint32_t, float) {}
void AvCharStatChange(uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t) {}
void AvCharActivationTime(uint32_t, float) {}
void AvCharStatAdd(uint32_t, uint32_t, float) {}
void AvCharStatSet(uint32_t, uint32_t, float, float) {}
void AvCharSetAllegiance(uint32_t, uint32_t) {}
void AvCharSetProfessions(uint32_t, uint32_t, uint32_t) {}
void AvCharSetStatus(uint32_t, uint32_t) {}
void AvCharSetStatus2(uint32_t, uint32_t) {}
void AvCharProjectile(uint32_t, const AvPosition*, float, uint32_t, uint32_t) {}
void AvCharLandingCallback(uint32_t, uint32_t, uint32_t) {}
void AvCharFloatText(uint32_t, int32_t) {}
void AvCharFloatTextColored(uint32_t, uint32_t, int32_t) {}
void AvCharSetOverrideForm(uint32_t, uint32_t) {}
void AvCharClearOverrideForm(uint32_t) {}
void AvCharPlayVoice(uint32_t, const char16_t*, uint32_t) {}
void AvCharDataReset(uint32_t) {}
void AvCharSetAttackSpeed(uint32_t, float, float) {}
void AvCharPartyRefresh(uint32_t) {}
void AvCharPartyRefreshAll() {}

// Without views there is no update to wait for: the callback runs now.
void AvCharDeferred(AvDeferredProc callback) { callback(); }

void AvGadgetCreate(uint32_t, uint32_t) {}
void AvGadgetDestroy(uint32_t) {}
void AvGadgetOpen(uint32_t, uint32_t) {}
void AvGadgetClose(uint32_t, uint32_t) {}
void AvGadgetLaunch(uint32_t) {}
void AvGadgetSetTeamColor(uint32_t, uint32_t) {}
void AvGadgetSetPartyColors(uint32_t, uint32_t) {}
void AvGadgetSetFlag(uint32_t, uint32_t) {}
void AvGadgetProjectile(uint32_t, const AvPosition*, float, uint32_t, uint32_t) {}
void AvGadgetCallback(uint32_t, uint32_t, uint32_t) {}

void AvItemCreate(uint32_t, uint32_t) {}
void AvItemAssign(uint32_t, uint32_t) {}
void AvItemRebuild(uint32_t) {}
void AvItemRemove(uint32_t) {}
void AvItemPickedBy(uint32_t, uint32_t) {}
void AvItemThrow(uint32_t, uint32_t) {}

void AvMannequinSet(uint32_t, uint32_t, uint32_t, const uint32_t*, const uint32_t*, const uint32_t*) {}
void AvMannequinClear(uint32_t) {}
void AvMannequinPlace(uint32_t, const float*, const float*) {}
void AvFlagSet(uint32_t, const AvPosition*) {}
void AvFlagClear(uint32_t) {}
void AvMusicSet(uint32_t) {}

uint32_t AvSelectGetManual() { return s_manualTarget; }
void AvSelectSetManual(uint32_t agent) { s_manualTarget = agent; }
void AvSetFocus(uint32_t) {}
void AvObserveMarker(uint32_t) {}
uint32_t AvManagerTestMode(uint32_t) { return 0; }

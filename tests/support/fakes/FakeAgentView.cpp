// A recording fake of the agent views: every entry point writes "Name(arg,arg,...)" to the
// call log (floats with nine significant digits, positions as {x,y,plane}, texts as UTF-8,
// id lists as [a b c]) and answers from the knobs in FakeAgentView.h. Link it in place of
// the agent-view module (MODULE_SOURCES of the module under test).
#include "support/fakes/FakeAgentView.h"

#include <string>

#include "Game/AgentView/AgentView.h"
#include "support/fakes/FakeCallArgs.h"

// One set of knobs for the whole process, which the fake changes too: AvSelectSetManual writes the
// manual target and AvCharDeferred adds to the queue. No function here puts the manual target
// back, so one left by an earlier case still answers in the next unless it is overwritten.
FakeAgentViewKnobs g_fakeAgentView;

namespace {

using namespace IFakeCall;

// Inside this namespace the name hides the shared overloads, hence the qualified calls for the
// fields; further down, at global scope, both sets are visible and the argument's type picks one.
// The text is built before the call is recorded, so the caller may reuse the point afterwards.
std::string Arg(const AvPosition* p) {
    if (!p) return "null";
    return "{" + IFakeCall::Arg(p->x) + "," + IFakeCall::Arg(p->y) + "," + IFakeCall::Arg(p->plane) + "}";
}

}  // namespace

// Runs the callbacks AvCharDeferred collected, in the order they came. The queue is swapped out
// first because a callback may defer another, which would grow the vector being walked. The
// newcomer lands in the emptied queue and waits for the next run: with two queued and the first
// deferring a third, this call runs two and leaves one.
void FakeAgentViewRunDeferred() {
    std::vector<AvDeferredProc> calls;
    calls.swap(g_fakeAgentView.deferred);
    for (AvDeferredProc call : calls) call();
}

// No agent is remembered: creating one twice, or acting on one that was never created, is recorded
// like any other call and changes no answer. Whether create and destroy come in the right order
// can be read only from the log. The quoted name is typed by hand in each entry point, so a rename
// has to change it too.
void AvCharCreate(uint32_t agent, uint32_t definition) { Call("AvCharCreate", Arg(agent), Arg(definition)); }
void AvCharCreatePlayer(uint32_t agent, uint32_t definition, uint32_t playerId) {
    Call("AvCharCreatePlayer", Arg(agent), Arg(definition), Arg(playerId));
}
void AvCharDestroy(uint32_t agent) { Call("AvCharDestroy", Arg(agent)); }
// The number is passed on as it came, not folded to 0 or 1, so a caller that sends 2 differs in
// the log from one that sends 1.
void AvCharSetVisible(uint32_t agent, uint32_t visible) { Call("AvCharSetVisible", Arg(agent), Arg(visible)); }
void AvCharSetAppearance(uint32_t agent, uint32_t value) { Call("AvCharSetAppearance", Arg(agent), Arg(value)); }
void AvCharRebuildComposite(uint32_t agent) { Call("AvCharRebuildComposite", Arg(agent)); }
void AvCharQueueAction0(uint32_t agent) { Call("AvCharQueueAction0", Arg(agent)); }
void AvCharQueueAction1(uint32_t agent) { Call("AvCharQueueAction1", Arg(agent)); }
void AvCharInterrupt(uint32_t agent) { Call("AvCharInterrupt", Arg(agent)); }
void AvCharAttack(uint32_t agent, uint32_t target, uint32_t value) {
    Call("AvCharAttack", Arg(agent), Arg(target), Arg(value));
}
void AvCharAura(uint32_t agent, uint32_t aura, uint32_t on) { Call("AvCharAura", Arg(agent), Arg(aura), Arg(on)); }
void AvCharEffectNotify(uint32_t agent) { Call("AvCharEffectNotify", Arg(agent)); }
void AvCharAttachItem(uint32_t agent, uint32_t tableIndex) { Call("AvCharAttachItem", Arg(agent), Arg(tableIndex)); }
void AvCharDetachItem(uint32_t agent) { Call("AvCharDetachItem", Arg(agent)); }
void AvCharRefreshComposite(uint32_t agent) { Call("AvCharRefreshComposite", Arg(agent)); }
void AvCharMarkVariant(uint32_t agent) { Call("AvCharMarkVariant", Arg(agent)); }
void AvCharEffectGhost(uint32_t agent, uint32_t target, uint32_t effect) {
    Call("AvCharEffectGhost", Arg(agent), Arg(target), Arg(effect));
}
void AvCharEmote(uint32_t agent, uint32_t sequence, uint32_t value, uint32_t flags) {
    Call("AvCharEmote", Arg(agent), Arg(sequence), Arg(value), Arg(flags));
}
void AvCharVictory(uint32_t agent, uint32_t a, uint32_t b) { Call("AvCharVictory", Arg(agent), Arg(a), Arg(b)); }
void AvCharPlayGhostSequence(uint32_t agent, uint32_t sequence, uint32_t magnitude) {
    Call("AvCharPlayGhostSequence", Arg(agent), Arg(sequence), Arg(magnitude));
}
// Takes the same arguments as AvCharPlayGhostSequence, so only the name in the log shows which of
// the two was called.
void AvCharPlayGhostSequence2(uint32_t agent, uint32_t sequence, uint32_t magnitude) {
    Call("AvCharPlayGhostSequence2", Arg(agent), Arg(sequence), Arg(magnitude));
}
void AvCharEquip(uint32_t agent, uint32_t hand, uint32_t item) {
    Call("AvCharEquip", Arg(agent), Arg(hand), Arg(item));
}
void AvCharSheathe(uint32_t agent, uint32_t hand) { Call("AvCharSheathe", Arg(agent), Arg(hand)); }
void AvCharGlow(uint32_t agent, uint32_t glow) { Call("AvCharGlow", Arg(agent), Arg(glow)); }
void AvCharSetGuild(uint32_t agent, uint32_t guild) { Call("AvCharSetGuild", Arg(agent), Arg(guild)); }
// Here this has the same effect as AvCharSetGuild, a record and nothing more; no check compares
// the guild with an earlier one. AvCharSetLevelQuiet stands beside AvCharSetLevel in the same way.
void AvCharSetGuildForce(uint32_t agent, uint32_t guild) { Call("AvCharSetGuildForce", Arg(agent), Arg(guild)); }
// Nine significant digits tell any two different floats apart, so comparing the text also compares
// the exact value: 0.1f reads 0.100000001.
void AvCharKnockDown(uint32_t agent, float seconds) { Call("AvCharKnockDown", Arg(agent), Arg(seconds)); }
void AvCharSetLevel(uint32_t agent, uint32_t level) { Call("AvCharSetLevel", Arg(agent), Arg(level)); }
void AvCharSetLevelQuiet(uint32_t agent, uint32_t level) { Call("AvCharSetLevelQuiet", Arg(agent), Arg(level)); }
void AvCharResult(uint32_t agent, uint32_t source, uint32_t result) {
    Call("AvCharResult", Arg(agent), Arg(source), Arg(result));
}
void AvCharPickUp(uint32_t agent, uint32_t value) { Call("AvCharPickUp", Arg(agent), Arg(value)); }
void AvCharStatMaximum(uint32_t agent, uint32_t stat, uint32_t value) {
    Call("AvCharStatMaximum", Arg(agent), Arg(stat), Arg(value));
}
// The answer is null even for an agent that was created before, so callers always meet the case of
// an agent without a view. The lookup itself is recorded, so one more or one fewer changes the
// log.
AvChar* AvCharFind(uint32_t agent) {
    Call("AvCharFind", Arg(agent));
    return nullptr;
}
void AvCharQueueAction17(uint32_t agent) { Call("AvCharQueueAction17", Arg(agent)); }
void AvCharQueueAction18(uint32_t agent) { Call("AvCharQueueAction18", Arg(agent)); }
void AvCharCancelSkill(uint32_t agent) { Call("AvCharCancelSkill", Arg(agent)); }
void AvCharSkillActivate(uint32_t agent, uint32_t target, uint32_t skill) {
    Call("AvCharSkillActivate", Arg(agent), Arg(target), Arg(skill));
}
void AvCharFloatingNumber(uint32_t agent, uint32_t a, uint32_t value) {
    Call("AvCharFloatingNumber", Arg(agent), Arg(a), Arg(value));
}
void AvCharParkedHit(uint32_t agent) { Call("AvCharParkedHit", Arg(agent)); }
void AvCharEndSkill(uint32_t agent) { Call("AvCharEndSkill", Arg(agent)); }
void AvCharSkillUse(uint32_t agent, uint32_t target, uint32_t skill) {
    Call("AvCharSkillUse", Arg(agent), Arg(target), Arg(skill));
}
void AvCharSetTeamColor(uint32_t agent, uint32_t color) { Call("AvCharSetTeamColor", Arg(agent), Arg(color)); }
void AvCharSetSeatPose(uint32_t agent, uint32_t pose) { Call("AvCharSetSeatPose", Arg(agent), Arg(pose)); }
// The delta is handed on with its sign, so the log shows whether the caller sent a loss as a
// negative number.
void AvCharDamage(uint32_t agent, uint32_t source, float delta, uint32_t cause, uint32_t kind) {
    Call("AvCharDamage", Arg(agent), Arg(source), Arg(delta), Arg(cause), Arg(kind));
}
void AvCharStatRateA(uint32_t agent, uint32_t stat, float rate) {
    Call("AvCharStatRateA", Arg(agent), Arg(stat), Arg(rate));
}
void AvCharStatRateB(uint32_t agent, uint32_t stat, float rate) {
    Call("AvCharStatRateB", Arg(agent), Arg(stat), Arg(rate));
}
// Unlike in AvCharDamage, the stat stands between source and delta, so an expected line taken from
// one does not fit the other.
void AvCharStatChange(uint32_t agent, uint32_t source, uint32_t stat, float delta, uint32_t cause, uint32_t last) {
    Call("AvCharStatChange", Arg(agent), Arg(source), Arg(stat), Arg(delta), Arg(cause), Arg(last));
}
void AvCharActivationTime(uint32_t agent, float seconds) { Call("AvCharActivationTime", Arg(agent), Arg(seconds)); }
void AvCharStatAdd(uint32_t agent, uint32_t stat, float delta) {
    Call("AvCharStatAdd", Arg(agent), Arg(stat), Arg(delta));
}
void AvCharStatSet(uint32_t agent, uint32_t stat, float value, float rate) {
    Call("AvCharStatSet", Arg(agent), Arg(stat), Arg(value), Arg(rate));
}
void AvCharSetAllegiance(uint32_t agent, uint32_t allegiance) {
    Call("AvCharSetAllegiance", Arg(agent), Arg(allegiance));
}
void AvCharSetProfessions(uint32_t agent, uint32_t primary, uint32_t secondary) {
    Call("AvCharSetProfessions", Arg(agent), Arg(primary), Arg(secondary));
}
void AvCharSetStatus(uint32_t agent, uint32_t status) { Call("AvCharSetStatus", Arg(agent), Arg(status)); }
void AvCharSetStatus2(uint32_t agent, uint32_t status) { Call("AvCharSetStatus2", Arg(agent), Arg(status)); }
// The target may be null: the position overload above turns it into the word null instead of
// reading through it.
void AvCharProjectile(uint32_t agent, const AvPosition* target, float flightSeconds, uint32_t key, uint32_t effect) {
    Call("AvCharProjectile", Arg(agent), Arg(target), Arg(flightSeconds), Arg(key), Arg(effect));
}
void AvCharLandingCallback(uint32_t agent, uint32_t callback, uint32_t value) {
    Call("AvCharLandingCallback", Arg(agent), Arg(callback), Arg(value));
}
// The value is signed here and in AvCharFloatTextColored, but unsigned in AvCharFloatingNumber,
// where a caller's -5 would arrive as 4294967291.
void AvCharFloatText(uint32_t agent, int32_t value) { Call("AvCharFloatText", Arg(agent), Arg(value)); }
void AvCharFloatTextColored(uint32_t agent, uint32_t colorKind, int32_t value) {
    Call("AvCharFloatTextColored", Arg(agent), Arg(colorKind), Arg(value));
}
void AvCharSetOverrideForm(uint32_t agent, uint32_t definition) {
    Call("AvCharSetOverrideForm", Arg(agent), Arg(definition));
}
void AvCharClearOverrideForm(uint32_t agent) { Call("AvCharClearOverrideForm", Arg(agent)); }
void AvCharPlayVoice(uint32_t agent, const char16_t* sound, uint32_t flags) {
    Call("AvCharPlayVoice", Arg(agent), Arg(sound), Arg(flags));
}
void AvCharDataReset(uint32_t agent) { Call("AvCharDataReset", Arg(agent)); }
void AvCharSetAttackSpeed(uint32_t agent, float base, float modifier) {
    Call("AvCharSetAttackSpeed", Arg(agent), Arg(base), Arg(modifier));
}
void AvCharPartyRefresh(uint32_t agent) { Call("AvCharPartyRefresh", Arg(agent)); }
// One record stands for the whole party; no AvCharPartyRefresh lines for single agents follow from
// it.
void AvCharPartyRefreshAll() { Call("AvCharPartyRefreshAll"); }
// Only queues the callback; it runs when FakeAgentViewRunDeferred is called, so a test can look at
// the state before and after. The record does not say which callback came, so two deferrals look
// alike in the log and only their effects differ. One deferred twice runs twice.
void AvCharDeferred(AvDeferredProc callback) {
    Call("AvCharDeferred");
    g_fakeAgentView.deferred.push_back(callback);
}
// Only the first word of recordA is logged, so it must point to at least one word. The other two
// records are never read: they may be null, and a difference in them does not show in the log.
void AvCharMsg87(uint32_t value, uint32_t a, uint32_t b, const uint32_t* recordA, const uint32_t*, const uint32_t*) {
    Call("AvCharMsg87", Arg(value), Arg(a), Arg(b), Arg(recordA[0]));
}
void AvCharMsg88(uint32_t value) { Call("AvCharMsg88", Arg(value)); }
// Reads one word and two floats, so both pointers must lead to that much. Later words leave no
// trace in the log.
void AvCharMsg89(uint32_t value, const uint32_t* words, const float* point) {
    Call("AvCharMsg89", Arg(value), Arg(words[0]), Floats(point, 2));
}
void AvGadgetCreate(uint32_t agent, uint32_t gadget) { Call("AvGadgetCreate", Arg(agent), Arg(gadget)); }
void AvGadgetDestroy(uint32_t agent) { Call("AvGadgetDestroy", Arg(agent)); }
void AvGadgetOpen(uint32_t agent, uint32_t value) { Call("AvGadgetOpen", Arg(agent), Arg(value)); }
void AvGadgetClose(uint32_t agent, uint32_t value) { Call("AvGadgetClose", Arg(agent), Arg(value)); }
void AvGadgetLaunch(uint32_t agent) { Call("AvGadgetLaunch", Arg(agent)); }
void AvGadgetSetTeamColor(uint32_t agent, uint32_t color) { Call("AvGadgetSetTeamColor", Arg(agent), Arg(color)); }
void AvGadgetSetPartyColors(uint32_t agent, uint32_t colors) {
    Call("AvGadgetSetPartyColors", Arg(agent), Arg(colors));
}
void AvGadgetSetFlag(uint32_t agent, uint32_t on) { Call("AvGadgetSetFlag", Arg(agent), Arg(on)); }
void AvGadgetProjectile(uint32_t agent, const AvPosition* target, float flightSeconds, uint32_t a, uint32_t b) {
    Call("AvGadgetProjectile", Arg(agent), Arg(target), Arg(flightSeconds), Arg(a), Arg(b));
}
void AvGadgetCallback(uint32_t agent, uint32_t callback, uint32_t value) {
    Call("AvGadgetCallback", Arg(agent), Arg(callback), Arg(value));
}
void AvItemCreate(uint32_t agent, uint32_t item) { Call("AvItemCreate", Arg(agent), Arg(item)); }
void AvItemAssign(uint32_t agent, uint32_t owner) { Call("AvItemAssign", Arg(agent), Arg(owner)); }
void AvItemRebuild(uint32_t agent) { Call("AvItemRebuild", Arg(agent)); }
void AvItemRemove(uint32_t agent) { Call("AvItemRemove", Arg(agent)); }
// The item's agent comes first here but second in AvItemThrow, where the dropper leads. Swapped
// ids still compile, as both are plain numbers, and show only in the log.
void AvItemPickedBy(uint32_t itemAgent, uint32_t picker) { Call("AvItemPickedBy", Arg(itemAgent), Arg(picker)); }
void AvItemThrow(uint32_t dropper, uint32_t itemAgent) { Call("AvItemThrow", Arg(dropper), Arg(itemAgent)); }
// The count is the length of all three lists, so each must hold that many words: a count of 2
// takes two ids, two colours and two extras. They are logged as separate lists, and what belongs
// to one entry stands at the same place in each.
void AvMannequinSet(uint32_t index, uint32_t appearance, uint32_t count, const uint32_t* ids, const uint32_t* colors,
                    const uint32_t* colorExtras) {
    Call("AvMannequinSet", Arg(index), Arg(appearance), Arg(count), Words(ids, count), Words(colors, count),
         Words(colorExtras, count));
}
void AvMannequinClear(uint32_t index) { Call("AvMannequinClear", Arg(index)); }
// The pointers do not show their lengths: position must hold three floats and facing two.
void AvMannequinPlace(uint32_t index, const float* position, const float* facing) {
    Call("AvMannequinPlace", Arg(index), Floats(position, 3), Floats(facing, 2));
}
void AvFlagSet(uint32_t flag, const AvPosition* point) { Call("AvFlagSet", Arg(flag), Arg(point)); }
// The fake holds no flags, so clearing one that was never set is recorded just the same.
void AvFlagClear(uint32_t flag) { Call("AvFlagClear", Arg(flag)); }
void AvMusicSet(uint32_t music) { Call("AvMusicSet", Arg(music)); }
// Even this read is recorded, so code that asks once more than expected changes the log. The
// answer is whatever was stored last, by AvSelectSetManual or by the test itself.
uint32_t AvSelectGetManual() {
    Call("AvSelectGetManual");
    return g_fakeAgentView.manualTarget;
}
// Unlike AvSetFocus, which only records, this also stores the agent, so code that sets a target
// and reads it back sees its own choice: after 7 is set, AvSelectGetManual returns 7. A 0 is
// stored like any other number.
void AvSelectSetManual(uint32_t agent) {
    Call("AvSelectSetManual", Arg(agent));
    g_fakeAgentView.manualTarget = agent;
}
void AvSetFocus(uint32_t agent) { Call("AvSetFocus", Arg(agent)); }
void AvObserveMarker(uint32_t marker) { Call("AvObserveMarker", Arg(marker)); }
// Returns those of the asked bits that are set, not a yes or no. With modeBits at 5, asking for 4
// gives 4, asking for 2 gives 0, and asking for 6 gives 4, so a result other than zero means at
// least one asked bit is set, not all of them.
uint32_t AvManagerTestMode(uint32_t bits) {
    Call("AvManagerTestMode", Arg(bits));
    return g_fakeAgentView.modeBits & bits;
}

void AvCharMsg48(uint32_t agent, uint32_t value) { Call("AvCharMsg48", Arg(agent), Arg(value)); }
void AvCharMsg5C(uint32_t agent, uint32_t value) { Call("AvCharMsg5C", Arg(agent), Arg(value)); }
// The point comes before the agent here, so the agent's id is the second argument in the log.
void AvCharMsgA1(const AvPosition* point, uint32_t agent, uint32_t a, uint32_t b, uint32_t c) {
    Call("AvCharMsgA1", Arg(point), Arg(agent), Arg(a), Arg(b), Arg(c));
}
// Recorded under its own name only; an AvCharSetAppearance line appears only when the caller makes
// that call as well.
void AvCharJoinAppearance(uint32_t agent, uint32_t look, uint32_t value) {
    Call("AvCharJoinAppearance", Arg(agent), Arg(look), Arg(value));
}

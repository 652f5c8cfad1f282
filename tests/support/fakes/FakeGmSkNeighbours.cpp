/*
 * Answers the character client's skill bar, attribute and hero calls, and the agent views'
 * selection, from one shared set of knobs. A test fills g_fakeGmSk, runs the UI code, then looks
 * at `calls` and the changed knobs. SetSlot, Swap and SetManual write back into the knobs, so
 * later reads see their effect, while the use, cancel and announce requests are only logged. Knobs
 * and log last until FakeGmSkReset.
 */
#include "support/fakes/FakeGmSkNeighbours.h"

#include <string>
#include <utility>

#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliStore.h"

#include "support/CallLog.h"

FakeGmSkKnobs g_fakeGmSk;

namespace {

// Numbers are written in decimal with commas and no spaces, so Log("Swap", {5, 0, 3}) appends
// "Swap(5,0,3)".
void Log(const char* name, std::initializer_list<uint32_t> args) {
    std::string line = name;
    line += '(';
    bool first = true;
    for (uint32_t arg : args) {
        if (!first) line += ',';
        line += std::to_string(arg);
        first = false;
    }
    g_fakeGmSk.calls.push_back(line + ')');
}

// The character client's own record of a hero's entry; only its presence is read.
CharCliHeroActive* HeroRecord() {
    // Zeroed static storage gives a non-null address without building a real record. Every hero
    // found shares it, so the pointer does not tell heroes apart.
    alignas(16) static unsigned char s_record[256] = {};
    return reinterpret_cast<CharCliHeroActive*>(s_record);
}

}  // namespace

// Replacing the whole struct also empties the call log and ends any reference FakeGmSkSlotOf
// handed out.
void FakeGmSkReset() { g_fakeGmSk = FakeGmSkKnobs(); }

// Even a read adds a bar of eight empty slots for an agent not seen before. Hotkeys run from 0 to
// 7; `at` throws for 8 and above.
FakeGmSkSlot& FakeGmSkSlotOf(uint32_t agent, uint32_t hotkey) { return g_fakeGmSk.bars[agent].at(hotkey); }

void CharCliSkillBarGetSlot(uint32_t agent, uint32_t slot, uint32_t* skill, uint32_t* copy) {
    const FakeGmSkSlot& s = FakeGmSkSlotOf(agent, slot);
    *skill = s.skill;
    *copy = s.copy;
}
uint32_t CharCliSkillBarGetAdrenaline(uint32_t agent, uint32_t slot) { return FakeGmSkSlotOf(agent, slot).adrenaline; }
bool CharCliSkillBarIsPending(uint32_t agent, uint32_t slot) { return FakeGmSkSlotOf(agent, slot).pending; }
uint32_t CharCliSkillBarGetSlotFlag(uint32_t agent, uint32_t slot) { return FakeGmSkSlotOf(agent, slot).disabled ? 1 : 0; }
bool CharCliSkillBarCheck(uint32_t agent, uint32_t slot) { return FakeGmSkSlotOf(agent, slot).activating; }
uint32_t CharCliSkillBarGetRecharge(uint32_t agent, uint32_t slot) { return FakeGmSkSlotOf(agent, slot).rechargeMs; }
void CharCliSkillBarSetSlot(uint32_t agent, uint32_t slot, uint32_t skill, uint32_t copy) {
    Log("SetSlot", {agent, slot, skill, copy});
    // Only the skill and copy change; recharge, adrenaline and the flags stay with the slot.
    FakeGmSkSlot& s = FakeGmSkSlotOf(agent, slot);
    s.skill = skill;
    s.copy = copy;
}
void CharCliSkillBarSwap(uint32_t agent, uint32_t slotA, uint32_t slotB) {
    Log("Swap", {agent, slotA, slotB});
    // Whole slots trade places, so recharge, adrenaline and flags travel with the skill, unlike in
    // SetSlot.
    std::swap(FakeGmSkSlotOf(agent, slotA), FakeGmSkSlotOf(agent, slotB));
}
uint32_t CharCliSkillIsKnown(uint32_t skill) {
    auto it = g_fakeGmSk.known.find(skill);
    return it == g_fakeGmSk.known.end() ? 0 : it->second;
}
bool CharCliAttribHasState(uint32_t agent) {
    for (const auto& entry : g_fakeGmSk.attribs)
        if (entry.first.first == agent) return true;
    return false;
}
const CharCliAttribEntry* CharCliAttribGet(uint32_t agent, uint32_t attrib) {
    // One record serves every call: the next successful lookup overwrites what an earlier pointer
    // shows.
    static CharCliAttribEntry s_entry;
    auto it = g_fakeGmSk.attribs.find({agent, attrib});
    if (it == g_fakeGmSk.attribs.end()) return nullptr;
    s_entry = {attrib, it->second, it->second, 0, 0};
    return &s_entry;
}
const CharCliHeroActive* CharCliHeroFind(uint32_t agent) { return g_fakeGmSk.heroes.count(agent) ? HeroRecord() : nullptr; }
// The heroes are found by agent; a walk goes over the walked rows only.
const CharCliHeroActive* CharCliHeroEnum(uint32_t* cursor) {
    // The cursor is the index of the next row and starts at 0; at the end it stays put and null is
    // returned.
    if (*cursor >= g_fakeGmSk.walked.size()) return nullptr;
    return &g_fakeGmSk.walked[(*cursor)++];
}
uint32_t CharCliAgentMatchesTargetType(uint32_t, uint32_t targetAgent) { return g_fakeGmSk.targets.count(targetAgent); }
uint32_t CharCliAgentGetPrimaryProfession(uint32_t) { return g_fakeGmSk.primaryProfession; }
void CharCliSkillBarUseHotKey(uint32_t agent, uint32_t hotKey, uint32_t target, uint32_t extra) {
    Log("Use", {agent, hotKey, target, extra});
}
void CharCliSendUseSkillBarSlot(uint32_t agent, uint32_t hotKey) { Log("SendUse", {agent, hotKey}); }
uint32_t CharCliHeroUseSkill(uint32_t heroAgent, uint32_t hotKey, uint32_t target) {
    Log("HeroUse", {heroAgent, hotKey, target});
    return 0;
}
uint32_t CharCliHeroCancelSkill(uint32_t heroAgent, uint32_t hotKey) {
    Log("HeroCancel", {heroAgent, hotKey});
    return 0;
}

uint32_t AvSelectGetManual() { return g_fakeGmSk.manual; }
uint32_t AvSelectGetAuto() { return g_fakeGmSk.automatic; }
bool AvSelectIsAutoPreferred() { return g_fakeGmSk.autoPreferred; }
void AvSelectSetManual(uint32_t agent) {
    Log("SetManual", {agent});
    // Logged a second time because `calls` and the shared call log are separate.
    CallLogAdd("AvSelectSetManual(" + std::to_string(agent) + ")");  // the key tests' call log
    g_fakeGmSk.manual = agent;
}

bool MissionCliIsChapterFive() { return g_fakeGmSk.chapterFive; }
void CharCliSendAnnounce(uint32_t kind, uint32_t value) { Log("Announce", {kind, value}); }
void CharCliSendChoice20(uint32_t value) { Log("Choice20", {value}); }

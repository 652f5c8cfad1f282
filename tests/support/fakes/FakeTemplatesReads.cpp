// The template windows' reads as knobs and their requests as calls (FakeTemplatesReads.h).
#include "support/fakes/FakeTemplatesReads.h"

#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "support/CallLog.h"

FakeTemplatesKnobs g_fakeTemplates;

void FakeTemplatesReset() { g_fakeTemplates = {}; }

namespace {

std::string Ids(uint32_t count, const uint32_t* ids) {
    std::string s = "[";
    for (uint32_t i = 0; i < count; ++i) s += (i ? "," : "") + std::to_string(ids[i]);
    return s + "]";
}

const FakeTemplatesAgent* Agent(uint32_t agent) {
    auto it = g_fakeTemplates.agents.find(agent);
    return it == g_fakeTemplates.agents.end() ? nullptr : &it->second;
}

}  // namespace

namespace ITemplatesReads {

bool ReadObserver() { return g_fakeTemplates.observer; }
uint32_t ReadMap() { return g_fakeTemplates.map; }
uint32_t ReadControlledAgent() { return g_fakeTemplates.controlled; }
bool ReadPvpCharacter() { return g_fakeTemplates.pvpCharacter; }

uint32_t ReadPrimaryProfession(uint32_t agent) { return Agent(agent) ? Agent(agent)->primary : 11; }
uint32_t ReadSecondaryProfession(uint32_t agent) { return Agent(agent) ? Agent(agent)->secondary : 11; }
uint32_t ReadUnlockedProfessions(uint32_t agent) { return Agent(agent) ? Agent(agent)->unlocked : 0; }
const char16_t* ReadAgentName(uint32_t agent) { return Agent(agent) ? Agent(agent)->name.c_str() : nullptr; }

uint32_t ReadBarSkill(uint32_t agent, uint32_t slot) { return Agent(agent) ? Agent(agent)->bar[slot] : 0; }

bool ReadNextAttribute(uint32_t agent, uint32_t* cursor, uint32_t* attrib, uint32_t* rank) {
    const FakeTemplatesAgent* a = Agent(agent);
    if (!a || *cursor >= a->attribs.size()) return false;
    *attrib = a->attribs[*cursor].first;
    *rank = a->attribs[*cursor].second;
    ++*cursor;
    return true;
}

uint32_t ReadAgentInventory(uint32_t agent) { return Agent(agent) ? Agent(agent)->inventory : 0; }

uint32_t ReadEquippedItem(uint32_t inventory, uint32_t slot) {
    auto it = g_fakeTemplates.equipped.find({inventory, slot});
    return it == g_fakeTemplates.equipped.end() ? 0 : it->second;
}

bool ReadItemIsPvp(uint32_t item) { return g_fakeTemplates.items.count(item) && g_fakeTemplates.items[item].pvp; }
uint32_t ReadItemPvpRow(uint32_t item) { return g_fakeTemplates.items.count(item) ? g_fakeTemplates.items[item].row : 0; }

void SendSecondaryProfession(uint32_t agent, uint32_t profession) {
    CallLogAdd("Secondary(" + std::to_string(agent) + "," + std::to_string(profession) + ")");
}

void SendAttributes(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* ranks) {
    CallLogAdd("Attribs(" + std::to_string(agent) + "," + Ids(count, attribs) + "," + Ids(count, ranks) + ")");
}

void SendSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills) {
    CallLogAdd("Bar(" + std::to_string(agent) + "," + Ids(count, skills) + ")");
}

void SendPvpItem(uint32_t inventory, uint32_t row, uint32_t unlockCount, const uint32_t* unlocks, uint32_t color,
                 uint32_t slot, uint32_t value) {
    CallLogAdd("PvpItem(" + std::to_string(inventory) + "," + std::to_string(row) + "," + Ids(unlockCount, unlocks) +
               "," + std::to_string(color) + "," + std::to_string(slot) + "," + std::to_string(value) + ")");
}

}  // namespace ITemplatesReads

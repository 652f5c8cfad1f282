// The template windows' reads as knobs and their requests as calls (FakeTemplatesReads.h).
#include "support/fakes/FakeTemplatesReads.h"

#include <cstring>

#include "Game/Account/AcctTemplate.h"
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

uint32_t ReadMissionFlags() { return g_fakeTemplates.missionFlags; }
uint32_t ReadMissionKind() { return g_fakeTemplates.missionKind; }
uint32_t ReadMissionId() { return g_fakeTemplates.missionId; }

const char16_t* ReadTemplateName(uint32_t templateId) {
    auto it = g_fakeTemplates.stored.find(templateId);
    return it == g_fakeTemplates.stored.end() ? u"" : it->second.name.c_str();
}

uint32_t ReadTemplateType(uint32_t templateId) {
    auto it = g_fakeTemplates.stored.find(templateId);
    return it == g_fakeTemplates.stored.end() ? 0 : it->second.type;
}

template <typename Data>
bool ReadStored(uint32_t templateId, uint32_t type, Data* data, uint32_t* error) {
    static_assert(sizeof(Data) <= sizeof(FakeTemplatesStored::words));
    auto it = g_fakeTemplates.stored.find(templateId);
    *error = it == g_fakeTemplates.stored.end() || it->second.type != type ? 2 : it->second.error;
    if (*error != 3) return false;
    std::memcpy(data, it->second.words, sizeof(Data));
    return true;
}

bool ReadTemplateSkills(uint32_t templateId, AccountTemplateDataSkill* data, uint32_t* error) {
    return ReadStored(templateId, ACCOUNT_TEMPLATE_TYPE_SKILL, data, error);
}

bool ReadTemplateEquipment(uint32_t templateId, AccountTemplateDataEquip* data, uint32_t* error) {
    return ReadStored(templateId, ACCOUNT_TEMPLATE_TYPE_EQUIP, data, error);
}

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

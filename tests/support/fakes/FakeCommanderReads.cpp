/*
 * Feeds the hero and pet commanders from tables in g_fakeCommander and records their orders as
 * text in its sent list. Orders do not change the tables, so a test that expects a new state must
 * set it itself.
 */
#include "support/fakes/FakeCommanderReads.h"

#include "Engine/Text/Text.h"

FakeCommanderKnobs g_fakeCommander;

// The log lives in the knobs, so this empties it along with the tables.
void FakeCommanderReset() { g_fakeCommander = FakeCommanderKnobs{}; }

namespace {
void Log(const std::string& line) { g_fakeCommander.sent.push_back(line); }
std::string N(uint32_t v) { return std::to_string(v); }
}  // namespace

namespace IGmCommander {

uint32_t ReadMapType() { return g_fakeCommander.mapType; }
uint32_t ReadControlledAgent() { return g_fakeCommander.controlled; }
uint32_t ReadCurrentTarget() { return g_fakeCommander.target; }
// Copies the hero's state out. For an unknown agent it returns false and leaves out as it was, so
// callers must test the result first; ReadPet works the same way.
bool ReadHero(uint32_t agent, HeroState* out) {
    auto it = g_fakeCommander.heroes.find(agent);
    if (it == g_fakeCommander.heroes.end()) return false;
    *out = it->second;
    return true;
}
bool ReadPet(uint32_t agent, PetState* out) {
    auto it = g_fakeCommander.pets.find(agent);
    if (it == g_fakeCommander.pets.end()) return false;
    *out = it->second;
    return true;
}
uint32_t ReadBundle(uint32_t agent) {
    auto it = g_fakeCommander.bundles.find(agent);
    // Zero means the agent carries no bundle.
    return it == g_fakeCommander.bundles.end() ? 0 : it->second;
}
const char16_t* ReadItemName(uint32_t) { return nullptr; }
bool ReadIsCharacter(uint32_t agent) { return g_fakeCommander.characters.count(agent) != 0; }
bool ReadIsAttackable(uint32_t agent) { return g_fakeCommander.attackable.count(agent) != 0; }
const char16_t* ReadAgentName(uint32_t agent) {
    auto it = g_fakeCommander.names.find(agent);
    // The pointer is into the table's own string, so it holds until the test changes or removes
    // that name.
    return it == g_fakeCommander.names.end() ? nullptr : it->second.c_str();
}
// Every agent gets the same label, text code 1.
const char16_t* ReadAgentLabel(uint32_t) { return TextCode(1); }

void SendAiMode(uint32_t agent, uint32_t mode) { Log("AiMode(" + N(agent) + "," + N(mode) + ")"); }
void SendLockTarget(uint32_t agent, uint32_t target) { Log("Lock(" + N(agent) + "," + N(target) + ")"); }
void SendDropHeroBundle(uint32_t agent) { Log("DropHero(" + N(agent) + ")"); }
void SendDropBundle() { Log("Drop()"); }

}  // namespace IGmCommander

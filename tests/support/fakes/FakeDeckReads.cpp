/*
 * Every read is answered from g_fakeDeck, and the two requests append to its sent list instead of
 * reaching a client. An agent or slot the test did not fill in reads as 0, false, empty or null,
 * so a test sets only what it needs. The request log lives in the same struct as the knobs, so
 * FakeDeckReset clears both.
 */
#include "support/fakes/FakeDeckReads.h"

#include "Game/Ui/Game/GmDeckReads.h"
#include "support/FrameHarnessText.h"

FakeDeckKnobs g_fakeDeck;

void FakeDeckReset() { g_fakeDeck = FakeDeckKnobs{}; }

namespace IGmDeck {

uint32_t ReadControlledAgent() { return g_fakeDeck.controlled; }
// Being a key of heroes is what makes an agent a hero, even when its skill list is empty.
bool ReadIsHero(uint32_t agent) { return g_fakeDeck.heroes.count(agent) != 0; }
std::vector<uint32_t> ReadHeroSkills(uint32_t agent) {
    auto it = g_fakeDeck.heroes.find(agent);
    return it == g_fakeDeck.heroes.end() ? std::vector<uint32_t>{} : it->second;
}
bool ReadHeroFlag(uint32_t agent) { return g_fakeDeck.disabledHeroes.count(agent) != 0; }
std::vector<std::pair<uint32_t, uint32_t>> ReadKnownSkills() { return g_fakeDeck.known; }
bool ReadSkillUnlocked(uint32_t skill) { return g_fakeDeck.unlocked.count(skill) != 0; }
uint32_t ReadPrimary(uint32_t agent) {
    auto it = g_fakeDeck.professions.find(agent);
    return it == g_fakeDeck.professions.end() ? 0 : it->second.first;
}
uint32_t ReadSecondary(uint32_t agent) {
    auto it = g_fakeDeck.professions.find(agent);
    return it == g_fakeDeck.professions.end() ? 0 : it->second.second;
}
uint32_t ReadProfessionsOpen(uint32_t agent) {
    auto it = g_fakeDeck.open.find(agent);
    return it == g_fakeDeck.open.end() ? 0 : it->second;
}
// The pointer leads into the string held in the map, so it is good only until that name is changed
// or the knobs are reset.
const char16_t* ReadAgentName(uint32_t agent) {
    auto it = g_fakeDeck.names.find(agent);
    return it == g_fakeDeck.names.end() ? nullptr : it->second.c_str();
}
// Attribute points and states have no knob and read as 0 for every agent.
int32_t ReadAttribPoints(uint32_t) { return 0; }
uint32_t ReadAttribStateValue(uint32_t) { return 0; }
uint32_t ReadBarSkill(uint32_t agent, uint32_t slot) {
    auto it = g_fakeDeck.bar.find({agent, slot});
    return it == g_fakeDeck.bar.end() ? 0 : it->second;
}
uint32_t ReadMapType() { return g_fakeDeck.mapType; }
bool ReadChapterFive() { return g_fakeDeck.chapterFive; }
bool ReadMissionVariants() { return g_fakeDeck.variants; }
bool ReadSealedDeckMission() { return g_fakeDeck.sealedDeck; }
bool ReadMobileHud() { return g_fakeDeck.mobile; }

void SendSecondaryProfession(uint32_t agent, uint32_t profession) {
    g_fakeDeck.sent.push_back("Secondary(" + std::to_string(agent) + "," + std::to_string(profession) + ")");
}
// The coded text is turned into readable form first, so tests compare plain words.
void ShowNotice(const char16_t* codedText) { g_fakeDeck.sent.push_back("Notice(" + FrameTestReadableText(codedText) + ")"); }

}  // namespace IGmDeck

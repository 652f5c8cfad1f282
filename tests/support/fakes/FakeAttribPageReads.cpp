#include "support/fakes/FakeAttribPageReads.h"

FakeAttribPageKnobs g_fakeAttribPage;

void FakeAttribPageReset() { g_fakeAttribPage = FakeAttribPageKnobs(); }

namespace IGmAttribPage {

uint32_t ReadTitleNext(uint32_t* cursor) {
    auto it = g_fakeAttribPage.titles.lower_bound(*cursor);
    if (it == g_fakeAttribPage.titles.end()) return TITLE_END;
    *cursor = it->first + 1;
    return it->first;
}
bool ReadTitle(uint32_t title, TitleRow* out) {
    auto it = g_fakeAttribPage.titles.find(title);
    if (it == g_fakeAttribPage.titles.end()) return false;
    for (uint32_t i = 0; i < TITLE_WORDS; ++i) out->words[i] = it->second.words[i];
    out->progressFormat = it->second.progressFormat.empty() ? nullptr : it->second.progressFormat.c_str();
    out->nextTierFormat = it->second.nextTierFormat.empty() ? nullptr : it->second.nextTierFormat.c_str();
    return true;
}
uint32_t ReadTierCount(uint32_t tier) {
    auto it = g_fakeAttribPage.tierCounts.find(tier);
    return it == g_fakeAttribPage.tierCounts.end() ? 0 : it->second;
}
const char16_t* ReadTierName(uint32_t tier) {
    auto it = g_fakeAttribPage.tierNames.find(tier);
    return it == g_fakeAttribPage.tierNames.end() ? nullptr : it->second.c_str();
}
uint32_t ReadDisplayedTier() { return g_fakeAttribPage.displayedTier; }
uint32_t ReadFactionMax(uint32_t faction) { return faction < 4 ? g_fakeAttribPage.factionMax[faction] : 0; }
bool ReadMissionShowsFactions() { return g_fakeAttribPage.missionShowsFactions; }
uint32_t ReadControlledAgent() { return g_fakeAttribPage.controlledAgent; }
const char16_t* ReadAgentName(uint32_t agent) {
    auto it = g_fakeAttribPage.agentNames.find(agent);
    return it == g_fakeAttribPage.agentNames.end() ? u"" : it->second.c_str();
}
void ReadProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary) {
    auto it = g_fakeAttribPage.professions.find(agent);
    *primary = it == g_fakeAttribPage.professions.end() ? 0 : it->second.first;
    *secondary = it == g_fakeAttribPage.professions.end() ? 0 : it->second.second;
}
void ReadLevelBounds(uint32_t, uint32_t* start, uint32_t* end) {
    *start = g_fakeAttribPage.levelStart;
    *end = g_fakeAttribPage.levelEnd;
}
bool ReadAccount(Account* out) {
    if (!g_fakeAttribPage.hasAccount) return false;
    out->name = g_fakeAttribPage.accountName.c_str();
    for (uint32_t i = 0; i < 6; ++i) out->words[i] = g_fakeAttribPage.accountWords[i];
    return true;
}
bool ReadMobileHud() { return g_fakeAttribPage.mobileHud; }
void DoSetDisplayed(uint32_t title) { g_fakeAttribPage.calls.push_back("SetDisplayed(" + std::to_string(title) + ")"); }
void DoClearDisplayed() { g_fakeAttribPage.calls.push_back("ClearDisplayed()"); }

}  // namespace IGmAttribPage

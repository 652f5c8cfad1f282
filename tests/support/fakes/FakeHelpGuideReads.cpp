/*
 * Answers the help guide's reads straight from g_fakeHelpGuide, so a knob changed between two
 * reads shows in the next one.
 */
#include "support/fakes/FakeHelpGuideReads.h"

#include "Game/Ui/Game/GmHelpGuideReads.h"

FakeHelpGuideKnobs g_fakeHelpGuide;

namespace IGmHelpGuide {

// Walks the quests in id order, with the cursor as the lowest id still wanted. With quests 5 and 9
// and a cursor of 0, the calls give 5 (cursor 6), 9 (cursor 10), then QUEST_END with the cursor
// left at 10.
uint32_t ReadQuestNext(uint32_t* cursor) {
    auto it = g_fakeHelpGuide.quests.lower_bound(*cursor);
    if (it == g_fakeHelpGuide.quests.end()) return QUEST_END;
    *cursor = it->first + 1;
    return it->first;
}

// The pointer belongs to the map's string and lasts only while that entry is unchanged.
const char16_t* ReadQuestName(uint32_t quest) {
    auto it = g_fakeHelpGuide.quests.find(quest);
    return it == g_fakeHelpGuide.quests.end() ? nullptr : it->second.c_str();
}

bool ReadHasObjectives() { return g_fakeHelpGuide.objectives; }
uint32_t ReadMission() { return g_fakeHelpGuide.mission; }
uint32_t ReadMissionMap() { return g_fakeHelpGuide.missionMap; }
std::vector<std::u16string> ReadGuildNames() { return g_fakeHelpGuide.guildNames; }
uint32_t ReadControlledAgent() { return g_fakeHelpGuide.controlled; }

void ReadProfessions(uint32_t, uint32_t* primary, uint32_t* secondary) {
    *primary = g_fakeHelpGuide.primary;
    *secondary = g_fakeHelpGuide.secondary;
}

uint32_t ReadSkillBarSkill(uint32_t, uint32_t slot) { return slot < 8 ? g_fakeHelpGuide.bar[slot] : 0; }

}  // namespace IGmHelpGuide

// What the help guide's groups read of the client modules below them (GmHelpGuideReads.cpp;
// the tests link their own knobs). The character client's quest list is its challenge
// entries (CharCliQuestEnumEntries) and its objective rows (CharCliQuestEnum); the guild
// invitations are GuildCliEnumInvites. Names come as the server sent them; a guild without a
// name is left out here rather than asserted on. Interactive thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace IGmHelpGuide {

constexpr uint32_t QUEST_END = 0xFFFFFFFF;

// The next challenge id after the cursor (moved past it); QUEST_END at the end.
uint32_t ReadQuestNext(uint32_t* cursor);
const char16_t* ReadQuestName(uint32_t quest);  // coded; null while the challenge has none
bool ReadHasObjectives();                        // the quest list has at least one row
uint32_t ReadMission();                          // MISSIONS between loads
uint32_t ReadMissionMap();
// The names of the alliance's guilds, then of the guilds that sent invitations, in the
// clients' order (repeats and all).
std::vector<std::u16string> ReadGuildNames();
uint32_t ReadControlledAgent();  // 0 while none
void ReadProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary);
uint32_t ReadSkillBarSkill(uint32_t agent, uint32_t slot);  // 0: the slot is empty

}  // namespace IGmHelpGuide

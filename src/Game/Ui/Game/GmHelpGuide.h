// The help guide: the lists of missions and skills the player met, which its window shows.
// Until the guide's window is built this is its least body: the context's life alone, made,
// emptied and freed with the game UI context, and the skills the player met lately. Interactive thread only.
#pragma once

#include <cstdint>

// Create when none exists ("!HelpGuide::s_context"); the others need it ("HelpGuide::s_context").
void HelpGuideCreate();
void HelpGuideDestroy();
void HelpGuideReset();
// The skill (below SKILLS) goes to the front of the skills met lately, at most 17 kept.
void HelpGuideNoteSkill(uint32_t skill);
// The skills met lately, the latest first; *count gets how many.
const uint32_t* HelpGuideGetRecentSkills(uint32_t* count);

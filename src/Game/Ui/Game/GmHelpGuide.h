// The help guide: the missions and skills the player met lately, kept by a module context
// that the game UI context makes, empties and frees, and shown by the guide's window. Until
// the window is built the context is its whole body. Interactive thread only.
#pragma once

#include <cstdint>

// Create when none exists ("!HelpGuide::s_context"); the others need it ("HelpGuide::s_context").
void HelpGuideCreate();
void HelpGuideDestroy();
void HelpGuideReset();

// The mission (below MISSIONS) on its map (0 outpost, 1 game) goes to the front of the
// missions met lately, at most 5 kept, and HELP_GUIDE_MSG_MISSIONS_CHANGED is broadcast;
// the one already in front changes nothing. The skill (below SKILLS) the same, at most 18
// kept, HELP_GUIDE_MSG_SKILLS_CHANGED. The ids come from the server's mission and skill
// messages: one past its table is logged and ignored.
void HelpGuideNoteMission(uint32_t mission, uint32_t map);
void HelpGuideNoteSkill(uint32_t skill);

struct HelpGuideMission {
    uint32_t mission;
    uint32_t map;
};
// The lists, the latest first; *count gets how many.
const HelpGuideMission* HelpGuideGetRecentMissions(uint32_t* count);
const uint32_t* HelpGuideGetRecentSkills(uint32_t* count);

constexpr uint32_t HELP_GUIDE_RECENT_MISSIONS = 5;
constexpr uint32_t HELP_GUIDE_RECENT_SKILLS = 18;
constexpr uint32_t HELP_GUIDE_MSG_MISSIONS_CHANGED = 0x10000199;
constexpr uint32_t HELP_GUIDE_MSG_SKILLS_CHANGED = 0x1000019a;

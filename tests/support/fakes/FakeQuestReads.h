// Knobs for the quest windows' reads of the client modules (FakeQuestReads.cpp, linked in
// place of the module's QuestReads.cpp): the character's quests and objective rows, the
// current mission and map, the active quest, the task tracker's window preferences, mission
// icons and gamepad feature, and the requests and pictures the windows made.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeQuest {
    std::u16string groupText, name, description, steps, third;
    uint32_t flags = 0;
    uint32_t mission = 880;
};
struct FakeObjective {
    std::u16string text;
    uint32_t flags = 0;
};
struct FakeQuestKnobs {
    std::map<uint32_t, FakeQuest> quests;
    std::map<uint32_t, FakeObjective> objectives;
    std::map<uint32_t, uint32_t> missionNames;  // name text by mission
    uint32_t mission = 880;
    std::vector<uint32_t> descRequests;
    bool hasActive = false;  // the active quest: activeId, with a marker or not
    uint32_t activeId = 0;
    bool activeMarker = false;
    uint32_t mapType = 0;  // an outpost
    bool mobile = false;
    std::vector<uint32_t> setActive, abandoned;  // requests sent
    uint32_t clearActive = 0;
    std::map<uint32_t, uint32_t> missionIcons;  // icon file by mission
    std::set<uint32_t> hiddenWindows;           // window preferences not visible
    bool gamepad = false;
    std::vector<uint32_t> iconFiles;  // pictures the tracker made, in order
};
extern FakeQuestKnobs g_fakeQuest;
void FakeQuestReset();

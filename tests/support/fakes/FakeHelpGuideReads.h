// What the help guide's groups read below them (GmHelpGuideReads.h), as knobs, in place of
// GmHelpGuideReads.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeHelpGuideKnobs {
    std::map<uint32_t, std::u16string> quests;  // challenge id -> coded name, in id order
    bool objectives = false;
    uint32_t mission = 880, missionMap = 0;
    std::vector<std::u16string> guildNames;  // alliance then invitations, as the clients list them
    uint32_t controlled = 0;
    uint32_t primary = 0, secondary = 0;
    uint32_t bar[8] = {};
};
extern FakeHelpGuideKnobs g_fakeHelpGuide;

// Knobs for what the attribute window's faction and title pages read of the clients below
// them and the title display requests they make (FakeAttribPageReads.cpp, linked in place of
// GmAttribPageReads.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/Ui/Game/GmAttribPageReads.h"

// ReadTitleNext walks `titles` in index order; a title's formats are its strings (empty: none).
struct FakeAttribPageTitle {
    uint32_t words[IGmAttribPage::TITLE_WORDS];
    std::u16string progressFormat;
    std::u16string nextTierFormat;
};
struct FakeAttribPageKnobs {
    std::map<uint32_t, FakeAttribPageTitle> titles;
    std::map<uint32_t, uint32_t> tierCounts;        // ReadTierCount (0 otherwise)
    std::map<uint32_t, std::u16string> tierNames;   // ReadTierName (null otherwise)
    uint32_t displayedTier = 0;
    uint32_t factionMax[4] = {};
    bool missionShowsFactions = false;
    // The window around the pages.
    uint32_t controlledAgent = 0;
    std::map<uint32_t, std::u16string> agentNames;  // ReadAgentName (empty otherwise)
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> professions;  // {primary, secondary}
    uint32_t levelStart = 0, levelEnd = 0xFFFFFFFF;                 // ReadLevelBounds
    bool hasAccount = false;
    std::u16string accountName;
    uint32_t accountWords[6] = {};
    bool mobileHud = false;
    std::vector<std::string> calls;  // "SetDisplayed(title)", "ClearDisplayed()"
    uint32_t playerBadge = 0;        // ReadPlayerBadge
    // What each header pane (doll, badge list, deck builder pane) was told, by frame id:
    // "create(words)" for its create parameter, "N(words)" for control message N.
    std::map<uint32_t, std::vector<std::string>> panes;
};
extern FakeAttribPageKnobs g_fakeAttribPage;

void FakeAttribPageReset();

// Knobs for what the attribute window's faction and title pages read of the clients below
// them and the title display requests they make (FakeAttribPageReads.cpp, linked in place of
// GmAttribPageReads.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <string>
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
    std::vector<std::string> calls;  // "SetDisplayed(title)", "ClearDisplayed()"
};
extern FakeAttribPageKnobs g_fakeAttribPage;

void FakeAttribPageReset();

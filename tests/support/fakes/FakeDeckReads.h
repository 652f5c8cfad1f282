// Knobs for what the deck builder reads of the clients, and a log of its requests
// (FakeDeckReads.cpp, linked in place of GmDeckReads.cpp): "Secondary(agent,profession)",
// "Notice(readable text)".
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct FakeDeckKnobs {
    uint32_t controlled = 0;
    std::map<uint32_t, std::vector<uint32_t>> heroes;  // hero agent -> its own skills
    std::set<uint32_t> disabledHeroes;                 // heroes whose record flag is set
    std::vector<std::pair<uint32_t, uint32_t>> known;  // {skill, copies}
    std::set<uint32_t> unlocked;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> professions;  // agent -> {primary, secondary}
    std::map<uint32_t, uint32_t> open;                              // agent -> professions open as secondary
    std::map<uint32_t, std::u16string> names;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> bar;  // {agent, slot} -> skill
    uint32_t mapType = 0;                                   // MISSION_MAP_OUTPOST
    bool chapterFive = false, variants = false, sealedDeck = false, mobile = false;
    std::vector<std::string> sent;
};
extern FakeDeckKnobs g_fakeDeck;
void FakeDeckReset();

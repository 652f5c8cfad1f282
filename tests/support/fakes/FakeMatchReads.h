// What the match introduction reads below it (IGmMatch in GmMatch.h), as knobs, in place of
// GmMatchReads.cpp. Team key k's party is k + 100 unless partyless lists it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeMatchKnobs {
    bool match = false;
    uint32_t missionKind = 3;
    std::vector<uint32_t> teams;
    std::vector<uint32_t> partyless;
    std::map<uint32_t, uint32_t> ratings;  // by party
    std::map<uint32_t, std::u16string> names;
    uint32_t teamColor = 0;
};
extern FakeMatchKnobs g_fakeMatch;

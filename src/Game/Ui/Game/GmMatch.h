// The introduction of a competitive match: one card per team (name, side, rating and cape),
// arranged on a circle, fading in one after the other and away after ten seconds. The game
// view calls the entry as it builds; the match frame (its child 0) ends itself with its last
// card. Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Frame/Frame.h"

// In a game map of a match kind (3, 12 or 16) with at least two teams: the match frame.
void GmMatchEnter(uint32_t view);

// The match frame; create parameter: const GmMatchTeams*.
void GmMatchProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmMatchTeams {
    uint32_t count;
    const uint32_t* keys;
};
constexpr uint32_t GM_MATCH_STYLE = 160, GM_MATCH_CHILD = 0;

// A team's card; create parameter: const GmMatchCardParam*. Its child code is the team key.
void GmMatchCardProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmMatchCardParam {
    uint32_t teamKey;
    float delay;  // seconds before it fades in
};
enum : uint32_t {
    GM_MATCH_CARD_CHILD_NAME = 0,
    GM_MATCH_CARD_CHILD_SIDE = 1,
    GM_MATCH_CARD_CHILD_RATING = 2,
    GM_MATCH_CARD_CHILD_DOLL = 3,
};
constexpr float GM_MATCH_CARD_W = 300.0f, GM_MATCH_CARD_H = 96.0f, GM_MATCH_CARD_SHOWN_SECONDS = 10.0f;

// The circle's radius for a number of teams, and a card's delay by its place.
float GmMatchRadius(uint32_t teamCount);
float GmMatchDelay(uint32_t index, uint32_t teamCount);
// The keys in card order: by rating ascending, unrated (0) teams last, equal ones as given.
std::vector<uint32_t> GmMatchOrder(const uint32_t* keys, uint32_t count);

// The reads of the mission client (GmMatchReads.cpp; tests put knobs in its place).
namespace IGmMatch {
bool ReadIsMatch();  // a game map of a match kind
std::vector<uint32_t> ReadTeamKeys();
uint32_t ReadTeamParty(uint32_t teamKey);  // the team's first party, 0 none
const char16_t* ReadPartyName(uint32_t party);
uint32_t ReadPartyRating(uint32_t party);
uint32_t ReadPartyStanding(uint32_t party);
uint32_t ReadPartyTeamType(uint32_t party);
uint32_t ReadPartyTeamColor(uint32_t party);
const uint32_t* ReadPartyCape(uint32_t party);  // the guild's cape colours, or null
uint32_t ReadMissionKind();
}  // namespace IGmMatch

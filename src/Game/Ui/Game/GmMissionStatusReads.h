// What the mission status panel reads of the party, character and mission clients, in one
// place (GmMissionStatusReads.cpp), so the panel's rules can be tried over values of a test's
// choosing. Interactive thread.
#pragma once

#include <cstdint>

namespace IGmStatus {

bool ReadIsLeader();
bool ReadIsReady();
// Whether the leader may start from here: in an outpost of a mission whose kind has a start,
// with a formed party the player leads.
bool ReadCanStart();
// The leader's name (literal text), null when unknown; false when the party has no leader.
bool ReadLeaderName(const char16_t** name);
uint32_t ReadInstanceMs();
void RequestReady();  // tells the server

}  // namespace IGmStatus

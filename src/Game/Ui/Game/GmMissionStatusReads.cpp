// The mission status panel's reads of the party, character and mission clients.
#include "Game/Char/Cli/CharCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/GmMissionStatusReads.h"

namespace {

constexpr uint32_t MISSION_KIND_NO_START = 4;

}  // namespace

namespace IGmStatus {

bool ReadIsLeader() { return PartyCliIsLeader(); }
bool ReadIsReady() { return PartyCliIsReady(); }

// The conditions run left to right, so the party client is asked only in an outpost whose mission
// kind has a start. The party must be formed as well as led by the player.
bool ReadCanStart() {
    return MissionCliGetMap() == MISSION_MAP_OUTPOST && MissionCliGetMissionKind() != MISSION_KIND_NO_START &&
           PartyCliIsFormed() && PartyCliIsLeader();
}

bool ReadLeaderName(const char16_t** name) {
    const PartyCliPlayer* leader = PartyCliGetPlayer(0, 0);
    // Without a leader, *name is left untouched, so the result must be checked before the name is
    // used.
    if (!leader) return false;
    *name = CharCliPlayerGetName(leader->playerId);
    return true;
}

uint32_t ReadInstanceMs() {
    // The zero start is what the caller gets if the client writes nothing.
    uint32_t ms = 0;
    MissionCliGetInstanceTimeMs(&ms);
    return ms;
}

void RequestReady() { PartyCliRequestReady(); }

}  // namespace IGmStatus

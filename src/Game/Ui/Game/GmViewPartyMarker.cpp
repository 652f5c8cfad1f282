#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvManager.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/AgentText/AtParty.h"
#include "Game/Ui/Game/GmViewInternal.h"

// The party markers over other players' characters in an outpost: a party's head carries its
// party's number. Player ids come from the server; the character client's player lookups are
// fatal past its table, so the id is checked here first.

namespace {


// Where the markers stand: not in the tutorial region, not in the mission kinds without
// parties of their own, not in missions whose flags keep them off.
constexpr uint32_t MISSION_REGION_NO_MARKERS = 1;
constexpr uint32_t MISSION_KINDS_NO_MARKERS[] = {13, 19};
constexpr uint32_t MISSION_FLAGS_NO_MARKERS = 0x80010;

// The characters the build looks over for markers: an observer's, a player's.
constexpr uint32_t AGENT_FILTER_OBSERVER = 256, AGENT_FILTER_PLAYER = 0x2000100;

constexpr uint32_t GM_VIEW_PARTY_MARKER_STYLE = 256;
constexpr int32_t GM_VIEW_PARTY_MARKER_DEPTH = -8;
// The first party's marker is white, the others' yellow.
constexpr uint32_t PARTY_MARKER_FIRST_PARTY = 1;
constexpr uint32_t PARTY_MARKER_COLOUR_FIRST = 0xFFFFFFFF;
constexpr uint32_t PARTY_MARKER_COLOUR_OTHER = 0xFF00FFFF;

bool MarkersShown() {
    if (MissionCliGetMissionRegion() == MISSION_REGION_NO_MARKERS || MissionCliGetMap() != MISSION_MAP_OUTPOST)
        return false;
    for (uint32_t kind : MISSION_KINDS_NO_MARKERS)
        if (MissionCliGetMissionKind() == kind) return false;
    return !(MissionCliGetMissionFlags() & MISSION_FLAGS_NO_MARKERS);
}

}  // namespace

uint32_t GmViewCreatePartyMarker(uint32_t view, uint32_t playerId) {
    if (!MarkersShown()) return 0;
    if (playerId >= GM_VIEW_PLAYER_IDS) {
        LogMsg(LOG_ERROR, u"GmView: party marker for player %u, past the table; dropped", playerId);
        return 0;
    }
    // The agent lookup makes the table reach the player, so the group lookup stays inside it.
    const uint32_t agent = CharCliPlayerGetAgentId(playerId);
    uint32_t code;
    if (!GmViewAgentCode(GM_VIEW_RANGE_PARTY_MARKER, agent, &code)) return 0;
    GmViewDestroyChildren(view, code);
    if (!agent || !AvValidate(agent) || playerId == MissionCliGetPlayerId()) return 0;
    const CharCliPlayerGroup* group = CharCliPlayerGetLinkedRecord(playerId);
    if (!group || group->owner != playerId) return 0;
    AtPartyParam param = {playerId, group->value,
                          group->value == PARTY_MARKER_FIRST_PARTY ? PARTY_MARKER_COLOUR_FIRST : PARTY_MARKER_COLOUR_OTHER};
    const uint32_t marker = FrameCreate(view, GM_VIEW_PARTY_MARKER_STYLE, code, AtPartyProc, &param, nullptr);
    FrameSetDepthLayer(marker, GM_VIEW_PARTY_MARKER_DEPTH);
    return marker;
}

void IGmView::PartyMarkersBuild(uint32_t view) {
    if (!MarkersShown()) return;
    Array<uint32_t> agents;
    AvManagerEnumAgents(Get().situation.observer ? AGENT_FILTER_OBSERVER : AGENT_FILTER_PLAYER, &agents);
    for (uint32_t i = 0; i < agents.Count(); ++i)
        if (AvValidate(agents[i]))
            if (const uint32_t player = AvCharGetPlayerId(agents[i])) GmViewCreatePartyMarker(view, player);
}

// The map window's reads of the character client, the agent views, the party and the game
// camera.
#include "Game/Ui/Game/Map/GmMapWindowInternal.h"

#include <cmath>

#include "Engine/Agent/AgApi.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvManager.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmCam.h"

namespace {

constexpr uint32_t PREF_FLAG_MAP_INSET = 70;  // the world map's inset is open

}  // namespace

namespace IGmMapWindow {

bool NextMarker(uint32_t* cursor, CharCliMarker* out) { return CharCliMarkerEnum(cursor, out) != 0; }
bool GetMarker(uint32_t id, CharCliMarker* out) { return CharCliMarkerGet(id, out) != 0; }
uint32_t FocusMarker() { return AvGetFocusMarker(); }
uint32_t FocusAgent() { return AvGetFocusAgent(); }
bool AgentValid(uint32_t agent) { return AvValidate(agent) != 0; }
void SendFocusMarker(uint32_t id) { CharCliSendMessage43(id); }

MathVec2 PartyFlag() {
    AgentPoint p;
    CharCliGetMapOrigin(&p);
    return {p.x, p.y};
}

// Starts at cursor 0 on each call, so it lists from the first hero again. Both arrays need room
// for max entries: with max 3 and seven heroes three are written, with two heroes two, and entries
// beyond the returned number are left alone.
uint32_t HeroFlags(uint32_t max, uint32_t* agents, MathVec2* flags) {
    uint32_t cursor = 0, n = 0;
    while (n < max) {
        const CharCliHeroActive* row = CharCliHeroEnum(&cursor);
        if (!row) break;
        agents[n] = row->agent;
        flags[n] = {row->moveX, row->moveY};
        ++n;
    }
    return n;
}

bool FlagsShown() {
    // An outpost has no flags whoever is in the party. Elsewhere one hero is enough; without
    // heroes the player must both lead the party and have a henchman in it.
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST) return false;
    return CharCliHeroCount() > 0 || (PartyCliIsLeader() && PartyCliGetHenchmanCount(PartyCliGetOwnPartyId()) > 0);
}

void EnumAgents(uint32_t filter, Array<uint32_t>* out) { AvManagerEnumAgents(filter, out); }
MathVec2 AgentPosition(uint32_t agent) {
    MathVec2 p;
    AgentGetPosition2d(&p.x, &p.y, agent);
    return p;
}
uint32_t AgentColour(uint32_t agent) {
    uint32_t colour = 0;
    AvCharGetNameColor(agent, &colour);
    return colour;
}
const char16_t* AgentName(uint32_t agent) { return CharCliAgentGetName(agent); }

void TeamTint(uint32_t colour, float out[5]) {
    const ConstColorTransform* t = ConstColorGetTeamTint(colour);
    for (int i = 0; i < 5; ++i) out[i] = t->c[i];
}

bool Developer() { return MissionCliIsDeveloper(); }
void SendJump(const MathVec2& world) {
    // Zeroed first, so whatever the point holds besides x and y is sent as 0.
    AgentPoint p{};
    p.x = world.x;
    p.y = world.y;
    CharCliSendMapPosition(p);
}

// Drops the heights and does not normalise what is left, so a caller that needs a direction of
// unit length must scale it and allow for zero, as the map window's UpdateView does.
void CameraView(MathVec2* position, MathVec2* direction) {
    MathVec3 at, target, look;
    float fov;
    GmCamGetView(&at, &target, &fov);
    GmCamGetLookVector(&look, true);
    *position = {at.x, at.y};
    *direction = {look.x, look.y};
}

bool ActiveQuest(uint32_t* id, MathVec2* marker) {
    AgentPoint p{};
    // On failure marker is left untouched, so callers have to test the result before they use it.
    if (!CharCliQuestGetActive(id, &p, nullptr)) return false;
    *marker = {p.x, p.y};
    return true;
}

bool PlayerWorld(MathVec2* out) {
    const uint32_t agent = CharCliAgentGetControlled();
    // The 0 test comes first, so AvValidate is not asked about agent 0; on false out keeps its old
    // value.
    if (!agent || !AvValidate(agent)) return false;
    float p[3];  // x, y and the height: the views give all three
    AvGetPosition(agent, p);
    *out = {p[0], p[1]};
    return true;
}
uint32_t HallMission() { return GuildCliGetHallMap(); }
const uint8_t* OwnGuild() { return GuildCliGetOwnGuildGuid(); }
bool GameMaster() { return MissionCliIsGameMaster(); }
uint32_t MissionKind() { return MissionCliGetMissionKind(); }
bool InsetPreferred() { return PrGetFlag(PREF_FLAG_MAP_INSET) != 0; }
void SetInsetPreferred(bool open) { PrSetFlag(PREF_FLAG_MAP_INSET, open ? 1 : 0); }

uint32_t MissionNameText() {
    const uint32_t mission = MissionCliGetMissionId();
    // The id is checked against MISSIONS before the lookup. One outside the table gives 0, which
    // the map window's SetTitle answers with the plain title.
    return mission < MISSIONS ? ConstMissionGetClientData(mission)->nameText : 0;
}

}  // namespace IGmMapWindow

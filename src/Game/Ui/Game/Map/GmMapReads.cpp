// The world-map windows' reads of the client modules and mission tables below them.
#include "Game/Ui/Game/Map/GmMapInternal.h"

#include "Base/Rtl/Err.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AvMap.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Const/ConstMission.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Ui/Game/GmApi.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Ui.h"

namespace IGmMap {

const ConstMissionClientData* ReadMission(uint32_t mission) { return ConstMissionGetClientData(mission); }
// The first mission in the chapter's list serves as its port. The row is dereferenced without a
// check, so the chapter must be one the table holds.
uint32_t ReadChapterPort(uint32_t chapter) { return ConstMissionGetChapterData(chapter)->missions[0]; }
const uint32_t* ReadWorldMissions(uint32_t world, uint32_t* count) { return ConstMissionGetWorldMissions(world, count); }

uint32_t ReadMapType() { return MissionCliGetMap(); }
uint32_t ReadCurrentWorld() { return MissionCliGetMissionRegion(); }
uint32_t ReadCurrentMissionId() { return MissionCliGetMissionId(); }
uint32_t ReadCurrentMissionFlags() { return MissionCliGetMissionFlags(); }
bool ReadObserver() { return MissionCliIsObserver(); }
void ReadMapRect(MathRect* out) { MapGetRect(out); }

// Starts from MISSIONS, so when the quest call writes no mission the caller gets MISSIONS back as
// the value for none.
uint32_t ReadActiveQuestMission() {
    uint32_t mission = MISSIONS;
    CharCliQuestGetActive(nullptr, nullptr, &mission);
    return mission;
}
bool ReadPvpCharacter() { return CharCliIsPvpCharacter() != 0; }
const BitArray* ReadUnlockedMapBits() { return CharCliGetUnlockBits(); }
const uint32_t* ReadExploredSize() { return CharCliGetExploredSize(); }
const BitArray* ReadExploredBits() { return CharCliGetExploredBits(); }

bool ReadHardMode() { return PartyCliIsHardMode(); }
// The caller picks the table through hard. The party's current mode is not consulted here, so
// either mode's progress can be read at any time.
uint32_t ReadCompletion(uint32_t mission, bool hard) {
    return hard ? CharCliMissionGetCompletionHard(mission) : CharCliMissionGetCompletion(mission);
}
const BitArray* ReadMissionBitsA(bool hard) {
    return hard ? CharCliMissionGetCompletionBits() : CharCliGetMissionBitsNormal();
}
const BitArray* ReadMissionBitsB(bool hard) {
    return hard ? CharCliGetMissionBitsHardB() : CharCliGetMissionBitsNormalB();
}
const BitArray* ReadMissionBitsExtra() { return CharCliGetMissionBitsBonus(); }
const BitArray* ReadMissionBitsOther() { return CharCliGetMissionBitsOther(); }
uint32_t ReadMissionMapType(uint32_t mission) { return GmApiMissionMapState(mission); }

uint32_t ReadFrontierValue() { return GuildCliGetTerritoryValue(); }
const GuildCliTerritory* ReadOutpostHolder(uint32_t mission) { return GuildCliFindTerritory(mission); }
void ReadPreferredDistrict(uint32_t mission, int32_t* territory, uint32_t* language) {
    UiGetPreferredDistrict(mission, territory, language);
}
const uint16_t* ReadTrailGrid(uint32_t* columns, uint32_t* rows) { return AvTrailGetGrid(columns, rows); }

// Fills out in the order origin x, origin y, width, height. The map view uses the last two fields
// as the far edges of its drawn area, without adding the origin to them.
void ReadWorldBounds(uint32_t world, uint32_t out[4]) {
    const ConstWorldData* row = ConstWorldGet(world);
    out[0] = row->originX;
    out[1] = row->originY;
    out[2] = row->width;
    out[3] = row->height;
}
// The zoom lives in the shared game context and not in the map windows, so a value written by
// WriteMapZoom is what the next read returns.
float ReadMapZoom() { return GmContextGet()->scale; }
void WriteMapZoom(float zoom) { GmContextGet()->scale = zoom; }
// Tries three sources in a fixed order: the focus agent, the focus marker, then the controlled
// character. The result is the ground position in world coordinates, with the height dropped. On
// false, out is left untouched, so callers must test the result before using it.
bool ReadFocusWorld(MathVec2* out) {
    const uint32_t agent = AvGetFocusAgent();
    if (agent && AvValidate(agent)) {
        float p[3];  // x, y and the height: the views give all three
        AvGetPosition(agent, p);
        *out = {p[0], p[1]};
        return true;
    }
    CharCliMarker marker;
    const uint32_t markerId = AvGetFocusMarker();
    if (markerId) {
        // A focus marker that cannot be found ends the search with false. It does not fall through
        // to the controlled character, unlike a focus agent that fails validation.
        if (!CharCliMarkerGet(markerId, &marker)) return false;
        *out = {marker.x, marker.y};
        return true;
    }
    // A player's agent views name no focus agent (only an observer's follow one): the map
    // follows the character under the player's control.
    const uint32_t controlled = CharCliAgentGetControlled();
    // The id alone is not enough: the agent must also validate before its position is asked for.
    if (!controlled || !AvValidate(controlled)) return false;
    float p[3];
    AvGetPosition(controlled, p);
    *out = {p[0], p[1]};
    return true;
}
void ReadFrameRect(uint32_t frame, MathRect* out) { FrameGetRect(out, frame); }

}  // namespace IGmMap

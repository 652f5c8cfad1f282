// The completion display's reads of the mission and party clients and of the game view.
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/GmCinematicEffects.h"
#include "Game/Ui/Game/GmQuestComplete.h"

namespace {

// Between maps there is no current mission: no region the display knows, no name.
const ConstMissionClientData* Current() {
    const uint32_t mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
}

}  // namespace

namespace IGmQuestComplete {

uint32_t ReadMissionRegion() {
    const ConstMissionClientData* data = Current();
    return data ? data->region : 0xFFFFFFFF;
}

uint32_t ReadMissionNameText() {
    const ConstMissionClientData* data = Current();
    return data ? data->nameText : 0;
}

bool ReadHardMode() { return PartyCliIsHardMode(); }

float ReadBarHeight(float w, float h) { return GmCinematicBarHeight(w, h); }

}  // namespace IGmQuestComplete

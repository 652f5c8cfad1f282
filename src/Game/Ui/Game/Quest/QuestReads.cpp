// The quest windows' reads of the character and mission clients and the mission table.
#include "Engine/Agent/AgApi.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/UiMissionImage.h"
#include "Game/Ui/Game/Quest/QuestInternal.h"

// The game view sits above the quest windows (its dialog table names the log), so its
// layout question is a link-time edge up, as the screens' entry points are.
bool GmViewIsMobileHud();

namespace IQuest {

// The character client keeps a quest's texts in the order the server sends them: the group
// text first, then the name.
void ReadQuestInfo(uint32_t id, QuestInfo* out) {
    CharCliQuestInfo info = {};
    CharCliQuestGetInfo(id, &info);
    *out = {info.name, info.text2, info.flags};
}

bool ReadQuestDesc(uint32_t id, QuestDesc* out) {
    CharCliQuestDescription desc = {};
    if (!CharCliQuestGetDescription(id, &desc)) return false;
    *out = {desc.description1, desc.description2, desc.text3, desc.mission};
    return true;
}

// The description request is the character protocol's message 0x12 {id}.
void RequestQuestDesc(uint32_t id) { CharCliQuestSendMessage12(id); }

uint32_t ReadQuestNext(uint32_t* cursor) { return CharCliQuestEnumEntries(cursor); }
uint32_t ReadObjectiveNext(uint32_t* cursor) { return CharCliQuestEnum(cursor); }

void ReadObjective(uint32_t row, ObjectiveInfo* out) {
    CharCliQuestListInfo info = {};
    CharCliQuestListGetInfo(row, &info);
    *out = {info.text, info.flags};
}

uint32_t ReadMissionNameText(uint32_t mission) { return ConstMissionGetClientData(mission)->nameText; }
uint32_t ReadCurrentMission() { return MissionCliGetMissionId(); }

bool ReadActiveQuest(uint32_t* id, bool* hasMarker) {
    AgentPoint marker = {};
    const bool active = CharCliQuestGetActive(id, &marker, nullptr) != 0;
    *hasMarker = AgentPointIsValid(marker);
    return active;
}
void SetActiveQuest(uint32_t id) { CharCliQuestSetActive(id); }
void ClearActiveQuest() { CharCliQuestClearActive(); }
// The abandon request is the character protocol's message 0x11 {id}.
void AbandonQuest(uint32_t id) { CharCliQuestSendMessage11(id); }
uint32_t ReadMapType() { return MissionCliGetMap(); }
bool ReadMobileHud() { return GmViewIsMobileHud(); }

// The table is small (a few hundred quests at most): a walk of its ids is enough.
bool HasQuest(uint32_t id) {
    uint32_t cursor = 0;
    for (uint32_t at = CharCliQuestEnumEntries(&cursor); at != 0xFFFFFFFF; at = CharCliQuestEnumEntries(&cursor))
        if (at == id) return true;
    return false;
}
uint32_t ReadMissionIconFile(uint32_t mission) { return ConstMissionGetClientData(mission)->file; }
bool ReadWindowVisible(uint32_t pref) { return PrIsWindowVisible(pref); }
// Feature 1 is the gamepad.
bool ReadGamepadFeature() { return FeatureIsEnabled(1); }
HGrMaterial IconMaterial(uint32_t fileId) { return UiMissionImageCreateMaterial(fileId); }

}  // namespace IQuest

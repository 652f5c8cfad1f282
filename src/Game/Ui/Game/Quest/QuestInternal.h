// What the quest windows read of the client modules, in one place (QuestReads.cpp), so that
// the windows' own rules can be tried over records of a test's choosing. Interactive thread.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrMat.h"
#include "Game/Ui/Game/Quest/QuestTypes.h"

namespace IQuest {

struct QuestInfo {
    const char16_t* groupText;  // coded, empty when none
    const char16_t* name;       // coded
    uint32_t flags;             // QUEST_FLAG_*
};
struct QuestDesc {
    const char16_t* description;  // coded, empty when none
    const char16_t* steps;        // coded step text, empty when none
    const char16_t* third;        // coded sub-heading text, empty when none
    uint32_t mission;             // QUEST_MISSION_NONE when none
};
struct ObjectiveInfo {
    const char16_t* text;  // coded
    uint32_t flags;        // bit 0 bullet, bit 1 completed
};

// A quest id must name a quest of the character (fatal "ptr" otherwise).
void ReadQuestInfo(uint32_t id, QuestInfo* out);
bool ReadQuestDesc(uint32_t id, QuestDesc* out);  // false while the description is not filled
void RequestQuestDesc(uint32_t id);
uint32_t ReadQuestNext(uint32_t* cursor);      // next quest id, 0xFFFFFFFF at the end
uint32_t ReadObjectiveNext(uint32_t* cursor);  // next objective row id, 0xFFFFFFFF at the end
void ReadObjective(uint32_t row, ObjectiveInfo* out);
uint32_t ReadMissionNameText(uint32_t mission);
// Whether a quest is active, with its id and whether its marker is set.
bool ReadActiveQuest(uint32_t* id, bool* hasMarker);
void SetActiveQuest(uint32_t id);  // tells the server
void ClearActiveQuest();           // tells the server
void AbandonQuest(uint32_t id);    // tells the server
uint32_t ReadMapType();            // QUEST_MAP_OUTPOST in an outpost
bool ReadMobileHud();  // the name text of a mission's record
uint32_t ReadCurrentMission();
// What the task tracker reads besides: whether the character has the quest, a mission's
// icon file (0: none), a window preference's visibility, whether the gamepad feature is on,
// and the picture of an archive file (the caller closes it).
bool HasQuest(uint32_t id);
uint32_t ReadMissionIconFile(uint32_t mission);
bool ReadWindowVisible(uint32_t pref);
bool ReadGamepadFeature();
HGrMaterial IconMaterial(uint32_t fileId);

}  // namespace IQuest

// What the effect windows (effect icons, the effects monitor, the damage monitor), the skill
// monitors and the blurb window read and
// drive below them, gathered in one place (GmEffectReads.cpp) so that the windows stay
// testable with the clients as knobs. Ids reaching these come from the character client's
// notifications: every read checks them before a table is indexed. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameImageList.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"

struct CharCliBuffSource;
struct CharCliBuffTarget;

namespace IGmEffect {

struct SkillRow {
    uint32_t type;
    uint32_t nameText;  // the skill's name, a text id
};
// False for an id the skill table does not hold.
bool ReadSkill(uint32_t skillId, SkillRow* out);

// The cursor-th effect on the agent / upkeep the agent maintains, the cursor moved on; null
// at the end.
const CharCliBuffTarget* ReadNextEffect(uint32_t agent, uint32_t* cursor);
const CharCliBuffSource* ReadNextUpkeep(uint32_t agent, uint32_t* cursor);
uint32_t ReadCounter(uint32_t agent);  // 0 when none
int32_t ReadMorale(uint32_t agent);    // 100 neutral, also for an agent with none reported
// The current mission's progress as the mission status icon shows it: the server's two values,
// whether the mission counts them toward a goal (mission flag 0x10000000), and whether it can
// be completed, is, and is scored by medals.
struct MissionStatus {
    uint32_t valueA = 0, valueB = 0;
    bool counted = false;
    bool completable = false;
    bool complete = false;
    bool usesMedals = false;
};
void ReadMissionStatus(MissionStatus* out);
uint32_t ReadControlledAgent();
uint32_t ReadSelectedAgent();  // the player's own pick, 0 when none
uint32_t ReadTargetAgent();    // the shown target (the pick, else the automatic one)
const char16_t* ReadAgentName(uint32_t agent);  // empty when unknown
bool ReadAgentIsCharacter(uint32_t agent);      // a character's view
bool ReadAgentHasView(uint32_t agent);
bool ReadAnnounceKeyHeld();
bool ReadPrefFlag(uint32_t pref);
uint32_t ReadTimeMs();
// The controlled character is dead and the player is not observing.
bool ReadPlayerDeadInPlay();

// The help guide notes a skill the player met.
void NoteSkillSeen(uint32_t skillId);
// The skill tooltip at a fixed level (or a range of levels when flags say so) on the frame.
void SetSkillTip(uint32_t frameId, uint32_t skillId, uint32_t powerType, uint32_t level);

// A tooltip of a fixed coded text on the frame.
void SetTextTip(uint32_t frameId, const char16_t* codedText);
// A class image list of 56 x 56 images, one a file of the archive (the caller closes it).
HFrameImageList MakeArtList(const uint32_t* fileIds, uint32_t count);

// The skill's icon as a unit quad model (the caller closes it); null for an unknown skill.
HGrModel MakeSkillIconModel(uint32_t skillId);
// An image of a class image list as a unit quad model (the caller closes it); null when the
// list has no such image.
HGrModel MakeImageModel(HFrameImageList list, uint32_t index);

// The blurb window's list, kept by the character client: the next entry from the cursor
// (moved on); false at the end. The notice sound.
bool ReadNextBlurb(uint32_t* cursor, const char16_t** text, uint32_t* flags);
void PlayNoticeSound();

// Requests.
void Announce(uint32_t kind, uint32_t agent);
void AnnounceEffect(uint32_t agent, uint32_t skillId);
void AnnounceSkill(uint32_t agent, uint32_t skillId);
void AnnounceUpkeep(uint32_t sourceAgent, uint32_t buffId);
void DropUpkeep(uint32_t buffId);
void SelectManual(uint32_t agent);

}  // namespace IGmEffect


namespace IGmEffect {

// The icons' pop-in: a floater (style 0x1080, sizes fractions of the icon) of the model over
// the rectangle as child `code` at the depth layer, growing from a quarter of the icon to four
// times it (1.6 in a compact icon) while fading in, then settling at the icon's size.
uint32_t PopIn(uint32_t icon, uint32_t code, int32_t depth, HGrModel model, const float rect[4]);
// The icon's tooltip placement from the monitor's corner bits.
void PlaceTip(uint32_t frameId, uint32_t corners);

// Notification codes and payloads of the character client the windows read.
constexpr uint32_t UI_MSG_AGENT_COUNTER_CHANGED = 0x10000046;  // {agent, value}
constexpr uint32_t UI_MSG_AGENT_MORALE_CHANGED = 0x10000047;   // {agent, value}
constexpr uint32_t UI_MSG_BUFF_ADDED = 0x10000055;             // BuffNote<CharCliBuffTarget>
constexpr uint32_t UI_MSG_BUFF_RENEWED = 0x10000056;           // {effect id, level, duration bits}
constexpr uint32_t UI_MSG_BUFF_REMOVED = 0x10000057;           // p1 the effect id
constexpr uint32_t UI_MSG_UPKEEP_ADDED = 0x10000062;           // BuffNote<CharCliBuffSource>
constexpr uint32_t UI_MSG_UPKEEP_REMOVED = 0x10000063;         // {agent, buff id}
constexpr uint32_t UI_MSG_DAMAGE_TAKEN = 0x1000000B;           // {amount, skill id}
constexpr uint32_t UI_MSG_GAME_SELECT = 0x100000B3;            // {select flags, agent}
constexpr uint32_t UI_MSG_MISSION_VALUES = 0x1000006D;
constexpr uint32_t UI_MSG_MISSION_VALUES_EVENT = 0x10000159;
constexpr uint32_t UI_MSG_BLURB_ADDED = 0x1000014C;    // {text, flags}
constexpr uint32_t UI_MSG_BLURB_CLEARED = 0x1000014D;

template <typename T>
struct BuffNote {
    uint32_t agent;
    const T* record;
};

}  // namespace IGmEffect

// What the effect windows read of the client modules below them.
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Gr/GrMat.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstMission.h"
#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmEffectInternal.h"
#include "Game/Ui/Game/GmHelpGuide.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmTipSkill.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiIcon.h"

namespace {

// Answers the effect windows' questions by calling the character, mission, agent view, preference
// and skill table modules, and forwards their requests back down. The readers turn missing data
// into plain defaults, such as neutral morale or an empty name, so that a window needs no special
// case for it. Skill and mission ids are checked against the table size before a row is fetched.
// The art helpers build image lists and quad models whose handles pass to the caller, while the
// temporary handles they use are closed here. Nothing is cached between calls, so each read
// reflects the modules' present state.
constexpr uint32_t AGENT_TYPE_CHARACTER = 219;
constexpr int32_t MORALE_NEUTRAL = 100;
constexpr uint32_t NOTICE_SOUND = 144773;
// Missions of these kinds can be completed; a hard-mode completion of 3 holds every medal.
constexpr uint32_t MISSION_KIND_COMPLETABLE_A = 5, MISSION_KIND_COMPLETABLE_B = 6;
// Compared for equality, so a hard-mode completion value of 2 still means that a medal is missing.
constexpr uint32_t MEDALS_ALL = 3;
constexpr uint32_t MISSION_FLAG_COUNTED = 0x10000000;

}  // namespace

namespace IGmEffect {

// On false the output is left untouched, so callers must test the result before using it. Id 0
// passes this check, unlike in MakeSkillIconModel.
bool ReadSkill(uint32_t skillId, SkillRow* out) {
    if (skillId >= SKILLS) return false;
    const ConstSkill* row = ConstSkillGet(skillId);
    *out = SkillRow{row->type, row->nameText};
    return true;
}

// The cursor belongs to the caller and carries the whole state of the walk between calls.
const CharCliBuffTarget* ReadNextEffect(uint32_t agent, uint32_t* cursor) { return CharCliBuffEnumTarget(agent, cursor); }
const CharCliBuffSource* ReadNextUpkeep(uint32_t agent, uint32_t* cursor) { return CharCliBuffEnumSource(agent, cursor); }
uint32_t ReadCounter(uint32_t agent) { return CharCliGetKeyedValue(agent); }

// The character client answers 0 for an agent the server gave no morale: that is neutral.
int32_t ReadMorale(uint32_t agent) {
    // A stored 0 comes back as 100, which the morale icon takes as nothing to show, whereas 85
    // passes through unchanged.
    const int32_t morale = CharCliMoraleGet(agent);
    return morale ? morale : MORALE_NEUTRAL;
}

uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }
uint32_t ReadSelectedAgent() { return AvSelectGetManual(); }
uint32_t ReadTargetAgent() { return AvSelectGetTarget(); }

// Does not return null, so the result can go straight into a text parameter, as the icon tooltips
// do.
const char16_t* ReadAgentName(uint32_t agent) {
    const char16_t* name = CharCliAgentGetName(agent);
    return name ? name : u"";
}

bool ReadAgentIsCharacter(uint32_t agent) { return AvGetType(agent) == AGENT_TYPE_CHARACTER; }
// Agent 0 is answered here without asking the view module.
bool ReadAgentHasView(uint32_t agent) { return agent && AvValidate(agent); }
bool ReadAnnounceKeyHeld() { return GmChatIsAnnounceKeyHeld(); }
bool ReadPrefFlag(uint32_t pref) { return PrGetFlag(pref) != 0; }
uint32_t ReadTimeMs() { return TimeGetMs(); }

// An agent with no vital record counts as not dead, and the null test has to come before the
// status is read.
bool ReadPlayerDeadInPlay() {
    const CharCliVital* vital = CharCliVitalGet(CharCliAgentGetControlled());
    return vital && (vital->status & CHAR_STATUS_DEAD) && !MissionCliIsObserver();
}

void NoteSkillSeen(uint32_t skillId) {
    if (skillId < SKILLS) HelpGuideNoteSkill(skillId);
}

void SetSkillTip(uint32_t frameId, uint32_t skillId, uint32_t powerType, uint32_t level) {
    TipSkillMsgCreate record = {skillId, 0, powerType, 0, level};
    FrameSetTip(frameId, 0, GmTipSkillProc, &record, sizeof(record));
}

// The coded string itself is the tooltip's creation data, so its size is taken from StrBytes and
// not from a structure.
void SetTextTip(uint32_t frameId, const char16_t* codedText) {
    FrameSetTip(frameId, 0, UiTipProc, codedText, StrBytes(codedText));
}

// Image i shows fileIds[i], so the order of the ids fixes the indexes callers use later. An id
// given twice yields two separate images, which the mission icon relies on.
HFrameImageList MakeArtList(const uint32_t* fileIds, uint32_t count) {
    HFrameImageList list = UiIconCreateList(count, UI_ICON_LIST_BLENDED);
    for (uint32_t i = 0; i < count; ++i) {
        // A new list holds no image: each is made before its art is set.
        FrameImageListAllocImage(list);
        char16_t path[3];
        MakeArchiveFilePath(fileIds[i], path);
        UiIconSetFromFile(list, i, path);
    }
    return list;
}

// Builds a one-image list just to obtain the skill's material, then makes the quad from it. Id 0
// and ids past the table give null before anything is allocated.
HGrModel MakeSkillIconModel(uint32_t skillId) {
    if (!skillId || skillId >= SKILLS) return nullptr;
    HFrameImageList list = UiIconCreateList(1, 0);
    const uint32_t index = FrameImageListAllocImage(list);
    UiIconSetSkill(list, index, skillId, 0);
    MathVec2 uvSize = {}, uvOrigin = {};
    HGrMaterial material = FrameImageListGetImage(list, index, &uvSize, &uvOrigin);
    HGrModel model = nullptr;
    if (material) {
        const MathRect unit = {0.0f, 0.0f, 1.0f, 1.0f};
        model = SkillImageMakeQuadModel(&unit, material, &uvOrigin, &uvSize);
        HandleClose(HandleOf(material));
    }
    // Closed whether or not a material was found; only the model outlives the call.
    HandleClose(HandleOf(list));
    return model;
}

// The output is reset first, then the values and the counted flag are filled before any early
// return. A mission with an id past the table or of another kind therefore keeps its progress and
// is merely not completable.
void ReadMissionStatus(MissionStatus* out) {
    *out = MissionStatus{};
    out->valueA = CharCliGetPairedValueA();
    out->valueB = CharCliGetPairedValueB();
    out->counted = (MissionCliGetMissionFlags() & MISSION_FLAG_COUNTED) != 0;
    const uint32_t mission = MissionCliGetMissionId();
    if (mission >= MISSIONS) return;
    const ConstMissionClientData* row = ConstMissionGetClientData(mission);
    if (row->kind != MISSION_KIND_COMPLETABLE_A && row->kind != MISSION_KIND_COMPLETABLE_B) return;
    switch (row->value2) {
    case 0: {
        const BitArray* hardA = CharCliMissionGetCompletionBits();
        const BitArray* hardB = CharCliGetMissionBitsHardB();
        out->completable = true;
        // Both bit sets must hold the mission. A set that is not there reads as not complete, and
        // the null tests have to precede the bit tests.
        out->complete = hardA && hardB && hardA->Test(mission) && hardB->Test(mission);
        return;
    }
    case 2:
    case 4:
    case 5:
    case 6:
        // Setting usesMedals lets the icon tell missing medals from a plain unfinished mission.
        // With a completion value of 2 the mission is completable but not complete, so the tip is
        // the one for missing medals.
        out->completable = out->usesMedals = true;
        out->complete = CharCliMissionGetCompletionHard(mission) == MEDALS_ALL;
        return;
    default:
        // A table row the icon has no rule for counts as not completable.
        LogMsg(LOG_ERROR, u"GmEffect: mission %u of type %u has no completion rule", mission, row->value2);
        return;
    }
}

// A null list or an index without a material gives null, which SpecialPopIn takes as no pop-in.
// The quad spans 0 to 1 on both axes, and the origin and size read from the list select the
// image's part of the material.
HGrModel MakeImageModel(HFrameImageList list, uint32_t index) {
    if (!list) return nullptr;
    MathVec2 uvSize = {}, uvOrigin = {};
    HGrMaterial material = FrameImageListGetImage(list, index, &uvSize, &uvOrigin);
    if (!material) return nullptr;
    const MathRect unit = {0.0f, 0.0f, 1.0f, 1.0f};
    HGrModel model = SkillImageMakeQuadModel(&unit, material, &uvOrigin, &uvSize);
    HandleClose(HandleOf(material));
    return model;
}

// At the end the text and flags are left unwritten. An entry without text yields an empty string,
// so callers need no null test on a true result.
bool ReadNextBlurb(uint32_t* cursor, const char16_t** text, uint32_t* flags) {
    CharCliBundleTextInfo info = {};
    if (!CharCliBundleTextEnum(cursor, &info)) return false;
    *text = info.text ? info.text : u"";
    *flags = info.value;
    return true;
}

void PlayNoticeSound() {
    char16_t path[3];
    MakeArchiveFilePath(NOTICE_SOUND, path);
    UiPlaySound(path, false);
}

// This and the requests below forward their arguments unchanged and report no result; the windows
// learn of the effect through later notifications, as when a dropped upkeep is announced as
// removed.
void Announce(uint32_t kind, uint32_t agent) { CharCliSendAnnounce(kind, agent); }
void AnnounceEffect(uint32_t agent, uint32_t skillId) { CharCliSendAnnounceEffect(agent, skillId); }
void AnnounceSkill(uint32_t agent, uint32_t skillId) { CharCliSendAnnounceSkill(agent, skillId); }
void AnnounceUpkeep(uint32_t sourceAgent, uint32_t buffId) { CharCliSendAnnounceUpkeep(sourceAgent, buffId); }
void DropUpkeep(uint32_t buffId) { CharCliDropUpkeep(buffId); }
void SelectManual(uint32_t agent) { AvSelectSetManual(agent); }

}  // namespace IGmEffect

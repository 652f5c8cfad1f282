#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"

#include <cstdio>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Map/Terrain/TrnSampleMap.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/GmCinematicEffects.h"
#include "Game/Ui/Game/GmLabel.h"
#include "Game/Ui/Game/GmOverlay.h"
#include "Game/Ui/Game/GmPerf.h"
#include "support/CallLog.h"

FakeGmViewKnobs g_fakeGmView;

uint32_t MissionCliGetMissionFlags() { return g_fakeGmView.missionFlags; }
uint32_t MissionCliGetTeamCount() { return g_fakeGmView.teamCount; }
uint32_t MissionCliGetMissionRegion() { return g_fakeGmView.region; }

bool GcPlatformIsSteamDeck() { return g_fakeGmView.steamDeck; }
uint32_t CharCliScoreEnum(uint32_t* cursor) {
    *cursor = g_fakeGmView.scoreNamed && *cursor == 0 ? 1 : 64;
    return 0;
}
void GcPlatformNotifyResume(uint32_t resumed) { CallLogAdd("PlatformResume(" + std::to_string(resumed) + ")"); }

void ChatEditReset() { CallLogAdd("ChatEditReset"); }
void ChatEditGameViewOpened() { CallLogAdd("ChatEditGameViewOpened"); }
void ChatEditGameViewClosed() { CallLogAdd("ChatEditGameViewClosed"); }

bool DownloadUpdate() {
    ++g_fakeGmView.downloadUpdates;
    return false;
}

void MapUpdate(float, const MathVec3&, const MathVec3&, const MathVec3&, MathVec3* dir) { *dir = {0, 0, 0}; }
void MapRenderReflection(float, uint32_t, const HGrModel*) {}
void MapGatherModels(float, Array<HGrModel>*, Array<HGrModel>*, uint32_t*, uint32_t*) {}

// The camera context's neighbours: the knobs' focus agent (none unless a test sets it) and
// there is no map, so the camera keeps clear of nothing (the agents' validation, positions and the ground
// altitude are FakeGmCamModeNeighbours.h's knobs, linked beside this file).
uint32_t AvGetFocusAgent() { return g_fakeGmView.focusAgent; }
void AvSetBaseAlpha(uint32_t, uint32_t) {}
void CharCliSetControlledHidden(uint32_t) {}
void MapGetRect(MathRect* out) { *out = {0, 0, 0, 0}; }
uint32_t MapQueryTerrainLine(const MathVec2&, const MathVec2&, Array<MathVec3>* points) {
    points->SetCount(0);
    return 0;
}
int MapQueryLine(const float*, const float*, uint32_t, float* fraction, float) {
    *fraction = 1.0f;
    return 0;
}
void MapGetVertexRect(TrnSampleRect* rect) { *rect = {0, 0, 0, 0}; }
void MapGetTerrainHeightIter(TrnSampleIter<float>* iter, const TrnSampleRect& rect) { iter->Start(nullptr, rect); }

void AvSetCamera(const float*, const float*) {}
void AvUpdate(float) {}
void AvCollectModels(float, Array<HModel>*, uint32_t* first, uint32_t* count, Array<HGrModel>*) {
    *first = 0;
    *count = 0;
}

// The HUD frames that read the game clients (tested on their own) stand as plain frames.
void GmCinematicEffectsProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void GmPerfProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void GmLabelShowMap(uint32_t) { ++g_fakeGmView.mapLabels; }
// Every agent is the unknown one, or the one name the knob gives them all.
const char16_t* CharCliAgentGetName(uint32_t) {
    return g_fakeGmView.agentName.empty() ? TextCode(3) : g_fakeGmView.agentName.c_str();
}
uint32_t CharCliAgentGetAppearance(uint32_t agent) {
    auto found = g_fakeGmView.appearances.find(agent);
    return found == g_fakeGmView.appearances.end() ? 0 : found->second;
}
// Agents drawn from their appearance wear nothing here.
uint32_t CharCliAgentGetAppearancePartA(uint32_t, uint32_t) { return 0; }
uint32_t CharCliAgentGetAppearancePartB(uint32_t, uint32_t) { return 0; }
// No agent has a view here, so none has a figure to copy.
void AvCharCopyModel(uint32_t, HModel* model, HComposite* composite) {
    *model = nullptr;
    *composite = nullptr;
}
// Labels and the flash overlay only record what the view asked of them.
uint32_t GmLabelShow(uint32_t, uint32_t childCode, const GmLabelRequest* request) {
    std::string title;
    for (const char16_t* c = request->title; c && *c; ++c) title += (char)*c;
    CallLogAdd("GmLabelShow(" + std::to_string(childCode) + ", " + title + ")");
    return 0;
}
void GmLabelClear() { CallLogAdd("GmLabelClear"); }
void GmOverlayProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        char colour[16];
        snprintf(colour, sizeof(colour), "%08X", **(const uint32_t* const*)p1);
        CallLogAdd(std::string("GmOverlay(") + colour + ")");
    }
    FrameDefProc(hdr, p1, p2);
}

// Post-processing overrides, with their values.
namespace {
std::string Num(float v) {
    char text[32];
    snprintf(text, sizeof(text), "%g", (double)v);
    return text;
}
}  // namespace
void PostProcSetAmounts(float amount, float zoom) { CallLogAdd("PostAmounts(" + Num(amount) + "," + Num(zoom) + ")"); }
void PostProcSetTint(float tint, const uint8_t* color, float saturation) {
    char bgr[8];
    snprintf(bgr, sizeof(bgr), "%02X%02X%02X", color[0], color[1], color[2]);
    CallLogAdd("PostTint(" + Num(tint) + "," + bgr + "," + Num(saturation) + ")");
}
void PostProcSetDistortion(float amplitude, float frequency, float speed) {
    CallLogAdd("PostWarp(" + Num(amplitude) + "," + Num(frequency) + "," + Num(speed) + ")");
}
void PostProcFadeIn(float seconds) { CallLogAdd("PostFadeIn(" + Num(seconds) + ")"); }
void PostProcFadeOut(float seconds) { CallLogAdd("PostFadeOut(" + Num(seconds) + ")"); }

const PartyCliSearchParty* PartyCliSearchGet(uint32_t searchId) {
    const PartyCliSearchParty* entry = g_fakeGmView.search;
    return entry && entry->searchId == searchId ? entry : nullptr;
}

uint32_t CharCliPlayerGetAgentId(uint32_t) { return g_fakeGmView.playerAgent; }
uint32_t CharCliStatGet(uint32_t stat) {
    auto found = g_fakeGmView.stats.find(stat);
    return found == g_fakeGmView.stats.end() ? 0 : found->second;
}
// The chat log's speakers: no player is known by name; names come from the view's knob
// (empty unless a test sets one).
uint32_t CharCliFindPlayerByName(const char16_t*) { return 0; }
// Like the character client's, fatal past its table.
const CharCliPlayerGroup* CharCliPlayerGetLinkedRecord(uint32_t player) {
    ASSERT_TEXT(player < 0x10000, "index < m_count");
    return g_fakeGmView.group;
}
void GmApiRememberPlayer(uint32_t player, uint32_t category) {
    CallLogAdd("Remember(" + std::to_string(player) + "," + std::to_string(category) + ")");
}
uint32_t AvSelectGetTarget() { return g_fakeGmView.target; }
void CommCliSendText(const char16_t* text, uint32_t) {
    std::string line;
    for (const char16_t* c = text; *c; ++c) line += (char)*c;
    CallLogAdd("Send(" + line + ")");
}
// The view's hero record (g_fakeGmView.hero), else a hero of the key tests' table
// (g_fakeGmKeys.heroAgents: hero id -> its agent).
const CharCliHeroData* CharCliHeroGet(uint32_t hero) {
    const CharCliHeroData* data = g_fakeGmView.hero;
    if (data && data->hero == hero) return data;
    static CharCliHeroData s_hero;
    auto at = g_fakeGmKeys.heroAgents.find(hero);
    if (at == g_fakeGmKeys.heroAgents.end()) return nullptr;
    s_hero = {};
    s_hero.hero = hero;
    s_hero.agent = at->second;
    return &s_hero;
}
uint32_t ItemCliGetBagSlotValue(uint32_t bagSlot) { return bagSlot == 6 ? g_fakeGmView.auxiliaryItems : 0; }
void CharCliQuestGetInfo(uint32_t, CharCliQuestInfo* out) { *out = {g_fakeGmView.questName, nullptr, 0}; }
int32_t CharCliAttribGetPointsAvailable(uint32_t) { return g_fakeGmView.unspentPoints; }
uint32_t CharCliAttribGetPointsTotal(uint32_t) { return g_fakeGmView.totalPoints; }
void AvSelectSetAuto(uint32_t agent) { CallLogAdd("AutoTarget(" + std::to_string(agent) + ")"); }
void AvSetLabelFilterA(uint32_t mask) { g_fakeGmView.nameMask = mask; }
uint32_t AvSelectSetFilter(uint32_t set, uint32_t clear) {
    return g_fakeGmView.selectMask = set | (g_fakeGmView.selectMask & ~clear);
}

// The answers of the NPC dialogue: an agent's and a gadget's; every gadget has one name.
const char16_t* GadgetCliGetName(uint32_t) { return u"Chest"; }
void CharCliSendDialogChoice(uint32_t id) { CallLogAdd("DialogChoice(" + std::to_string(id) + ")"); }
void CharCliSendMessage53(uint32_t id) { CallLogAdd("GadgetChoice(" + std::to_string(id) + ")"); }

uint32_t AvItemGetItemId(uint32_t) { return 0; }
uint32_t AvCharGetLevel(uint32_t) { return g_fakeGmView.level; }
void AvCharGetProfessions(uint32_t, uint32_t* primary, uint32_t* secondary) {
    *primary = g_fakeGmView.primary;
    *secondary = g_fakeGmView.secondary;
}
const char16_t* CharCliPlayerGetName(uint32_t) {
    return g_fakeGmView.codedPlayerName ? g_fakeGmView.codedPlayerName : g_fakeGmView.playerName;
}
const char16_t* CharCliPlayerGetPlainName(uint32_t) { return g_fakeGmView.playerName; }
void AvSetDisplaySwitch(EAvDisplaySwitch which, bool on) {
    if (on) g_fakeGmView.displaySwitches |= 1u << which;
    else g_fakeGmView.displaySwitches &= ~(1u << which);
}

// The game view's skill description, until the view's own is linked beside these fakes (a
// definition of the view's wins over this one): the wording asked for, as a literal.
__attribute__((weak)) const char16_t* GmApiSkillConciseText(uint32_t skill, bool concise) {
    CallLogAdd("SkillText(" + std::to_string(skill) + (concise ? ", concise)" : ", full)"));
    constexpr uint32_t TEXT_LITERAL = 8;
    return TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, concise ? u"concise" : u"full", TEXT_PARAM_END);
}

/*
 * Answers the effect windows' queries from one global set of knobs and records what they ask for
 * in return. Lookups search the knob maps by agent or skill id and fall back to a fixed answer
 * when there is no entry, while enumerations step a cursor owned by the caller. Requests become
 * text lines in the `calls` list, and tips go both to the real frame code and to per-frame maps.
 * Pointers handed out lead into the knobs, so a test must not change those entries while a window
 * still uses them.
 */
#include "support/fakes/FakeGmEffectReads.h"

#include "Base/Rtl/Str.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"

FakeGmEffectKnobs g_fakeGmEffect;

// Assigning a fresh object restores each default and also empties the recorded calls and tips.
void FakeGmEffectReset() { g_fakeGmEffect = FakeGmEffectKnobs{}; }

namespace {

// Joins the arguments with commas and no spaces, so {3, 7} under "Announce" gives "Announce(3,7)"
// and an empty list gives "NoticeSound()". Tests compare this text exactly.
void Log(const char* name, std::initializer_list<uint32_t> args) {
    std::string line = std::string(name) + "(";
    bool first = true;
    for (uint32_t a : args) {
        line += (first ? "" : ",") + std::to_string(a);
        first = false;
    }
    g_fakeGmEffect.calls.push_back(line + ")");
}

void TipProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// The cursor is an index into the agent's list and starts at 0. With two rows it returns row 0,
// then row 1, then null, and stays at 2. An agent without a list gives null at once.
template <typename T>
const T* Next(const std::map<uint32_t, std::vector<T>>& lists, uint32_t agent, uint32_t* cursor) {
    auto it = lists.find(agent);
    if (it == lists.end() || *cursor >= it->second.size()) return nullptr;
    return &it->second[(*cursor)++];
}

}  // namespace

namespace IGmEffect {

// An unknown skill leaves `out` untouched, so callers must check the result before reading it.
bool ReadSkill(uint32_t skillId, SkillRow* out) {
    auto it = g_fakeGmEffect.skills.find(skillId);
    if (it == g_fakeGmEffect.skills.end()) return false;
    *out = it->second;
    return true;
}
const CharCliBuffTarget* ReadNextEffect(uint32_t agent, uint32_t* cursor) {
    return Next(g_fakeGmEffect.effects, agent, cursor);
}
const CharCliBuffSource* ReadNextUpkeep(uint32_t agent, uint32_t* cursor) {
    return Next(g_fakeGmEffect.upkeeps, agent, cursor);
}
uint32_t ReadCounter(uint32_t agent) {
    auto it = g_fakeGmEffect.counters.find(agent);
    return it == g_fakeGmEffect.counters.end() ? 0 : it->second;
}
void ReadMissionStatus(MissionStatus* out) { *out = g_fakeGmEffect.mission; }
int32_t ReadMorale(uint32_t agent) {
    auto it = g_fakeGmEffect.morale.find(agent);
    return it == g_fakeGmEffect.morale.end() ? 100 : it->second;
}
uint32_t ReadControlledAgent() { return g_fakeGmEffect.controlled; }
uint32_t ReadSelectedAgent() { return g_fakeGmEffect.selected; }
uint32_t ReadTargetAgent() { return g_fakeGmEffect.target; }
// A missing name reads as empty text rather than null.
const char16_t* ReadAgentName(uint32_t agent) {
    auto it = g_fakeGmEffect.names.find(agent);
    return it == g_fakeGmEffect.names.end() ? u"" : it->second.c_str();
}
bool ReadAgentIsCharacter(uint32_t agent) { return g_fakeGmEffect.characters.count(agent) != 0; }
bool ReadAgentHasView(uint32_t agent) { return g_fakeGmEffect.views.count(agent) != 0; }
bool ReadAnnounceKeyHeld() { return g_fakeGmEffect.announceHeld; }
bool ReadPrefFlag(uint32_t pref) { return g_fakeGmEffect.prefFlags.count(pref) != 0; }
uint32_t ReadTimeMs() { return g_fakeGmEffect.timeMs; }
bool ReadPlayerDeadInPlay() { return g_fakeGmEffect.deadInPlay; }
void NoteSkillSeen(uint32_t skillId) { Log("Seen", {skillId}); }

// The level is kept by frame, so a second tip on the same frame replaces the first one's level.
void SetSkillTip(uint32_t frameId, uint32_t skillId, uint32_t, uint32_t level) {
    g_fakeGmEffect.skillTips[frameId] = level;
    FrameSetTip(frameId, 0, TipProc, &skillId, sizeof(skillId));
}
// The text must be non-null and terminated, because it is copied into a string here.
void SetTextTip(uint32_t frameId, const char16_t* codedText) {
    g_fakeGmEffect.textTips[frameId] = codedText;
    FrameSetTip(frameId, 0, TipProc, codedText, StrBytes(codedText));
}
HFrameImageList MakeArtList(const uint32_t*, uint32_t) { return FrameImageListCreateEmpty(0, 0, 0, {56, 56}); }

HGrModel MakeSkillIconModel(uint32_t skillId) {
    if (!g_fakeGmEffect.skills.count(skillId)) return nullptr;
    // The product wraps at 32 bits and its top 24 bits become the colour under full alpha, so each
    // skill id gives a repeatable colour: id 1 gives 0xFF9E3779 and id 2 gives 0xFF3C6EF3.
    const uint32_t color = 0xFF000000 | (skillId * 2654435761u >> 8);
    HGrMaterial material = GrMaterialCreateColorSimple(&color);
    const MathRect unit = {0.0f, 0.0f, 1.0f, 1.0f};
    HGrModel model = GrModelCreateQuad(&unit, 0.0f, 0, material);
    // The material handle made here is closed once the quad has been built from it; the caller
    // receives just the model.
    HandleClose(HandleOf(material));
    return model;
}

// The class images are empty in tests: one grey quad stands for any of them.
HGrModel MakeImageModel(HFrameImageList list, uint32_t) {
    if (!list) return nullptr;
    const uint32_t color = 0xFF808080;
    HGrMaterial material = GrMaterialCreateColorSimple(&color);
    const MathRect unit = {0.0f, 0.0f, 1.0f, 1.0f};
    HGrModel model = GrModelCreateQuad(&unit, 0.0f, 0, material);
    HandleClose(HandleOf(material));
    return model;
}

// At the end of the list both outputs keep their old values and the cursor stays put.
bool ReadNextBlurb(uint32_t* cursor, const char16_t** text, uint32_t* flags) {
    if (*cursor >= g_fakeGmEffect.blurbs.size()) return false;
    const auto& entry = g_fakeGmEffect.blurbs[(*cursor)++];
    *text = entry.first.c_str();
    *flags = entry.second;
    return true;
}
void PlayNoticeSound() { Log("NoticeSound", {}); }

void Announce(uint32_t kind, uint32_t agent) { Log("Announce", {kind, agent}); }
void AnnounceEffect(uint32_t agent, uint32_t skillId) { Log("AnnounceEffect", {agent, skillId}); }
void AnnounceSkill(uint32_t agent, uint32_t skillId) { Log("AnnounceSkill", {agent, skillId}); }
void AnnounceUpkeep(uint32_t sourceAgent, uint32_t buffId) { Log("AnnounceUpkeep", {sourceAgent, buffId}); }
void DropUpkeep(uint32_t buffId) { Log("DropUpkeep", {buffId}); }
void SelectManual(uint32_t agent) { Log("Select", {agent}); }

}  // namespace IGmEffect

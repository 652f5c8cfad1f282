/*
 * Backs the map window's reads with knobs and stores what the window sends in lists beside them.
 * Sent focus changes and jumps are just recorded: they do not alter the focus marker or the
 * player's position that later reads return. The inset preference is the exception, since a write
 * is read back.
 */
#include "support/fakes/FakeGmMapWindowReads.h"

#include <new>

#include "Game/Ui/Game/Map/GmMapWindowInternal.h"

FakeGmMapWindowKnobs g_fakeGmMapWindow;

// Rebuilding in place restores the defaults and clears the sent lists too. References returned by
// FakeGmMapMarker do not survive it.
void FakeGmMapWindowReset() {
    g_fakeGmMapWindow.~FakeGmMapWindowKnobs();
    new (&g_fakeGmMapWindow) FakeGmMapWindowKnobs();
}

// Reusing an id wipes the old marker first, so fields not set here return to zero. The caller may
// fill in the rest through the reference.
CharCliMarker& FakeGmMapMarker(uint32_t id, float x, float y, uint32_t flags) {
    CharCliMarker& m = g_fakeGmMapWindow.markers[id];
    m = {};
    m.markerId = id;
    m.x = x;
    m.y = y;
    m.value2 = flags;
    return m;
}

namespace IGmMapWindow {

// The cursor holds the last id returned, not an index. With markers 3 and 8, a cursor of 0 yields
// 3, then 8, then false. A walk starting at 0 skips a marker with id 0, so tests should number
// markers from 1.
bool NextMarker(uint32_t* cursor, CharCliMarker* out) {
    auto at = g_fakeGmMapWindow.markers.upper_bound(*cursor);
    if (at == g_fakeGmMapWindow.markers.end()) return false;
    *cursor = at->first;
    *out = at->second;
    return true;
}
bool GetMarker(uint32_t id, CharCliMarker* out) {
    const auto at = g_fakeGmMapWindow.markers.find(id);
    if (at == g_fakeGmMapWindow.markers.end()) return false;
    *out = at->second;
    return true;
}
uint32_t FocusMarker() { return g_fakeGmMapWindow.focusMarker; }
uint32_t FocusAgent() { return g_fakeGmMapWindow.focusAgent; }
bool AgentValid(uint32_t agent) { return g_fakeGmMapWindow.positions.count(agent) != 0; }
void SendFocusMarker(uint32_t id) { g_fakeGmMapWindow.focusSent.push_back(id); }
MathVec2 PartyFlag() { return g_fakeGmMapWindow.partyFlag; }
// Both arrays need room for `max` entries. With three heroes and a `max` of 2, the first two are
// written and 2 is returned.
uint32_t HeroFlags(uint32_t max, uint32_t* agents, MathVec2* flags) {
    uint32_t n = 0;
    for (; n < max && n < g_fakeGmMapWindow.heroes.size(); ++n) {
        agents[n] = g_fakeGmMapWindow.heroes[n].first;
        flags[n] = g_fakeGmMapWindow.heroes[n].second;
    }
    return n;
}
bool FlagsShown() { return g_fakeGmMapWindow.flagsShown; }
// Agents are appended to what the array already holds; an unknown filter adds nothing.
void EnumAgents(uint32_t filter, Array<uint32_t>* out) {
    const auto at = g_fakeGmMapWindow.agents.find(filter);
    if (at == g_fakeGmMapWindow.agents.end()) return;
    for (uint32_t agent : at->second) out->Add(agent);
}
MathVec2 AgentPosition(uint32_t agent) { return g_fakeGmMapWindow.positions[agent]; }
uint32_t AgentColour(uint32_t agent) {
    const auto at = g_fakeGmMapWindow.colours.find(agent);
    return at == g_fakeGmMapWindow.colours.end() ? 0xFFFFFFFF : at->second;
}
const char16_t* AgentName(uint32_t agent) {
    const auto at = g_fakeGmMapWindow.names.find(agent);
    return at == g_fakeGmMapWindow.names.end() ? nullptr : at->second.c_str();
}
// The same five values are written whatever the first argument is.
void TeamTint(uint32_t, float out[5]) {
    const float identity[5] = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i) out[i] = identity[i];
}
bool Developer() { return g_fakeGmMapWindow.developer; }
void SendJump(const MathVec2& world) { g_fakeGmMapWindow.jumps.push_back(world); }
void CameraView(MathVec2* position, MathVec2* direction) {
    *position = g_fakeGmMapWindow.cameraPos;
    *direction = g_fakeGmMapWindow.cameraDir;
}
// Both outputs are written even when there is no quest, in which case the id is 0 and the result
// is false.
bool ActiveQuest(uint32_t* id, MathVec2* marker) {
    *id = g_fakeGmMapWindow.quest;
    *marker = g_fakeGmMapWindow.questMarker;
    return g_fakeGmMapWindow.quest != 0;
}
// The output is written just when the player is set.
bool PlayerWorld(MathVec2* out) {
    if (g_fakeGmMapWindow.playerSet) *out = g_fakeGmMapWindow.playerWorld;
    return g_fakeGmMapWindow.playerSet;
}
uint32_t HallMission() { return g_fakeGmMapWindow.hall; }
const uint8_t* OwnGuild() { return g_fakeGmMapWindow.guild; }
bool GameMaster() { return g_fakeGmMapWindow.gameMaster; }
uint32_t MissionKind() { return g_fakeGmMapWindow.missionKind; }
bool InsetPreferred() { return g_fakeGmMapWindow.insetPreferred; }
void SetInsetPreferred(bool open) { g_fakeGmMapWindow.insetPreferred = open; }
uint32_t MissionNameText() { return g_fakeGmMapWindow.missionName; }

}  // namespace IGmMapWindow

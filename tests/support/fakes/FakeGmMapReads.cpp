/*
 * Serves the world map's reads from one global knob object, which tests fill before opening a
 * window. Mission records are created on demand, so a read can add a zeroed record to the map. The
 * hard-mode argument of the completion and mission-bit reads selects between paired tables,
 * independently of the `hard` knob. Most pointers returned lead straight into the knobs, so later
 * changes by the test show through them.
 */
#include "support/fakes/FakeGmMapReads.h"

#include <new>

#include "Base/Rtl/Err.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"

FakeGmMapKnobs g_fakeGmMap;

// Destroying and rebuilding in place keeps the object's address while running each default
// initialiser again. References from FakeGmMapMission taken before the reset are dead afterwards.
void FakeGmMapReset() {
    g_fakeGmMap.~FakeGmMapKnobs();
    new (&g_fakeGmMap) FakeGmMapKnobs();
}

// Map nodes do not move, so the reference stays good while further missions are added.
ConstMissionClientData& FakeGmMapMission(uint32_t mission) {
    auto at = g_fakeGmMap.missions.find(mission);
    if (at == g_fakeGmMap.missions.end()) at = g_fakeGmMap.missions.emplace(mission, ConstMissionClientData{}).first;
    return at->second;
}

namespace IGmMap {

const ConstMissionClientData* ReadMission(uint32_t mission) {
    // Ids from MISSIONS upward stop here, so the "no mission" value must be filtered out by the
    // caller.
    ASSERT(mission < MISSIONS);
    return &FakeGmMapMission(mission);
}
uint32_t ReadChapterPort(uint32_t chapter) {
    ASSERT(chapter < CHAPTERS);
    return g_fakeGmMap.chapterPorts[chapter];
}
// The world is ignored. With an empty list the count is 0 and the pointer may be null.
const uint32_t* ReadWorldMissions(uint32_t, uint32_t* count) {
    *count = (uint32_t)g_fakeGmMap.worldMissions.size();
    return g_fakeGmMap.worldMissions.data();
}
uint32_t ReadMapType() { return g_fakeGmMap.mapType; }
uint32_t ReadCurrentWorld() { return g_fakeGmMap.world; }
uint32_t ReadCurrentMissionId() { return g_fakeGmMap.mission; }
uint32_t ReadCurrentMissionFlags() { return g_fakeGmMap.missionFlags; }
bool ReadObserver() { return g_fakeGmMap.observer; }
void ReadMapRect(MathRect* out) { *out = g_fakeGmMap.mapRect; }
uint32_t ReadActiveQuestMission() { return g_fakeGmMap.questMission; }
bool ReadPvpCharacter() { return g_fakeGmMap.pvp; }
const BitArray* ReadUnlockedMapBits() { return &g_fakeGmMap.unlocked; }
const uint32_t* ReadExploredSize() { return g_fakeGmMap.exploredSize; }
const BitArray* ReadExploredBits() { return g_fakeGmMap.exploredMissing ? nullptr : &g_fakeGmMap.explored; }
bool ReadHardMode() { return g_fakeGmMap.hard; }
// A mission without an entry in the chosen table reads as 0; the other table is not consulted.
uint32_t ReadCompletion(uint32_t mission, bool hard) {
    const auto& table = hard ? g_fakeGmMap.completionHard : g_fakeGmMap.completion;
    auto at = table.find(mission);
    return at == table.end() ? 0 : at->second;
}
const BitArray* ReadMissionBitsA(bool hard) { return hard ? &g_fakeGmMap.hardA : &g_fakeGmMap.normalA; }
const BitArray* ReadMissionBitsB(bool hard) { return hard ? &g_fakeGmMap.hardB : &g_fakeGmMap.normalB; }
const BitArray* ReadMissionBitsExtra() { return &g_fakeGmMap.extra; }
const BitArray* ReadMissionBitsOther() { return &g_fakeGmMap.other; }
// An entry in `mapTypes` wins even when it is 0. Otherwise the kind comes from the mission record,
// and that path brings ReadMission's range check with it.
uint32_t ReadMissionMapType(uint32_t mission) {
    auto at = g_fakeGmMap.mapTypes.find(mission);
    return at == g_fakeGmMap.mapTypes.end() ? ReadMission(mission)->kind : at->second;
}
uint32_t ReadFrontierValue() { return g_fakeGmMap.frontier; }
const GuildCliTerritory* ReadOutpostHolder(uint32_t mission) {
    const auto at = g_fakeGmMap.holders.find(mission);
    return at == g_fakeGmMap.holders.end() ? nullptr : &at->second;
}
void ReadPreferredDistrict(uint32_t mission, int32_t* territory, uint32_t* language) {
    const auto at = g_fakeGmMap.preferred.find(mission);
    *territory = at == g_fakeGmMap.preferred.end() ? 0 : at->second.first;
    *language = at == g_fakeGmMap.preferred.end() ? 1 : at->second.second;
}
// Zero columns give zero rows, which avoids dividing by zero. A partly filled last row is not
// counted: 10 cells with 4 columns give 2 rows. An empty trail returns null.
const uint16_t* ReadTrailGrid(uint32_t* columns, uint32_t* rows) {
    *columns = g_fakeGmMap.trailColumns;
    *rows = g_fakeGmMap.trailColumns ? (uint32_t)g_fakeGmMap.trail.size() / g_fakeGmMap.trailColumns : 0;
    return g_fakeGmMap.trail.empty() ? nullptr : g_fakeGmMap.trail.data();
}

void ReadWorldBounds(uint32_t, uint32_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = g_fakeGmMap.worldBounds[i];
}
float ReadMapZoom() { return g_fakeGmMap.zoom; }
void WriteMapZoom(float zoom) { g_fakeGmMap.zoom = zoom; }
// Without a focus the output is left as it was, so the result must be checked first.
bool ReadFocusWorld(MathVec2* out) {
    if (g_fakeGmMap.focusSet) *out = g_fakeGmMap.focus;
    return g_fakeGmMap.focusSet;
}
void ReadFrameRect(uint32_t, MathRect* out) { *out = g_fakeGmMap.frameRect; }

}  // namespace IGmMap

/*
 * Answers what the compass asks about heroes, agents, markers, quests and map images from
 * g_fakeCompassReads, and records in the same struct what the compass sends, plays or loads.
 * Requests do not feed back into the answers: a flag sent for a hero lands in flagsSent while
 * ReadHeroFlag keeps its old position. Hero rows count from 1 and follow the order of the heroes
 * vector. Resetting the knobs clears the records too.
 */
#include "FakeCompassReads.h"

#include <algorithm>

#include "Game/AgentView/AgentView.h"
#include "Game/Ui/Game/Compass/CompassInt.h"

FakeCompassReadKnobs g_fakeCompassReads;

void FakeCompassReadsReset() { g_fakeCompassReads = FakeCompassReadKnobs{}; }

namespace ICompass {

uint32_t ReadMapKind() { return g_fakeCompassReads.mapKind; }
bool ReadIsObserver() { return g_fakeCompassReads.observer; }
bool ReadCompassLocked() { return g_fakeCompassReads.locked; }

uint32_t ReadHeroAgent(uint32_t row) {
    const auto& heroes = g_fakeCompassReads.heroes;
    // Row 0 and rows past the end answer 0; row 1 is heroes[0].
    return row && row <= heroes.size() ? heroes[row - 1].agent : 0;
}

bool ReadHeroFlag(uint32_t row, Vec2* out) {
    const auto& heroes = g_fakeCompassReads.heroes;
    if (!row || row > heroes.size()) return false;
    *out = Vec2{heroes[row - 1].flagX, heroes[row - 1].flagY};
    return true;
}

uint32_t ReadHeroRowOfAgent(uint32_t agent) {
    const auto& heroes = g_fakeCompassReads.heroes;
    // The first match wins, and its index is raised by one to give a row, leaving 0 free to mean
    // that the agent is not a hero.
    for (size_t i = 0; i < heroes.size(); ++i)
        if (heroes[i].agent == agent) return (uint32_t)i + 1;
    return 0;
}

uint32_t ReadHeroCount() { return (uint32_t)g_fakeCompassReads.heroes.size(); }
bool ReadLeadsFollowers() { return g_fakeCompassReads.leadsFollowers; }
bool ReadIsPartyLeader() { return g_fakeCompassReads.leader; }
// All heroes share one name. A row that is out of range, or whose agent is 0, gives null.
const char16_t* ReadHeroName(uint32_t row) { return ReadHeroAgent(row) ? g_fakeCompassReads.heroName : nullptr; }
Vec2 ReadPartyFlag() { return Vec2{g_fakeCompassReads.partyFlagX, g_fakeCompassReads.partyFlagY}; }

bool ReadFocusPosition(Vec2* out) {
    // Fails when no agent has the focus, and also when the focus agent has no entry in agents.
    return g_fakeCompassReads.focusAgent && ReadAgentPosition(g_fakeCompassReads.focusAgent, out);
}

bool ReadAgentPosition(uint32_t agent, Vec2* out) {
    auto it = g_fakeCompassReads.agents.find(agent);
    if (it == g_fakeCompassReads.agents.end()) return false;
    *out = Vec2{it->second.first, it->second.second};
    return true;
}

uint32_t ReadTimeMs() { return g_fakeCompassReads.timeMs; }

bool ReadScreenRayHit(float, float, AvPosition* out) {
    // The screen point is ignored: when rayHits is set, every ray lands on the same spot.
    if (!g_fakeCompassReads.rayHits) return false;
    *out = AvPosition{g_fakeCompassReads.rayX, g_fakeCompassReads.rayY, 0, 0};
    return true;
}

void SendFlagAll(const AvPosition& position) {
    // The party's flag has no agent, so 0 is recorded in its place.
    g_fakeCompassReads.flagsSent.push_back({27, 0, position.x, position.y});
}

void SendFlagHero(uint32_t heroAgent, const AvPosition& position) {
    g_fakeCompassReads.flagsSent.push_back({26, heroAgent, position.x, position.y});
}

// Packs each point as it goes on the wire, y in the high half and x in the low half. The mask
// keeps a negative x from spilling into y: x = -2, y = 3 gives 0x0003FFFE. points must hold count
// pairs, x first.
void SendDrawing(uint32_t stroke, uint32_t count, const int32_t* points) {
    FakeCompassDrawingSent sent{stroke, {}};
    for (uint32_t i = 0; i < count; ++i)
        sent.knots.push_back(((uint32_t)points[2 * i + 1] << 16) | ((uint32_t)points[2 * i] & 0xFFFF));
    g_fakeCompassReads.drawingsSent.push_back(sent);
}

void ShowWorldFlag(uint32_t command, const AvPosition&) { g_fakeCompassReads.worldFlagsShown.push_back(command); }
void ClearWorldFlag(uint32_t command) { g_fakeCompassReads.worldFlagsCleared.push_back(command); }

uintptr_t PlayPingSound(uint32_t) {
    if (!g_fakeCompassReads.frameVisible) return 0;
    // The running count doubles as the sound's handle, so each ping gets a new value that is not
    // 0.
    return ++g_fakeCompassReads.pingSounds;
}
void StopSound(uintptr_t sound) {
    // Handle 0 is what PlayPingSound gives when nothing played, so it does not count as a stop.
    if (sound) ++g_fakeCompassReads.soundsStopped;
}
void PlayFlagSound() { ++g_fakeCompassReads.flagSounds; }
void PlayGoalSound() { ++g_fakeCompassReads.goalSounds; }

// Walks the markers in rising id order, the cursor holding the last id returned. With ids 3 and 7,
// a cursor of 0 yields 3, then 7, then false. Since the search is for ids above the cursor, a walk
// started at 0 does not visit a marker with id 0.
bool ReadMarkerNext(uint32_t* cursor, MarkerInfo* out) {
    auto it = g_fakeCompassReads.markers.upper_bound(*cursor);
    if (it == g_fakeCompassReads.markers.end()) return false;
    *cursor = it->first;
    const FakeCompassMarker& m = it->second;
    *out = MarkerInfo{it->first, m.x, m.y, m.colour, m.flags, m.iconFile};
    return true;
}

bool ReadMarker(uint32_t id, MarkerInfo* out) {
    auto it = g_fakeCompassReads.markers.find(id);
    if (it == g_fakeCompassReads.markers.end()) return false;
    const FakeCompassMarker& m = it->second;
    *out = MarkerInfo{id, m.x, m.y, m.colour, m.flags, m.iconFile};
    return true;
}

MarkerMap ReadMarkerMap() {
    const FakeCompassReadKnobs& k = g_fakeCompassReads;
    return MarkerMap{k.needsNoExploration, k.mapX0, k.mapY0, k.mapX1, k.mapY1, k.placeX0, k.placeY0, k.placeX1, k.placeY1};
}

void ReadExploredSize(uint32_t* width, uint32_t* height) {
    *width = g_fakeCompassReads.exploredWidth;
    *height = g_fakeCompassReads.exploredHeight;
}

// Looks the mask up as a whole: lists stored under 1 and 2 are not joined for mask 3. An unknown
// mask empties out, so nothing is left over from an earlier call.
void ReadAgentsByFilter(uint32_t mask, std::vector<uint32_t>* out) {
    auto it = g_fakeCompassReads.agentsByFilter.find(mask);
    if (it == g_fakeCompassReads.agentsByFilter.end())
        out->clear();
    else
        *out = it->second;
}

uint32_t ReadAgentColour(uint32_t agent) {
    auto it = g_fakeCompassReads.agentColours.find(agent);
    return it == g_fakeCompassReads.agentColours.end() ? 0xFFFFFFFF : it->second;
}

uint32_t ReadSelectTarget() { return g_fakeCompassReads.selectTarget; }

bool ReadActiveQuest(uint32_t* quest, float* x, float* y) {
    // Quest 0 means none, and the outputs are then left unwritten.
    if (!g_fakeCompassReads.activeQuest) return false;
    *quest = g_fakeCompassReads.activeQuest;
    *x = g_fakeCompassReads.questX;
    *y = g_fakeCompassReads.questY;
    return true;
}
uint32_t ReadFocusAgent() { return g_fakeCompassReads.focusAgent; }

TerrainSource ReadTerrainSource() {
    const FakeCompassReadKnobs& k = g_fakeCompassReads;
    return TerrainSource{k.terrainX0, k.terrainY0, k.terrainX1, k.terrainY1, k.region,
                         k.missionX0, k.missionY0, k.missionX1, k.missionY1, k.terrainFile};
}

bool ReadImageBlocks(uint32_t fileId, std::vector<uint8_t>* blocks, uint32_t* width, uint32_t* height) {
    // Recorded before the lookup, so loads of missing images are counted as well. The outputs are
    // then cleared, which leaves a failed read with no blocks and a size of 0 by 0.
    g_fakeCompassReads.imageLoads.push_back(fileId);
    blocks->clear();
    *width = *height = 0;
    auto it = g_fakeCompassReads.images.find(fileId);
    if (it == g_fakeCompassReads.images.end()) return false;
    *blocks = it->second.blocks;
    *width = it->second.width;
    *height = it->second.height;
    return true;
}

void ReadTeamTint(uint32_t colour, float out[5]) {
    g_fakeCompassReads.tintsAsked.push_back(colour);
    const float identity[5] = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    std::copy(identity, identity + 5, out);
}

// Records the request first, as ReadImageBlocks does, but a missing chunk leaves the outputs
// untouched, so they mean something only when this returns true.
bool ReadChunkImage(uint32_t, int32_t chunkX, int32_t chunkY, std::vector<uint8_t>* blocks, uint32_t* width,
                    uint32_t* height) {
    g_fakeCompassReads.chunkLoads.push_back({chunkX, chunkY});
    auto it = g_fakeCompassReads.chunks.find({chunkX, chunkY});
    if (it == g_fakeCompassReads.chunks.end()) return false;
    *blocks = it->second.blocks;
    *width = it->second.width;
    *height = it->second.height;
    return true;
}

bool ReadExploredBit(uint32_t index) {
    // Cells are stored row by row, so with a width of 10 the cell x = 3, y = 2 is index 23. An
    // index past the end reads as unexplored.
    return index < g_fakeCompassReads.explored.size() && g_fakeCompassReads.explored[index];
}

}  // namespace ICompass

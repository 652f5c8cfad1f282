// What the compass reads of the client modules below it, and the requests it sends through
// them. Positions from the clients are already checked by them; the compass only maps them.
#include "Game/Ui/Game/Compass/CompassInt.h"

#include <cmath>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Sound/SndPlay.h"
#include "Base/Rtl/BitArray.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstMission.h"
#include "Game/AgentView/AvManager.h"
#include "Base/Rtl/Array.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"

namespace {

constexpr uint32_t PREF_FLAG_COMPASS_LOCK = 92;
constexpr uint32_t MISSION_FLAG_OWN_IMAGE = 0x40000;  // a game map drawn from its own terrain image
constexpr uint32_t FILE_PING_SOUND = 63533, FILE_FLAG_SOUND = 50466, FILE_GOAL_SOUND = 122702;
// As the interface's own sounds play: high priority, no handle, the interface's volume.
constexpr uint32_t FLAG_SOUND_FLAGS = SND_FLAG_HIGH_PRIORITY | SND_FLAG_NO_HANDLE | 2;

const CharCliHeroActive* CompassHeroRow(uint32_t row) {
    if (!row) return nullptr;
    uint32_t cursor = 0;
    const CharCliHeroActive* hero = nullptr;
    for (uint32_t i = 0; i < row; ++i) {
        hero = CharCliHeroEnum(&cursor);
        if (!hero) return nullptr;
    }
    return hero;
}

}  // namespace

namespace {

// An archive image as DXT1 blocks (converted when stored otherwise) and its size. A world map
// chunk is copied only when whole (512 x 512); any other size is reported by its dims for the
// caller to log and fill.
bool ReadArchiveBlocks(uint32_t fileId, bool chunk, std::vector<uint8_t>* blocks, uint32_t* width, uint32_t* height) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    uint8_t** bits = nullptr;
    uint32_t format = GR_FORMATS, levels = 0;
    Coord2u dims = {0, 0};
    if (!GrImageReadFile(path, &bits, nullptr, &format, &dims, &levels)) return false;
    *width = dims.x;
    *height = dims.y;
    if (chunk ? dims.x == 512 && dims.y == 512 : dims.x && dims.y) {
        uint8_t** dxt = bits;
        if (format != GR_FORMAT_DXT1) {
            if (chunk) LogMsgA(LOG_PERF, "Converting world minimap texture to DXT1.\n");  // costs time, not a fault
            dxt = GrImageAlloc(GR_FORMAT_DXT1, dims, 1, nullptr);
            GrImageBlt(dxt, nullptr, GR_FORMAT_DXT1, bits, nullptr, format, dims, 1, 0);
        }
        blocks->assign(dxt[0], dxt[0] + (size_t)((dims.x + 3) / 4) * ((dims.y + 3) / 4) * 8);
        if (dxt != bits) GrImageFree(dxt);
    }
    GrImageFree(bits);
    return true;
}

}  // namespace

namespace ICompass {

uint32_t ReadMapKind() { return MissionCliGetMap(); }
bool ReadIsObserver() { return MissionCliIsObserver(); }
bool ReadCompassLocked() { return PrGetFlag(PREF_FLAG_COMPASS_LOCK) != 0; }

uint32_t ReadHeroAgent(uint32_t row) {
    const CharCliHeroActive* hero = CompassHeroRow(row);
    return hero ? hero->agent : 0;
}

bool ReadHeroFlag(uint32_t row, Vec2* out) {
    const CharCliHeroActive* hero = CompassHeroRow(row);
    if (!hero) return false;
    *out = Vec2{hero->moveX, hero->moveY};
    return true;
}

uint32_t ReadHeroRowOfAgent(uint32_t agent) {
    uint32_t cursor = 0;
    for (uint32_t row = 1;; ++row) {
        const CharCliHeroActive* hero = CharCliHeroEnum(&cursor);
        if (!hero) return 0;
        if (hero->agent == agent) return row;
    }
}

uint32_t ReadHeroCount() { return CharCliHeroCount(); }

bool ReadLeadsFollowers() {
    if (!PartyCliIsLeader()) return false;
    uint32_t party = PartyCliGetOwnPartyId();
    return PartyCliGetHenchmanCount(party) + PartyCliGetHeroCount(party) > 0;
}

bool ReadIsPartyLeader() { return PartyCliIsLeader(); }

const char16_t* ReadHeroName(uint32_t row) {
    const uint32_t agent = ReadHeroAgent(row);
    return agent ? CharCliAgentGetName(agent) : nullptr;
}

Vec2 ReadPartyFlag() {
    AgentPoint origin{};
    CharCliGetMapOrigin(&origin);
    return Vec2{origin.x, origin.y};
}

void ReadAgentsByFilter(uint32_t mask, std::vector<uint32_t>* out) {
    Array<uint32_t> ids;
    AvManagerEnumAgents(mask, &ids);
    out->assign(ids.Ptr(), ids.Ptr() + ids.Count());
}

uint32_t ReadAgentColour(uint32_t agent) {
    uint32_t colour = 0xFFFFFFFF;
    AvCharGetNameColor(agent, &colour);
    return colour;
}

uint32_t ReadSelectTarget() { return AvSelectGetTarget(); }

bool ReadActiveQuest(uint32_t* quest, float* x, float* y) {
    AgentPoint marker{};
    uint32_t mission = 0;
    if (!CharCliQuestGetActive(quest, &marker, &mission)) return false;
    *x = marker.x;
    *y = marker.y;
    return true;
}
// A player's agent views name no focus agent (only an observer's follow one): the compass
// then centres on, and draws the arrow of, the character under the player's control.
uint32_t ReadFocusAgent() {
    if (const uint32_t agent = AvGetFocusAgent()) return agent;
    return AvGetFocusMarker() ? 0 : CharCliAgentGetControlled();
}

bool ReadFocusPosition(Vec2* out) {
    const uint32_t agent = ReadFocusAgent();
    return agent && ReadAgentPosition(agent, out);
}

bool ReadAgentPosition(uint32_t agent, Vec2* out) {
    if (!AvValidate(agent)) return false;
    float position[3] = {};
    AvGetPosition(agent, position);
    *out = Vec2{position[0], position[1]};
    return true;
}

uint32_t ReadTimeMs() { return TimeGetMs(); }

bool ReadScreenRayHit(float x, float y, AvPosition* out) {
    MathVec3 nearPoint, farPoint;
    GrTransformUnproject(&nearPoint, x, y, false);
    GrTransformUnproject(&farPoint, x, y, true);
    MathVec3 dir = {farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z};
    float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (!(length > 0)) return false;  // no camera set yet
    dir = MathVec3{dir.x / length, dir.y / length, dir.z / length};
    MathVec3 hit{};
    uint32_t plane = 0;
    if (!MapIntersectRay(nearPoint, dir, &hit, &plane)) return false;
    *out = AvPosition{hit.x, hit.y, plane, 0};
    return true;
}

void SendFlagAll(const AvPosition& position) {
    CharCliSendMessage1b(AgentPoint{position.x, position.y, position.plane, 0});
}

void SendFlagHero(uint32_t heroAgent, const AvPosition& position) {
    CharCliSendMessage1a(heroAgent, AgentPoint{position.x, position.y, position.plane, 0});
}

void SendDrawing(uint32_t stroke, uint32_t count, const int32_t* points) { CharCliSendMessage2b(stroke, count, points); }

void ShowWorldFlag(uint32_t command, const AvPosition& position) { AvFlagSet(command, &position); }
void ClearWorldFlag(uint32_t command) { AvFlagClear(command); }

uintptr_t PlayPingSound(uint32_t frameId) {
    if (!FrameIsVisible(frameId)) return 0;
    char16_t path[3];
    MakeArchiveFilePath(FILE_PING_SOUND, path);
    return (uintptr_t)SndPlay(path, 0);
}

void StopSound(uintptr_t sound) {
    if (sound) HandleClose(HandleOf((HSound)sound));
}

void PlayFlagSound() {
    char16_t path[3];
    MakeArchiveFilePath(FILE_FLAG_SOUND, path);
    SndPlay(path, FLAG_SOUND_FLAGS);
}

void PlayGoalSound() {
    char16_t path[3];
    MakeArchiveFilePath(FILE_GOAL_SOUND, path);
    SndPlay(path, FLAG_SOUND_FLAGS);
}

namespace {

bool CompassMarkerFrom(uint32_t ok, const CharCliMarker& m, MarkerInfo* out) {
    if (!ok) return false;
    // Words 5 to 7 of the record: the team tint, the flags and the icon file.
    *out = MarkerInfo{m.markerId, m.x, m.y, m.value1, m.value2, m.value3};
    return true;
}

}  // namespace

bool ReadMarkerNext(uint32_t* cursor, MarkerInfo* out) {
    CharCliMarker m{};
    return CompassMarkerFrom(CharCliMarkerEnum(cursor, &m), m, out);
}

bool ReadMarker(uint32_t id, MarkerInfo* out) {
    CharCliMarker m{};
    return CompassMarkerFrom(CharCliMarkerGet(id, &m), m, out);
}

// The mission row's own rectangle and terrain-image flag are not read here yet: every map is
// placed by its own rectangle, as an observer's is.
MarkerMap ReadMarkerMap() {
    MathRect rect{};
    MapGetRect(&rect);
    MarkerMap map{};
    map.mapX0 = rect.x0;
    map.mapY0 = rect.y0;
    map.mapX1 = rect.x1;
    map.mapY1 = rect.y1;
    const uint32_t mission = MissionCliGetMissionId();
    const ConstMissionClientData* row = mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
    const bool outpost = MissionCliGetMap() == MISSION_MAP_OUTPOST;
    // A game map drawn from its own terrain image is a world of its own: markers are placed on
    // the map itself and need no exploration, as for an observer.
    const bool ownImage = row && row->file && (row->flags & MISSION_FLAG_OWN_IMAGE) &&
                          MissionCliGetMap() == MISSION_MAP_GAME;
    map.needsNoExploration = MissionCliIsObserver() || ownImage;
    if (map.needsNoExploration || !row) {
        map.x1 = std::floor((rect.x1 - rect.x0) / 96.0f);
        map.y1 = std::floor((rect.y1 - rect.y0) / 96.0f);
        return map;
    }
    const uint32_t* r = outpost ? row->rectA : row->rectB;
    map.x0 = (float)r[0];
    map.y0 = (float)r[1];
    map.x1 = (float)r[2];
    map.y1 = (float)r[3];
    return map;
}

void ReadExploredSize(uint32_t* width, uint32_t* height) {
    const uint32_t* size = CharCliGetExploredSize();
    *width = size ? size[0] : 0;
    *height = size ? size[1] : 0;
}

TerrainSource ReadTerrainSource() {
    MathRect rect{};
    MapGetRect(&rect);
    TerrainSource source{rect.x0, rect.y0, rect.x1, rect.y1, 0, 0, 0, 0, 0, 0};
    const uint32_t mission = MissionCliGetMissionId();
    if (mission >= MISSIONS) return source;
    // The map lies in its region's world map at the mission row's rectangle: the outpost's
    // own in an outpost, the game map's elsewhere.
    const ConstMissionClientData* row = ConstMissionGetClientData(mission);
    const uint32_t* r = MissionCliGetMap() == MISSION_MAP_OUTPOST ? row->rectA : row->rectB;
    source.region = row->region;
    source.x0 = (int32_t)r[0];
    source.y0 = (int32_t)r[1];
    source.x1 = (int32_t)r[2];
    source.y1 = (int32_t)r[3];
    source.file = row->file;
    return source;
}

bool ReadImageBlocks(uint32_t fileId, std::vector<uint8_t>* blocks, uint32_t* width, uint32_t* height) {
    blocks->clear();
    *width = *height = 0;
    return fileId && ReadArchiveBlocks(fileId, false, blocks, width, height);
}

void ReadTeamTint(uint32_t colour, float out[5]) {
    const ConstColorTransform* tint = ConstColorGetTeamTint(colour);
    for (int i = 0; i < 5; ++i) out[i] = tint->c[i];
}

bool ReadChunkImage(uint32_t region, int32_t chunkX, int32_t chunkY, std::vector<uint8_t>* blocks, uint32_t* width,
                    uint32_t* height) {
    blocks->clear();
    *width = *height = 0;
    // Chunks past the region's grid (a map rectangle reaching over the world's edge) and
    // worlds without map files have no image: the window keeps the fill pattern there.
    if (region >= WORLD_MAP_WORLDS || chunkX < 0 || chunkY < 0) return false;
    const ConstWorldData* world = ConstWorldGet(region);
    if ((uint32_t)chunkX >= world->chunkCX || (uint32_t)chunkY >= world->chunkCY) return false;
    const uint32_t* fileId = ConstWorldMapGetChunkFile(region, {(uint32_t)chunkX, (uint32_t)chunkY});
    if (!fileId) return false;
    return ReadArchiveBlocks(*fileId, true, blocks, width, height);
}

bool ReadExploredBit(uint32_t index) {
    const BitArray* bits = CharCliGetExploredBits();
    return bits && bits->Test(index);
}

}  // namespace ICompass

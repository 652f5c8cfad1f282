/*
 * Answers the map's questions from mission records and the client's current state, both read
 * through IGmMap at each call. Travel flags and ports share one unlock test, and mission
 * rectangles and markers share one choice between rectangles A and B. The explored test and the
 * fog grid read the same data but differ when the grid has no width: the first then counts
 * everything as explored, the second hands back an empty grid. Only the fog grid's last logged
 * state outlives a call.
 */
#include "Game/Ui/Game/Map/GmMapHelpers.h"

#include <cmath>
#include <limits>

#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Map/GmMapFog.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"

namespace {

constexpr uint32_t GM_MAP_KIND_QUEST_ONLY = 2;   // shown only, never a travel target
constexpr uint32_t GM_MAP_KIND_NEVER = 14;       // never on the map
constexpr uint32_t GM_MAP_KIND_UNLOCK_A = 17;    // shown as unlocked, no travel
constexpr uint32_t GM_MAP_KIND_UNLOCK_B = 18;
constexpr uint32_t GM_MAP_FRONTIER_WORLD = 2;
constexpr uint32_t GM_MAP_FACTION_NONE = 4;
constexpr uint32_t GM_MAP_PVP_NO_PORT_WORLD = 3;
constexpr uint32_t GM_MAP_LATE_PORT = 857;
constexpr uint32_t GM_MAP_LATE_PORT_WORDS = 26;  // the late port needs more unlocked words
constexpr uint32_t GM_MAP_PORT_RESERVE = 5;
constexpr float GM_MAP_MARKER_LIFT = 35.0f;

bool AllZero(const uint32_t* r) { return !r[0] && !r[1] && !r[2] && !r[3]; }

bool Unlocked(uint32_t mission) {
    const BitArray* bits = IGmMap::ReadUnlockedMapBits();
    return bits && bits->Test(mission);
}

void Infinity(MathVec2* out) {
    out->x = std::numeric_limits<float>::infinity();
    out->y = std::numeric_limits<float>::infinity();
}

// When both rectangles are all zero the result is all zero too, so callers have to handle an empty
// one.
const uint32_t* ChooseRect(const ConstMissionClientData* data) {
    if (IGmMap::ReadMapType() == MISSION_MAP_OUTPOST) return AllZero(data->rectA) ? data->rectB : data->rectA;
    return AllZero(data->rectB) ? data->rectA : data->rectB;
}

}  // namespace

void GmMapGetMissionRect(GmMapRect* out, uint32_t mission) {
    const uint32_t* r = ChooseRect(IGmMap::ReadMission(mission));
    *out = {r[0], r[1], r[2], r[3]};
}

void GmMapWorldToMap(MathVec2* out, const GmMapRect& r, const MathVec2& world) {
    if (!(r.x0 < r.x1 && r.y0 < r.y1)) {
        *out = {(float)r.x0, (float)r.y0};
        return;
    }
    MathRect map;
    IGmMap::ReadMapRect(&map);
    out->x = (world.x - map.x0) / GM_MAP_WORLD_UNITS_PER_PIXEL + (float)r.x0;
    // World y runs upward and map y downward, so the distance is taken from the map's top edge,
    // y1. With y1 = 4800, world y = 0 and r.y0 = 50 the result is 4800 / 96 + 50 = 100.
    out->y = (map.y1 - world.y) / GM_MAP_WORLD_UNITS_PER_PIXEL + (float)r.y0;
}

void GmMapGetMissionMarkerPos(MathVec2* out, const GmMapRect& current, uint32_t mission) {
    // Set first, so that each early return below means no marker.
    Infinity(out);
    if (mission >= MISSIONS || !(current.x0 < current.x1 && current.y0 < current.y1)) return;
    const ConstMissionClientData* data = IGmMap::ReadMission(mission);
    if (data->region != IGmMap::ReadCurrentWorld()) return;
    // One non-zero coordinate is enough here. The lift moves the marker up, as y grows downward: a
    // mapY of 400 gives 365. The rectangle's middle, used further down, gets no lift.
    if (data->mapX || data->mapY) {
        *out = {(float)data->mapX, (float)data->mapY - GM_MAP_MARKER_LIFT};
        return;
    }
    const uint32_t* r = ChooseRect(data);
    if (AllZero(r)) return;
    *out = {(float)((r[0] + r[2]) >> 1), (float)((r[1] + r[3]) >> 1)};
}

uint32_t GmMapGetActiveQuestMission() { return IGmMap::ReadActiveQuestMission(); }

uint32_t GmMapGetTravelFlags(uint32_t mission) {
    const ConstMissionClientData* data = IGmMap::ReadMission(mission);
    // From here on the successor stands in for the mission, in the unlock test and the quest
    // comparison too. Only one step is taken, even if the successor has the flag itself.
    if (data->flags & GM_MAP_MISSION_SUCCESSOR) {
        ASSERT_TEXT(data->relatedMission != MISSIONS, "MISSIONS != testMissionData.successor");
        mission = data->relatedMission;
        data = IGmMap::ReadMission(mission);
    }
    uint32_t possible;
    switch (data->kind) {
        case GM_MAP_KIND_QUEST_ONLY: possible = GM_MAP_SHOWN; break;
        case GM_MAP_KIND_NEVER: possible = 0; break;
        case GM_MAP_KIND_UNLOCK_A:
        case GM_MAP_KIND_UNLOCK_B: possible = GM_MAP_UNLOCKED; break;
        default: possible = GM_MAP_TRAVEL | GM_MAP_UNLOCKED | GM_MAP_SHOWN; break;
    }
    const uint32_t quest = GmMapGetActiveQuestMission();
    // Places reached through the ports need no unlock bit of their own.
    const bool locked = !(data->flags & GM_MAP_MISSION_PORTS) && !Unlocked(mission);
    // Only kinds that can show as unlocked need a position; the quest-only kind passes without
    // one.
    const bool unplaced = (possible & GM_MAP_UNLOCKED) && !data->mapX && !data->mapY;
    const bool hidden = (data->flags & GM_MAP_MISSION_HIDDEN) || locked || unplaced;
    uint32_t flags = 0;
    if (!hidden) flags |= possible & (GM_MAP_TRAVEL | GM_MAP_UNLOCKED);
    // The active quest's mission is shown even when hidden. A locked place of the default kind
    // thus gives 4 as the quest's mission and 0 otherwise, while an unlocked, placed one that is
    // not hidden gives 7.
    if ((possible & GM_MAP_SHOWN) && (mission == quest || !hidden)) flags |= GM_MAP_SHOWN;
    return flags;
}

void GmMapGetPortList(uint32_t sourceWorld, Array<uint32_t>* portList) {
    ASSERT(sourceWorld < WORLDS);
    ASSERT(portList);
    portList->SetCount(0);
    if (IGmMap::ReadObserver()) return;
    portList->Reserve(GM_MAP_PORT_RESERVE);
    const uint32_t firstPort = IGmMap::ReadChapterPort(0);
    if (!IGmMap::ReadPvpCharacter()) {
        // Stops at 1 because chapter 0's port is handled apart: it comes after the others, and
        // only when at least one of them was unlocked.
        for (uint32_t chapter = CHAPTERS - 1; chapter >= 1; --chapter) {
            const uint32_t port = IGmMap::ReadChapterPort(chapter);
            if (port != MISSIONS && Unlocked(port)) portList->Add(port);
        }
        if (portList->Count() && firstPort != MISSIONS) portList->Add(firstPort);
    } else if (sourceWorld != GM_MAP_PVP_NO_PORT_WORLD && firstPort != MISSIONS) {
        portList->Add(firstPort);
    }
    const uint32_t lateWorld = IGmMap::ReadMission(GM_MAP_LATE_PORT)->region;
    // The late port joins only when a port already listed lies in its world.
    bool sameWorld = false;
    for (uint32_t i = portList->Count(); i-- > 0 && !sameWorld;)
        sameWorld = IGmMap::ReadMission((*portList)[i])->region == lateWorld;
    // The size is tested before the bit. In 32-bit words, mission 857 sits in word 26, so at least
    // 27 words are needed.
    const BitArray* bits = IGmMap::ReadUnlockedMapBits();
    if (sameWorld && bits && bits->Count() > GM_MAP_LATE_PORT_WORDS && bits->Test(GM_MAP_LATE_PORT))
        portList->Add(GM_MAP_LATE_PORT);
}

uint32_t GmMapGetMissionFaction(uint32_t mission) {
    const ConstMissionClientData* data = IGmMap::ReadMission(mission);
    if (data->region != GM_MAP_FRONTIER_WORLD) return GM_MAP_FACTION_NONE;
    // A value11 other than 4 settles the holder. Otherwise value10 is a threshold, with 0 meaning
    // no holder: at 50, a frontier value of 49 gives 1 and 50 gives 0.
    if (data->value11 != GM_MAP_FACTION_NONE) return data->value11;
    if (!data->value10) return GM_MAP_FACTION_NONE;
    return IGmMap::ReadFrontierValue() < data->value10 ? 1 : 0;
}

uint32_t GmMapFactionColor(uint32_t faction) {
    switch (faction) {
        case 0: return 1;
        case 1: return 2;
        default: return 5;
    }
}

bool GmMapUsesMissionImage() {
    if (IGmMap::ReadObserver()) return true;
    const uint32_t mission = IGmMap::ReadCurrentMissionId();
    if (mission >= MISSIONS) return false;
    return IGmMap::ReadMission(mission)->file && (IGmMap::ReadCurrentMissionFlags() & GM_MAP_MISSION_OWN_IMAGE) &&
           IGmMap::ReadMapType() != MISSION_MAP_OUTPOST;
}

bool GmMapShowsTrail(uint32_t mapType, uint32_t missionFlags) {
    return mapType != MISSION_MAP_OUTPOST && !(missionFlags & GM_MAP_MISSION_OWN_IMAGE);
}

bool GmMapIsExplored(const MathVec2& point) {
    const uint32_t* size = IGmMap::ReadExploredSize();
    if (!size || !size[0]) return true;
    // Server markers and party flags may lie anywhere, off the explored grid too: there the
    // land counts as unexplored.
    if (!(point.x >= 0.0f && point.y >= 0.0f)) return false;
    // Cells are compared as floats before any conversion, since a far-off point might not fit an
    // unsigned integer.
    const float bx = std::floor(point.x / (float)GM_MAP_CELL_PIXELS);
    const float by = std::floor(point.y / (float)GM_MAP_CELL_PIXELS);
    if (!(bx < (float)size[0] && by < (float)size[1])) return false;
    // Bits run row by row: on a grid 10 cells wide, the point (70, 40) falls in cell (2, 1), which
    // is bit 12.
    const uint32_t bit = MathFloorToUnsigned(by) * size[0] + MathFloorToUnsigned(bx);
    const BitArray* bits = IGmMap::ReadExploredBits();
    return bits && bits->Test(bit);
}

GmMapFogGrid GmMapFogGetGrid(uint32_t satelliteTexelsX) {
    // Every chunk load and reveal asks: the log names a refused grid once, until it changes.
    static uint64_t s_logged = UINT64_MAX;
    const uint32_t* size = IGmMap::ReadExploredSize();
    const BitArray* bits = IGmMap::ReadExploredBits();
    // A missing size and missing bits both become width 0, so the match below cannot return a null
    // bit array.
    const uint32_t width = size && bits ? size[0] : 0;
    if (width && satelliteTexelsX == width * GM_MAP_DXT_BLOCK_SIZE) {
        // Forgetting the logged state lets the same refusal be logged again after a grid that
        // fitted.
        s_logged = UINT64_MAX;
        return {bits, size[0], size[1]};
    }
    const uint64_t state = (uint64_t)width << 32 | satelliteTexelsX;
    if (state != s_logged) {
        s_logged = state;
        if (!width)
            LogMsg(LOG_ERROR, u"GmMapFog: no explored grid yet; nothing counts as explored");
        else
            LogMsg(LOG_ERROR, u"GmMapFog: explored grid %u cells wide does not fit %u satellite texels; nothing "
                   u"counts as explored", width, satelliteTexelsX);
    }
    return {nullptr, 0, 0};
}

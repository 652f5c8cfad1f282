// Knobs in place of what the compass reads of the clients below it (CompassReads.cpp), and a
// record of the requests it sends: flags as the game messages they become (26 a hero's
// {agent, x, y}, 27 the party's {x, y}) and drawings (43 {stroke, packed knots}).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

struct FakeCompassHero {
    uint32_t agent;
    float flagX = std::numeric_limits<float>::infinity();
    float flagY = std::numeric_limits<float>::infinity();
};

struct FakeCompassFlagSent {
    uint32_t msg;    // 26 hero, 27 party
    uint32_t agent;  // 0 for the party
    float x, y;
};

struct FakeCompassDrawingSent {
    uint32_t stroke;
    std::vector<uint32_t> knots;  // packed y << 16 | (x & 0xFFFF), as on the wire
};

struct FakeCompassMarker {
    float x, y;
    uint32_t flags;
    uint32_t colour = 0;
    uint32_t iconFile = 0;
};

struct FakeCompassReadKnobs {
    uint32_t mapKind = 1;  // MISSION_MAP_GAME
    bool observer = false;
    bool locked = false;
    bool leadsFollowers = false;
    bool leader = false;
    const char16_t* heroName = nullptr;  // every hero's coded name (null: none)
    std::vector<FakeCompassHero> heroes;  // the active hero rows in order
    float partyFlagX = std::numeric_limits<float>::infinity();
    float partyFlagY = std::numeric_limits<float>::infinity();
    uint32_t focusAgent = 0;
    std::map<uint32_t, std::pair<float, float>> agents;  // valid agents and their positions
    uint32_t timeMs = 1000;
    bool rayHits = false;
    float rayX = 0, rayY = 0;

    std::map<uint32_t, FakeCompassMarker> markers;  // by id
    bool needsNoExploration = false;
    float mapX0 = 0, mapY0 = 0, mapX1 = 0, mapY1 = 0;  // world
    float placeX0 = 0, placeY0 = 0, placeX1 = 0, placeY1 = 0;  // region texels
    uint32_t exploredWidth = 0, exploredHeight = 0;
    std::vector<bool> explored;  // y * width + x

    // The terrain window's source: map rectangle (world), region, the mission's rectangle in
    // region texels, and chunk images by (x, y): DXT1 blocks and their size.
    float terrainX0 = 0, terrainY0 = 0, terrainX1 = 0, terrainY1 = 0;
    uint32_t region = 0;
    int32_t missionX0 = 0, missionY0 = 0, missionX1 = 0, missionY1 = 0;
    struct Chunk {
        uint32_t width, height;
        std::vector<uint8_t> blocks;
    };
    std::map<std::pair<int32_t, int32_t>, Chunk> chunks;
    std::vector<std::pair<int32_t, int32_t>> chunkLoads;  // in the order they were asked for
    // The mission's own terrain image (0: none) and archive images by file id (the fill
    // pattern 9153, terrain images) as DXT1 blocks; every read in order.
    uint32_t terrainFile = 0;
    std::map<uint32_t, Chunk> images;
    std::vector<uint32_t> imageLoads;

    std::map<uint32_t, std::vector<uint32_t>> agentsByFilter;  // by exact mask
    std::map<uint32_t, uint32_t> agentColours;                  // absent: 0xFFFFFFFF
    uint32_t selectTarget = 0;
    uint32_t activeQuest = 0;  // 0: none
    float questX = 0, questY = 0;

    std::vector<FakeCompassFlagSent> flagsSent;
    std::vector<FakeCompassDrawingSent> drawingsSent;
    std::vector<uint32_t> worldFlagsShown;    // AvFlagSet's commands
    std::vector<uint32_t> worldFlagsCleared;  // AvFlagClear's commands
    bool frameVisible = true;  // ping sounds play only then
    uint32_t pingSounds = 0, soundsStopped = 0, flagSounds = 0, goalSounds = 0;
    std::vector<uint32_t> tintsAsked;  // ReadTeamTint's colours, in order (it answers the identity)
};

extern FakeCompassReadKnobs g_fakeCompassReads;

void FakeCompassReadsReset();

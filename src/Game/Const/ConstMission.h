// The tables of missions, chapters and worlds: the mission client data, the chapter and
// world lists of missions, chapter texts, the worlds with their world-map files, observer
// categories and codes, tournament tickets and schedules. Read only; any thread.
#pragma once

#include <cstdint>

struct ConstMissionClientData;
struct ConstMissionChapterData;
struct ConstWorldData;

constexpr uint32_t MISSIONS = 880;  // as a mission id: no mission
constexpr uint32_t CHAPTERS = 6;
constexpr uint32_t MISSION_WORLD_GROUPS = 6;
constexpr uint32_t WORLDS = 9;
constexpr uint32_t WORLD_MAP_WORLDS = 7;  // worlds 7 and 8 have no map files
constexpr uint32_t OBSERVE_CATEGORIES = 10;
constexpr uint32_t TOURNAMENT_TICKET_TYPES = 32;

// Missions: each fails "index < arrsize(<table>)" out of range.
const ConstMissionClientData* ConstMissionGetClientData(uint32_t mission);
const ConstMissionChapterData* ConstMissionGetChapterData(uint32_t chapter);
// The missions on a world group's map; writes their count.
const uint32_t* ConstMissionGetWorldMissions(uint32_t worldGroup, uint32_t* count);

// Chapter texts; chapter 6 or more fails "chapter < CHAPTERS".
uint32_t ConstChapterGetTitle(uint32_t chapter);
uint32_t ConstChapterGetValue(uint32_t chapter);
uint32_t ConstChapterGetName(uint32_t chapter);

// Worlds: the row fails "index < arrsize(s_worldData)".
const ConstWorldData* ConstWorldGet(uint32_t world);
// A chunk, parchment or satellite image file of a world's map: the entry y * CX + x of the
// world's list. Null for worlds 7 and 8, which have none; "world < WORLDS",
// "chunk.x < worldData.chunkCX" (parchmentCX, satelliteCX), "chunk.y < worldData.chunkCY"
// and "offset < files.count" fail.
struct ConstWorldChunk {
    uint32_t x;
    uint32_t y;
};
const uint32_t* ConstWorldMapGetChunkFile(uint32_t world, ConstWorldChunk chunk);
const uint32_t* ConstWorldMapGetParchmentFile(uint32_t world, ConstWorldChunk chunk);
const uint32_t* ConstWorldMapGetSatelliteFile(uint32_t world, ConstWorldChunk chunk);

// Observer mode: a category's name (fails "index < arrsize(s_categoryName)" from 10 on);
// the text of an observe code: codes 1 to 24 and 100 to 102 have one, any other code gives
// TEXTSTRS.
uint32_t ConstObserveGetCategoryName(uint32_t category);
uint32_t ConstObserveGetCodeText(uint32_t code);

// Tournaments: a ticket type's name ("ticketType < arrsize(s_ticketName)"), and the coded
// schedule text of a tournament's period kind with its two numbers (the limit and the
// progress) as number parameters 1 and 2 (scratch text of the calling context).
uint32_t ConstTournamentGetTicketName(uint32_t ticketType);
const char16_t* ConstTournamentGetScheduleText(uint32_t periodKind, uint32_t limit, uint32_t progress);

// Mission flags the tables' readers test.
constexpr uint32_t MISSION_FLAG_SKILLS_RESTRICTED = 0x40000;  // bars SKILLFLAG_LIMITED and _RESTRICTED

// One mission (31 words). The mission client reads chapter, region, kind and flags.
struct ConstMissionClientData {
    uint32_t chapter;  // 0 to 5
    uint32_t region;   // 0 to 5
    uint32_t value2;   // 0 to 27
    uint32_t kind;     // 0 to 21
    uint32_t flags;
    uint32_t mapFile;
    uint32_t counts[4];  // 1..8, 1..12, 1 or 4, 1..12
    uint32_t value10;    // 0 to 18
    uint32_t value11;    // 0, 1 or 4
    uint32_t partySearch[2];  // the party search texts' parameters 1 and 2
    uint32_t number;          // 502 to 1453
    uint32_t relatedMission;  // MISSIONS: none
    uint32_t mapX;            // on the world map
    uint32_t mapY;
    uint32_t rectA[4];  // {x0, y0, x1, y1} on the world map
    uint32_t rectB[4];
    uint32_t file;
    uint32_t index27;  // 0 to 25
    uint32_t index28;  // 0 to 11
    uint32_t nameText;
    uint32_t descriptionText;
};

struct ConstMissionChapterData {
    uint32_t missions[3];  // MISSIONS: none
    uint32_t count;        // of `list`, 1 to 3
    const uint32_t* list;
};

struct ConstWorldData {
    uint32_t mapSet;  // 0 to 4
    uint32_t chunkCX;
    uint32_t chunkCY;
    uint32_t parchmentCX;
    uint32_t parchmentCY;
    uint32_t chunkSize;  // 512
    uint32_t satelliteCX;
    uint32_t satelliteCY;
    uint32_t originX;
    uint32_t originY;
    uint32_t width;
    uint32_t height;
};

// A list of ids: the missions of a world group, the world-map images of one kind and world.
struct ConstIdList {
    uint32_t count;
    const uint32_t* ids;
};

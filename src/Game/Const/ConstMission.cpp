// Missions, chapters, worlds and their map files, observer and tournament texts.
#include "Game/Const/ConstMission.h"

#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// Observe codes 1 to 24 have their texts at code + 75 of the code text table, 100 to 102
// at the code itself.
constexpr uint32_t OBSERVE_CODE_OFFSET = 75;

// The schedule text of each tournament period kind; any other kind has the last.
constexpr uint32_t SCHEDULE_TEXTS[] = {73504, 73499, 73500, 73501, 73497};
constexpr uint32_t SCHEDULE_TEXT_OTHER = 73496;

// The file of a world-map kind at a cell of its grid: entry y * CX + x of the world's list.
const uint32_t* ConstWorldMapFile(uint32_t world, ConstWorldChunk chunk, const ConstIdList* lists,
                                  uint32_t ConstWorldData::*cx, uint32_t ConstWorldData::*cy, const char* xText,
                                  const char* yText) {
    // Worlds 7 and 8 pass here and get null below; 9 and above fail.
    ASSERT(world < WORLDS);
    // Leaving before the grid checks means that any chunk is accepted for a world without map
    // files.
    if (world >= WORLD_MAP_WORLDS) return nullptr;
    const ConstWorldData& worldData = s_worldData[world];
    // The member pointers choose which image kind's grid applies. The failure text comes from the
    // caller so that it names the actual column, not the pointer.
    ASSERT_TEXT(chunk.x < worldData.*cx, xText);
    ASSERT_TEXT(chunk.y < worldData.*cy, yText);
    const ConstIdList& files = lists[world];
    // Row by row: in a grid 4 wide, chunk {1, 2} is entry 2 * 4 + 1 = 9.
    uint32_t offset = chunk.y * worldData.*cx + chunk.x;
    // Grid dimensions and list length are stored separately, so a cell inside the grid is still
    // checked against the list.
    ASSERT(offset < files.count);
    // The entry's address is returned, not the id, which leaves null free to mean that the world
    // has no map.
    return &files.ids[offset];
}

}  // namespace

const ConstMissionClientData* ConstMissionGetClientData(uint32_t mission) {
    return CONST_ROW(s_missionClientData, mission);
}

const ConstMissionChapterData* ConstMissionGetChapterData(uint32_t chapter) {
    return CONST_ROW(s_missionChapterData, chapter);
}

const uint32_t* ConstMissionGetWorldMissions(uint32_t worldGroup, uint32_t* count) {
    const ConstIdList* list = CONST_ROW(s_worldMissions, worldGroup);
    *count = list->count;
    // The ids stay in the constant table; the count written above is the caller's only bound on
    // them.
    return list->ids;
}

uint32_t ConstChapterGetTitle(uint32_t chapter) {
    // The bound is CHAPTERS, not the size of the array read, so s_chapterTitle needs at least six
    // entries. The same holds for the value and name tables below.
    ASSERT(chapter < CHAPTERS);
    return s_chapterTitle[chapter];
}

uint32_t ConstChapterGetValue(uint32_t chapter) {
    ASSERT(chapter < CHAPTERS);
    return s_chapterValue[chapter];
}

uint32_t ConstChapterGetName(uint32_t chapter) {
    ASSERT(chapter < CHAPTERS);
    return s_chapterName[chapter];
}

const ConstWorldData* ConstWorldGet(uint32_t world) { return CONST_ROW(s_worldData, world); }

const uint32_t* ConstWorldMapGetChunkFile(uint32_t world, ConstWorldChunk chunk) {
    // The list, both dimensions and both texts must belong to the same image kind; a mixed set
    // would compute the offset with another grid's width.
    return ConstWorldMapFile(world, chunk, s_worldChunkLists, &ConstWorldData::chunkCX, &ConstWorldData::chunkCY,
                             "chunk.x < worldData.chunkCX", "chunk.y < worldData.chunkCY");
}

const uint32_t* ConstWorldMapGetParchmentFile(uint32_t world, ConstWorldChunk chunk) {
    return ConstWorldMapFile(world, chunk, s_worldParchmentLists, &ConstWorldData::parchmentCX,
                             &ConstWorldData::parchmentCY, "chunk.x < worldData.parchmentCX",
                             "chunk.y < worldData.parchmentCY");
}

const uint32_t* ConstWorldMapGetSatelliteFile(uint32_t world, ConstWorldChunk chunk) {
    return ConstWorldMapFile(world, chunk, s_worldSatelliteLists, &ConstWorldData::satelliteCX,
                             &ConstWorldData::satelliteCY, "chunk.x < worldData.satelliteCX",
                             "chunk.y < worldData.satelliteCY");
}

uint32_t ConstObserveGetCategoryName(uint32_t category) { return *CONST_ROW(s_categoryName, category); }

uint32_t ConstObserveGetCodeText(uint32_t code) {
    // Code 1 reads entry 76 and code 24 entry 99, so this range ends just below the directly
    // indexed entries 100 to 102.
    if (code >= 1 && code <= 24) return s_observeCodeText[code + OBSERVE_CODE_OFFSET];
    if (code >= 100 && code <= 102) return s_observeCodeText[code];
    // Reached by 0, 25 to 99, and 103 upwards: an unknown code is an ordinary result here, not a
    // failure.
    return TEXTSTRS;
}

uint32_t ConstTournamentGetTicketName(uint32_t ticketType) {
    ASSERT(ticketType < arrsize(s_ticketName));
    return s_ticketName[ticketType];
}

const char16_t* ConstTournamentGetScheduleText(uint32_t periodKind, uint32_t limit, uint32_t progress) {
    // Kind 0 gives 73504 and kind 4 gives 73497; from 5 on the fallback is used, so an unknown
    // kind does not assert as an unknown ticket type does.
    uint32_t text = periodKind < arrsize(SCHEDULE_TEXTS) ? SCHEDULE_TEXTS[periodKind] : SCHEDULE_TEXT_OTHER;
    // Both numbers are passed whichever text was chosen, in the fixed order limit, then progress.
    return TextCodeFormat(text, TEXT_PARAM_NUM1, limit, TEXT_PARAM_NUM2, progress, TEXT_PARAM_END);
}

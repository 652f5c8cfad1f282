/*
 * Supplies the composites with item, character and map data from g_fakeCpsNeighbours. Most
 * character queries ignore the agent id, so all agents share one record, tint and part list. The
 * appearance functions do real packing work, all driven by the s_lookField table, so words built
 * by FakeCpsAppearance can be read back field by field.
 */
#include "FakeCpsNeighbours.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Composite/CpsNeighbours.h"
#include "Game/Item/Cli/ItemCli.h"

FakeCpsNeighbourKnobs g_fakeCpsNeighbours;

bool ItemCliValidate(uint32_t itemId) { return g_fakeCpsNeighbours.items.count(itemId) != 0; }

const ItemCliData* ItemCliGetData(uint32_t itemId) {
    auto it = g_fakeCpsNeighbours.items.find(itemId);
    // Asking for an unknown item is a test fault, unlike ItemCliValidate, which just answers
    // false.
    ASSERT_TEXT(it != g_fakeCpsNeighbours.items.end(), "fake item data");
    return &it->second;
}

uint32_t MissionCliGetFeatureValue(const char* name, uint32_t defaultValue) {
    // strcmp is nonzero for a different name, so every other feature gets the caller's default.
    return std::strcmp(name, "CostumeRefreshFix") ? defaultValue : g_fakeCpsNeighbours.costumeRefreshFix;
}

const uint32_t* CharCliCharacterGetRecord(uint32_t) { return g_fakeCpsNeighbours.characterRecord; }

// Start with the cursor at 0 and call until it returns 0; each success moves the cursor on by one.
// At the end compositeId is not written.
uint32_t CharCliCharacterEnumCompositeData(uint32_t, uint32_t* cursor, uint32_t* compositeId) {
    if (*cursor >= g_fakeCpsNeighbours.compositeIds.size()) return 0;
    *compositeId = g_fakeCpsNeighbours.compositeIds[(*cursor)++];
    return 1;
}

namespace {

// {shift, width} of the appearance fields in the character client's packed word.
const uint32_t s_lookField[8][2] = {{15, 5}, {10, 5}, {24, 6}, {20, 4}, {30, 2}, {1, 4}, {0, 1}, {5, 5}};

}  // namespace

// Shifts the field down and masks it to its width. The result is unsigned: a height of -3 comes
// back as 13.
uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t packed) {
    ASSERT(slot < 8);
    return (packed >> s_lookField[slot][0]) & ((1u << s_lookField[slot][1]) - 1);
}

uint32_t CharCliAppearancePack(uint32_t slot, uint32_t value) {
    ASSERT(slot < 8);
    // Bits beyond the field's width are cut off so they cannot reach a neighbouring field. Height
    // -3 keeps its low four bits, 13, and shifted by 1 gives 0x1A.
    return (value & ((1u << s_lookField[slot][1]) - 1)) << s_lookField[slot][0];
}

uint32_t FakeCpsAppearance(uint32_t face, uint32_t hairColor, uint32_t hairStyle, uint32_t profession, uint32_t race,
                           int32_t height, uint32_t sex, uint32_t skinColor) {
    // The order must match the rows of s_lookField, since the index picks the shift and width.
    const uint32_t values[8] = {face, hairColor, hairStyle, profession, race, (uint32_t)height, sex, skinColor};
    uint32_t packed = 0;
    for (uint32_t i = 0; i < 8; ++i)
        packed |= (values[i] & ((1u << s_lookField[i][1]) - 1)) << s_lookField[i][0];
    return packed;
}

uint32_t CharCliCharacterGetTint(uint32_t) { return g_fakeCpsNeighbours.tint; }

const uint32_t* CharCliClassGetFiles(uint32_t classId) {
    auto it = g_fakeCpsNeighbours.classFiles.find(classId);
    return it == g_fakeCpsNeighbours.classFiles.end() ? nullptr : it->second.data();
}

uint32_t MissionCliGetMap() { return g_fakeCpsNeighbours.mapType; }

HHandle MapGetEnvironmentCube(uint32_t) {
    // The caller gets a duplicate handle to close itself, so the test's own cube handle stays
    // valid.
    return g_fakeCpsNeighbours.environmentCube ? HandleDup(g_fakeCpsNeighbours.environmentCube) : nullptr;
}

// A link-time fake of the model calls the zones make: instances are bare handles that count
// themselves, and a model file's collision data (flags word and bounds records) comes from
// what the test declared for its name. Updates are recorded and append what the test chose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Model/Model.h"

// The collision data of a model file: its flags word and its bounds records {kind, a, b, c}.
struct FakeZoneModelBounds {
    uint32_t kind;
    float a, b, c;
};
void FakeZoneModelDeclare(const std::u16string& name, uint32_t flags, const FakeZoneModelBounds* records,
                          uint32_t count);
void FakeZoneModelReset();
uint32_t FakeZoneModelLive();     // instances not yet closed
uint32_t FakeZoneModelCreated();  // instances made since the last reset
// Of those, the ones made with the creation flag of props in full shadow.
constexpr uint32_t FAKE_ZONE_MODEL_CREATE_DARK = 0x40;
uint32_t FakeZoneModelCreatedDark();

// Drawing: every ModelUpdate call in order, the last opacity set per model (256 before
// any), and the graphics model each update appends (none when null).
struct FakeZoneModelUpdate {
    HModel model;
    float seconds;
    uint32_t flags;
};
const std::vector<FakeZoneModelUpdate>& FakeZoneModelUpdates();
void FakeZoneModelClearUpdates();
uint32_t FakeZoneModelOpacity(HModel model);
void FakeZoneModelSetDrawn(HGrModel model);

// Ground-cover sprite files (ModelGetClusterInfo): a declared file gives a new geoset (a
// triangle standing 40 units high on its origin), the texture named `texture` (made once
// per name, `colour` ARGB all over, of dims) and its cluster flags; any other file does not
// load. Cleared by FakeZoneModelReset.
void FakeZoneModelDeclareSprite(const std::u16string& name, const std::u16string& texture, uint32_t colour,
                                Coord2u dims, uint32_t clusterFlags);

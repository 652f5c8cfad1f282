// A link-time fake of the model calls the zones make: instances are bare handles that count
// themselves, and a model file's collision data (flags word and bounds records) comes from
// what the test declared for its name. Nothing is drawn.
#pragma once

#include <cstdint>
#include <string>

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

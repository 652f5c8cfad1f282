// Stripped Props chunks written field by field for the tests, and a log capture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Map/Props/Props.h"

struct TkProp {
    uint16_t name;
    float x, y, z;
    uint8_t a, b, c, scale, flags;
    std::vector<std::pair<int16_t, int16_t>> points;
};

struct TkPropsChunk {
    uint8_t version = 17;
    std::vector<TkProp> props;
    std::vector<std::pair<uint16_t, uint16_t>> keys;
    bool textures = false;
    uint8_t textureLead = 0;
    std::vector<std::pair<uint16_t, uint16_t>> texturePairs;
};

std::vector<uint8_t> TkStripped(const TkPropsChunk& chunk);
// Bloats the chunk (true on success) into *bloated.
bool TkBloat(const std::vector<uint8_t>& stripped, const char16_t* names, std::vector<uint8_t>* bloated);
PropsSet* TkImport(const std::vector<uint8_t>& bloated, const char16_t* names, uint32_t keepOutlines);

// The names of the tests' models: "wall", "plank", "gate", "lamp", then "ghost" (not declared).
extern const char16_t TK_NAMES[];

void TkLogStart();
void TkLogStop();
bool TkLogged(const std::string& text);

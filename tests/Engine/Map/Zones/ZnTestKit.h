// Zones chunks written field by field from a plain description (Stripped and Bloated), the
// dependency-name lists that go with them, and a flat terrain to populate over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Map/Zones/ZnInternal.h"

struct TkModel {
    float weight;
    uint32_t flags;
    std::u16string name;
};
struct TkLayer {
    uint32_t fade;
    float radius, keepOut, density, scale;
    uint8_t pattern;
    std::vector<TkModel> models;
};
struct TkDef {
    uint32_t id;
    std::vector<TkLayer> layers;
};
struct TkZone {
    uint32_t defId;
    uint8_t value;
    float altitude;  // Bloated
    uint16_t code;   // Stripped
    std::vector<MathVec2> vertices;
    uint32_t coverageOffset;  // Bloated
    int32_t rect[4];
};
struct TkChunk {
    std::vector<TkDef> defs;
    std::vector<uint32_t> coverIndices;
    std::vector<uint8_t> coverCodes;
    std::vector<TkZone> zones;
    std::vector<uint8_t> coverage;  // Bloated
};

std::vector<uint8_t> TkStripped(const TkChunk& c);
std::vector<uint8_t> TkBloated(const TkChunk& c);
// The models' names in definition order, packed and ended by an empty name.
std::u16string TkNames(const TkChunk& c);
// A square zone, clockwise (its inside to the right of its edges).
std::vector<MathVec2> TkSquare(float x0, float y0, float x1, float y1);

// Zones loaded from a Stripped chunk through the bloat; null when either fails.
ZnZones* TkLoad(const MathRect& rect, const TkChunk& c);

// Both kinds of visibility bitmap at every level, each bit set to `bit`.
struct TkBitmaps {
    explicit TkBitmaps(uint32_t bit) {
        for (uint32_t kind = 0; kind < 2; ++kind)
            for (uint32_t level = 0; level < 5; ++level) {
                const uint32_t side = 400u >> level;
                words[kind][level].assign(side * ((side + 31) >> 5), bit ? 0xFFFFFFFFu : 0u);
                maps.begin[kind][level] = words[kind][level].data();
                maps.end[kind][level] = words[kind][level].data() + words[kind][level].size();
            }
    }
    std::vector<uint32_t> words[2][5];
    IZones::VisMaps maps{};
};

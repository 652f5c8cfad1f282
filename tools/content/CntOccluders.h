// The map's Occluders chunk (Stripped layout), written from the format description. Tests
// build variants of the fixture's occluders with it. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct CntOccluder {
    uint32_t id;
    std::vector<std::array<float, 3>> points;  // at most 255
};
// Signature, version, tag 0 with the occluders, tag 255. Throws std::invalid_argument for
// an occluder of more than 255 points, which the 8-bit count cannot say.
std::vector<uint8_t> CntOccludersChunk(const std::vector<CntOccluder>& occluders);

// The map's CubeMap chunk (Stripped layout) and the DDS cube textures its samples carry,
// written from the format description. Tests build variants of the fixture's samples with
// these. Any thread.
#pragma once

#include <cstdint>
#include <vector>

// A DDS cube texture of one level: six faces of side x side ARGB 8888 texels, one colour
// per face in face order.
std::vector<uint8_t> CntDdsCube(uint32_t side, const std::vector<uint32_t>& faceColours);

struct CntCubeSample {
    float x, y, z;
    uint32_t flags;
    std::vector<uint8_t> texture;  // the DDS bytes, stored as they are
};
// Signature, version, tag 0 with the samples, tag 255.
std::vector<uint8_t> CntCubeMapChunk(const std::vector<CntCubeSample>& samples);

// Environment chunks for tests: one entry in every table by default (entry 0, which a zone
// record reads as "no override"), records and tags added by the test, and the bytes laid
// out field by field as the map file holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EnvChunkZone {
    uint16_t indices[8];
    int32_t cx, cy;
    uint32_t inner, outer;
};
struct EnvChunkTag {
    uint16_t tag, index;
    uint8_t flags;
};
struct EnvChunkPolygon {
    uint16_t envIndex;
    std::vector<float> points;  // x, y pairs
};

struct EnvChunk {
    uint32_t signature = 0x92991030;
    uint16_t version = 16;
    uint16_t revision = 1;
    std::vector<std::vector<uint8_t>> tables[8];  // raw entries of tables 0-7
    uint16_t global[8] = {};
    uint8_t lightAngle = 32;
    std::vector<EnvChunkZone> zones;
    std::vector<EnvChunkTag> tags;
    std::vector<EnvChunkPolygon> polygons;  // tag 12 written only when there are some
    bool endTag = true;

    EnvChunk();  // one entry in each table, the sky entry as long as the revision wants
    // Entry builders (bytes as the tables hold them).
    static std::vector<uint8_t> Cloud(uint8_t opacity, uint8_t fade, uint32_t altitude, uint8_t scale, uint8_t speed,
                                      uint16_t name);
    static std::vector<uint8_t> Fog(uint8_t b, uint8_t g, uint8_t r, uint32_t start, uint32_t end, int32_t hazeNear,
                                    int32_t hazeFar);
    static std::vector<uint8_t> Sky(uint8_t domeScale, uint16_t name, uint8_t hazeRange, uint8_t hazeBias, bool bias);
    static std::vector<uint8_t> Water(uint8_t mode, float level, uint16_t name0, uint16_t name1);
    static std::vector<uint8_t> Wind(uint8_t azimuth, uint8_t elevation, uint8_t gust, uint8_t speed);

    std::vector<uint8_t> Bytes() const;
};

// A NUL-separated name list ended by an empty name.
std::u16string EnvNameList(const std::vector<std::u16string>& names);

/*
 * Serialises a synthetic environment chunk for the tests. The constructor gives each table an
 * entry 0, the static builders return further raw entries, and tests push these and their zones,
 * tags and polygons into the public vectors. Bytes then writes everything in one pass through Out,
 * in a fixed section order. Nothing is validated on the way, so what a test puts in is what the
 * loader gets.
 */
#include "EnvChunkKit.h"

#include <bit>

namespace {

// Writes the low byte first whatever the host's byte order: U32(0x92991030) appends 30 10 99 92.
// U8 and U16 drop higher bits silently.
struct Out {
    std::vector<uint8_t> b;
    void U8(uint32_t v) { b.push_back((uint8_t)v); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
};

}  // namespace

EnvChunk::EnvChunk() {
    tables[0].push_back(Cloud(255, 0, 1600, 64, 128, 0xFFFF));
    tables[1].push_back({0, 255, 0, 255, 255, 255});
    tables[2].push_back(Fog(0x80, 0x80, 0x60, 5000, 15000, -1000, -1000));
    tables[3].push_back({0xFF, 0xC8, 0xC8, 180, 0x80, 0xFF, 0xFF, 204});
    tables[4].push_back({0xFF, 0xFF});
    tables[5].push_back(Sky(255, 0xFFFF, 0, 0, true));
    tables[6].push_back(Water(1, 0.0f, 0xFFFF, 0xFFFF));
    tables[7].push_back(Wind(0, 0, 0, 0));
}

std::vector<uint8_t> EnvChunk::Cloud(uint8_t opacity, uint8_t fade, uint32_t altitude, uint8_t scale, uint8_t speed,
                                     uint16_t name) {
    Out o;
    o.U8(opacity);
    o.U8(fade);
    o.U32(altitude);
    o.U8(scale);
    o.U8(speed);
    o.U16(name);
    return o.b;
}

std::vector<uint8_t> EnvChunk::Fog(uint8_t b, uint8_t g, uint8_t r, uint32_t start, uint32_t end, int32_t hazeNear,
                                   int32_t hazeFar) {
    Out o;
    o.U8(b);
    o.U8(g);
    o.U8(r);
    o.U32(start);
    o.U32(end);
    // Negative distances travel as two's complement, so -1000 is written as 0xFFFFFC18.
    o.U32((uint32_t)hazeNear);
    o.U32((uint32_t)hazeFar);
    return o.b;
}

std::vector<uint8_t> EnvChunk::Sky(uint8_t domeScale, uint16_t name, uint8_t hazeRange, uint8_t hazeBias, bool bias) {
    Out o;
    o.U8(domeScale);
    for (int i = 0; i < 4; ++i) o.U16(i < 3 ? name : 0xFFFF);
    o.U8(hazeRange);
    o.U16(32768);
    o.U16(32768);
    o.U8(20);
    // Without the bias byte the entry is 15 bytes long instead of 16.
    if (bias) o.U8(hazeBias);
    return o.b;
}

std::vector<uint8_t> EnvChunk::Water(uint8_t mode, float level, uint16_t name0, uint16_t name1) {
    Out o;
    o.U8(mode);
    o.U8(0xFF);
    for (int i = 0; i < 3; ++i) o.U8(0);
    o.F32(level);
    const float values[9] = {1, 1, 1, 1, 1, 1, 0.5f, 0, 0.5f};
    for (float v : values) o.F32(v);
    o.U32(0xC080B0D0);
    o.U32(0x60808080);
    o.U16(name0);
    o.U16(name1);
    return o.b;
}

std::vector<uint8_t> EnvChunk::Wind(uint8_t azimuth, uint8_t elevation, uint8_t gust, uint8_t speed) {
    return {azimuth, elevation, gust, speed};
}

std::vector<uint8_t> EnvChunk::Bytes() const {
    Out o;
    o.U32(signature);
    o.U16(version);
    o.U16(revision);
    for (uint32_t t = 0; t < 8; ++t) {
        o.U8(t);
        // Only the entry count is written, not an entry's length, so an entry of the wrong size
        // shifts everything after it for the reader.
        o.U16((uint32_t)tables[t].size());
        for (const auto& entry : tables[t]) o.b.insert(o.b.end(), entry.begin(), entry.end());
    }
    o.U8(8);
    for (uint16_t index : global) o.U16(index);
    // The global record ends with a light angle; zone records have a centre and two radii after
    // their indices instead.
    o.U8(lightAngle);
    o.U8(9);
    o.U16((uint32_t)zones.size());
    for (const EnvChunkZone& z : zones) {
        for (uint16_t index : z.indices) o.U16(index);
        o.U32((uint32_t)z.cx);
        o.U32((uint32_t)z.cy);
        o.U32(z.inner);
        o.U32(z.outer);
    }
    o.U8(11);
    o.U16((uint32_t)tags.size());
    for (const EnvChunkTag& t : tags) {
        o.U16(t.tag);
        o.U16(t.index);
        o.U8(t.flags);
    }
    if (!polygons.empty()) {
        o.U8(12);
        o.U16((uint32_t)polygons.size());
        for (const EnvChunkPolygon& p : polygons) {
            // Counts points, not floats: the eight values of a square give 4. The count comes
            // before the zone index and must fit one byte.
            o.U8((uint32_t)p.points.size() / 2);
            o.U16(p.envIndex);
            for (float v : p.points) o.F32(v);
        }
    }
    if (endTag) o.U8(255);
    return o.b;
}

std::u16string EnvNameList(const std::vector<std::u16string>& names) {
    std::u16string list;
    for (const auto& name : names) {
        list += name;
        // The list {"n"} becomes n, NUL, NUL. An empty name in the middle would read as the end of
        // the list.
        list.push_back(u'\0');
    }
    list.push_back(u'\0');
    return list;
}

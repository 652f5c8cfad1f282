// The effect records of a model description (CntModel.h): lights' keyed tracks, cloths,
// lightning, streaks, particle clouds (emitter groups), visibility object lists, and the
// skeleton's colour and scale tracks they refer to by hash. Where the model file format
// leaves the fields of a record open, the layout is the one README.md gives; action points
// are named by their index in the skeleton's list. CntModelEffects.cpp writes them.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// Keys of light animations and cameras, whose times the files keep as f32 seconds.
template <size_t N>
struct CntSecondsKey {
    float seconds;
    std::array<float, N> value;
};

// A light's four keyed tracks; light is the 1-based index of the light it drives.
struct CntLightAnim {
    uint32_t light = 1;
    std::vector<std::pair<float, std::array<uint8_t, 3>>> colors;  // seconds; red, green, blue
    std::vector<CntSecondsKey<1>> intensity, nearRange, farRange;
};

struct CntClothSpring {
    uint32_t vertices[2];
    float first[3], second[3];
    float value;
};

struct CntClothSoftLock {
    uint16_t vertex;  // not one of the locked vertices
    uint8_t weight;   // of 255
};

// A raw cloth: the first `locks` vertices are locked. Only cloths without a second detail
// level (flag 0x2, or every vertex locked) are written expanded: the client computes the
// second level with its mesh reduction.
struct CntCloth {
    uint32_t material = 0;
    uint8_t flags = 0;  // 0x1 to the cloth object, 0x2 no second level, 0x40 a lock weight per vertex
    float weight = 1;   // raw +13
    uint8_t rigidness = 8;  // raw +17, 1 to 31
    uint8_t bend = 0;
    std::vector<uint32_t> listA, listB;
    std::vector<float> lockWeights;  // one per vertex with flag 0x40, else one per locked vertex
    uint32_t locks = 0;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::vector<std::array<float, 2>>> uvSets;  // per set, one (u, v) per vertex
    std::vector<uint16_t> indices;
    std::vector<CntClothSpring> springs;
    std::vector<CntClothSoftLock> softLocks;
};

struct CntLightningSource {  // 24 bytes
    uint32_t actionPoint, kind;
    float period, range[2];
    uint32_t targetMask;
};

struct CntLightningTarget {  // 16 bytes
    uint32_t actionPoint, kind;
    float range[2];
};

struct CntLightning {  // 48 bytes, then its sources and targets in the common tables
    uint32_t flags = 0;  // 0x1 target height from the target point, 0x2 the model's points, 0x4 to the object
    uint32_t material = 0;
    float lifetime[2] = {0.1f, 0.2f};
    float restrike = 0;
    uint32_t segments = 1;
    float scroll = 0, textureLength = 1, halfWidth = 1, jitter = 0;
    std::vector<CntLightningSource> sources;
    std::vector<CntLightningTarget> targets;
};

struct CntStreakEmitter {  // 84 bytes
    uint32_t flags = 0;  // bits 0-2 to the streak object, 0x8 keyed by the sequence's time
    uint32_t actionPoints[2] = {0, 0};
    float directions[2][3] = {};
    float lifetime = 1, period = 0.1f, value = 1;
    uint32_t colorHash = 0;  // a material animation of the skeleton, 0 for none
};

struct CntStreakSystem {  // 16 bytes
    uint32_t material = 0;
    int32_t transform = -1;
    std::vector<CntStreakEmitter> emitters;
};

struct CntEmitter {  // 80 bytes
    uint32_t actionPoint = 0;
    uint32_t kind = 0;  // 0 ring, 1 line, 2 surface, 3 sphere, 4 rectangle
    float period = 0.1f;
    float spread[2] = {0, 0}, velocity[3] = {0, 0, 0};
    float inherit[2] = {0, 0}, outward[2] = {0, 0}, jitter[2] = {0, 0}, mass[2] = {1, 1};
};

struct CntEmitterPlane {  // an emitter code: 16-byte plane, f32 drag, u32 type
    float plane[4];
    float drag;
    uint32_t type;
};

struct CntEmitterGroup {  // 88 bytes
    uint32_t flags = 0;
    int32_t transform = -1;
    uint32_t material = 0;
    uint32_t scaleHash = 0;  // a scale animation of the skeleton, 0 for none
    float scale = 1, value = 0;
    float force[3] = {0, 0, 0}, gravity[3] = {0, 0, 0};
    float lifetime[2] = {1, 1};
    uint32_t flipbook[4] = {0, 0, 0, 0};  // cells across, cells down, first cell, cell count
    float framesPerSecond = 0;
    std::vector<CntEmitter> emitters;
    std::vector<CntEmitterPlane> planes;
};

struct CntVisObject {
    uint32_t type;  // 0 and 5 submodel, 1 light, 2 emitter group, 3 action point, 4 cloth
    uint32_t index;
};

// Keyed tracks the effects refer to by hash: colours (ARGB, written blue, green, red,
// alpha) and scales.
struct CntColorAnim {
    uint32_t hash = 0;
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // ticks, ARGB
};

struct CntScaleAnim {
    uint32_t hash = 0;
    std::vector<std::pair<uint32_t, float>> keys;  // ticks, scale
};


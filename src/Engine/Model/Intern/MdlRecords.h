// The effect records of the geometry chunk (4000) as this engine reads them: byte offsets of
// the fields the loader checks and the build hands to the graphics engine. Fields not
// listed are copied and not read. Records are packed little-endian and lie at any
// alignment, so they are read with IMdlU32 / IMdlF32.
#pragma once

#include <cstdint>

#include "Base/Rtl/Byte.h"

inline uint32_t IMdlU32(const uint8_t* p) { return ByteLoadLe32(p); }
inline float IMdlF32(const uint8_t* p) { return ByteLoadLeF32(p); }

// Light (28 bytes): type, red, green, blue, intensity, near and far range, 3 f32 position
// or direction.
constexpr uint32_t MDL_LIGHT_TYPE = 0, MDL_LIGHT_RGB = 1, MDL_LIGHT_INTENSITY = 4, MDL_LIGHT_NEAR = 8,
                   MDL_LIGHT_FAR = 12, MDL_LIGHT_PLACE = 16;

// Emitter group (88 bytes): cloud flags, i32 transform (-1 the root), material index, scale
// animation hash, f32 scale, (20 not read), f32 drag, force and gravity (3 f32 each),
// lifetime {min, max}, flip-book cells across, down, first, count and frames per second,
// emitter count, code entry count.
constexpr uint32_t MDL_GROUP_BYTES = 88;
constexpr uint32_t MDL_GROUP_FLAGS = 0, MDL_GROUP_TRANSFORM = 4, MDL_GROUP_MATERIAL = 8, MDL_GROUP_SCALE_HASH = 12,
                   MDL_GROUP_SCALE = 16, MDL_GROUP_DRAG = 24, MDL_GROUP_FORCE = 28, MDL_GROUP_GRAVITY = 40,
                   MDL_GROUP_LIFETIME = 52, MDL_GROUP_FLIP_ACROSS = 60, MDL_GROUP_FLIP_DOWN = 64,
                   MDL_GROUP_FLIP_START = 68, MDL_GROUP_FLIP_COUNT = 72, MDL_GROUP_FLIP_FPS = 76,
                   MDL_GROUP_EMITTERS = 80, MDL_GROUP_CODES = 84;

// Emitter (80 bytes): (0-15 not read), action point number (its low byte the sort key), kind,
// f32 period, spread {min, max}, base velocity (3 f32), inherit, outward, jitter and mass
// {min, max}.
constexpr uint32_t MDL_EMITTER_BYTES = 80;
constexpr uint32_t MDL_EMITTER_ACTION_POINT = 16, MDL_EMITTER_KIND = 20, MDL_EMITTER_PERIOD = 24,
                   MDL_EMITTER_SPREAD = 28, MDL_EMITTER_VELOCITY = 36, MDL_EMITTER_INHERIT = 48,
                   MDL_EMITTER_OUTWARD = 56, MDL_EMITTER_JITTER = 64, MDL_EMITTER_MASS = 72;

// Lightning system (48 bytes): lifetime {min, max}, restrike rate, u32 segments, scroll rate,
// texture length, half width, jitter, u8 flags (0x1 targets take the target point's height,
// 0x2 the source and target points stand in for the action points, 0x4 each bolt's phase
// offsets its texture), material index, source count, target count.
constexpr uint32_t MDL_LIGHTNING_BYTES = 48;
constexpr uint32_t MDL_LIGHTNING_LIFETIME = 0, MDL_LIGHTNING_RESTRIKE = 8, MDL_LIGHTNING_SEGMENTS = 12,
                   MDL_LIGHTNING_SCROLL = 16, MDL_LIGHTNING_TEXTURE_LENGTH = 20, MDL_LIGHTNING_HALF_WIDTH = 24,
                   MDL_LIGHTNING_JITTER = 28, MDL_LIGHTNING_FLAGS = 32, MDL_LIGHTNING_MATERIAL = 36,
                   MDL_LIGHTNING_SOURCES = 40, MDL_LIGHTNING_TARGETS = 44;
constexpr uint32_t MDL_LIGHTNING_PHASE_OFFSET = 0x4;
// Source (24 bytes): action point, kind, f32 period, range {min, max}, target mask.
constexpr uint32_t MDL_LIGHTNING_SOURCE_BYTES = 24;
constexpr uint32_t MDL_SOURCE_ACTION_POINT = 0, MDL_SOURCE_KIND = 4, MDL_SOURCE_PERIOD = 8, MDL_SOURCE_RANGE = 12,
                   MDL_SOURCE_TARGET_MASK = 20;
// Target (16 bytes): action point, kind, range {min, max}.
constexpr uint32_t MDL_LIGHTNING_TARGET_BYTES = 16;
constexpr uint32_t MDL_TARGET_ACTION_POINT = 0, MDL_TARGET_KIND = 4, MDL_TARGET_RANGE = 8;

// Streak system (16 bytes): material index, (4 not read), i32 transform (-1 the root), (12
// not read).
constexpr uint32_t MDL_STREAK_SYSTEM_BYTES = 16;
constexpr uint32_t MDL_STREAK_SYSTEM_MATERIAL = 0, MDL_STREAK_SYSTEM_TRANSFORM = 8;
// Streak emitter (84 bytes): u8 flags (bits 0-2 the graphics emitter's, 0x8 the colour runs on
// the sequence's time), system, index within the system (the order of the system's
// emitters), two action points, two directions (3 f32 each), lifetime, period, texture scale,
// colour animation hash; the rest not read.
constexpr uint32_t MDL_STREAK_BYTES = 84;
constexpr uint32_t MDL_STREAK_FLAGS = 0, MDL_STREAK_SYSTEM = 4, MDL_STREAK_INDEX = 8, MDL_STREAK_POINT_A = 12,
                   MDL_STREAK_POINT_B = 16, MDL_STREAK_DIRECTION_A = 20, MDL_STREAK_DIRECTION_B = 32,
                   MDL_STREAK_LIFETIME = 44, MDL_STREAK_PERIOD = 48, MDL_STREAK_TEXTURE_SCALE = 52,
                   MDL_STREAK_COLOR_HASH = 56;

// Cloth (the expanded form): a 46-byte fixed part and lists whose sizes follow from it.
constexpr uint32_t MDL_CLOTH_FIXED_BYTES = 46;
constexpr uint32_t MDL_CLOTH_LIST_A = 0, MDL_CLOTH_LIST_B = 4, MDL_CLOTH_MATERIAL = 8, MDL_CLOTH_FLAGS = 12,
                   MDL_CLOTH_WEIGHT = 13, MDL_CLOTH_RIGIDNESS = 17, MDL_CLOTH_BEND = 18, MDL_CLOTH_TEX_SETS = 19,
                   MDL_CLOTH_VERTICES = 20, MDL_CLOTH_INDICES = 22, MDL_CLOTH_LOCKED = 26, MDL_CLOTH_COLLIDERS = 30,
                   MDL_CLOTH_SOFT_LOCKS = 34, MDL_CLOTH_CONSTRAINTS0 = 36, MDL_CLOTH_CONSTRAINTS1 = 38,
                   MDL_CLOTH_VERTICES1 = 40, MDL_CLOTH_INDICES1 = 42;
constexpr uint32_t MDL_CLOTH_DOUBLE_SIDED = 0x1, MDL_CLOTH_NO_LEVEL1 = 0x2, MDL_CLOTH_SOFT_LOCK = 0x40;

// The counts of a cloth record.
struct MdlClothCounts {
    uint32_t a, b, flags, texSets, vertices, indices0, locked, colliders, softLocks;
    uint32_t constraints0, constraints1, vertices1, indices1, transitions, lockWeights;
    bool level1;
    uint64_t variableBytes;
};
// Where each list of a cloth record starts.
struct MdlClothParts {
    const uint8_t *listA, *listB, *lockWeights, *vertices, *indices0, *colliders, *softLockWeights;
    const uint8_t *constraints0, *rest0, *constraints1, *rest1, *indices1, *bary, *baryIndices;
};
// False when the counts cannot describe a cloth (texture sets outside 1 to 4, no vertices
// or triangles, more locked vertices than vertices, a second level larger than the first).
bool IMdlClothCounts(const uint8_t* cloth, MdlClothCounts* out);
void IMdlClothParts(const uint8_t* cloth, const MdlClothCounts& n, MdlClothParts* out);

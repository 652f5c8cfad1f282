// The environment of a map: the sky, clouds, fog and haze, the sun, the post-processing
// tint, the water look and the wind. One global record covers the whole map; zone records,
// each tied to a circle or a polygon, override some of its parameter groups near their
// zone. Records are read from the map's environment chunk or made from built-in defaults.
// Texture names of every record are interned in one process-wide table. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Environment/EnvClouds.h"
#include "Engine/Map/Environment/EnvFireworks.h"
#include "Engine/Map/Environment/EnvLight.h"
#include "Engine/Map/Environment/EnvSky.h"
#include "Engine/Map/Environment/EnvSelection.h"
#include "Engine/Map/Services/MsMap.h"
#include "Engine/Services/Partition/Partition.h"

struct MapWaterSurface;

constexpr uint32_t ENV_SIGNATURE = 0x92991030;
constexpr uint32_t ENV_VERSION = 16;
constexpr float ENV_SKY_FAR_DIST = 33941.0f;

// Which parameter groups a record overrides; the global record has every bit set.
enum EnvOverride : uint32_t {
    ENV_OVERRIDE_CLOUDS = 0x1,
    ENV_OVERRIDE_POST = 0x2,
    ENV_OVERRIDE_FOG = 0x4,
    ENV_OVERRIDE_LIGHT = 0x8,
    ENV_OVERRIDE_AUX = 0x20,
    ENV_OVERRIDE_SKY = 0x40,
    ENV_OVERRIDE_WATER = 0x80,
    ENV_OVERRIDE_WIND = 0x100,
};
constexpr uint32_t ENV_TAG_FADE_SOURCE = 0x1;  // the record is left out of the position blend

// Colours of the parameter block are three bytes: blue, green, red.
struct EnvColor3 {
    uint8_t b, g, r;
    bool operator==(const EnvColor3&) const = default;
};

struct EnvCloudGroup {
    float cloudOpacity, cloudTerrainFade, cloudAltitude, cloudScale, cloudSpeed;
    const char16_t* cloudTexture;
    bool operator==(const EnvCloudGroup&) const = default;
};
struct EnvPostGroup {
    float postValue0, postValue1, postValue2;
    EnvColor3 postColor;
    bool operator==(const EnvPostGroup&) const = default;
};
struct EnvFogGroup {
    EnvColor3 fogColor;
    float fogStart, fogEnd, hazeNear, hazeFar;
    bool operator==(const EnvFogGroup&) const = default;
};
struct EnvLightParams {
    EnvColor3 dualColor;
    float dualIntensity;
    EnvColor3 lightColor;
    float lightIntensity;
    float lightAngle;
    bool operator==(const EnvLightParams&) const = default;
};
struct EnvSkyGroup {
    float skyCloudDomeScale, skyHazeBias, skyHazeRange;
    const char16_t* skyTexture[3];
    float skyScrollU, skyScrollV, sunSize;
    const char16_t* sunTexture;
    bool operator==(const EnvSkyGroup&) const = default;
};
constexpr uint32_t ENV_WATER_VALUES = 9;
struct EnvWaterGroup {
    uint32_t waterMode;   // 0..3
    uint32_t waterFlags;  // bits 0x1, 0x2, 0x4
    float waterLevel;
    float waterValue[ENV_WATER_VALUES];
    uint32_t waterColor0, waterColor1;  // ARGB
    const char16_t* waterTexture0;
    const char16_t* waterTexture1;
    bool operator==(const EnvWaterGroup&) const = default;
};
struct EnvWindGroup {
    float windAzimuth, windElevation, windGust, windSpeed;
    bool operator==(const EnvWindGroup&) const = default;
};

// The parameter block of a record: copied, blended and saved as a unit.
struct EnvParams {
    MathVec2 centre;
    float innerRadiusSq;  // a polygon zone: the square of the blend distance inside its edge
    float outerRadiusSq;
    uint32_t overrideFlags;  // ENV_OVERRIDE_*
    EnvCloudGroup cloud;
    EnvPostGroup post;
    EnvFogGroup fog;
    EnvLightParams light;
    const char16_t* auxTexture;  // held with the record, read by nothing
    EnvSkyGroup sky;
    EnvWaterGroup water;
    EnvWindGroup wind;
};

struct EnvTag;

struct EnvRecord {
    EnvParams params;
    int32_t index = -1;  // position in envArray, -1 for the global record
    PartitionItem partitionItem;
    uint32_t visitStamp = UINT32_MAX;
    EnvTag* tag = nullptr;
    Array<MathVec2> polygon;  // the zone outline; empty for circle zones
};

struct EnvTag : THashKeyVal<uint32_t> {
    uint32_t index;  // the zone record, or UINT32_MAX for the global record
    uint32_t flags;  // ENV_TAG_*
    CHashLink hashLink;
};

struct Environment {
    Environment() : envArray(64), tags(LINK_OFFSET(EnvTag, hashLink)), cloudSelect(32), skySelect(32) {}

    EnvRecord global;
    Array<EnvRecord*> envArray;  // owned zone records, in file order
    Hash<EnvTag, THashKeyVal<uint32_t>> tags;

    // Blending (EnvBlend.cpp).
    Partition partition;
    uint32_t queryCounter = 0;
    EnvParams current;  // the last blended record
    float fogScaleInForce = 1.0f;
    MathVec3 windDirection = {1.0f, 0.0f, 0.0f};
    uint32_t waterFeedback = 0;
    MapWaterSurface* water = nullptr;
    Array<EnvSelection> cloudSelect;
    Array<EnvSelection> skySelect;

    EnvClouds clouds;
    EnvSky sky;
    EnvLights lights;
    MathRect rect = {0, 0, 0, 0};  // the map's
    bool bound = false;            // EnvBind ran: the lights exist

    // A running fireworks show keeps the global record's earlier block here.
    FireworksShow* fireworks = nullptr;
    bool saved = false;
    EnvParams savedGlobal;
};

Environment* EnvCreate(const MapParams* params);  // never null
// Null for a chunk it cannot use. The names are the chunk's file-name list.
Environment* EnvLoad(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps,
                     TrnTerrain* terrain, MapWaterSurface* water);
void EnvDestroy(Environment* environment);
// Parses the chunk data; null (everything built released) for data it cannot use. The name
// list is consecutive NUL-terminated strings ended by an empty one; it may be null.
Environment* EnvImport(uint32_t bytes, const void* data, const char16_t* nameList);
// Readies a new environment for the per-frame blend: lights, partition, device fog.
void EnvBind(Environment* environment, const MathRect* rect, TrnTerrain* terrain, MapWaterSurface* water);
EnvTag* EnvTagFind(const Environment* environment, uint32_t tag);

// The built-in parameter block of a map created empty.
const EnvParams& EnvDefaultParams();

// The shared copy of a name (its case ignored by the lookup), with one reference more;
// null for null.
const char16_t* EnvNameAcquire(const char16_t* name);
// Drops one reference of a shared copy. Fatal: a name not in the table ("obj").
void EnvNameRelease(const char16_t* name);
uint32_t EnvNameRefCount(const char16_t* name);  // 0 for a name not in the table
// One reference more or less for each of the block's eight names; acquiring replaces each
// pointer by the shared copy.
void EnvRecordAcquireNames(EnvParams* params);
void EnvRecordReleaseNames(EnvParams* params);

/*
 * Runs a water surface from creation to destruction and settles, each frame, how it is drawn.
 * MapWaterUpdate moves the wave phases, derives the height, lets Validate settle the technique,
 * reflection target, materials and disc, and then hands the disc to MapWaterSetupModel. Setters
 * build nothing: they release the disc and reset the technique, and the next update makes both
 * anew. The wave phases are shared, so an update of one surface moves the waves of the others too.
 */
#include "Engine/Map/MapWater.h"

#include <cmath>
#include <numbers>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/MapWaterTestHooks.h"

namespace {

constexpr uint32_t MAP_WATER_CHUNK_VERSION = 1;
constexpr float MAP_WATER_TWO_PI = 2.0f * std::numbers::pi_v<float>;
// Wave speeds in radians a second; the fastest one has weight 0.
constexpr float WAVE_SPEED[4] = {4.586267f, 2.327106f, 0.933609f, 0.286120f};
// The weights add up to 1.5, so the weighted sum in MapWaterUpdate stays within -1.5 to 1.5 and
// the surface moves at most three times the amplitude from its rest height.
constexpr float WAVE_WEIGHT[4] = {0.0f, 0.25f, 0.5f, 0.75f};

// With fresnel 0.5 and specular intensity 0 these ask for technique 3.
const MapWaterParams s_defaultParams = {
    0.0f, MAP_WATER_DEFAULT_EXTENT, {1, 1, 1, 1, 1, 1, 0.5f, 0.0f, 0.5f}, 0.707107f, 0.707107f, 0xC080B0D0, 0x60808080,
};

// Shared by every surface (the map's and a scene's).
float s_wavePhase[4];
MapWaterReflectionRecord s_reflections;

// Largest power of two not above v: 1080 gives 1024. Comparing with v / 2 keeps p from overflowing
// for large v; 0 gives 1.
uint32_t LargestPow2(uint32_t v) {
    uint32_t p = 1;
    while (p <= v / 2) p *= 2;
    return p;
}

}  // namespace

MapWaterSurface* MapWaterCreate() {
    MapWaterSurface* water = new MapWaterSurface{};
    water->technique = MAP_WATER_TECHNIQUE_NONE;
    for (bool& e : water->enabled) e = true;
    water->extent = MAP_WATER_DEFAULT_EXTENT;
    water->colour = 0xC0C0C0C0;
    // Not drawn before the first update builds the disc.
    water->visible = false;
    return water;
}

// Without a chunk the quality is 1. A chunk shorter than 5 bytes or of another version keeps the 0
// from MapWaterCreate.
MapWaterSurface* MapWaterLoad(uint32_t bytes, const void* data, const char16_t* deps) {
    ASSERT(!bytes || data);
    MapWaterSurface* water = MapWaterCreate();
    const uint8_t* p = (const uint8_t*)data;
    if (!bytes) water->reflectQuality = 1;
    else if (bytes >= 5 && ByteLoadLe32(p) == MAP_WATER_CHUNK_VERSION) water->reflectQuality = p[4] ? 1 : 0;
    // The dependency list may hold fewer names than layers: the missing layers are grey.
    const char16_t* name = deps;
    // The names lie back to back, each with its terminator, and an empty one ends the list, so a
    // grey layer can only come after the named ones.
    for (uint32_t layer = 0; layer < MAP_WATER_NOISE_LAYERS && name && *name; ++layer) {
        water->noise[layer] = StrDup(name);
        name += StrLen(name) + 1;
    }
    return water;
}

void MapWaterDestroy(MapWaterSurface* water) {
    if (!water) return;
    for (char16_t* name : water->noise) MemFree(name);
    MemFree(water->patternName);
    MemFree(water->perturbationName);
    // Releases the disc and the technique's resources but not the pattern texture or the
    // reflection target, which is why those two are closed separately below.
    MapWaterReleaseModel(water);
    if (water->patternTexture) HandleClose(HandleOf(water->patternTexture));
    if (water->reflectTarget) HandleClose(HandleOf(water->reflectTarget));
    delete water;
}

const MapWaterParams& MapWaterGetDefaultParams() { return s_defaultParams; }

void MapWaterSetReflectQuality(MapWaterSurface* water, uint32_t quality) {
    if (quality == water->reflectQuality) return;
    water->reflectQuality = quality;
    // The target's size depends on the quality, and Validate works it out again while it settles a
    // technique.
    water->technique = MAP_WATER_TECHNIQUE_NONE;
    MapWaterReleaseModel(water);
}

namespace {

// Stores name in *slot when it differs; true when it did.
bool ReplaceName(char16_t** slot, const char16_t* name) {
    // An empty name counts as none, so going from null to an empty name is no change.
    if (name && !*name) name = nullptr;
    // Unchanged means that both are missing or that both hold the same text.
    if (!name ? !*slot : *slot && StrCmp(*slot, name) == 0) return false;
    MemFree(*slot);
    *slot = name ? StrDup(name) : nullptr;
    return true;
}

}  // namespace

void MapWaterSetPatternTexture(MapWaterSurface* water, const char16_t* name) {
    if (!ReplaceName(&water->patternName, name)) return;
    MapWaterReleaseModel(water);
    // The pattern outlives MapWaterReleaseModel, so the texture of the old name must be dropped
    // here. The perturbation texture goes with the technique and needs no such step.
    if (water->patternTexture) HandleClose(HandleOf(water->patternTexture));
    water->patternTexture = nullptr;
    water->technique = MAP_WATER_TECHNIQUE_NONE;
}

void MapWaterSetPerturbationTexture(MapWaterSurface* water, const char16_t* name) {
    if (!ReplaceName(&water->perturbationName, name)) return;
    MapWaterReleaseModel(water);
    water->technique = MAP_WATER_TECHNIQUE_NONE;
}

// Fresnel decides first, then bump strength. The result is never 0: the plain technique is only a
// fallback.
uint32_t MapWaterDesiredTechnique(const MapWaterParams& params) {
    if (params.value[6] > 0.0f) return params.value[7] != 0.0f ? 4 : 3;
    return params.value[2] > 0.0f ? 2 : 1;
}

uint32_t MapWaterChooseTechnique(MapWaterSurface* water, uint32_t desired, uint32_t caps,
                                 bool (*accept)(uint32_t technique, void* context), void* context) {
    if (!(caps & MAP_WATER_CAP_LAYERS))
        for (uint32_t t = 1; t < MAP_WATER_TECHNIQUES; ++t) water->enabled[t] = false;
    if (!(caps & MAP_WATER_CAP_PIXEL) || !(caps & MAP_WATER_CAP_SHADERS)) water->enabled[3] = water->enabled[4] = false;
    // With 4 desired and no pixel capability, 4 and 3 are skipped and 2 is the first one offered
    // to accept. Technique 0 is returned without asking.
    for (uint32_t t = desired; t >= 1; --t) {
        if (!water->enabled[t]) continue;
        if (accept(t, context)) return t;
        water->enabled[t] = false;
    }
    return 0;
}

bool MapWaterUsesReflection(uint32_t technique) { return technique >= 1 && technique <= 4; }

// Only works out and stores the size; making the texture is left to the caller. A 1920 x 1080 back
// buffer gives 1024 x 512 at quality 1 and 512 x 256 at quality 0.
bool MapWaterUpdateReflectTarget(MapWaterSurface* water, uint32_t width, uint32_t height, uint32_t videoMemory) {
    if (water->reflectQuality && videoMemory < MAP_WATER_MIN_VIDEO_MEMORY) water->reflectQuality = 0;
    uint32_t w = 0, h = 0;
    // Below 2 the halving of quality 0 would give a side of 0, so the whole size becomes 0 x 0
    // instead.
    if (width >= 2 && height >= 2) {
        uint32_t maxW = water->reflectQuality ? 1024 : 512, maxH = water->reflectQuality ? 512 : 256;
        w = LargestPow2(width) >> (water->reflectQuality ? 0 : 1);
        h = LargestPow2(height) >> (water->reflectQuality ? 0 : 1);
        w = w < maxW ? w : maxW;
        h = h < maxH ? h : maxH;
        // The height never exceeds the width, and the width is at most eight times the height:
        // 1024 x 64 becomes 512 x 64.
        h = h < w ? h : w;
        w = w < 8 * h ? w : 8 * h;
    }
    if (w == water->reflectWidth && h == water->reflectHeight) return false;
    water->reflectWidth = w;
    water->reflectHeight = h;
    return true;
}

namespace {

struct TryContext {
    MapWaterSurface* water;
    uint32_t caps;
};

// A technique is taken when the device accepts its first material.
bool TryTechnique(uint32_t technique, void* context) {
    TryContext* c = (TryContext*)context;
    HGrMaterial material = MapWaterBuildMaterial(c->water, technique, 0, c->caps);
    if (!material) return false;
    // A refused material belongs to nobody yet, so it is closed here before the next lower
    // technique is tried.
    if (!GrDeviceValidateMaterial(nullptr, material)) {
        HandleClose(HandleOf(material));
        return false;
    }
    // Kept for use: BuildMaterials skips entries that are already filled.
    c->water->material[0] = material;
    return true;
}

// The materials of the technique in use beyond those already built (technique 1 draws one
// of 32 noise layers at a time).
void BuildMaterials(MapWaterSurface* water, uint32_t caps) {
    uint32_t count = water->technique == 1 ? MAP_WATER_NOISE_LAYERS : 1;
    for (uint32_t layer = 0; layer < count; ++layer)
        if (!water->material[layer])
            water->material[layer] = MapWaterBuildMaterial(water, water->technique, layer, caps);
    // A new disc is created with entry 0. The two must agree, or MapWaterSetupModel would skip a
    // needed material switch.
    water->noiseLayerShown = 0;
}

void ReleaseMaterials(MapWaterSurface* water) {
    for (HGrMaterial& m : water->material) {
        if (m) HandleClose(HandleOf(m));
        m = nullptr;
    }
}

// Settles the technique and its resources, and builds the disc when it is missing.
void Validate(MapWaterSurface* water, const MapWaterParams& params) {
    uint32_t desired = MapWaterDesiredTechnique(params);
    // A disabled technique does not count as a change; otherwise a desired 4 that the device
    // refused would force a rebuild every frame. A new extent needs new vertices.
    if ((desired != water->technique && water->enabled[desired]) || params.extent != water->extent) {
        water->technique = MAP_WATER_TECHNIQUE_NONE;
        water->extent = params.extent;
        MapWaterReleaseModel(water);
    }
    bool device = GrDeviceIsCreated();
    // Without a device no capability bit is set, so the choice below ends at technique 0.
    uint32_t caps = device ? GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
    // MapWaterUpdateReflectTarget reports a size change once and stores it, so it must come last
    // in this chain: called too early, it would use up the change without a rebuild.
    bool newTarget = device && water->technique != MAP_WATER_TECHNIQUE_NONE &&
                     MapWaterUsesReflection(water->technique) &&
                     MapWaterUpdateReflectTarget(water, GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH),
                                                 GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT),
                                                 GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY));
    // The usual way out: nothing changed since the last frame.
    if (water->model && !newTarget) return;
    if (newTarget) {
        // The materials read the old target: all of them and the disc are made anew.
        MapWaterMakeReflectTarget(water);
        ReleaseMaterials(water);
        HandleClose(HandleOf(water->model));
        water->model = nullptr;
    }
    if (water->technique == MAP_WATER_TECHNIQUE_NONE) {
        // A target kept from before of another size is made anew with the materials.
        if (device && (caps & MAP_WATER_CAP_LAYERS) &&
            MapWaterUpdateReflectTarget(water, GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH),
                                        GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT),
                                        GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY)) &&
            water->reflectTarget)
            MapWaterMakeReflectTarget(water);
        TryContext context = {water, caps};
        water->technique = MapWaterChooseTechnique(water, desired, caps, TryTechnique, &context);
    }
    // The order matters: the disc is created with material entry 0, which must exist by then.
    BuildMaterials(water, caps);
    MapWaterPrepareTextures(water, water->technique);
    MapWaterBuildModel(water);
}

}  // namespace

void MapWaterUpdate(MapWaterSurface* water, float dt, const MathVec3& view, const MathVec3& sunDir,
                    const uint8_t* sunColour, const MapWaterParams& params, uint32_t* feedback) {
    float sum = 0.0f;
    for (uint32_t i = 0; i < 4; ++i) {
        s_wavePhase[i] += dt * WAVE_SPEED[i];
        // One subtraction is enough for frames shorter than about 1.37 seconds, the time the
        // fastest wave takes for a full turn.
        if (s_wavePhase[i] >= MAP_WATER_TWO_PI) s_wavePhase[i] -= MAP_WATER_TWO_PI;
        sum += WAVE_WEIGHT[i] * std::sin(s_wavePhase[i]);
    }
    // World z grows downwards, so the altitude is negated. With amplitude 1, level 100 and a sum
    // of 0.5 the surface lies at z = -99.
    water->level = params.value[0] * 2.0f * sum - params.level;
    // Must run before MapWaterSetupModel, which needs the disc and a settled technique.
    Validate(water, params);
    MapWaterSetupModel(water, dt, view, sunDir, sunColour, params);
    uint32_t alpha0 = params.colour0 >> 24, alpha1 = params.colour1 >> 24;
    *feedback = MapWaterUsesReflection(water->technique) && alpha0 && alpha1 != 255 ? 1 : 0;
}

float MapWaterGetLevel(const MapWaterSurface* water) { return water ? water->level : 0.0f; }
void MapWaterRenderReflection(MapWaterSurface* water, uint32_t count, const HGrModel* models) {
    // Counted before the early return, so a pass is recorded even without a device or target.
    ++s_reflections.passes;
    s_reflections.lastModels.assign(models, models + count);
    if (!water->reflectTarget || !GrDeviceIsCreated()) return;
    // Only what lies above the surface is mirrored (z grows downwards).
    const float planes[1][4] = {{0.0f, 0.0f, -1.0f, water->level + 1.0f}};
    GrDeviceBeginSubFrame(nullptr, water->reflectTarget, true, nullptr);
    // The plane keeps z up to level + 1, one unit below the surface: for a level of -99,
    // everything with z at most -98.
    GrDeviceSetClipPlanes(nullptr, 1, planes);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &black);
    GrDeviceDrawModels(nullptr, count, models, 0);
    GrDeviceEndSubFrame(nullptr);
    // Removes the plane again, or later draws on the device would be clipped at the water too.
    GrDeviceSetClipPlanes(nullptr, 0, nullptr);
}

MapWaterReflectionRecord& MapWaterTestReflections() { return s_reflections; }
float* MapWaterTestWavePhases() { return s_wavePhase; }

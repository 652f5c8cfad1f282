/*
 * Keeps one control point per held mission and turns the points into cached ribbon models, at most
 * one for each side. A change to a point or a setting marks both sides dirty, because each side's
 * field depends on the points of both. The build runs bounds, trace and ribbon, in that order, for
 * a dirty side only, then stores the model and clears the flag. A refresh has to come before the
 * build for new holders to show.
 */
#include "Game/Ui/Game/Map/GmMapFrontier.h"

#include <cmath>
#include <map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Map/GmMapFrontierTrace.h"
#include "Game/Ui/Game/Map/GmMapHelpers.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"

namespace {

constexpr uint32_t FRONTIER_WORLD = 2;
constexpr uint32_t SIDES = 2;
constexpr uint32_t SIDE_FILES[SIDES] = {265588, 265590};
constexpr uint32_t MATERIAL_FLAGS = 0x30003E0, FALLBACK_FLAGS = 0x20003E0;
constexpr float SAME_POSITION = 0.001f, SAME_VALUE = 0.01f, SAME_BIAS = 0.0001f;
// The map view's frontier: 25-unit cells, a ribbon that fades in between 0.17 and 0.18 of the
// other side's influence.
constexpr float VIEW_CELL = 25.0f, VIEW_ALPHA_LO = 0.17f, VIEW_ALPHA_HI = 0.18f, VIEW_TEXTURE_SCALE = 0.5f;

struct Side {
    HGrMaterial material = nullptr;
    float textureScale = 1.0f;
    HGrModel model = nullptr;
    bool dirty = true;
};

// Closes a handle if there is one and nulls the variable, so a second call does nothing and a
// later null test tells whether the slot is empty.
template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

HGrMaterial SideMaterial(uint32_t side) {
    char16_t path[3];
    MakeArchiveFilePath(SIDE_FILES[side], path);
    HGrTexture texture = GrTextureCreateFromFile(path, 0);
    const uint32_t bufferOp = 7, stages = 2, arg[2] = {35, 8}, colourOp[2] = {0, 16}, alphaOp[2] = {13, 13},
                   texFlags[2] = {256, 0};
    const int32_t array[2] = {0, -1};
    const HGrTexture textures[2] = {texture, nullptr};
    HGrMaterial material = GrMaterialCreateMultipass(1, &bufferOp, &stages, stages, arg, textures, colourOp, alphaOp,
                                                     texFlags, array, nullptr, MATERIAL_FLAGS, 0);
    // When the device refuses the two-stage material, it is closed first and a one-stage material
    // with the same texture takes its place.
    if (!GrDeviceValidateMaterial(nullptr, material)) {
        Close(&material);
        const uint32_t op = 7, value = 322;
        material = GrMaterialCreate(1, &texture, &op, &value, nullptr, nullptr, FALLBACK_FLAGS, 0);
    }
    Close(&texture);
    return material;
}

}  // namespace

struct CGmMapFrontier {
    uint32_t world = 0;
    // Ordered by mission, so a build feeds the points to the field sums in the same order whatever
    // the order of the updates.
    std::map<uint32_t, GmMapFrontierPoint> points;
    Side sides[SIDES];
    GmMapFrontierFalloff falloff;
    float cell = 100.0f;
    float alphaLo = 0.0f, alphaHi = 0.0f;

    void MarkDirty() {
        for (Side& side : sides) side.dirty = true;
    }
    // Changed only past 0.01, as the values come from floats computed elsewhere.
    void SetSetting(float* value, float wanted) {
        if (std::fabs(*value - wanted) <= SAME_VALUE) return;
        *value = wanted;
        MarkDirty();
    }
};

CGmMapFrontier* GmMapFrontierCreate(uint32_t world) {
    CGmMapFrontier* f = new CGmMapFrontier;
    f->world = world;
    if (world == FRONTIER_WORLD) {
        for (uint32_t s = 0; s < SIDES; ++s) {
            f->sides[s].material = SideMaterial(s);
            f->sides[s].textureScale = VIEW_TEXTURE_SCALE;
        }
        GmMapFrontierSetFalloff(f, 20.0f, 500.0f, 1000.0f, 0.0f);
        f->SetSetting(&f->cell, VIEW_CELL);
        f->SetSetting(&f->alphaLo, VIEW_ALPHA_LO);
        f->SetSetting(&f->alphaHi, VIEW_ALPHA_HI);
    }
    GmMapFrontierRefreshPoints(f);
    return f;
}

void GmMapFrontierDestroy(CGmMapFrontier* frontier) {
    if (!frontier) return;
    for (Side& side : frontier->sides) {
        Close(&side.material);
        Close(&side.model);
    }
    delete frontier;
}

void GmMapFrontierRefreshPoints(CGmMapFrontier* frontier) {
    if (frontier->world >= MISSION_WORLD_GROUPS) return;
    uint32_t count = 0;
    const uint32_t* missions = IGmMap::ReadWorldMissions(frontier->world, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t mission = missions[i];
        const ConstMissionClientData* record = IGmMap::ReadMission(mission);
        // A record with either coordinate zero counts as unplaced and is passed over, which also
        // leaves alone a point already stored for it.
        if (!record->mapX || !record->mapY) continue;
        const uint32_t side = GmMapGetMissionFaction(mission);
        // The faction lookup gives 4 for a place nobody holds, so a value of 2 or more drops the
        // point. erase returns 0 for a mission that had none, and then nothing needs a rebuild.
        if (side >= SIDES) {
            if (frontier->points.erase(mission)) frontier->MarkDirty();
            continue;
        }
        // Map pixels run downward while the frontier's y runs upward, hence the sign: a record at
        // (300, 200) becomes the point (300, -200).
        GmMapFrontierSetPoint(frontier, mission, side, {(float)record->mapX, -(float)record->mapY});
    }
}

bool GmMapFrontierSetPoint(CGmMapFrontier* frontier, uint32_t mission, uint32_t side, const MathVec2& position) {
    ASSERT(side < SIDES);
    auto at = frontier->points.find(mission);
    if (at != frontier->points.end() && at->second.side == side &&
        std::fabs(at->second.position.x - position.x) < SAME_POSITION &&
        std::fabs(at->second.position.y - position.y) < SAME_POSITION)
        return false;
    frontier->points[mission] = {mission, side, position};
    frontier->MarkDirty();
    return true;
}

void GmMapFrontierSetFalloff(CGmMapFrontier* frontier, float a, float s, float e, float b) {
    ASSERT_TEXT(s < e, "falloffStartDistance < falloffEndDistance");
    const GmMapFrontierFalloff& old = frontier->falloff;
    // The first argument is compared as its reciprocal, the form in which it is kept: 20 is held
    // as k = 0.05. Comparing first saves both sides a rebuild when a caller repeats its settings.
    if (std::fabs(1.0f / a - old.k) <= SAME_VALUE && std::fabs(s - old.s) <= SAME_VALUE &&
        std::fabs(e - old.e) <= SAME_VALUE && std::fabs(b - old.b) <= SAME_BIAS)
        return;
    GmMapFrontierMakeFalloff(a, s, e, b, &frontier->falloff);
    frontier->MarkDirty();
}

bool GmMapFrontierIsDirty(const CGmMapFrontier* frontier, uint32_t side) { return frontier->sides[side].dirty; }

void GmMapFrontierBuildModels(CGmMapFrontier* frontier, std::vector<HGrModel>* models) {
    ASSERT_TEXT(models, "frontierModels");
    ASSERT_TEXT(models->empty(), "!frontierModels->Count()");
    if (frontier->world != FRONTIER_WORLD) return;
    std::vector<GmMapFrontierPoint> points;
    for (const auto& entry : frontier->points) points.push_back(entry.second);
    for (uint32_t s = 0; s < SIDES; ++s) {
        Side& side = frontier->sides[s];
        if (side.dirty) {
            // The old model goes before anything is computed, so a side that has lost its contour
            // ends with none instead of showing the old line.
            Close(&side.model);
            // Without a material the side gets a random colour with alpha 0x80. It is stored, so
            // later rebuilds keep the same colour.
            if (!side.material) {
                const uint32_t colour = (RandUnsigned() & 0x00FFFFFFu) | 0x80000000u;
                side.material = GrMaterialCreateColor(&colour, 0, 0);
            }
            MathRect box;
            if (GmMapFrontierBounds(points, frontier->falloff, &box)) {
                std::vector<GmMapFrontierChain> chains;
                GmMapFrontierTrace(points, frontier->falloff, s, box, frontier->cell, &chains);
                std::vector<GmMapFrontierVertex> vertices;
                std::vector<uint16_t> indices;
                GmMapFrontierRibbon(chains, side.textureScale, frontier->alphaLo, frontier->alphaHi, &vertices,
                                    &indices);
                if (!indices.empty()) {
                    HGrGeoset geoset = GrGeosetCreate((uint32_t)vertices.size(), GM_MAP_FRONTIER_FVF, vertices.data(),
                                                      (uint32_t)indices.size(), indices.data(), 0);
                    side.model = GrModelCreate(1, &geoset, &side.material, nullptr, nullptr);
                    Close(&geoset);
                }
            }
            // Cleared even when no model came out, so an empty side is not traced again at the
            // next build.
            side.dirty = false;
        }
        // A side without a model adds no entry, so an index into the result is not a side number.
        // The duplicates are the caller's to close; the frontier keeps its own handle for the next
        // build.
        if (side.model) models->push_back((HGrModel)HandleDup(HandleOf(side.model)));
    }
}

/*
 * Draws textured decals that follow the ground or a prop's surface. Setters mostly store values
 * and mark the overlay dirty; MapOverlayListUpdate then queries the triangles beneath it, makes a
 * model when they changed, animates each layer's texture matrix and adds the model to the caller's
 * array. Overlays are reference-counted objects linked into the current map's list, and the
 * destructor unlinks them, so that list must outlive them. Layers share one material and one model
 * colour, but each has its own texture, flags and parameters.
 */
#include "Engine/Map/MapOverlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapOverlayTestHooks.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Props/PropsFrame.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Model/Model.h"

namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr uint32_t OVERLAY_STAGE_FLAGS = 0x980;
// The base flags with 0x1A added.
constexpr uint32_t OVERLAY_STAGE_FLAGS_ALT = 0x99A;
constexpr uint32_t OVERLAY_STAGE_OP = 7;
constexpr uint32_t OVERLAY_MATERIAL_FLAGS = 0x40;
constexpr uint32_t OVERLAY_SORT_ORDER = 4;
constexpr float OVERLAY_LIFT = -0.5f;  // half a unit towards the viewer above the ground
// By index: 0 to 2 are the alpha pulse's depth, time offset and cycles per clock unit; 3 to 5 are
// the same for the scale pulse; 6 is the spin in radians per clock unit. The default spin, a
// quarter of pi, makes a full turn in 8 units.
constexpr float DEFAULT_PARAMS[MAP_OVERLAY_PARAMS] = {0.5f, 0.0f, 0.5f, 0.1f, 0.0f, 2.0f, 0.7853982f};

struct Layer {
    // A reference of the overlay's own, released by ~MapOverlay because a Layer does not release
    // it itself.
    HGrTexture texture = nullptr;
    uint32_t flags = 0;
    float params[MAP_OVERLAY_PARAMS] = {};
};

}  // namespace

struct MapOverlay : CRefObj {
    ~MapOverlay() override;

    // Stays null until Create links the overlay; the destructor uses it to tell whether there is
    // anything to unlink.
    MapOverlayList* list = nullptr;
    MapOverlay* prev = nullptr;
    MapOverlay* next = nullptr;
    uint32_t flags = 0;
    uint8_t colour[4] = {};            // blue, green, red, alpha
    float rotation[2] = {0.0f, 1.0f};  // sin, cos
    // Goes into every triangle query together with the geoset, so the two belong to the same
    // result.
    uint32_t checksum = 0;
    HGrGeoset geoset = nullptr;
    HGrMaterial material = nullptr;
    HGrModel model = nullptr;
    Array<Layer> layers;
    float position[2] = {};
    // Zero means the terrain; any other value is looked up in the path data to find a prop.
    uint32_t plane = 0;
    uint32_t extra = 0;
    // A circle's radius or half a rectangle's diagonal.
    float halfSize = 0.0f;
    MathRect rect = {};
    float texScale[2] = {};
    // The reciprocal of the scale the caller set, ready to multiply texture coordinates.
    float scale = 1.0f;
    // Counts geometry queries, including those that change nothing.
    uint32_t rebuilds = 0;
};

namespace {

MapOverlay* Resolve(HMapOverlay handle) {
    auto* overlay = static_cast<MapOverlay*>(HandleGet(HandleOf(handle), MAP_OVERLAY_KEY));
    ASSERT(overlay);
    return overlay;
}

void ReleaseHandle(HHandle* handle) {
    HandleRelease(*handle);
    *handle = nullptr;
}

// Alpha comes separately so that a pulse can replace the overlay's own. Blue 0x10, green 0x20, red
// 0x30 with alpha 0x80 give 0x80302010.
uint32_t ColourWord(const uint8_t c[4], uint32_t alpha) {
    return alpha << 24 | (uint32_t)c[2] << 16 | (uint32_t)c[1] << 8 | c[0];
}

void SetShapeRect(MapOverlay* o, MathRect rect) {
    ASSERT_TEXT(rect.x1 > rect.x0 && rect.y1 > rect.y0, "!MathRectIsEmpty(rect)");
    // Sides are at least one unit, grown from the x0, y0 corner, which also bounds the divisions
    // below.
    rect.x1 = std::max(rect.x1, rect.x0 + 1.0f);
    rect.y1 = std::max(rect.y1, rect.y0 + 1.0f);
    float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    o->flags &= ~MAP_OVERLAY_CIRCLE;
    o->rect = rect;
    // Prop and altitude queries take a radius even for a rectangle: 40 by 30 gives 25.
    o->halfSize = 0.5f * sqrtf(w * w + h * h);
    o->texScale[0] = 1.0f / w;
    // Negative, so the texture's second coordinate falls as y grows.
    o->texScale[1] = -1.0f / h;
}

void SetShapeCircle(MapOverlay* o, float radius) {
    radius = std::max(radius, 1.0f);
    o->flags |= MAP_OVERLAY_CIRCLE;
    o->halfSize = radius;
    // The square around the circle, from which LayerRows takes the centre. With radius 10 the
    // texture scale is 0.05, so 20 units span the texture once.
    o->rect = {-radius, -radius, radius, radius};
    o->texScale[0] = o->texScale[1] = 0.5f / radius;
}

// Builds one material stage per layer from parallel arrays. It must run again whenever a layer's
// texture changes, since the textures are passed in here.
void BuildMaterial(MapOverlay* o) {
    uint32_t n = o->layers.Count();
    Array<HGrTexture> textures;
    Array<uint32_t> ops, stageFlags;
    Array<int32_t> arrays, transforms;
    for (uint32_t i = 0; i < n; ++i) {
        const Layer& layer = o->layers[i];
        textures.Add(layer.texture);
        // The layer op and the stage flags (a texture matrix, 0x800, on every stage), in the
        // order the graphics engine takes them.
        ops.Add(OVERLAY_STAGE_OP | (layer.flags & MAP_OVERLAY_LAYER_STAGE8));
        stageFlags.Add(layer.flags & MAP_OVERLAY_LAYER_ALT_OP ? OVERLAY_STAGE_FLAGS_ALT : OVERLAY_STAGE_FLAGS);
        arrays.Add(-1);
        // Stage i uses matrix i, the slot AnimateLayer fills for that layer.
        transforms.Add((int32_t)i);
    }
    HHandle old = HandleOf(o->material);
    o->material = GrMaterialCreate(n, textures.Ptr(), ops.Ptr(), stageFlags.Ptr(), arrays.Ptr(), transforms.Ptr(),
                                   OVERLAY_MATERIAL_FLAGS, OVERLAY_SORT_ORDER);
    HandleRelease(old);
}

// Sets opaque white and full scale along with the layers, so it suits a new overlay; on a live one
// it would discard the caller's colour and scale.
void SetLayers(MapOverlay* o, uint32_t count, const HGrTexture* textures, const uint32_t* flags) {
    o->scale = 1.0f;
    for (uint8_t& c : o->colour) c = 0xFF;
    o->layers.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        Layer& layer = o->layers[i];
        // The overlay takes its own reference and the caller keeps theirs.
        layer.texture = (HGrTexture)HandleDup(HandleOf(textures[i]));
        layer.flags = flags ? flags[i] : 0;
        std::copy(DEFAULT_PARAMS, DEFAULT_PARAMS + MAP_OVERLAY_PARAMS, layer.params);
    }
    BuildMaterial(o);
}

HMapOverlay Create(uint32_t count, const HGrTexture* textures, const uint32_t* flags,
                   void (*shape)(MapOverlay*, const void*), const void* shapeArg) {
    MapData* map = MapRequireCurrent();
    auto* o = new MapOverlay;
    // Built on its first frame wherever it stands: a new overlay left at (0, 0) would
    // otherwise wait for a move or a camera change.
    o->flags = MAP_OVERLAY_DIRTY;
    // Must follow the assignment of flags above, which would otherwise wipe the circle flag that
    // the shape sets.
    shape(o, shapeArg);
    SetLayers(o, count, textures, flags);
    // Appended at the tail, so overlays are updated and their models listed in order of creation.
    MapOverlayList* list = &map->overlays;
    o->list = list;
    o->prev = list->tail;
    if (list->tail) list->tail->next = o;
    else list->head = o;
    list->tail = o;
    return (HMapOverlay)HandleCreate(o, "HMapOverlay", MAP_OVERLAY_KEY, nullptr, nullptr);
}

// Checks the parameters of pulsing layers only. The comparisons are written as negated tests so
// that a NaN fails too.
bool ValidateParams(const MapOverlay* o) {
    const Layer* firstPulse = nullptr;
    for (uint32_t i = 0; i < o->layers.Count(); ++i) {
        const Layer& layer = o->layers[i];
        const float* p = layer.params;
        if (layer.flags & MAP_OVERLAY_LAYER_PULSE_ALPHA) {
            if (!(p[0] > 0.0f && p[0] <= 1.0f) || !(p[2] >= 0.0f)) return false;
            // The model has a single colour, so alpha pulses must agree in depth, offset and rate,
            // or the last layer animated would decide. Each is compared with the one before, which
            // makes them all equal.
            if (firstPulse && !std::equal(p, p + 3, firstPulse->params)) return false;
            firstPulse = &layer;
        }
        if (layer.flags & MAP_OVERLAY_LAYER_PULSE_SCALE) {
            if (!(p[3] > 0.0f && p[3] <= 1.0f) || !(p[5] >= 0.0f)) return false;
        }
    }
    return true;
}

// The model of the overlay's geoset and material, half a unit above the ground; a new one
// only when the geoset changed.
void MakeModel(MapOverlay* o, uint32_t changed) {
    // Without triangles there is no model, and the update passes the overlay over.
    if (!o->geoset) {
        ReleaseHandle((HHandle*)&o->model);
        return;
    }
    if (!changed && o->model) return;
    ReleaseHandle((HHandle*)&o->model);
    o->model = GrModelCreate(1, &o->geoset, &o->material, nullptr, nullptr);
    // Push and pop give the caller's world transform back once the lift has been applied.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 lift = {0.0f, 0.0f, OVERLAY_LIFT};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &lift);
    GrModelSetTransform(o->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // A new model needs the colour again, since MapOverlaySetColor reaches only a model that
    // already exists.
    uint32_t colour = ColourWord(o->colour, o->colour[3]);
    GrModelSetSubmodelColor(o->model, 0, &colour);
}

// The triangles of a prop's model layer under the overlay's circle at altitude z.
void BuildOnModel(MapOverlay* o, HModel model, uint32_t layer, float z) {
    ++o->rebuilds;
    uint32_t changed = 0;
    const MathVec3 point = {o->position[0], o->position[1], z};
    ModelQueryDecalGeoset(model, &point, layer, o->halfSize, &o->geoset, &o->checksum, &changed);
    MakeModel(o, changed);
}

// Picks the surface: a prop's model for a non-zero plane, otherwise the terrain by circle or by
// rotated rectangle. Each route counts one rebuild; the prop route leaves that to BuildOnModel.
void BuildGeometry(MapOverlay* o, MapData* map) {
    if (o->plane) {
        // Preset to -1, so that missing path data reads as no prop.
        int32_t prop = -1, layer = -1;
        if (map->path) PathGetProp(map->path, o->plane, &prop, &layer);
        HModel model = prop >= 0 && map->props ? PrGetModel(map->props, prop) : nullptr;
        if (!model) {
            ++o->rebuilds;
            // Nothing to lie on: the geoset goes, its checksum is cleared with it, and MakeModel
            // drops the model.
            ReleaseHandle((HHandle*)&o->geoset);
            o->checksum = 0;
            MakeModel(o, 1);
            return;
        }
        float altitude = 0.0f;
        MapQueryAltitude({o->position[0], o->position[1], o->plane, o->extra}, o->halfSize, &altitude, nullptr);
        // A layer of -1 wraps to 0 here, and layer 0 becomes 1.
        BuildOnModel(o, model, (uint32_t)layer + 1, altitude);
        // PrGetModel's handle is ours to close, once the triangles have been taken.
        HandleClose(HandleOf(model));
        return;
    }
    ++o->rebuilds;
    uint32_t changed = 0;
    if (!map->terrain) {
        ReleaseHandle((HHandle*)&o->geoset);
    } else if (o->flags & MAP_OVERLAY_CIRCLE) {
        TrnQueryTrianglesInCircle(map->terrain, {o->position[0], o->position[1], o->halfSize}, &o->geoset, &o->checksum,
                                  &changed);
    } else {
        const float s = o->rotation[0], c = o->rotation[1];
        // Listed around the edge; another order could make the quad cross itself.
        const float corners[4][2] = {
            {o->rect.x0, o->rect.y0}, {o->rect.x0, o->rect.y1}, {o->rect.x1, o->rect.y1}, {o->rect.x1, o->rect.y0}};
        MathVec2 quad[4];
        for (uint32_t k = 0; k < 4; ++k) {
            const float a = corners[k][0], b = corners[k][1];
            // Rotates about the overlay's position. At (100, 200) with sin 1 and cos 0, the corner
            // (10, 5) goes to (95, 210).
            quad[k] = {o->position[0] + a * c - b * s, o->position[1] + a * s + b * c};
        }
        TrnQueryTrianglesInQuad(map->terrain, quad, &o->geoset, &o->checksum, &changed);
    }
    MakeModel(o, changed);
}

// The texture rows of layer i at clock t, and the alpha the layer's pulse gives (the
// overlay's own alpha without a pulse).
void LayerRows(const MapOverlay* o, uint32_t i, double t, float row0[4], float row1[4], uint32_t* alpha) {
    const Layer& layer = o->layers[i];
    const float* p = layer.params;
    const float time = (float)t;
    *alpha = o->colour[3];
    if (layer.flags & MAP_OVERLAY_LAYER_PULSE_ALPHA) {
        // The factor swings between 1 - p[0] and 1. With the defaults and alpha 255, clock 0 gives
        // 0.5 and so 128, and clock 1 gives the full 255.
        float f = 1.0f - (cosf((time + p[1]) * p[2] * TWO_PI) + 1.0f) * p[0] * 0.5f;
        *alpha = (uint32_t)std::clamp(lroundf(f * (float)o->colour[3]), 0L, 255L);
    }
    float s = o->rotation[0], c = o->rotation[1];
    // A spinning layer takes its angle from the clock alone and ignores the overlay's rotation.
    if (layer.flags & MAP_OVERLAY_LAYER_SPIN) {
        s = cosf(time * p[6]);
        c = sinf(time * p[6]);
    }
    // A scale of 0.5 is held as 2, so the coordinates run twice as fast and the texture covers
    // half the length.
    float sx = o->scale * o->texScale[0], sy = o->scale * o->texScale[1];
    if (layer.flags & MAP_OVERLAY_LAYER_PULSE_SCALE) {
        // With the default depth of 0.1 this runs from 1 to about 1.11, shrinking the texture to
        // nine tenths at the peak.
        float g = 2.0f / (2.0f - (cosf((p[4] + time) * p[5] * TWO_PI) + 1.0f) * p[3]);
        sx *= g;
        sy *= g;
    }
    // World points to texture coordinates, the rectangle's centre at (0.5, 0.5).
    float ox = o->position[0] + 0.5f * (o->rect.x0 + o->rect.x1);
    float oy = o->position[1] + 0.5f * (o->rect.y0 + o->rect.y1);
    row0[0] = sx * c;
    row0[1] = -sx * s;
    row0[2] = 0.0f;
    // The offset puts the centre at 0.5. Unrotated, 20 units wide and centred on x = 100, it is
    // 0.5 - 0.05 * 100 = -4.5, so x = 90 gives 0 and x = 110 gives 1.
    row0[3] = 0.5f - sx * (c * ox - s * oy);
    row1[0] = sy * s;
    row1[1] = sy * c;
    row1[2] = 0.0f;
    row1[3] = 0.5f - sy * (s * ox + c * oy);
}

// Needs a model, which the update checks first.
void AnimateLayer(MapOverlay* o, uint32_t i, double t) {
    float row0[4], row1[4];
    uint32_t alpha;
    LayerRows(o, i, t, row0, row1, &alpha);
    // Other layers leave the colour alone, so a steady layer does not undo another's pulse.
    if (o->layers[i].flags & MAP_OVERLAY_LAYER_PULSE_ALPHA) {
        uint32_t colour = ColourWord(o->colour, alpha);
        GrModelSetSubmodelColor(o->model, 0, &colour);
    }
    const float row2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    GrMatrix m;
    GrMatrixFromRows(&m, row0, row1, row2);
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformSet(GR_TRANSFORM_TEXTURE, &m);
    // The overlay's coordinates are generated from view-space positions (the material's
    // texture source -1): undo the current view first, so the rows see world points.
    GrTransformMultiplyInverseView(GR_TRANSFORM_TEXTURE);
    // Must come before the pop, while the layer's matrix is still on top of the texture stack.
    GrModelSetMatrix(o->model, i);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

}  // namespace

MapOverlay::~MapOverlay() {
    ReleaseHandle((HHandle*)&model);
    ReleaseHandle((HHandle*)&geoset);
    ReleaseHandle((HHandle*)&material);
    for (uint32_t i = 0; i < layers.Count(); ++i) ReleaseHandle((HHandle*)&layers[i].texture);
    // Joins the neighbours, or moves the list's head or tail when the overlay stood at an end.
    if (list) {
        if (prev) prev->next = next;
        else list->head = next;
        if (next) next->prev = prev;
        else list->tail = prev;
    }
}

HMapOverlay MapCreateOverlayRect(const MathRect& rect, uint32_t layerCount, const HGrTexture* textures,
                                 const uint32_t* layerFlags) {
    // Create takes a plain function pointer, so the lambda captures nothing and the rectangle
    // travels as an untyped pointer, used only during the call.
    return Create(
        layerCount, textures, layerFlags,
        [](MapOverlay* o, const void* arg) { SetShapeRect(o, *(const MathRect*)arg); }, &rect);
}

HMapOverlay MapCreateOverlayCircle(float radius, uint32_t layerCount, const HGrTexture* textures,
                                   const uint32_t* layerFlags) {
    return Create(
        layerCount, textures, layerFlags, [](MapOverlay* o, const void* arg) { SetShapeCircle(o, *(const float*)arg); },
        &radius);
}

void MapOverlaySetColor(HMapOverlay handle, const uint8_t color[4]) {
    MapOverlay* o = Resolve(handle);
    // Colour does not affect the triangles, so no rebuild is requested. Without a model the stored
    // colour waits for MakeModel.
    if (std::equal(color, color + 4, o->colour)) return;
    std::copy(color, color + 4, o->colour);
    if (o->model) {
        uint32_t colour = ColourWord(o->colour, o->colour[3]);
        GrModelSetSubmodelColor(o->model, 0, &colour);
    }
}

void MapOverlaySetAlpha(HMapOverlay handle, uint8_t alpha) {
    MapOverlay* o = Resolve(handle);
    uint8_t color[4] = {o->colour[0], o->colour[1], o->colour[2], alpha};
    MapOverlaySetColor(handle, color);
}

void MapOverlaySetParams(HMapOverlay handle, uint32_t count, const MapOverlayParam* params) {
    MapOverlay* o = Resolve(handle);
    for (uint32_t i = 0; i < count; ++i) {
        const MapOverlayParam* ptr = &params[i];
        ASSERT_TEXT(ptr->layerIndex < o->layers.Count(), "ptr->layerIndex < m_layerArray.Count()");
        ASSERT_TEXT(ptr->param < MAP_OVERLAY_PARAMS, "ptr->param < MAP_OVERLAY_PARAMS");
        o->layers[ptr->layerIndex].params[ptr->param] = ptr->value;
    }
    // Checked only after all values are stored, so alpha pulses on several layers can be changed
    // together in one call; one at a time they would disagree.
    bool validated = ValidateParams(o);
    ASSERT(validated);
}

// Only records the place; the triangles are fetched at the next update. The sine and cosine are
// used as given, without normalising.
void MapOverlaySetPosition(HMapOverlay handle, float x, float y, uint32_t plane, uint32_t extra, float sinAngle,
                           float cosAngle) {
    MapOverlay* o = Resolve(handle);
    if (o->position[0] == x && o->position[1] == y && o->plane == plane && o->rotation[0] == sinAngle &&
        o->rotation[1] == cosAngle)
        return;
    o->position[0] = x;
    o->position[1] = y;
    o->plane = plane;
    o->extra = extra;
    o->rotation[0] = sinAngle;
    o->rotation[1] = cosAngle;
    o->flags |= MAP_OVERLAY_DIRTY;
}

void MapOverlaySetScale(HMapOverlay handle, float scale) {
    // The triangles are gathered for the unscaled shape, so a larger scale would stretch the
    // texture beyond them.
    ASSERT_TEXT(scale <= 1.0f, "scale <= 1.0f");
    MapOverlay* o = Resolve(handle);
    o->scale = 1.0f / scale;
    o->flags |= MAP_OVERLAY_DIRTY;
}

// Also turns a circle into a rectangle; MapOverlaySetRadius does the reverse.
void MapOverlaySetRect(HMapOverlay handle, const MathRect& rect) {
    MapOverlay* o = Resolve(handle);
    SetShapeRect(o, rect);
    o->flags |= MAP_OVERLAY_DIRTY;
}

void MapOverlaySetRadius(HMapOverlay handle, float radius) {
    MapOverlay* o = Resolve(handle);
    SetShapeCircle(o, radius);
    o->flags |= MAP_OVERLAY_DIRTY;
}

void MapOverlaySetLayerTexture(HMapOverlay handle, uint32_t layerIndex, HGrTexture texture) {
    MapOverlay* o = Resolve(handle);
    ASSERT_TEXT(layerIndex < o->layers.Count(), "index < m_count");
    HGrTexture old = o->layers[layerIndex].texture;
    // The new reference is taken before the old one is released, so passing the same texture again
    // cannot drop it in between.
    o->layers[layerIndex].texture = (HGrTexture)HandleDup(HandleOf(texture));
    HandleRelease(HandleOf(old));
    BuildMaterial(o);
    // An existing model still has the old material, and MakeModel would keep that model if the
    // triangles do not change.
    if (o->model) GrModelSetMaterialAll(o->model, o->material);
    o->flags |= MAP_OVERLAY_DIRTY;
}

HGrTexture MapOverlayGetLayerTexture(HMapOverlay handle, uint32_t layerIndex) {
    MapOverlay* o = Resolve(handle);
    ASSERT_TEXT(layerIndex < o->layers.Count(), "index < m_count");
    // A new reference, for the caller to close.
    return (HGrTexture)HandleDup(HandleOf(o->layers[layerIndex].texture));
}

// Hiding stops drawing but not rebuilding, so a shown overlay is already up to date.
void MapOverlayHide(HMapOverlay handle) { Resolve(handle)->flags |= MAP_OVERLAY_HIDDEN; }
void MapOverlayShow(HMapOverlay handle) { Resolve(handle)->flags &= ~MAP_OVERLAY_HIDDEN; }

void MapOverlayClose(HMapOverlay handle) {
    if (handle) HandleClose(HandleOf(handle));
}

void MapOverlayListUpdate(MapOverlayList* list, MapData* map, float dt, Array<HGrModel>* models) {
    list->clock += dt;
    // Restarts time while there are no overlays, which keeps the clock small.
    if (!list->head) list->clock = 0.0;
    for (MapOverlay* o = list->head; o; o = o->next) {
        // Skipped before the dirty test, so a fully transparent overlay keeps its flag and is
        // built once it can be seen.
        if (!o->colour[3]) continue;
        if ((o->flags & MAP_OVERLAY_DIRTY) || list->cameraChanged) {
            o->flags &= ~MAP_OVERLAY_DIRTY;
            BuildGeometry(o, map);
        }
        if (!o->model || (o->flags & MAP_OVERLAY_HIDDEN)) continue;
        for (uint32_t i = 0; i < o->layers.Count(); ++i) AnimateLayer(o, i, list->clock);
        // Added without a new reference, so the array must be used while the overlay still holds
        // this model.
        models->Add(o->model);
    }
    // Cleared after the loop, so that one camera change reaches the whole list.
    list->cameraChanged = 0;
}

void MapOverlayGetState(HMapOverlay handle, MapOverlayState* out) {
    // The model in the state is the overlay's own handle, not a new reference.
    const MapOverlay* o = Resolve(handle);
    *out = {o->flags, o->halfSize, o->rect, {o->texScale[0], o->texScale[1]}, o->scale, o->model, o->rebuilds};
}

void MapOverlayLayerRows(HMapOverlay handle, uint32_t layerIndex, double clock, float row0[4], float row1[4],
                         uint32_t* alpha) {
    const MapOverlay* o = Resolve(handle);
    ASSERT_TEXT(layerIndex < o->layers.Count(), "index < m_count");
    LayerRows(o, layerIndex, clock, row0, row1, alpha);
}

void MapOverlayTestBuildOnModel(HMapOverlay handle, HModel model, uint32_t layer, float z) {
    MapOverlay* o = Resolve(handle);
    // Otherwise the next update would replace this geometry with what lies at the overlay's
    // position; a camera change still does.
    o->flags &= ~MAP_OVERLAY_DIRTY;
    BuildOnModel(o, model, layer, z);
}

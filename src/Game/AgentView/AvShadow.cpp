// Agent shadows: the pool of shadow textures, which shadows hold them, and the fades that
// move them between characters as the characters come nearer to the focus point or go.
#include "Game/AgentView/AvShadow.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Game/AgentView/AvShadowInternal.h"
#include "Game/AgentView/AvShadowTestHooks.h"

using namespace IAvShadow;

namespace {

constexpr uint32_t SHADOW_KEY = HandleKey('s', 'h', 'd', 'w');
constexpr float SHADOW_DISTANCE_MAX_HIGH = 2500;  // at quality 4
constexpr float SHADOW_DISTANCE_MAX = 1500;
constexpr float GIANT_HEIGHT = 200;
constexpr float BLOB_SCALE = 0.75f;
// Caps both the blob's radius and the half-width measured for a projected shadow.
constexpr float BLOB_RADIUS_MAX = 150;
constexpr float EXTENT_MARGIN = 10;
// Counted in draws of the shadow, not in time.
constexpr uint32_t SHRINK_FRAMES = 500;
constexpr float TRANSITION_RATE = 4;  // a quarter of a second out, then in
// Keeps a shadow standing exactly on the focus point behind the focus shadow, whose key is 0.
constexpr float FOCUS_KEY_BIAS = 0.0001f;
// A plain overlay layer shows its texture alone; this one takes the decal colour (black, with
// the shadow's strength and fade as alpha), so the white silhouette or the blob darkens the
// ground where it covers it, and fades with the shadow.
constexpr uint32_t DECAL_LAYER_FLAGS = MAP_OVERLAY_LAYER_ALT_OP;

struct Group {
    uint32_t count, width, height;
};
constexpr Group GROUPS_LOW[] = {{1, 128, 128}};
constexpr Group GROUPS_MEDIUM[] = {{9, 128, 128}};
constexpr Group GROUPS_HIGH[] = {{32, 256, 256}};

struct Config {
    const Group* groups = nullptr;
    uint32_t count = 0;
    // Compares the pointer, not the groups behind it. That is enough because each pool has its own
    // static array, and the qualities without a pool all compare equal.
    bool operator==(const Config&) const = default;
};

Config ConfigOf(uint32_t quality) {
    switch (quality) {
    case 2: return {GROUPS_LOW, 1};
    case 3: return {GROUPS_MEDIUM, 1};
    case 4: return {GROUPS_HIGH, 1};
    default: return {};
    }
}

// The state shared by all shadows. A pool texture is either listed as free in its group or held by
// one shadow through its index, and the two must change together.
struct Module {
    uint32_t quality = 0;
    bool running = false;
    Config config;
    std::vector<std::vector<int32_t>> freeIndices;  // per group
    // Textures promised to shadows that are still fading out; AvShadowCreate leaves that many
    // alone.
    std::vector<uint32_t> reserved;                 // per group: shadows the last pass moves in
    std::vector<HGrTexture> textures;               // every group's, by texture index
    HGrTexture blob = nullptr;
    float sine = 1, cosine = 0;
    // Plain pointers that own nothing: the shadow's destructor takes itself out of both lists.
    std::vector<Shadow*> shadows;      // registered
    std::vector<Shadow*> transitions;  // in a proximity transition
    // Holds one pose at a time, so a shadow must be rendered before the next one is posed.
    Array<HGrModel> posed;             // the pose being sized and drawn, never in the scene
};
Module s_m;

Shadow* ShadowOf(HShadow shadow) { return (Shadow*)HandleGet(HandleOf(shadow), SHADOW_KEY); }

// Appends to the texture list while numbering from 0, so the list must be empty on entry. Numbers
// run on across groups, which lets one index find a texture without its group.
void BuildPool() {
    // Without render targets the configuration becomes empty, and every loop over groups then
    // leaves shadows as blobs.
    if (!GraphicsRendersToTextures()) s_m.config = {};
    uint32_t index = 0;
    s_m.freeIndices.assign(s_m.config.count, {});
    s_m.reserved.assign(s_m.config.count, 0);
    for (uint32_t g = 0; g < s_m.config.count; ++g) {
        const Group& group = s_m.config.groups[g];
        for (uint32_t k = 0; k < group.count; ++k) {
            s_m.freeIndices[g].push_back((int32_t)index++);
            s_m.textures.push_back(GraphicsCreateTarget(group.width, group.height));
        }
    }
    if (!s_m.textures.empty()) GraphicsPrefetch((uint32_t)s_m.textures.size(), s_m.textures.data());
}

// Indices still held by shadows mean nothing after this, so callers that keep shadows alive reset
// them first.
void FreePool() {
    for (HGrTexture texture : s_m.textures) GraphicsClose(texture);
    s_m.textures.clear();
    s_m.freeIndices.clear();
    s_m.reserved.clear();
}

void CloseDecal(Shadow* s) {
    if (s->decal) MapOverlayClose(s->decal);
    s->decal = nullptr;
}

// A blob's decal is a circle, a projected one a rectangle: a shadow that changed kind
// drops its decal, which the next draw builds again.
bool DecalIsCircle(const Shadow* s) { return s->group < 0; }

// Call after the group and texture have changed, with the kind read before the change. A decal of
// the same kind keeps its shape and only gets the new texture.
void PointDecal(Shadow* s, bool wasCircle) {
    if (!s->decal) return;
    if (wasCircle != DecalIsCircle(s)) CloseDecal(s);
    else if (s->texture >= 0) MapOverlaySetLayerTexture(s->decal, 0, s_m.textures[(size_t)s->texture]);
}

void BuildBlob(Shadow* s) {
    if (!s->decal) {
        s->decal = MapCreateOverlayCircle(s->blobRadius, 1, &s_m.blob, &DECAL_LAYER_FLAGS);
    } else {
        MapOverlaySetRadius(s->decal, s->blobRadius);
        MapOverlaySetLayerTexture(s->decal, 0, s_m.blob);
    }
    s->dirty = false;
}

// The decal stretches away from the sun (towards +x) by the height's shadow length.
void ShapeProjected(Shadow* s) {
    const float w = s->extent[0], h = s->extent[1];
    // The shadow of a height h is h * cosine / sine long. With the sun at 45 degrees, w 30 and h
    // 80 the decal runs from x -30 to 110. The clamped elevation keeps the sine away from 0.
    const MathRect rect = {-w, -w, w + h * s_m.cosine / s_m.sine, w};
    if (s->decal) MapOverlaySetRect(s->decal, rect);
    else if (w > 0) s->decal = MapCreateOverlayRect(rect, 1, &s_m.textures[(size_t)s->texture], &DECAL_LAYER_FLAGS);
}

// Grows at once (with a margin), shrinks only after SHRINK_FRAMES frames without growth, to
// the largest size seen meanwhile, so that an animation does not reshape the decal every
// frame.
void Size(Shadow* s, float w, float h) {
    // Zero extents make any real size count as growth, so the shape is set, or the decal built, in
    // this same call.
    if (s->dirty) {
        s->extent[0] = s->extent[1] = 0;
        s->dirty = false;
    }
    bool changed = false;
    if (w > s->extent[0]) {
        // A width of 30 sets 40, and the decal then stays as it is until the width passes 40.
        s->extent[0] = w + EXTENT_MARGIN;
        changed = true;
    }
    if (h > s->extent[1]) {
        s->extent[1] = h + EXTENT_MARGIN;
        changed = true;
    }
    if (!changed) {
        s->peak[0] = std::max(s->peak[0], w);
        s->peak[1] = std::max(s->peak[1], h);
        // The peaks are taken without a margin: an extent of 40 whose peak was 33 becomes 33, and
        // a later width of 34 grows it to 44.
        if (++s->peakFrames >= SHRINK_FRAMES) {
            changed = s->extent[0] != s->peak[0] || s->extent[1] != s->peak[1];
            s->extent[0] = s->peak[0];
            s->extent[1] = s->peak[1];
            s->peak[0] = s->peak[1] = 0;
            s->peakFrames = 0;
        }
    }
    if (!changed) return;
    // Growth in one direction restarts the wait for both, so neither shrinks on a half-finished
    // count.
    s->peak[0] = s->peak[1] = 0;
    s->peakFrames = 0;
    ShapeProjected(s);
}

// Poses the model into the module's scratch list and sizes the decal from that pose.
void SizeFromPose(Shadow* s, HModel model, const float* position) {
    float w, h;
    GraphicsPose(model, position, &s_m.posed, &w, &h);
    // The caps apply before the margin, so the extents can reach 160 and 210.
    Size(s, std::min(w, BLOB_RADIUS_MAX), std::min(h, GIANT_HEIGHT));
}

// Overwrites the held index without returning it, so GiveBack must come first for a shadow that
// has a texture. A negative group makes it a blob; otherwise the group must have a free texture.
bool TakeTexture(Shadow* s, int32_t group) {
    s->group = group;
    if (group < 0) {
        s->texture = -1;
        return false;
    }
    std::vector<int32_t>& free = s_m.freeIndices[(size_t)group];
    ASSERT_TEXT(!free.empty(), "m_freeIndices[group].Count()");
    s->texture = free.back();
    free.pop_back();
    return true;
}

void GiveBack(Shadow* s) {
    // Once the pool has been freed there is no list to return to, and the index is simply dropped.
    // Setting -1 afterwards makes a second call harmless.
    if (s->texture >= 0 && (size_t)s->group < s_m.freeIndices.size())
        s_m.freeIndices[(size_t)s->group].push_back(s->texture);
    s->texture = -1;
}

// Reorders the registered list itself, nearest first, using the position each shadow had at its
// last draw or at creation.
void SortByDistance(const float* focusPoint) {
    for (Shadow* s : s_m.shadows) {
        float dx = s->position[0] - focusPoint[0], dy = s->position[1] - focusPoint[1],
              dz = s->position[2] - focusPoint[2];
        s->key = s->focus ? 0 : dx * dx + dy * dy + dz * dz + FOCUS_KEY_BIAS;
    }
    SortByKey(s_m.shadows.data(), (uint32_t)s_m.shadows.size());
}

// Textures change hands only when a transition completes, so each shadow here still has its old
// one and can be shown in full again.
void CancelTransitions() {
    for (Shadow* s : s_m.transitions) {
        s->targetGroup = -1;
        s->inTransition = false;
        s->fade = 1;
        s->fadeRate = 0;
    }
    s_m.transitions.clear();
}

// The focus shadow's arrival: the pool goes to the nearest shadows at once, without fades.
void ReassignAll(const float* focusPoint) {
    CancelTransitions();
    SortByDistance(focusPoint);
    // Those beyond the pool's size keep -1: with nine textures and twelve shadows, the three
    // farthest become blobs.
    std::vector<int32_t> target(s_m.shadows.size(), -1);
    size_t i = 0;
    for (uint32_t g = 0; g < s_m.config.count; ++g) {
        s_m.reserved[g] = 0;
        for (uint32_t k = 0; k < s_m.config.groups[g].count && i < s_m.shadows.size(); ++k) target[i++] = (int32_t)g;
    }
    // Everything moving gives back first, so that the textures it frees can be taken.
    for (size_t n = 0; n < s_m.shadows.size(); ++n)
        if (s_m.shadows[n]->group != target[n]) GiveBack(s_m.shadows[n]);
    for (size_t n = 0; n < s_m.shadows.size(); ++n) {
        Shadow* s = s_m.shadows[n];
        if (s->group == target[n]) continue;
        bool wasCircle = DecalIsCircle(s);
        TakeTexture(s, target[n]);
        s->dirty = true;
        PointDecal(s, wasCircle);
    }
}

// Only starts the fade-out. The shadow keeps its present group and texture until
// AvShadowCompleteTransitions swaps them while it is invisible.
void Join(Shadow* s, int32_t target) {
    ASSERT_TEXT(!s->inTransition, "m_inProximityTransition == false");
    s->targetGroup = target;
    s->fade = 1;
    s->fadeRate = TRANSITION_RATE;
    s->inTransition = true;
    s_m.transitions.push_back(s);
}

template <typename T>
void Erase(std::vector<T>* list, T item) {
    list->erase(std::remove(list->begin(), list->end(), item), list->end());
}

}  // namespace

// A shadow can go in the middle of a transition, so it returns its texture and leaves both lists,
// or later passes would follow a dangling pointer.
IAvShadow::Shadow::~Shadow() {
    CloseDecal(this);
    GiveBack(this);
    Erase(&s_m.shadows, this);
    Erase(&s_m.transitions, this);
}

void AvShadowStart() {
    // The light is read once here, so projected shadows keep this sun angle until the next start.
    GraphicsLight(&s_m.sine, &s_m.cosine);
    s_m.blob = GraphicsLoadBlob();
    s_m.config = ConfigOf(s_m.quality);
    BuildPool();
    s_m.running = true;
}

void AvShadowStop() {
    CancelTransitions();
    for (Shadow* s : s_m.shadows) {
        CloseDecal(s);
        s->registered = false;
        // Shadows may outlive the module, as their creators hold the handles. Clearing the index
        // now keeps their destructors from returning a texture to a later pool.
        s->texture = s->group = -1;
    }
    s_m.shadows.clear();
    FreePool();
    GraphicsClose(s_m.blob);
    s_m.blob = nullptr;
    s_m.posed.Free();
    s_m.running = false;
}

uint32_t AvShadowGetQuality() { return s_m.quality; }

void AvShadowSetQuality(uint32_t value) {
    if (value >= AV_SHADOW_QUALITIES) FATAL_SWITCH(value);
    if (value == s_m.quality) return;
    s_m.quality = value;
    const Config config = ConfigOf(value);
    // Going from 0 to 1 changes no pool, so only the number is stored.
    if (!GraphicsRendersToTextures() || config == s_m.config) return;
    s_m.config = config;
    if (!s_m.running) return;
    for (Shadow* s : s_m.shadows) {
        bool wasCircle = DecalIsCircle(s);
        // The indices are dropped rather than given back, because the whole pool is about to be
        // replaced.
        s->texture = s->group = -1;
        s->dirty = true;
        PointDecal(s, wasCircle);
    }
    // Pending transitions name groups of the old pool and must not complete against the new one.
    CancelTransitions();
    FreePool();
    BuildPool();
}

float AvShadowDistanceMax() { return s_m.quality == 4 ? SHADOW_DISTANCE_MAX_HIGH : SHADOW_DISTANCE_MAX; }

HShadow AvShadowCreate(HModel model, const float position[3], bool focus) {
    Shadow* s = new Shadow;
    std::copy(position, position + 3, s->position);
    s->focus = focus;
    float scale, radius0, height0, radius1;
    GraphicsCylinders(model, &scale, &radius0, &height0, &radius1);
    const bool giant = scale * radius0 >= AV_SHADOW_GIANT_RADIUS || scale * height0 >= GIANT_HEIGHT;
    if (!giant) {
        for (uint32_t g = 0; g < s_m.config.count; ++g) {
            // With three textures free and two reserved, only one may be taken here; otherwise a
            // shadow fading towards a texture could find none left.
            if (s_m.freeIndices[g].size() > s_m.reserved[g]) {
                TakeTexture(s, (int32_t)g);
                break;
            }
        }
    }
    if (s->group < 0) {
        s->blobRadius = std::min(BLOB_SCALE * scale * radius1, BLOB_RADIUS_MAX);
        BuildBlob(s);
    } else {
        SizeFromPose(s, model, position);
    }
    if (!giant && s_m.running) {
        s->registered = true;
        s_m.shadows.push_back(s);
        // The new shadow must already be in the list, so that it is sorted and gets its share with
        // the others.
        if (focus) ReassignAll(position);
    }
    return (HShadow)HandleCreate(s, "HShadow", SHADOW_KEY, nullptr, nullptr);
}

void AvShadowDraw(HShadow shadow, HModel model, const float position[3], uint32_t plane, float elapsed,
                  float distance, uint32_t* rendered) {
    Shadow* s = ShadowOf(shadow);
    *rendered = 0;
    std::copy(position, position + 3, s->position);
    float d = 1;
    if (distance > AV_SHADOW_FADE_DISTANCE) {
        const float max = AvShadowDistanceMax();
        // Falls in a straight line: with a maximum of 1500, a distance of 1250 gives 0.5.
        d = std::clamp((max - distance) / (max - AV_SHADOW_FADE_DISTANCE), 0.0f, 1.0f);
    }
    if (s->fadeRate != 0) {
        // A negative rate raises the fade. The clamp lands exactly on 0 or 1, which is what the
        // next test relies on to stop it.
        s->fade = std::clamp(s->fade - s->fadeRate * elapsed, 0.0f, 1.0f);
        if (s->fade == 0 || s->fade == 1) s->fadeRate = 0;
    }
    // The weaker of the two strengths applies; they are not multiplied.
    d = std::min(d, s->fade);
    if (s->fadeRate == 0) s->inTransition = false;
    // An invisible shadow leaves before it is posed or rendered, which saves that work.
    if (d == 0) {
        if (s->decal) MapOverlayHide(s->decal);
        return;
    }
    if (s->texture >= 0) {
        // Must come before rendering, which uses both the pose and the extents set here.
        SizeFromPose(s, model, position);
        if (s->decal) {
            GraphicsRender(s_m.posed, s_m.textures[(size_t)s->texture], position, s->extent[0], s->extent[1],
                           s_m.sine, s_m.cosine);
            *rendered = 1;
        }
    } else if (s->dirty || !s->decal) {
        BuildBlob(s);
    }
    // A pose without any width may have produced no decal.
    if (!s->decal) return;
    uint8_t colour[4];
    GraphicsColour(d, colour);
    MapOverlaySetColor(s->decal, colour);
    MapOverlaySetPosition(s->decal, position[0], position[1], plane, 0, 0.0f, 1.0f);
    MapOverlayShow(s->decal);
}

void AvShadowFadeOut(HShadow shadow, float seconds) {
    Shadow* s = ShadowOf(shadow);
    s->fade = 1;
    // Half a second gives a rate of 2 per second; the test avoids dividing by zero.
    s->fadeRate = seconds > 0 ? 1 / seconds : 0;
}

void AvShadowUpdateProximity(float, const float focusPoint[3]) {
    // One batch at a time: the free lists do not yet show what a running batch will take and
    // return.
    if (s_m.shadows.empty() || !s_m.transitions.empty()) return;
    SortByDistance(focusPoint);
    size_t i = 0;
    for (uint32_t g = 0; g < s_m.config.count; ++g) {
        s_m.reserved[g] = 0;
        for (uint32_t k = 0; k < s_m.config.groups[g].count && i < s_m.shadows.size(); ++k) {
            Shadow* s = s_m.shadows[i++];
            if (s->group == (int32_t)g) continue;
            Join(s, (int32_t)g);
            // Recounted on each pass, this keeps new shadows from taking what the joining ones
            // will need.
            ++s_m.reserved[g];
        }
    }
    // Shadows past the pool's reach that still hold a texture fade to blobs in the same batch,
    // which frees textures for those moving in.
    for (; i < s_m.shadows.size(); ++i)
        if (s_m.shadows[i]->group >= 0) Join(s_m.shadows[i], -1);
}

void AvShadowCompleteTransitions() {
    // The first fade speaks for the batch, since Join gave them all the same start and rate.
    if (s_m.transitions.empty() || s_m.transitions.front()->fade > 0) return;
    // Every texture goes back before any is taken. With a pool of one, the incoming shadow needs
    // the very texture the outgoing one holds.
    for (Shadow* s : s_m.transitions) {
        GiveBack(s);
        s->dirty = true;
    }
    for (Shadow* s : s_m.transitions) {
        bool wasCircle = DecalIsCircle(s);
        TakeTexture(s, s->targetGroup);
        s->targetGroup = -1;
        s->fade = 0;
        // The fade-in runs from 0 in later draws, outside the list, so it does not hold up the
        // next proximity pass.
        s->fadeRate = -TRANSITION_RATE;
        s->inTransition = false;
        PointDecal(s, wasCircle);
    }
    s_m.transitions.clear();
}

// --- What tests read

bool AvShadowTestGet(HShadow shadow, AvShadowTestState* out) {
    const Shadow* s = ShadowOf(shadow);
    out->group = s->group;
    out->texture = s->texture;
    out->fade = s->fade;
    out->fadeRate = s->fadeRate;
    out->extent[0] = s->extent[0];
    out->extent[1] = s->extent[1];
    out->inTransition = s->inTransition;
    out->registered = s->registered;
    // The shadow still owns this decal and closes it.
    out->decal = s->decal;
    return true;
}

uint32_t AvShadowTestPoolSize() { return (uint32_t)s_m.textures.size(); }
// Includes shadows whose fade-out has ended but whose textures have not been swapped yet.
uint32_t AvShadowTestTransitions() { return (uint32_t)s_m.transitions.size(); }

// The overlays, environment and model scales the shadows read (FakeAvShadow.h).
#include "Engine/Map/Map.h"
#include "support/fakes/FakeAvShadow.h"

// Holds the shadow knobs and answers the rectangle overlays, the environment and the model scales
// from them. Overlay setters reach their decal through FakeAvShadowDecalOf, which also serves the
// circle overlays' decals. FakeAvShadowReset restores the knobs and leaves existing decals alone.
FakeAvShadowKnobs g_fakeAvShadow;

void FakeAvShadowReset() { g_fakeAvShadow = FakeAvShadowKnobs{}; }

FakeAvShadowDecal* FakeAvShadowDecalOf(HMapOverlay decal) {
    return decal ? (FakeAvShadowDecal*)HandleGet(HandleOf(decal), 0) : nullptr;
}

HMapOverlay MapCreateOverlayRect(const MathRect& rect, uint32_t, const HGrTexture* textures, const uint32_t*) {
    FakeAvShadowDecal* decal = new FakeAvShadowDecal;
    decal->rect = rect;
    decal->texture = textures[0];
    return (HMapOverlay)HandleCreate(decal, "FakeAvShadowDecal", 0, nullptr, nullptr);
}

void MapOverlaySetRect(HMapOverlay overlay, const MathRect& rect) { FakeAvShadowDecalOf(overlay)->rect = rect; }
void MapOverlaySetRadius(HMapOverlay overlay, float radius) { FakeAvShadowDecalOf(overlay)->radius = radius; }
void MapOverlaySetLayerTexture(HMapOverlay overlay, uint32_t, HGrTexture texture) {
    // The layer index is ignored, so the last texture set on whichever layer is the one recorded.
    FakeAvShadowDecalOf(overlay)->texture = texture;
}

void MapGetEnvironment(uint32_t type, MapEnvironment* out) {
    // For other types the caller's sunElevation is left untouched, while ambient and factor are
    // filled for each type.
    if (type == 1) out->sunElevation = g_fakeAvShadow.sunElevation;
    for (int i = 0; i < 3; ++i) out->ambient[i] = g_fakeAvShadow.ambient[i];
    out->factor[0] = g_fakeAvShadow.factor[0];
    out->factor[1] = g_fakeAvShadow.factor[1];
}

float ModelGetScale(HModel model) {
    // A lookup with find adds no entry for an unknown model; its 1.0 equals the default scale of
    // FakeAvShadowModel.
    auto it = g_fakeAvShadow.models.find(model);
    return it == g_fakeAvShadow.models.end() ? 1.0f : it->second.scale;
}

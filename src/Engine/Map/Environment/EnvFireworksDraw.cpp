// The fireworks' drawing and sound: each particle row is a dynamic geoset of camera-facing
// quads rewritten every frame and drawn with the row's material (one texture stage), the four
// making one model; the show's looping sound plays while it lasts.
#include <cmath>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Environment/EnvFireworks.h"
#include "Engine/Map/Environment/EnvInternal.h"
#include "Engine/Sound/SndPlay.h"

namespace {

// Texture operation of each row: the sparks add, the smoke trail blends.
constexpr uint32_t ROW_OPS[FIREWORKS_ROWS] = {4, 4, 7, 4};
constexpr uint32_t ROW_STAGE_FLAGS = 0x1E2;
constexpr uint32_t ROW_MATERIAL_FLAGS = 0x1C0;
constexpr uint32_t SOUND_LOOP = 1;
constexpr uint32_t WHITE = 0xFFFFFFFF;

}  // namespace

void FireworksCreateDrawing(FireworksShow* show, const char16_t* const textures[FIREWORKS_ROWS],
                            const char16_t* sound) {
    HGrMaterial materials[FIREWORKS_ROWS];
    HGrGeoset geometry[FIREWORKS_ROWS];
    for (uint32_t j = 0; j < FIREWORKS_ROWS; ++j) {
        show->geosets[j] = GrDynasetCreate(ENV_FVF_POSITION_COLOUR_UV, 0);
        geometry[j] = (HGrGeoset)show->geosets[j];
        // A row without a texture name draws its quads in their colours alone.
        const char16_t* name = textures ? textures[j] : nullptr;
        HGrTexture texture = name && *name ? GrTextureCreateFromFile(name, 0) : GrTextureCreateColor(&WHITE);
        const uint32_t op = ROW_OPS[j], flags = ROW_STAGE_FLAGS;
        materials[j] = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, ROW_MATERIAL_FLAGS,
                                        op == 7 ? 9 : 10);
        EnvClose(texture);
    }
    show->model = GrModelCreate(FIREWORKS_ROWS, geometry, materials, nullptr, nullptr);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(show->model, 0);
    for (HGrMaterial& material : materials) EnvClose(material);
    if (sound && *sound) show->sound = SndPlay(sound, SOUND_LOOP);
}

void FireworksDestroyDrawing(FireworksShow* show) {
    EnvClose(show->model);
    for (HGrDynaset& geoset : show->geosets) EnvClose(geoset);
    EnvClose(show->sound);  // a looping sound ends with its handle
}

void FireworksBuildRows(FireworksShow* show, const MathVec3& right, const MathVec3& up) {
    for (uint32_t j = 0; j < FIREWORKS_ROWS; ++j) {
        const Array<FireworkParticle>& row = show->rows[j];
        if (!show->geosets[j]) continue;
        const uint32_t n = row.Count();
        auto* vertices = (EnvVertex*)GrDynasetLockVertices(show->geosets[j], 4 * n);
        MathVec3 min = {INFINITY, INFINITY, INFINITY}, max = {-INFINITY, -INFINITY, -INFINITY};
        for (uint32_t i = 0; i < n; ++i) {
            const FireworkParticle& p = row[i];
            float s = std::fmin(1.0f, std::fmax(0.0f, p.age / p.life));
            float size = p.startSize + (p.endSize - p.startSize) * s;
            float fade = FireworksFade(p, s);
            uint32_t alpha = (uint32_t)((float)(p.colour >> 24) * std::floor(fade * 255.0f) / 255.0f);
            uint32_t colour = (p.colour & 0x00FFFFFF) | alpha << 24;
            // Corners: u - r, r + u, r - u, -(r + u), each times the size.
            const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (uint32_t k = 0; k < 4; ++k) {
                float a = corner[k][0] * size, b = corner[k][1] * size;
                EnvVertex& v = vertices[4 * i + k];
                v = {p.position.x + right.x * a + up.x * b, p.position.y + right.y * a + up.y * b,
                     p.position.z + right.z * a + up.z * b, colour, uv[k][0], uv[k][1]};
                min = {std::fmin(min.x, v.x), std::fmin(min.y, v.y), std::fmin(min.z, v.z)};
                max = {std::fmax(max.x, v.x), std::fmax(max.y, v.y), std::fmax(max.z, v.z)};
            }
        }
        if (!n) min = max = {0.0f, 0.0f, 0.0f};
        GrDynasetUnlockVertices(show->geosets[j], &min, &max);
        uint16_t* indices = GrDynasetLockIndices(show->geosets[j], 6 * n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t q = (uint16_t)(4 * i);
            const uint16_t quad[6] = {q, (uint16_t)(q + 1), (uint16_t)(q + 3),
                                      (uint16_t)(q + 3), (uint16_t)(q + 1), (uint16_t)(q + 2)};
            for (uint32_t k = 0; k < 6; ++k) indices[6 * i + k] = quad[k];
        }
        GrDynasetUnlockIndices(show->geosets[j]);
    }
}

void FireworksRender(FireworksShow* show, Array<HGrModel>* models) {
    if (show->model) models->Add(show->model);
}

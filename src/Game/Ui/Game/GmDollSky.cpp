#include "Game/Ui/Game/GmDollSky.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/GmDollFraming.h"

namespace {

constexpr float RADIUS = 184.36874f;
constexpr float EXTENT[2] = {131.26253f, -131.26253f};
constexpr uint32_t RINGS = 32;
constexpr uint32_t MATERIAL_FLAGS = 0x20003E0;  // neither tests nor writes depth, not culled
constexpr uint32_t SORT_OPAQUE_FIRST = 1;
constexpr float SMOOTH_TIME = 0.25f;
constexpr float CLOUDS_SPEED[2] = {0.4f, -0.6f};
constexpr float CLOUDS_SCALE[2] = {6.141414f, 3.878788f};
constexpr MathVec3 SKY_EYE = {0.0f, 220.22021f, 0.0f};
constexpr float SKY_FOV = 0.90757126f, SKY_FAR = 48000.0f;

// The three layers: the sky loaded, then the clouds' colour tinted by the model's colour and
// added twice with the model's alpha (the doll's opacity), each through a texture matrix of
// its own.
constexpr uint32_t LAYERS = 3;
constexpr uint32_t LAYER_OP[LAYERS] = {0, 4, 4};
constexpr uint32_t LAYER_WORD[LAYERS] = {0x600, 0xE1A, 0xE1A};
constexpr int32_t LAYER_ARRAY[LAYERS] = {0, 0, 0};
constexpr int32_t LAYER_TRANSFORM[LAYERS] = {-1, 0, 1};

// The same three layers as passes of one stage each: the sky loaded; the clouds' colour and
// alpha times the model's, added to what lies there by that alpha.
constexpr uint32_t PASS_BUFFER_OP[LAYERS] = {0, 4, 4};
constexpr uint32_t PASS_STAGES[LAYERS] = {1, 1, 1};
constexpr uint32_t STAGE_ARG_TEXTURE = 0x1 | 0x2;                  // texture colour and alpha
constexpr uint32_t STAGE_ARG_TINTED = 0x1 | 0x2 | 0x100 | 0x200;  // times the model's colour and alpha
constexpr uint32_t PASS_STAGE_ARG[LAYERS] = {STAGE_ARG_TEXTURE, STAGE_ARG_TINTED, STAGE_ARG_TINTED};
constexpr uint32_t STAGE_LOAD = 0, STAGE_MODULATE = 13;
constexpr uint32_t PASS_COLOR_OP[LAYERS] = {STAGE_LOAD, STAGE_MODULATE, STAGE_MODULATE};
constexpr uint32_t PASS_ALPHA_OP[LAYERS] = {STAGE_LOAD, STAGE_MODULATE, STAGE_MODULATE};
constexpr uint32_t PASS_WORD[LAYERS] = {0x600, 0xE00, 0xE00};

void Close(void* handle) {
    if (handle) HandleClose((HHandle)handle);
}

HGrMaterial Material(bool multipass) {
    char16_t path[3];
    MakeArchiveFilePath(GM_DOLL_SKY_TEXTURE, path);
    HGrTexture sky = GrTextureCreateFromFile(path, 0);
    MakeArchiveFilePath(GM_DOLL_SKY_CLOUDS_TEXTURE, path);
    HGrTexture clouds = GrTextureCreateFromFile(path, 0);
    const HGrTexture textures[LAYERS] = {sky, clouds, clouds};
    HGrMaterial material = nullptr;
    // Without a device (a doll made before the window has one) nothing can take the
    // multi-pass material: the single-pass one is what such a device would fall back to.
    if (multipass && FrameGetDevice()) {
        material = GrMaterialCreateMultipass(LAYERS, PASS_BUFFER_OP, PASS_STAGES, LAYERS, PASS_STAGE_ARG, textures,
                                             PASS_COLOR_OP, PASS_ALPHA_OP, PASS_WORD, LAYER_ARRAY, LAYER_TRANSFORM,
                                             MATERIAL_FLAGS, SORT_OPAQUE_FIRST);
        if (!GrDeviceValidateMaterial(nullptr, material)) {
            Close(material);
            material = nullptr;
        }
    }
    if (!material)
        material = GrMaterialCreate(LAYERS, textures, LAYER_OP, LAYER_WORD, LAYER_ARRAY, LAYER_TRANSFORM,
                                    MATERIAL_FLAGS, SORT_OPAQUE_FIRST);
    Close(clouds);
    Close(sky);
    return material;
}

}  // namespace

GmDollSky* GmDollSkyCreate(bool multipass) {
    GmDollSky* sky = new GmDollSky{};
    for (MathSmoothState& c : sky->color) c = {SMOOTH_TIME, 0.0f, 0.0f, 0.0f};
    sky->opacity = 1.0f;
    sky->multipass = multipass;
    HGrMaterial material = Material(multipass);
    sky->model = GrModelCreateCylinder(0.0f, 0.0f, RADIUS, EXTENT, RINGS, material);
    Close(material);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(sky->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    return sky;
}

void GmDollSkyDestroy(GmDollSky* sky) {
    if (!sky) return;
    Close(sky->model);
    delete sky;
}

void GmDollSkySetColor(GmDollSky* sky, uint32_t argb, bool snap) {
    float channels[4];
    GmDollFramingSkyChannels(argb, channels);
    for (int i = 0; i < 4; ++i) {
        sky->color[i].target = channels[i];
        if (snap) sky->color[i].value = channels[i];
    }
}

void GmDollSkyUpdate(GmDollSky* sky, float dt) {
    for (MathSmoothState& c : sky->color) MathSmoothDamp(&c, dt);
    sky->angle = GmDollFramingSkyAngle(sky->angle, dt);
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    for (uint32_t i = 0; i < 2; ++i) {
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        const MathVec3 shift = {CLOUDS_SPEED[i] * sky->angle, 0.0f, 0.0f};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
        GrTransformScale(GR_TRANSFORM_TEXTURE, CLOUDS_SCALE[i]);
        GrModelSetMatrix(sky->model, i);
    }
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    const float channels[3] = {sky->color[0].value, sky->color[1].value, sky->color[2].value};
    const uint32_t color = GmDollFramingSkyColor(channels, sky->opacity);
    GrModelSetColor(sky->model, &color);
}

void GmDollSkyAppend(GmDollSky* sky, uint32_t frame, Array<HGrModel>* list) {
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    const MathVec3 origin = {0.0f, 0.0f, 0.0f}, up = {0.0f, 0.0f, -1.0f};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &SKY_EYE, &origin, &up);
    FrameSet3dView(frame, SKY_FOV, SKY_FAR, 0);
    GrModelSetFrustum(sky->model);
    list->Add(sky->model);
}

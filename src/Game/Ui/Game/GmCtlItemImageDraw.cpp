// The item image's atlases and quads. Quads are laid out in 1/64 of a slot's height from the
// slot's top-left corner, downwards, as the art is drawn; a geoset keeps them with y upwards
// so that the slot's top sits at the frame's top once the model is scaled by 10/9 of the
// height (the art's cells carry a margin below the slot).
#include "Game/Ui/Game/GmCtlItemImageDraw.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Controls/UiArt.h"

namespace IGmCtlItemImage {

namespace {

constexpr uint32_t TEXTURE_OP = 7;
constexpr uint32_t MATERIAL_FLAGS = 0x20003E2;
constexpr uint32_t LAYER_ATLAS = 2458, LAYER_PICTURE = 410;
constexpr uint32_t MODEL_RENDER_LAYER = 6;
constexpr float SLOT_SCALE = 1.1111112f;
constexpr float TOP = 1.0f / SLOT_SCALE;  // the slot's top in geoset units
constexpr uint16_t QUAD_INDICES[6] = {0, 2, 1, 1, 2, 3};

enum : uint32_t { ART_BACKGROUND, ART_MARK_A, ART_HOTKEY, ART_HIDDEN, ART_MARK_B, ART_OVERLAY, ART_DIGITS, ARTS };

struct Art {
    uint32_t fileId, layerFlags;
};
constexpr Art ARTS_USED[ARTS] = {{108152, LAYER_ATLAS}, {107278, LAYER_PICTURE}, {143031, LAYER_ATLAS},
                                 {197730, LAYER_PICTURE}, {337391, LAYER_PICTURE}, {108154, LAYER_ATLAS},
                                 {107278, LAYER_ATLAS}};

// Per model: its quad (1/64 units, y down), its atlas and cell sizes (0: the whole texture)
// and whether its cells are sampled half a texel in.
struct Quad {
    float x0, y0, x1, y1;
    uint32_t art;  // ARTS: the icon's own material
    float atlasW, atlasH, cellW, cellH;
    bool inset;
};
constexpr Quad QUADS[ITEM_MODELS] = {
    {0, 0, 47, 64, ART_BACKGROUND, 128, 128, 52, 64, true},   {22, -2, 54, 30, ART_HOTKEY, 128, 128, 24, 24, true},
    {0, 0, 52, 64, ARTS, 0, 0, 0, 0, false},                  {0, 0, 47, 64, ART_OVERLAY, 128, 128, 52, 64, true},
    {28, 4, 48, 24, ART_MARK_A, 128, 64, 20, 20, false},      {20, 0, 52, 32, ART_MARK_B, 0, 0, 0, 0, false},
    {0, 40, 20, 60, ART_DIGITS, 128, 64, 20, 20, false},      {12, 40, 32, 60, ART_DIGITS, 128, 64, 20, 20, false},
    {24, 40, 44, 60, ART_DIGITS, 128, 64, 20, 20, false},     {36, 40, 56, 60, ART_DIGITS, 128, 64, 20, 20, false},
};

struct Statics {
    uint32_t loads = 0;
    HGrMaterial materials[ARTS] = {};
    HGrGeoset geosets[ITEM_MODELS] = {};
};
Statics s_draw;

template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

HGrMaterial MaterialOf(HGrTexture texture, uint32_t layerFlags) {
    const uint32_t op = TEXTURE_OP;
    const int32_t array = 0, transform = 0;
    return GrMaterialCreate(1, &texture, &op, &layerFlags, &array, &transform, MATERIAL_FLAGS, 0);
}

HGrMaterial LoadArt(const Art& art) {
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(art.fileId).path, 0);
    ASSERT_TEXT(texture, "texture");
    HGrMaterial material = MaterialOf(texture, art.layerFlags);
    Close(&texture);
    return material;
}

// One quad whose texture coordinates span one cell from (0, 0); the model's texture
// translation picks the cell.
HGrGeoset MakeGeoset(const Quad& q) {
    float u1 = 1.0f, v1 = 1.0f, u0 = 0.0f, v0 = 0.0f;
    if (q.art == ARTS) {
        u1 = 0.8125f;
    } else if (q.cellW > 0.0f) {
        u1 = q.cellW / q.atlasW;
        v1 = q.cellH / q.atlasH;
        if (q.inset) {
            u0 += 0.5f / q.atlasW, u1 -= 0.5f / q.atlasW;
            v0 += 0.5f / q.atlasH, v1 -= 0.5f / q.atlasH;
        }
    }
    const float l = q.x0 / 64.0f, r = q.x1 / 64.0f;
    const float b = TOP - q.y1 / 64.0f, t = TOP - q.y0 / 64.0f;
    const float vertices[4][5] = {{l, b, 0, u0, v1}, {r, b, 0, u1, v1}, {l, t, 0, u0, v0}, {r, t, 0, u1, v0}};
    HGrGeoset g = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 6, QUAD_INDICES, 0);
    ASSERT_TEXT(g, "geoset");
    return g;
}

}  // namespace

void DrawLoad() {
    if (s_draw.loads++) return;
    for (uint32_t a = 0; a < ARTS; ++a) s_draw.materials[a] = LoadArt(ARTS_USED[a]);
    for (uint32_t m = 0; m < ITEM_MODELS; ++m) s_draw.geosets[m] = MakeGeoset(QUADS[m]);
}

void DrawUnload() {
    ASSERT(s_draw.loads);
    if (--s_draw.loads) return;
    for (HGrMaterial& material : s_draw.materials) Close(&material);
    for (HGrGeoset& geoset : s_draw.geosets) Close(&geoset);
}

HGrMaterial HiddenIconMaterial() {
    ASSERT_TEXT(s_draw.materials[ART_HIDDEN], "material");
    return (HGrMaterial)HandleDup(HandleOf(s_draw.materials[ART_HIDDEN]));
}

HGrMaterial IconMaterial(HGrTexture texture) {
    ASSERT_TEXT(texture, "iconTexture");
    return MaterialOf(texture, LAYER_PICTURE);
}

HGrModel MakeModel(uint32_t index, HGrMaterial iconMaterial) {
    ASSERT(index < ITEM_MODELS && s_draw.geosets[index]);
    HGrMaterial material = QUADS[index].art == ARTS ? iconMaterial : s_draw.materials[QUADS[index].art];
    ASSERT_TEXT(material, "material");
    HGrModel model = GrModelCreate(1, &s_draw.geosets[index], &material, nullptr, nullptr);
    GrModelSetTag(model, FRAME_MODEL_TAG);
    GrModelSetLayer(model, MODEL_RENDER_LAYER);
    SelectCell(model, index, 0);
    return model;
}

void SelectCell(HGrModel model, uint32_t index, uint32_t cell) {
    const Quad& q = QUADS[index];
    float u = 0.0f, v = 0.0f;
    if (q.cellW > 0.0f) {
        const uint32_t columns = (uint32_t)(q.atlasW / q.cellW), rows = (uint32_t)(q.atlasH / q.cellH);
        ASSERT_TEXT(cell < columns * rows, "imageIndex < (imageCounts.x * imageCounts.y)");
        u = (float)(cell % columns) * q.cellW / q.atlasW;
        v = (float)(cell / columns) * q.cellH / q.atlasH;
    }
    const MathVec3 shift = {u, v, 0.0f};
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
    GrModelSetMatrix(model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

void ScaleToHeight(HGrModel model, float height) {
    const MathVec3 scale = {SLOT_SCALE * height, SLOT_SCALE * height, 1.0f};
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformScaleVector(GR_TRANSFORM_WORLD, &scale);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace IGmCtlItemImage

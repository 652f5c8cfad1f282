// What the skill image and its child layers put in their content layers: the icon cut to its
// frame shape (optionally greyed), the marks and animated strips cut from their art files, the
// recharge sweep and the requirement marks. Every picture goes through the frame system's
// content calls and the graphics engine's models; nothing here draws directly.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageDraw.h"
#include "Game/Ui/Game/Controls/GmCtlTextureCache.h"

namespace IGmCtlSkImage {

namespace {

constexpr uint32_t FRAMES_ART = 265556;      // the 256 x 256 atlas of the twelve frame shapes
constexpr uint32_t FRAMES_TEXTURE_FLAGS = 16;
constexpr uint32_t EMPTY_ICON = 265559;
constexpr uint32_t GREY_FALLBACK = 0xC0404040;  // laid over a greyed icon by its alpha
constexpr uint32_t ICON_MATERIAL_FLAGS = 0x020003E2;
constexpr uint32_t ICON_SORT = 0;
constexpr uint32_t ICON_LAYER = 5;    // the image's own content layer (build flag 0x20)
constexpr uint32_t MODEL_LAYER = 6;   // render layer of the icon model
constexpr uint32_t GEOSETS = 12;
// Layer ops of the icon material: the frame cell over what lies below by its alpha (the
// shape), the icon multiplying its colour (white inside, the rim's colour at the edge), and
// for a greyed icon the grey fallback over both by its alpha.
constexpr uint32_t OP_OVER = 7, OP_MODULATE = 13;
constexpr uint32_t ICON_VERTEX_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORD0 | GR_FVF_TEXCOORD0 << 1;
constexpr uint16_t QUAD_INDICES[6] = {0, 2, 1, 1, 2, 3};
constexpr float BAR_HEIGHT_PIXELS = 3.0f;
constexpr uint32_t BAR_TRACK = 0xC0101010;

struct Statics {
    HGrTexture frames = nullptr;
    HGrTexture fallback = nullptr;
    HGrGeoset geosets[GEOSETS] = {};
};
Statics s_draw;

// The art the layers cut their images from, one image list per art file, made on first use
// and closed with the class's statics.
struct LayerArt {
    uint32_t fileId;
    Coord2u imgDims, artDims;
    uint32_t count;
    uint32_t format, texOp, layerFlags;
};
enum : uint32_t {
    ART_MARKS,         // disabled and activating marks
    ART_ADRENALINE,
    ART_VEIL,
    ART_LAYER_5,
    ART_DOWNLOAD,
    ART_HOVER,
    ART_PENDING,
    ART_IDLE,
    ART_DROP,
    ART_LINK_PROVIDED,
    ART_LINK_REQUIRED,
    ART_WEAPON,
    ART_FAILED,
    ART_KINDS
};
// The adrenaline fill is laid over the icon by its alpha: multiplied, as two passes of this
// engine draw it, it tinted the backdrop around the frame shape as well.
constexpr LayerArt LAYER_ART[ART_KINDS] = {
    {157942, {32, 32}, {64, 64}, 4, 0, 7, 0x19A},        {143772, {64, 64}, {256, 256}, 16, 15, 7, 0x180},
    {122685, {56, 56}, {64, 64}, 1, 15, 7, 0x19A},       {265557, {56, 56}, {64, 64}, 1, 2, 7, 0x180},
    {257172, {56, 56}, {64, 64}, 1, 19, 7, 0x19A},       {144753, {64, 64}, {64, 64}, 1, 21, 14, 0x100180},
    {143774, {64, 64}, {256, 256}, 16, 21, 14, 0x100180}, {143776, {64, 64}, {64, 64}, 1, 21, 14, 0x100180},
    {265562, {56, 56}, {64, 64}, 1, 2, 7, 0x19A},        {164476, {32, 32}, {128, 64}, 6, 0, 7, 0x19A},
    {164477, {32, 32}, {128, 64}, 6, 0, 7, 0x19A},       {158160, {21, 64}, {128, 128}, 9, 19, 7, 0x19A},
    {158162, {56, 56}, {64, 64}, 1, 0, 7, 0x19A},
};
HFrameImageList s_lists[ART_KINDS] = {};

HFrameImageList List(uint32_t kind) {
    if (!s_lists[kind]) {
        const LayerArt& a = LAYER_ART[kind];
        char16_t path[3];
        MakeArchiveFilePath(a.fileId, path);
        s_lists[kind] = FrameImageListCreate(a.format, a.texOp, a.layerFlags, a.imgDims, a.artDims, path, a.count);
    }
    return s_lists[kind];
}

template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

// Geoset i: a unit quad whose first coordinate pair reads the icon's inner 14/16 (a 1/16 border
// is cut on every side) and whose second reads the shape's atlas cell.
HGrGeoset MakeIconGeoset(uint32_t geoset) {
    float cell[4];
    GmCtlSkImageAtlasCell(geoset, cell);
    const float l = cell[0], t = cell[1], r = cell[2], b = cell[3];
    const float lo = 0.0625f, hi = 0.9375f;
    const float vertices[4][7] = {{0, 0, 0, lo, hi, l, b},
                                  {1, 0, 0, hi, hi, r, b},
                                  {0, 1, 0, lo, lo, l, t},
                                  {1, 1, 0, hi, lo, r, t}};
    HGrGeoset g = GrGeosetCreate(4, ICON_VERTEX_FVF, vertices, 6, QUAD_INDICES, 0);
    ASSERT_TEXT(g, "geoset");
    return g;
}

void ScaleModel(HGrModel model, float w, float h) {
    const MathVec3 scale = {w, h, 1.0f};
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformScaleVector(GR_TRANSFORM_WORLD, &scale);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

bool ValidRect(const FrameContentBuildMsg* m) { return m && m->clientW > 0.0f && m->clientH > 0.0f; }

MathRect Client(const FrameContentBuildMsg* m) { return MathRect{0.0f, 0.0f, m->clientW, m->clientH}; }

}  // namespace

void GmCtlSkImageDrawLoad() {
    ASSERT_TEXT(!s_draw.frames, "!sm_framesTexture");
    s_draw.fallback = GrTextureCreateColorEx(&GREY_FALLBACK, 0);
    char16_t path[3];
    MakeArchiveFilePath(FRAMES_ART, path);
    s_draw.frames = GrTextureCreateFromFile(path, FRAMES_TEXTURE_FLAGS);
    for (uint32_t i = GEOSETS; i-- > 0;) s_draw.geosets[i] = MakeIconGeoset(i);
}

void GmCtlSkImageDrawUnload() {
    ASSERT_TEXT(s_draw.frames, "sm_framesTexture");
    Close(&s_draw.fallback);
    Close(&s_draw.frames);
    for (HGrGeoset& g : s_draw.geosets) Close(&g);
    for (HFrameImageList& list : s_lists) Close(&list);
}

HGrMaterial GmCtlSkImageMakeIconMaterial(uint32_t iconFileId, bool desaturated) {
    ASSERT_TEXT(s_draw.frames, "sm_framesTexture");
    ASSERT_TEXT(s_draw.fallback, "sm_desaturationFallbackTexture");
    HGrTexture icon = nullptr;
    GmCtlTextureCacheGetTexture(IconCache(), iconFileId ? iconFileId : EMPTY_ICON, &icon);
    ASSERT_TEXT(icon, "texture");
    HGrMaterial material;
    if (desaturated) {
        const HGrTexture textures[3] = {s_draw.frames, icon, s_draw.fallback};
        const uint32_t ops[3] = {OP_OVER, OP_MODULATE, OP_OVER};
        const int32_t arrays[3] = {1, 0, 0};
        material = GrMaterialCreate(3, textures, ops, nullptr, arrays, nullptr, ICON_MATERIAL_FLAGS, ICON_SORT);
    } else {
        const HGrTexture textures[2] = {s_draw.frames, icon};
        const uint32_t ops[2] = {OP_OVER, OP_MODULATE};
        const int32_t arrays[2] = {1, 0};
        material = GrMaterialCreate(2, textures, ops, nullptr, arrays, nullptr, ICON_MATERIAL_FLAGS, ICON_SORT);
    }
    Close(&icon);
    return material;
}

HGrModel GmCtlSkImageMakeIconModel(uint32_t geoset, HGrMaterial material) {
    ASSERT_TEXT(geoset < GEOSETS && s_draw.geosets[geoset], "geoset");
    ASSERT_TEXT(material, "material");
    HGrModel model = GrModelCreate(1, &s_draw.geosets[geoset], &material, nullptr, nullptr);
    GrModelSetLayer(model, MODEL_LAYER);
    return model;
}

void GmCtlSkImageDrawIcon(uint32_t frameId, const FrameContentBuildMsg* m, HGrModel model) {
    if (!model || !ValidRect(m) || !(m->layers & (1u << ICON_LAYER))) return;
    ScaleModel(model, m->clientW, m->clientH);
    FrameContentSetModels(frameId, 1, &model, ICON_LAYER);
}

void GmCtlSkImageDrawMark(uint32_t frameId, uint32_t childCode, const FrameContentBuildMsg* m) {
    if (!ValidRect(m) || !(m->layers & 1)) return;
    uint32_t kind, image = 0;
    switch (childCode) {
    case GM_CTL_SK_IMAGE_CHILD_DISABLED: kind = ART_MARKS, image = 3; break;
    case GM_CTL_SK_IMAGE_CHILD_ACTIVATING: kind = ART_MARKS, image = 1; break;
    case GM_CTL_SK_IMAGE_CHILD_UNUSABLE: kind = ART_VEIL; break;
    case GM_CTL_SK_IMAGE_CHILD_LAYER_5: kind = ART_LAYER_5; break;
    case GM_CTL_SK_IMAGE_CHILD_DOWNLOAD: kind = ART_DOWNLOAD; break;
    case GM_CTL_SK_IMAGE_CHILD_HOVER: kind = ART_HOVER; break;
    case GM_CTL_SK_IMAGE_CHILD_IDLE: kind = ART_IDLE; break;
    case GM_CTL_SK_IMAGE_CHILD_DROP_TARGET: kind = ART_DROP; break;
    default: return;
    }
    const MathRect rect = Client(m);
    HGrModel model = nullptr;
    FrameContentAddImage(frameId, &rect, List(kind), image, 0, kind == ART_VEIL ? &model : nullptr);
    if (model) {
        const uint32_t veil = 0x80FFFFFF;
        GrModelSetColor(model, &veil);
        Close(&model);
    }
}

void GmCtlSkImageDrawHotkey(uint32_t frameId, const FrameContentBuildMsg* m, HFrameImageList list, uint32_t index,
                            float opacity) {
    if (!list || !ValidRect(m) || !(m->layers & 1)) return;
    const MathRect rect = Client(m);
    HGrModel model = nullptr;
    FrameContentAddImage(frameId, &rect, list, index, 0, &model);
    if (model) {
        const uint32_t color = ((uint32_t)std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f) << 24) | 0xFFFFFF;
        GrModelSetColor(model, &color);
        Close(&model);
    }
}

void GmCtlSkImageDrawAdrenaline(uint32_t frameId, const FrameContentBuildMsg* m, uint32_t cell, float fraction,
                                bool hidden) {
    if (!ValidRect(m) || !(m->layers & 1)) return;
    MathVec2 size, pos;
    HGrMaterial material = FrameImageListGetImage(List(ART_ADRENALINE), cell, &size, &pos);
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    const MathRect r = Client(m);
    const float split = hidden ? 0.0f : (r.y1 - r.y0) * fraction;
    // The part not yet filled shows the cell's first row stretched; the filled part rises
    // from the bottom.
    const MathRect empty = {r.x0, split, r.x1, r.y1}, filled = {r.x0, r.y0, r.x1, split};
    FrameContentAddMaterial(frameId, &empty, material, FrameUv{size.x, 0.0f}, FrameUv{pos.x, pos.y}, 0, nullptr);
    if (split > r.y0)
        FrameContentAddMaterial(frameId, &filled, material, FrameUv{size.x, size.y * fraction}, FrameUv{pos.x, pos.y}, 0,
                                nullptr);
    Close(&material);
}

void GmCtlSkImageDrawPending(uint32_t frameId, const FrameContentBuildMsg* m, uint32_t cell) {
    if (!ValidRect(m) || !(m->layers & 1)) return;
    const MathRect rect = Client(m);
    FrameContentAddImage(frameId, &rect, List(ART_PENDING), cell % LAYER_ART[ART_PENDING].count, 0, nullptr);
}

void GmCtlSkImageDrawBar(uint32_t frameId, const FrameContentBuildMsg* m, uint32_t color, float fraction) {
    if (!ValidRect(m) || !(m->layers & 1)) return;
    const float unit = FrameGetPixelUnit();
    const float w = m->clientW * 0.85f, x0 = (m->clientW - w) * 0.5f;
    const float y0 = std::floor(m->clientH * 0.04f / unit) * unit, y1 = y0 + BAR_HEIGHT_PIXELS * unit;
    const uint32_t track = BAR_TRACK;
    const struct {
        MathRect rect;
        uint32_t color;
    } parts[2] = {{{x0, y0, x0 + w, y1}, track}, {{x0, y0, x0 + w * std::clamp(fraction, 0.0f, 1.0f), y1}, color}};
    for (const auto& part : parts) {
        if (part.rect.x1 <= part.rect.x0) continue;
        HGrMaterial material = GrMaterialCreateColorSimple(&part.color);
        FrameContentAddMaterial(frameId, &part.rect, material, FrameUv{1.0f, 1.0f}, FrameUv{0.0f, 0.0f}, 0, nullptr);
        Close(&material);
    }
}

uint32_t GmCtlSkImageSweepStep(float elapsed, float total) {
    if (!(total > 0.0f)) return SWEEP_STEPS;
    return (uint32_t)std::clamp(elapsed / total * (float)SWEEP_STEPS, 0.0f, (float)SWEEP_STEPS);
}

void GmCtlSkImageDrawRecharge(uint32_t frameId, const FrameContentBuildMsg* m, HGrModel clockModel, float elapsed,
                              float total) {
    if (!ValidRect(m) || !(m->layers & 1)) return;
    if (clockModel) {
        ScaleModel(clockModel, m->clientW, m->clientH);
        FrameContentSetModels(frameId, 1, &clockModel, 0);
        return;
    }
    // While the clock has no geometry of its own, the sweep is a dark fan over the part of
    // the square still to recharge: from twelve o'clock, clockwise past the elapsed part.
    const uint32_t step = GmCtlSkImageSweepStep(elapsed, total);
    if (step >= SWEEP_STEPS) return;
    constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
    const float start = TWO_PI * (float)step / (float)SWEEP_STEPS;
    std::vector<float> angles;
    for (uint32_t i = step; i <= SWEEP_STEPS; ++i) angles.push_back(TWO_PI * (float)i / (float)SWEEP_STEPS);
    // The square's corners, so the fan reaches them instead of cutting across.
    for (float corner : {TWO_PI / 8, 3 * TWO_PI / 8, 5 * TWO_PI / 8, 7 * TWO_PI / 8})
        if (corner > start) angles.push_back(corner);
    std::sort(angles.begin(), angles.end());
    struct Vertex {
        float x, y, z, u, v;
    };
    const float w = m->clientW, h = m->clientH;
    std::vector<Vertex> vertices{{w * 0.5f, h * 0.5f, 0.0f, 0.5f, 0.5f}};
    for (float a : angles) {
        // Clockwise from straight up (y grows upward), out to the square's edge.
        const float dx = std::sin(a), dy = std::cos(a);
        const float reach = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        vertices.push_back({w * (0.5f + dx * reach), h * (0.5f + dy * reach), 0.0f, 0.5f, 0.5f});
    }
    std::vector<uint16_t> indices;
    for (uint16_t i = 1; i + 1 < (uint16_t)vertices.size(); ++i) indices.insert(indices.end(), {0, i, (uint16_t)(i + 1)});
    HGrGeoset geoset = GrGeosetCreate((uint32_t)vertices.size(), GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices.data(),
                                      (uint32_t)indices.size(), indices.data(), 0);
    const uint32_t shade = SWEEP_SHADE;
    HGrMaterial material = GrMaterialCreateColorSimple(&shade);
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    GrModelSetTag(model, FRAME_MODEL_TAG);
    GrModelSetLayer(model, FRAME_MODEL_LAYER);
    ScaleModel(model, 1.0f, 1.0f);
    FrameContentSetModels(frameId, 1, &model, 0);
    Close(&model);
    Close(&material);
    Close(&geoset);
}

void GmCtlSkImageDrawRequire(uint32_t frameId, const FrameContentBuildMsg* m, const RequireMsg& marks) {
    if (!ValidRect(m)) return;
    const MathRect r = Client(m);
    if ((m->layers & 1) && marks.failed) FrameContentAddImage(frameId, &r, List(ART_FAILED), 0, 0, nullptr);
    if (!(m->layers & (1u << 5))) return;
    static constexpr uint32_t PROVIDED_IMAGE[6] = {3, 0, 1, 2, 4, 5};
    static constexpr uint32_t WEAPON_IMAGE[9] = {3, 0, 4, 2, 5, 7, 8, 6, 1};
    static constexpr uint32_t REQUIRED_IMAGE[5] = {3, 0, 1, 2, 4};
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (marks.provided != LINK_NONE) {
        ASSERT_TEXT(marks.provided < 6, "No valid case for switch variable");
        const MathRect at = {r.x1 - 4 * w / 7, r.y1 - 4 * h / 7, r.x1, r.y1};
        FrameContentAddImage(frameId, &at, List(ART_LINK_PROVIDED), PROVIDED_IMAGE[marks.provided], 5, nullptr);
    }
    if (marks.weapon != WEAPON_NONE) {
        ASSERT_TEXT(marks.weapon < 9, "No valid case for switch variable");
        const MathRect at = {0.0f, r.y1 - 8 * h / 7, 0.375f * w, r.y1};
        FrameContentAddImage(frameId, &at, List(ART_WEAPON), WEAPON_IMAGE[marks.weapon], 5, nullptr);
    } else if (marks.required != LINK_NONE) {
        ASSERT_TEXT(marks.required < 5, "No valid case for switch variable");
        const MathRect at = {0.0f, r.y1 - 4 * h / 7, 4 * w / 7, r.y1};
        FrameContentAddImage(frameId, &at, List(ART_LINK_REQUIRED), REQUIRED_IMAGE[marks.required], 5, nullptr);
    }
}

}  // namespace IGmCtlSkImage

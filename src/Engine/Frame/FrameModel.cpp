// Frame models: quads, art quads, nine-part art grids, outlines, the art texture cache and
// 3-D views.

#include "Engine/Frame/FrameModel.h"

#include <cmath>
#include <unordered_map>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrTransform.h"

namespace {

// Graphics-engine values the frame models are drawn with.
constexpr uint32_t FRAME_ART_TEXTURE_FLAGS = 0x30;     // one level, never reduced
constexpr uint32_t FRAME_ART_LAYER_FLAGS = 0x12;       // added unless the caller asks for its own
constexpr uint32_t FRAME_ART_OWN_LAYER_FLAGS = 0x100000;
constexpr uint32_t FRAME_ART_MODEL_FLAGS = 0x180;      // added by the art quad and the grid
constexpr uint32_t FRAME_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t FRAME_PATTERN_TEX_OP = 7;
constexpr uint32_t FRAME_PATTERN_LAYER_FLAGS = 0x400312;  // the engine draws its edge triangles as lines
// Texture ops from 13 up blend over what is drawn: they sort after it.
constexpr uint32_t FRAME_ART_BLEND_TEX_OP = 13;
constexpr uint32_t FRAME_ART_BLEND_SORT = 12;
// The aspect at which a caller's field of view is read for perspective types other than 0.
constexpr float FRAME_VIEW_REFERENCE_ASPECT = 1.3333334f;

// One cached art texture. Entries are keyed by the case-folded hash of the whole name and
// stay until the flush: art files are few and shown again and again.
struct FrameArtTexture {
    char16_t* name;
    HGrTexture texture;
};
std::unordered_multimap<uint32_t, FrameArtTexture>* s_artCache;

// Outline materials by colour and mask: a screen shows few of them on many frames, and a
// content rebuild makes every outline again. Kept until the flush; past the bound the cache
// starts over (the models keep their own references).
constexpr size_t FRAME_PATTERN_CACHE_LIMIT = 256;
std::unordered_map<uint64_t, HGrMaterial>* s_patternCache;

void PatternCacheFlush() {
    if (!s_patternCache) return;
    for (auto& entry : *s_patternCache) HandleClose(HandleOf(entry.second));
    delete s_patternCache;
    s_patternCache = nullptr;
}

// The outline material of colour and mask; the caller closes it.
HGrMaterial PatternMaterial(uint32_t color, uint32_t mask) {
    const uint64_t key = (uint64_t)color << 32 | mask;
    if (s_patternCache) {
        auto it = s_patternCache->find(key);
        if (it != s_patternCache->end()) return (HGrMaterial)(void*)HandleDup(HandleOf(it->second));
        if (s_patternCache->size() >= FRAME_PATTERN_CACHE_LIMIT) PatternCacheFlush();
    }
    uint32_t row[FRAME_PATTERN_SIDE];
    IFrame::FramePatternRow(row, color, mask);
    uint8_t pixels[FRAME_PATTERN_SIDE * FRAME_PATTERN_SIDE * 4];
    for (uint32_t y = 0; y < FRAME_PATTERN_SIDE; ++y)
        for (uint32_t x = 0; x < FRAME_PATTERN_SIDE; ++x) ByteStoreLe32(pixels + (y * FRAME_PATTERN_SIDE + x) * 4, row[x]);
    uint8_t* levels[1] = {pixels};
    HGrTexture texture =
        GrTextureCreate(levels, GR_FORMAT_ARGB8888, {FRAME_PATTERN_SIDE, FRAME_PATTERN_SIDE}, 1, FRAME_ART_TEXTURE_FLAGS);
    uint32_t op = FRAME_PATTERN_TEX_OP, layerFlags = FRAME_PATTERN_LAYER_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, FRAME_MATERIAL_FLAGS, 0);
    HandleClose(HandleOf(texture));
    if (!s_patternCache) s_patternCache = new std::unordered_map<uint64_t, HGrMaterial>;
    s_patternCache->emplace(key, (HGrMaterial)(void*)HandleDup(HandleOf(material)));
    return material;
}

// The steps every builder shares: one geoset, one material, the tag, the layer and an
// identity world transform at index 0. The builder's own handles are closed by the caller.
HGrModel MakeModel(uint32_t vertexCount, const FrameModelVertex* vertices, uint32_t indexCount, const uint16_t* indices,
                   HGrMaterial material) {
    HGrGeoset geoset = GrGeosetCreate(vertexCount, FRAME_MODEL_FVF, vertices, indexCount, indices, 0);
    HGrModel model = geoset ? GrModelCreate(1, &geoset, &material, nullptr, nullptr) : nullptr;
    ASSERT_TEXT(model, "model");
    HandleClose(HandleOf(geoset));
    GrModelSetTag(model, FRAME_MODEL_TAG);
    GrModelSetLayer(model, FRAME_MODEL_LAYER);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    return model;
}

// One axis of the art grid: the positions of its four lines from a0 to a1 and the texture
// coordinate at each, measured from the art edge that a0 shows (hence `texFromA0`: for x
// that is the art's left edge, for y the bottom, whose v is 1 - t). b0 and b1 are the
// borders at a0 and a1 in frame units and art pixels alike.
void GridAxis(float pos[4], float tex[4], float a0, float a1, float b0, float b1, uint32_t artSize) {
    float size = (float)artSize;
    float h = 0.5f / size;
    bool mirrored = a1 < a0;
    pos[0] = a0;
    pos[3] = a1;
    tex[0] = h;
    tex[3] = 1.0f - h;
    if (std::fabs(a1 - a0) >= b0 + b1) {
        pos[1] = mirrored ? a0 - b0 : a0 + b0;
        pos[2] = mirrored ? a1 + b1 : a1 - b1;
        tex[1] = h + (1.0f - 2.0f * h) * b0 / size;
        tex[2] = h + (1.0f - 2.0f * h) * (1.0f - b1 / size);
    } else {
        // Too narrow for both borders: they meet where the rect divides in their ratio, and
        // each shows as much of its border as fits, without the half-texel inset.
        float m = a0 + (a1 - a0) * b0 / (b0 + b1);
        pos[1] = pos[2] = m;
        tex[1] = std::fabs(m - a0) / size;
        tex[2] = 1.0f - std::fabs(a1 - m) / size;
    }
}

}  // namespace

namespace IFrame {

void FrameArtGridVertices(FrameModelVertex out[16], const MathRect* rect, const MathRect* borders, Coord2u artDims) {
    float xs[4], us[4], ys[4], ts[4];
    GridAxis(xs, us, rect->x0, rect->x1, borders->x0, borders->x1, artDims.x);
    // Rows run from the bottom edge, which shows the art's bottom rows. With unequal
    // borders each art band follows its own edge: the top border's texels at the top, the
    // bottom border's at the bottom, so a grid looks the same turned over.
    GridAxis(ys, ts, rect->y0, rect->y1, borders->y0, borders->y1, artDims.y);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = {xs[c], ys[r], 0.0f, us[c], 1.0f - ts[r]};
}

void FramePatternVertices(FrameModelVertex out[8], const MathRect* r) {
    float along = (r->x1 - r->x0) / (float)FRAME_PATTERN_SIDE;
    float up = (r->y1 - r->y0) / (float)FRAME_PATTERN_SIDE;
    out[0] = {r->x0, r->y0, 0.0f, 0.0f, 0.0f};
    out[1] = {r->x1, r->y0, 0.0f, along, 0.0f};
    out[2] = {r->x0, r->y1, 0.0f, 0.0f, 0.0f};
    out[3] = {r->x1, r->y1, 0.0f, along, 0.0f};
    out[4] = {r->x0, r->y0, 0.0f, 0.0f, 0.0f};
    out[5] = {r->x0, r->y1, 0.0f, up, 0.0f};
    out[6] = {r->x1, r->y0, 0.0f, 0.0f, 0.0f};
    out[7] = {r->x1, r->y1, 0.0f, up, 0.0f};
}

void FramePatternRow(uint32_t out[FRAME_PATTERN_SIDE], uint32_t color, uint32_t mask) {
    for (uint32_t i = 0; i < FRAME_PATTERN_SIDE; ++i) out[i] = (mask >> i & 1) ? color : 0;
}

uint32_t FrameArtCacheCount() { return s_artCache ? (uint32_t)s_artCache->size() : 0; }

}  // namespace IFrame

using namespace IFrame;

HGrModel FrameQuadModel(const MathRect* r, FrameUv uv0, FrameUv uv1, HGrMaterial material) {
    const FrameModelVertex vertices[4] = {
        {r->x0, r->y0, 0.0f, uv0.u, uv1.v},
        {r->x1, r->y0, 0.0f, uv1.u, uv1.v},
        {r->x0, r->y1, 0.0f, uv0.u, uv0.v},
        {r->x1, r->y1, 0.0f, uv1.u, uv0.v},
    };
    static const uint16_t INDICES[6] = {0, 2, 1, 1, 2, 3};
    return MakeModel(4, vertices, 6, INDICES, material);
}

HGrModel FrameArtQuadModel(const MathRect* r, const char16_t* artFile, Coord2u artDims, Coord2u pixPos,
                           Coord2u pixSize, uint32_t texOp, uint32_t flags) {
    HGrMaterial material = FrameArtMaterial(artFile, texOp, flags | FRAME_ART_MODEL_FLAGS);
    float w = (float)artDims.x, h = (float)artDims.y;
    float u0 = ((float)pixPos.x + 0.5f) / w, u1 = ((float)pixPos.x + (float)pixSize.x - 0.5f) / w;
    float vTop = ((float)pixPos.y + 0.5f) / h, vBottom = ((float)pixPos.y + (float)pixSize.y - 0.5f) / h;
    const FrameModelVertex vertices[4] = {
        {r->x0, r->y0, 0.0f, u0, vBottom},
        {r->x1, r->y0, 0.0f, u1, vBottom},
        {r->x1, r->y1, 0.0f, u1, vTop},
        {r->x0, r->y1, 0.0f, u0, vTop},
    };
    static const uint16_t INDICES[6] = {0, 2, 1, 0, 3, 2};
    HGrModel model = MakeModel(4, vertices, 6, INDICES, material);
    HandleClose(HandleOf(material));
    return model;
}

HGrModel FrameArtGridModel(const MathRect* rect, const MathRect* borders, const char16_t* artFile, Coord2u artDims,
                           uint32_t texOp, uint32_t flags) {
    HGrMaterial material = FrameArtMaterial(artFile, texOp, flags | FRAME_ART_MODEL_FLAGS);
    FrameModelVertex vertices[16];
    FrameArtGridVertices(vertices, rect, borders, artDims);
    uint16_t indices[54];
    uint32_t n = 0;
    for (uint16_t r = 0; r < 3; ++r) {
        for (uint16_t c = 0; c < 3; ++c) {
            uint16_t bl = (uint16_t)(r * 4 + c), br = (uint16_t)(bl + 1), tl = (uint16_t)(bl + 4),
                     tr = (uint16_t)(bl + 5);
            const uint16_t cell[6] = {bl, tl, br, br, tl, tr};
            for (uint16_t i : cell) indices[n++] = i;
        }
    }
    HGrModel model = MakeModel(16, vertices, 54, indices, material);
    HandleClose(HandleOf(material));
    return model;
}

HGrModel FramePatternModel(const MathRect* rect, uint32_t color, uint32_t mask) {
    HGrMaterial material = PatternMaterial(color, mask);
    FrameModelVertex vertices[8];
    FramePatternVertices(vertices, rect);
    // One degenerate triangle per edge, which the engine draws as the edge's line.
    static const uint16_t INDICES[12] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7};
    HGrModel model = MakeModel(8, vertices, 12, INDICES, material);
    HandleClose(HandleOf(material));
    return model;
}

HGrMaterial FrameArtMaterial(const char16_t* artFile, uint32_t texOp, uint32_t flags) {
    if (!s_artCache) s_artCache = new std::unordered_multimap<uint32_t, FrameArtTexture>;
    uint32_t hash = StrHashI(artFile);
    HGrTexture texture = nullptr;
    auto range = s_artCache->equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (!StrCmpI(it->second.name, artFile)) {
            texture = it->second.texture;
            break;
        }
    }
    if (!texture) {
        texture = GrTextureCreateFromFile(artFile, FRAME_ART_TEXTURE_FLAGS);
        ASSERT_TEXT(texture, "texture");
        s_artCache->emplace(hash, FrameArtTexture{StrDup(artFile), texture});
    }
    uint32_t layerFlags = (flags & FRAME_ART_OWN_LAYER_FLAGS) ? flags : flags | FRAME_ART_LAYER_FLAGS;
    uint32_t sortOrder = texOp >= FRAME_ART_BLEND_TEX_OP ? FRAME_ART_BLEND_SORT : 0;
    return GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, FRAME_MATERIAL_FLAGS, sortOrder);
}

void FrameArtCacheFlush() {
    PatternCacheFlush();
    if (!s_artCache) return;
    for (auto& entry : *s_artCache) {
        HandleClose(HandleOf(entry.second.texture));
        MemFree(entry.second.name);
    }
    delete s_artCache;
    s_artCache = nullptr;
}

void FrameSet3dView(uint32_t frameId, float fov, float zFar, uint32_t perspectiveType) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(fov > 0.0f, "fov > 0.0f");
    ASSERT_TEXT(zFar > 0.0f, "zFar > 0.0f");
    Frame* frame = FrameFromId(frameId);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    const MathRect& clip = frame->rect.m_clip;
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    EGrPerspectiveType type = (EGrPerspectiveType)perspectiveType;
    if (type != GR_PERSPECTIVE_DIAGONAL)
        fov = GrTransformConvertFov(fov, FRAME_VIEW_REFERENCE_ASPECT, GR_PERSPECTIVE_DIAGONAL, type);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, fov, zFar, (clip.x1 - clip.x0) / (clip.y1 - clip.y0), type);
}

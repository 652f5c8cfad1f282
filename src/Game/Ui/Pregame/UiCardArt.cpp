// The carousel's shared art: one card frame model that every card clones (its geometry,
// its glow texture and its two-layer material), and the per-card picture quad and glow
// rings. The frame lives while any card exists anywhere.
#include "Game/Ui/Pregame/UiCardArt.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Pregame/UiCardSelect.h"

namespace {

constexpr uint32_t CARD_FRAME_ART = 164307;
constexpr uint32_t CARD_GLOW_ART = 164397;
constexpr uint32_t CARD_GLOW_ART_FLAGS = 32;
constexpr uint32_t CARD_GLOW_SIDE = 32;
constexpr uint32_t CARD_ART_MATERIAL_FLAGS = 384;
constexpr uint32_t CARD_FRAME_SORT = 1, CARD_GLOW_SORT = 15;
// The frame's bars lie at -FRAME_RELIEF, which is -0.016, so along z the glow sits between them
// and the picture.
constexpr float CARD_PICTURE_DEPTH = -0.005f, CARD_GLOW_DEPTH = -0.015f, CARD_GLOW_BORDER = 0.0234375f;

// The frame's geometry: four L-shaped corner pieces, one group each, so that each corner
// follows its own node and the frame fits any card size. Each arm runs the whole side, so
// the pieces overlap in the middle of a side however far the corners move apart. Half the
// side and the bar's width and relief match the frame art's proportions.
constexpr float FRAME_HALF = 0.1945f, FRAME_BAR = 0.028f, FRAME_RELIEF = 0.016f;

// Field order and sizes have to match the format flags given to GrGeosetCreateGrouped: position,
// group, normal, texture coordinate, 36 bytes without padding.
struct FrameVertex {
    float x, y, z;
    uint32_t node;
    float nx, ny, nz;
    float u, v;
};

// Texture coordinates follow from the position within the whole frame, so each bar samples its own
// part of one picture: x = -0.1945 gives u = 0 and y = 0.1945 gives v = 0. Callers pass x0 < x1
// and y0 < y1; swapping one pair would flip the triangles' winding.
void AddBar(std::vector<FrameVertex>& vertices, std::vector<uint16_t>& indices, uint32_t node, float x0, float y0,
            float x1, float y1) {
    const uint16_t base = uint16_t(vertices.size());
    auto vertex = [&](float x, float y) {
        const float u = x / (2.0f * FRAME_HALF) + 0.5f, v = 0.5f - y / (2.0f * FRAME_HALF);
        vertices.push_back({x, y, -FRAME_RELIEF, node, 0.0f, 0.0f, -1.0f, u, v});
    };
    vertex(x0, y0);
    vertex(x0, y1);
    vertex(x1, y0);
    vertex(x1, y1);
    for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices.push_back(uint16_t(base + i));
}

HGrGeoset CreateFrameGeoset() {
    std::vector<FrameVertex> vertices;
    std::vector<uint16_t> indices;
    // Nodes: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    const float sx[4] = {-1, 1, -1, 1}, sy[4] = {1, 1, -1, -1};
    for (uint32_t node = 0; node < 4; ++node) {
        // Node 0 has its corner at (-0.1945, 0.1945) and its inner edges at x = -0.1665 and y =
        // 0.1665. The signs change for the other corners, so min and max below restore the rising
        // order AddBar needs.
        const float cx = sx[node] * FRAME_HALF, cy = sy[node] * FRAME_HALF;
        const float ix = cx - sx[node] * FRAME_BAR, iy = cy - sy[node] * FRAME_BAR;
        // Along the top or bottom edge, then along the left or right edge.
        AddBar(vertices, indices, node, std::min(cx, -cx), std::min(cy, iy), std::max(cx, -cx), std::max(cy, iy));
        AddBar(vertices, indices, node, std::min(cx, ix), std::min(cy, -cy), std::max(cx, ix), std::max(cy, -cy));
    }
    const uint32_t groups = 4;
    const uint32_t transforms[4] = {0, 1, 2, 3};
    return GrGeosetCreateGrouped(uint32_t(vertices.size()), GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TEXCOORD0,
                                 vertices.data(), uint32_t(indices.size()), indices.data(), groups, nullptr, groups,
                                 transforms, 0);
}

// UiCardGlowTexel divides by a literal 32, so CARD_GLOW_SIDE has to stay equal to it.
HGrTexture CreateGlowTexture() {
    std::vector<uint32_t> texels(CARD_GLOW_SIDE * CARD_GLOW_SIDE);
    for (uint32_t i = 0; i < CARD_GLOW_SIDE; ++i)
        for (uint32_t j = 0; j < CARD_GLOW_SIDE; ++j) texels[i * CARD_GLOW_SIDE + j] = UiCardGlowTexel(i, j);
    uint8_t* bits = reinterpret_cast<uint8_t*>(texels.data());
    return GrTextureCreate(&bits, GR_FORMAT_ARGB8888, {CARD_GLOW_SIDE, CARD_GLOW_SIDE}, 1, 0);
}

// Frames acquired and not yet released; the shared model is closed when this returns to zero and
// built again on the next acquire.
uint32_t s_cardCount;
HGrModel s_cardFrameModel;

template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

}  // namespace

// Each call needs one matching UiCardArtReleaseFrame, which lowers the count but does not close
// the clone returned here.
HGrModel UiCardArtAcquireFrame() {
    ++s_cardCount;
    if (!s_cardFrameModel) {
        HGrGeoset geoset = CreateFrameGeoset();
        ASSERT_TEXT(geoset, "geoset");
        HGrTexture textures[2] = {GrTextureCreateFromFile(UiArtPath(CARD_FRAME_ART).path, 0), CreateGlowTexture()};
        const uint32_t ops[2] = {0, 3}, flags[2] = {100, 3584};
        // Entries go by layer, frame art first and glow second; only the glow layer names matrix
        // 0.
        const int32_t arrays[2] = {0, -3}, transforms[2] = {-1, 0};
        HGrMaterial material =
            GrMaterialCreate(2, textures, ops, flags, arrays, transforms, CARD_ART_MATERIAL_FLAGS, CARD_FRAME_SORT);
        s_cardFrameModel = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
        // The model is still cloned after these closes, so it has to hold its own references.
        Close(&material);
        Close(&textures[0]);
        Close(&textures[1]);
        Close(&geoset);
    }
    return GrModelClone(s_cardFrameModel);
}

void UiCardArtReleaseFrame() {
    // Without this check a surplus release would wrap the unsigned count and leave it far above
    // zero.
    ASSERT_TEXT(s_cardCount, "s_cardCount");
    if (!--s_cardCount) Close(&s_cardFrameModel);
}

HGrModel UiCardArtCreatePicture(const MathRect& rect, const float uv[4], HGrMaterial material) {
    struct Vertex {
        float x, y, z, u, v;
    };
    const float uMin = uv[0], vMin = uv[1], uMax = uv[2], vMax = uv[3];
    // y grows upwards and v downwards, so the edge at y1 takes vMin: with uv {0, 0, 1, 1} the
    // corner (x0, y1) gets (0, 0).
    const Vertex vertices[4] = {{rect.x0, rect.y0, CARD_PICTURE_DEPTH, uMin, vMax},
                                {rect.x0, rect.y1, CARD_PICTURE_DEPTH, uMin, vMin},
                                {rect.x1, rect.y0, CARD_PICTURE_DEPTH, uMax, vMax},
                                {rect.x1, rect.y1, CARD_PICTURE_DEPTH, uMax, vMin}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 6, indices, 0);
    ASSERT_TEXT(geoset, "geoset");
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    // Only the geoset was made here; the material stays the caller's to close.
    Close(&geoset);
    return model;
}

HGrModel UiCardArtCreateGlow(const MathRect& rect) {
    struct Vertex {
        float x, y, z, u, v;
    };
    const float b = CARD_GLOW_BORDER;
    // The first corner is repeated as a fifth point so that u can end at 1 where it began at 0;
    // with a shared corner the last side would run from 0.75 back to 0.
    const MathVec2 outer[5] = {{rect.x0, rect.y1}, {rect.x1, rect.y1}, {rect.x1, rect.y0}, {rect.x0, rect.y0}, {rect.x0, rect.y1}};
    // The border grows inwards: a rect from (0, 0) to (1, 1) has its first inner point at
    // (0.0234375, 0.9765625). A rect under 0.046875 wide or high would make the inner edges cross.
    const MathVec2 inner[5] = {{rect.x0 + b, rect.y1 - b}, {rect.x1 - b, rect.y1 - b}, {rect.x1 - b, rect.y0 + b},
                               {rect.x0 + b, rect.y0 + b}, {rect.x0 + b, rect.y1 - b}};
    // Points 0 to 4 are the outer loop, 5 to 9 the inner one. Six indices make each side in the
    // order top, right, bottom, left.
    const uint16_t indices[24] = {0, 1, 6, 0, 6, 5, 6, 1, 2, 6, 2, 7, 8, 7, 2, 8, 2, 3, 4, 9, 8, 4, 8, 3};
    HGrGeoset geosets[2];
    for (uint32_t ring = 0; ring < 2; ++ring) {
        // The rings coincide in space but split the texture: from outer to inner edge the first
        // takes v from 0.5 to 1, the second from 0 to 0.5.
        const float vOuter = ring ? 0.0f : 0.5f, vInner = ring ? 0.5f : 1.0f;
        Vertex vertices[10];
        for (uint32_t k = 0; k < 5; ++k) {
            vertices[k] = {outer[k].x, outer[k].y, CARD_GLOW_DEPTH, 0.25f * float(k), vOuter};
            vertices[5 + k] = {inner[k].x, inner[k].y, CARD_GLOW_DEPTH, 0.25f * float(k), vInner};
        }
        geosets[ring] = GrGeosetCreate(10, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 24, indices, 0);
        ASSERT_TEXT(geosets[ring], "geoset");
    }
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(CARD_GLOW_ART).path, CARD_GLOW_ART_FLAGS);
    const uint32_t op = 3, flags[2] = {768, 0xB00};
    const int32_t array = 0, transforms[2] = {-1, 0};
    // The rings share one texture but need a material each, since only the second goes through
    // matrix 0 and can scroll while the first stays still.
    HGrMaterial materials[2] = {
        GrMaterialCreate(1, &texture, &op, &flags[0], &array, &transforms[0], CARD_ART_MATERIAL_FLAGS, CARD_GLOW_SORT),
        GrMaterialCreate(1, &texture, &op, &flags[1], &array, &transforms[1], CARD_ART_MATERIAL_FLAGS, CARD_GLOW_SORT)};
    HGrModel model = GrModelCreate(2, geosets, materials, nullptr, nullptr);
    for (uint32_t i = 0; i < 2; ++i) {
        Close(&materials[i]);
        Close(&geosets[i]);
    }
    Close(&texture);
    return model;
}

uint32_t UiCardArtLiveCards() { return s_cardCount; }

// The visibility debug view: a picture of what the rays saw over the window, and boxes of
// lines round the blocks near the camera. The lines are degenerate triangles {a, b, b} of
// a wireframe material, as the model code draws its diagnostic lines; one submodel per
// colour, so the colours need no vertex colours.

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrShape.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapVisInternal.h"
#include "Engine/Map/MapVisTestHooks.h"

namespace {

constexpr uint32_t DEBUG_CX = 256, DEBUG_CY = 256;
constexpr uint32_t DEBUG_CELLS = 512;  // terrain cells of the picture's side, two a pixel
constexpr uint16_t DEBUG_BACKGROUND = 0x5555;
constexpr uint16_t DEBUG_WATER = 0x3391;
constexpr int32_t DEBUG_BOX_REACH = 16;  // blocks round the camera's that get boxes
constexpr uint32_t DEBUG_TEXTURE_FLAGS = 0x30;  // one level, never reduced
constexpr uint32_t DEBUG_LINE_LAYER_FLAGS = 0x400000;  // wireframe fill
constexpr uint32_t DEBUG_MATERIAL_FLAGS = GR_MATERIAL_DISABLE_CULLING;
// The picture's place on the screen (-1..1 both ways, y up): the lower right corner.
constexpr MathRect DEBUG_SCREEN_RECT = {0.5f, -0.5f, 1.0f, -1.0f};
constexpr float DEBUG_SCREEN_Z = 0.0f;

constexpr uint32_t DEBUG_LINE_COLOURS[MAP_VIS_DEBUG_LINE_COLOURS] = {0xFF00FF00, 0xFFFF0000, 0xFF0000FF};

struct DebugView {
    uint16_t image[DEBUG_CX * DEBUG_CY];
    uint16_t dim[65536];
    bool dimReady = false;
    std::vector<float> lines[MAP_VIS_DEBUG_LINE_COLOURS];  // x, y, z of line ends, two a line
    HGrTexture texture = nullptr;
    HGrMaterial material = nullptr;
    HGrModel screen = nullptr;
    HGrMaterial lineMaterials[MAP_VIS_DEBUG_LINE_COLOURS] = {};
    HGrModel lineModel = nullptr;
};

DebugView& View() {
    static DebugView* s_view = new DebugView;  // kept for the program's life
    return *s_view;
}

template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

void BuildDimTable(DebugView& v) {
    for (uint32_t c = 0; c < 65536; ++c) {
        const uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
        const uint32_t red = (4 * r + g + 2 * b) >> 4, green = (r + g + b) >> 2, blue = (2 * r + g + 4 * b) >> 4;
        v.dim[c] = (uint16_t)(red << 11 | green << 5 | blue);
    }
    v.dimReady = true;
}

bool LevelBit(const uint32_t* level, uint32_t rowWords, uint32_t c, uint32_t r) {
    return (level[r * rowWords + c / 32] >> (c % 32)) & 1;
}

void FillImage(DebugView& v, const MapVisDebugSource& src) {
    std::fill(std::begin(v.image), std::end(v.image), DEBUG_BACKGROUND);
    const int32_t x0 = std::max(src.originC, src.cellX0), x1 = std::min(src.originC + (int32_t)DEBUG_CELLS, src.cellX1);
    const int32_t y0 = std::max(src.originD, src.cellY0), y1 = std::min(src.originD + (int32_t)DEBUG_CELLS, src.cellY1);
    if (x0 < x1 && y0 < y1) {
        uint32_t slotCount = 0;
        const uint16_t* slots = MapGetTerrainTileSlots(&slotCount);
        const TrnSampleRect rect = {(uint32_t)x0, (uint32_t)y0, (uint32_t)x1, (uint32_t)y1};
        TrnSampleIter<float> heights;
        TrnSampleIter<uint8_t> tiles;
        MapGetTerrainHeightIter(&heights, rect);
        MapGetTerrainTileIter(&tiles, rect);
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x, heights.Next(), tiles.Next()) {
                uint16_t& pixel = v.image[((y - src.originD) / 2) * DEBUG_CX + (x - src.originC) / 2];
                // The world's up is -z: ground above the water has the smaller z.
                if (heights.Get() < src.waterZ) {
                    const uint8_t tile = tiles.Get();
                    if (tile < slotCount) pixel = slots[tile];
                } else {
                    pixel = DEBUG_WATER;
                }
            }
        }
    }
    if (!v.dimReady) BuildDimTable(v);
    // Level 0 has a bit a pixel, level 4 a bit for 16 x 16 of them.
    const uint32_t* level0 = MapVisGetLevel(0, 0, nullptr);
    const uint32_t* level4 = MapVisGetLevel(0, 4, nullptr);
    for (uint32_t r = 0; r < DEBUG_CY; ++r)
        for (uint32_t c = 0; c < DEBUG_CX; ++c)
            if (!LevelBit(level0, MAP_CX_DWORDS, c, r)) v.image[r * DEBUG_CX + c] = v.dim[v.image[r * DEBUG_CX + c]];
    for (uint32_t r = 0; r < DEBUG_CY; ++r)
        for (uint32_t c = 0; c < DEBUG_CX; ++c)
            if (!LevelBit(level4, 1, c / BLOCKS_PER_CHUNK_X, r / BLOCKS_PER_CHUNK_Y))
                v.image[r * DEBUG_CX + c] = v.dim[v.image[r * DEBUG_CX + c]];
}

void AddBox(std::vector<float>* out, float x0, float y0, float z0, float x1, float y1, float z1) {
    const float corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                 {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    static constexpr uint8_t EDGES[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : EDGES)
        for (uint8_t k : e) out->insert(out->end(), corners[k], corners[k] + 3);
}

void FillLines(DebugView& v, const MapVisDebugSource& src) {
    for (std::vector<float>& l : v.lines) l.clear();
    const int32_t cx = src.cameraX, cy = src.cameraY;
    const int32_t c0 = std::max(cx - DEBUG_BOX_REACH, 0), c1 = std::min(cx + DEBUG_BOX_REACH, (int32_t)MAP_CX);
    const int32_t r0 = std::max(cy - DEBUG_BOX_REACH, 0), r1 = std::min(cy + DEBUG_BOX_REACH, (int32_t)MAP_CY);
    for (int32_t r = r0; r < r1; ++r) {
        for (int32_t c = c0; c < c1; ++c) {
            const MapVisBlock& b = src.grid[r * MAP_VIS_GRID_STRIDE + c];
            // Blocks off the map are walls reaching the largest height there is: no ground to
            // box, and boxes that tall would swamp the model's bounds.
            if (!(b.top > -FLT_MAX)) continue;
            const bool seen = (src.rayBits[r * MAP_CX_DWORDS + c / 32] >> (c % 32)) & 1;
            const uint32_t colour = c == cx && r == cy ? MAP_VIS_DEBUG_CAMERA : seen ? MAP_VIS_DEBUG_SEEN : MAP_VIS_DEBUG_HIDDEN;
            const float x = src.west + MAP_VIS_BLOCK_WORLD * (float)c, y = src.north - MAP_VIS_BLOCK_WORLD * (float)r;
            AddBox(&v.lines[colour], x, y - MAP_VIS_BLOCK_WORLD, b.top, x + MAP_VIS_BLOCK_WORLD, y, b.bottom);
        }
    }
}

// A geoset of line list `ends` as triangles {a, b, b}; a colour without lines gets one line
// of no length, which draws nothing, so the model keeps its submodels.
HGrGeoset LineGeoset(const std::vector<float>& ends) {
    static const float s_none[6] = {};
    const float* positions = ends.empty() ? s_none : ends.data();
    const uint32_t vertices = ends.empty() ? 2 : (uint32_t)(ends.size() / 3);
    std::vector<uint16_t> indices;
    indices.reserve((size_t)vertices / 2 * 3);
    for (uint32_t i = 0; i + 1 < vertices; i += 2)
        indices.insert(indices.end(), {(uint16_t)i, (uint16_t)(i + 1), (uint16_t)(i + 1)});
    return GrGeosetCreate(vertices, GR_FVF_POSITION, positions, (uint32_t)indices.size(), indices.data(), 0);
}

HGrMaterial TextureMaterial(HGrTexture texture, uint32_t layerFlags) {
    const uint32_t op = GR_TEXOP_LOAD;
    return GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, DEBUG_MATERIAL_FLAGS, 0);
}

void BuildModels(DebugView& v) {
    // The picture: a new texture and material each build; the screen model made once.
    Close(&v.material);
    Close(&v.texture);
    uint8_t* levels[1] = {reinterpret_cast<uint8_t*>(v.image)};
    v.texture = GrTextureCreate(levels, GR_FORMAT_RGB565, {DEBUG_CX, DEBUG_CY}, 1, DEBUG_TEXTURE_FLAGS);
    v.material = TextureMaterial(v.texture, 0);
    if (!v.screen) v.screen = GrModelCreateQuad(&DEBUG_SCREEN_RECT, DEBUG_SCREEN_Z, 1, v.material);
    else GrModelSetMaterial(v.screen, 0, v.material);
    // The lines: the model made once, its geosets replaced every build.
    HGrGeoset geosets[MAP_VIS_DEBUG_LINE_COLOURS];
    for (uint32_t i = 0; i < MAP_VIS_DEBUG_LINE_COLOURS; ++i) geosets[i] = LineGeoset(v.lines[i]);
    if (!v.lineModel) {
        for (uint32_t i = 0; i < MAP_VIS_DEBUG_LINE_COLOURS; ++i) {
            HGrTexture colour = GrTextureCreateColor(&DEBUG_LINE_COLOURS[i]);
            v.lineMaterials[i] = TextureMaterial(colour, DEBUG_LINE_LAYER_FLAGS);
            HandleClose(HandleOf(colour));
        }
        v.lineModel = GrModelCreate(MAP_VIS_DEBUG_LINE_COLOURS, geosets, v.lineMaterials, nullptr, nullptr);
    } else {
        GrModelSetGeosets(v.lineModel, MAP_VIS_DEBUG_LINE_COLOURS, geosets);
    }
    for (HGrGeoset g : geosets) HandleClose(HandleOf(g));
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(v.lineModel, 0);
    GrModelSetTransform(v.screen, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace

void MapVisBuildDebug() {
    DebugView& v = View();
    MapVisDebugSource src;
    IMapVisGetDebugSource(&src);
    // Before the first cast there is nothing to show.
    if (src.cameraX < 0) return;
    FillImage(v, src);
    FillLines(v, src);
    BuildModels(v);
}

void MapVisAddDebugModels(Array<HGrModel>* models) {
    DebugView& v = View();
    // In the world: the map's drawing gives it the frame's frustum with its other models.
    if (v.lineModel) models->Add(v.lineModel);
}

void MapVisAddDebugModel2(Array<HGrModel>* models) {
    DebugView& v = View();
    if (!v.screen) return;
    // Screen coordinates: no view, no projection.
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrModelSetFrustum(v.screen);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    models->Add(v.screen);
}

void MapVisReleaseDebug() {
    DebugView& v = View();
    Close(&v.lineModel);
    for (HGrMaterial& m : v.lineMaterials) Close(&m);
    Close(&v.material);
    Close(&v.texture);
    Close(&v.screen);
}

const uint16_t* MapVisTestDebugImage() { return View().image; }
const std::vector<float>& MapVisTestDebugLines(uint32_t colour) {
    ASSERT(colour < MAP_VIS_DEBUG_LINE_COLOURS);
    return View().lines[colour];
}

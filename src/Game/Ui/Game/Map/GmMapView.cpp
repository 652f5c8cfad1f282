/*
 * Draws the world map as a stack of flat models in one plane, whose y is the negated map y.
 * Creation builds the layers from the world's table row, while detailed chunks are loaded through
 * the cache's callbacks and arrive later. Setters only store state or swap geometry;
 * GmMapViewUpdate advances the cache, the clouds and the spinning marker. GmMapViewDraw collects
 * the visible chunks, has a plan made of layers and colours, and draws the models batch by batch.
 * It also leaves the marker and alpha that GmMapViewDrawMarker uses, so that call must come after
 * it. The view owns its handles until GmMapViewDestroy.
 */
#include "Game/Ui/Game/Map/GmMapView.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Map/GmMapChunks.h"
#include "Game/Ui/Game/Map/GmMapDrawPlan.h"
#include "Game/Ui/Game/Map/GmMapFog.h"
#include "Game/Ui/Game/Map/GmMapFrontier.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"
#include "Game/Ui/Game/Map/GmMapOverlay.h"

namespace {

constexpr uint32_t MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t QUAD_FORMAT = 0x101;  // x, y, z, u, v
constexpr uint32_t FILE_CHUNK_BASE = 52024, FILE_FOG = 72168, FILE_CLOUD_A = 78881, FILE_CLOUD_B = 78880,
                   FILE_CLOUD_SINGLE = 72304, FILE_TRAIL = 66630, FILE_MARKER = 111829;
constexpr uint32_t TEX_CHUNK_BASE = 16, TEX_PARCHMENT = 48, TEX_SATELLITE = 368, TEX_SATELLITE_FILE = 2,
                   TEX_REVEAL = 50, TEX_CHUNK = 33, TEX_EDGE = 32, TEX_OVERLAY = 0;
constexpr uint32_t RENDER_LAYER_OVERLAY = 6;
// The satellite layer shows its texels by their alpha (the explored fraction) times the
// model's alpha (the detail cross-fade), as the parchment's layer does: 205 in this engine's
// layer flags adds the constant colour instead, which covered the land with an opaque white
// sheet wherever the satellite layer was drawn.
constexpr uint32_t SATELLITE_LAYER_FLAGS = 410;
constexpr float FOG_REPEAT_PIXELS = 192.0f;
constexpr float MARKER_PIXELS = 24.0f;

// Infinity in a coordinate means the marker has no position. Set tests for it, and one infinite
// coordinate is enough to count as unset.
float Inf() { return std::numeric_limits<float>::infinity(); }
bool Set(const MathVec2& p) { return !std::isinf(p.x) && !std::isinf(p.y); }

template <typename H>
void Close(H* handle) {
    // A null handle is skipped and a closed one is nulled, so optional layers and failed loads can
    // be passed here without a test, and closing twice does nothing.
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

// An archive file's texture. A file still missing from the archive fails to open: the layer
// then shows a flat colour (clear for the overlays) instead of taking the view down.
HGrTexture FileTexture(uint32_t fileId, uint32_t flags, uint32_t missingColour = 0) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, flags);
    return texture ? texture : GrTextureCreateColor(&missingColour);
}

HGrMaterial Material(HGrTexture texture, uint32_t op, uint32_t value, uint32_t sortOrder) {
    return GrMaterialCreate(1, &texture, &op, &value, nullptr, nullptr, MATERIAL_FLAGS, sortOrder);
}

// A quad over rect (x0, y0, x1, y1 in the view's plane) with texture coordinates from (u0, v0)
// to (u1, v1).
HGrGeoset Quad(const MathRect& r, float u0, float v0, float u1, float v1) {
    // The corners run top left, top right, bottom left, bottom right. The plane's y grows upwards,
    // so the top edge is y1 and takes v0, which keeps images upright.
    const float v[20] = {r.x0, r.y1, 0, u0, v0, r.x1, r.y1, 0, u1, v0, r.x0, r.y0, 0, u0, v1, r.x1, r.y0, 0, u1, v1};
    // Both triangles share the edge between corners 1 and 2 and wind the same way round.
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    return GrGeosetCreate(4, QUAD_FORMAT, v, 6, idx, 0);
}

HGrModel QuadModel(const MathRect& r, float u1, float v1, HGrMaterial material) {
    HGrGeoset geoset = Quad(r, 0, 0, u1, v1);
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    // Only the local geoset handle is given up here. The material stays the caller's to close.
    Close(&geoset);
    return model;
}

}  // namespace

struct CGmMapView {
    uint32_t world = 0, flags = 0;
    // S is the side of a satellite tile in texels, at 64 texels a chunk: 8 chunks across and 2
    // tiles across give 8 * 512 / 8 / 2 = 256. It is 0 for a world without satellite tiles, and
    // the satellite code tests it for that.
    uint32_t chunkCX = 0, chunkCY = 0, parchmentCX = 0, parchmentCY = 0, parchmentSize = 0, satelliteCX = 0,
             satelliteCY = 0, S = 0;
    MathRect bounds = {};  // the world's drawn area, in the view's plane
    CGmMapChunkCache cache;
    HGrTexture chunkBase = nullptr;
    HGrModel parchment = nullptr, satellite = nullptr, fog = nullptr, cloudDouble = nullptr, cloudSingle = nullptr,
             trail = nullptr, edge = nullptr, markers[2] = {};
    HGrTexture edgeTexture = nullptr;
    HGrMaterial edgeMaterial = nullptr, trailMaterial = nullptr;
    std::vector<HGrTexture> satelliteTextures;
    float time = 0.0f;
    // The view rectangle, player, map rectangle and markers keep map coordinates with y downwards;
    // bounds, content and fade are in the view's plane. Mixing the two flips the sign of y.
    MathRect viewRect = {};
    MathVec2 player = {0, 0};
    uint32_t mapRect[4] = {};
    MathRect content = {}, fade = {};
    float transparency = 0.0f, detail = 1.0f, markerScale = 1.0f;
    uint32_t markerIndex = 0;
    MathVec2 marker[2] = {{Inf(), Inf()}, {Inf(), Inf()}};
    float angle[2] = {};
    // Written by GmMapViewDraw from its plan and read by GmMapViewDrawMarker.
    uint32_t markerToDraw = GM_MAP_MARKER_NONE;
    uint8_t markerAlpha = 0;
    bool trailOn = false;
    // The player's cell at the last rebuild of the trail marks; UpdateTrail compares against it.
    uint32_t trailCell[2] = {};
    Array<MathVec2> trailPoints{32};
    GmMapDrawPlan plan;
    // Filled in step with chunkModels: entry i of both describes the same chunk, which is how a
    // plan item's index finds its model. Both are rebuilt on each draw.
    std::vector<GmMapDrawChunk> drawChunks;
    std::vector<HGrModel> chunkModels, queued;
    CGmMapFrontier* frontier = nullptr;
    std::vector<HGrModel> frontierModels;
};

namespace {

// --- Chunk files through the cache ------------------------------------------------------

void* ChunkOpen(void* ctx, uint32_t column, uint32_t row) {
    const CGmMapView* view = (const CGmMapView*)ctx;
    const uint32_t* fileId = ConstWorldMapGetChunkFile(view->world, {column, row});
    // A chunk without a file in the world's table yields null in place of a file handle.
    if (!fileId) return nullptr;
    uint32_t error = 0;
    return (void*)FileOpenId(*fileId, FILE_OPEN_READ, &error);
}

bool ChunkReady(void*, void* file) { return FileIsReady((HFile)file); }

// Turns a chunk file into a model: decoded image, texture, two-stage material with the shared base
// texture, and a geoset that carries the explored state at this moment. Later exploration reaches
// the loaded model through GmMapViewRevealArea. Each way out unlocks the file data; closing the
// file is left to ChunkClose.
uint32_t ChunkLoad(void* ctx, void* file, uint32_t column, uint32_t row, bool validate, void** model) {
    CGmMapView* view = (CGmMapView*)ctx;
    uint32_t bytes = 0;
    const void* data = FileLockData((HFile)file, &bytes);
    GmMapChunkImage image;
    if (!GmMapChunkDecode(bytes, data, &image)) {
        FileUnlockData((HFile)file, data);
        return GM_MAP_LOAD_UNDECODABLE;
    }
    // TEX_CHUNK hands the block over: the texture frees it.
    HGrTexture texture = GrTextureCreate(image.bits, image.format, image.dims, image.levels, TEX_CHUNK);
    const uint32_t bufferOp = 7, stages = 2, arg[2] = {9, 514}, colourOp[2] = {0, 0}, alphaOp[2] = {16, 13},
                   texFlags[2] = {384, 384};
    const int32_t array[2] = {0, 1}, transform[2] = {-1, -1};
    const HGrTexture textures[2] = {texture, view->chunkBase};
    HGrMaterial material = GrMaterialCreateMultipass(1, &bufferOp, &stages, stages, arg, textures, colourOp, alphaOp,
                                                     texFlags, array, transform, MATERIAL_FLAGS, 0);
    // The device is asked only when the caller wants validation. A refusal gets its own result,
    // distinct from data that cannot be decoded, and the two handles made so far are released
    // first.
    if (validate && !GrDeviceValidateMaterial(nullptr, material)) {
        Close(&material);
        Close(&texture);
        FileUnlockData((HFile)file, data);
        return GM_MAP_LOAD_REFUSED;
    }
    // The greater map y comes before the smaller one here. GmMapViewRevealArea passes its
    // rectangle in the same order, and the two must agree.
    const float rect[4] = {column * GM_MAP_CHUNK_PIXELS, (row + 1) * GM_MAP_CHUNK_PIXELS,
                           (column + 1) * GM_MAP_CHUNK_PIXELS, row * GM_MAP_CHUNK_PIXELS};
    // The grid spans all satellite tiles, so the chunk's column and row are turned into fog cells
    // to find its part of it.
    HGrGeoset geoset = GmMapViewBuildFog(rect, GmMapFogGetGrid(view->satelliteCX * view->S),
                                         column * GM_MAP_FOG_CHUNK_CELLS, row * GM_MAP_FOG_CHUNK_CELLS);
    *model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    Close(&geoset);
    Close(&material);
    Close(&texture);
    FileUnlockData((HFile)file, data);
    return *model ? GM_MAP_LOAD_MODEL : GM_MAP_LOAD_UNDECODABLE;
}

void ChunkClose(void*, void* file) { HandleClose(HandleOf((HFile)file)); }
void ChunkRelease(void*, void* model) { HandleClose(HandleOf((HGrModel)model)); }

// --- Layers ---------------------------------------------------------------------------------

MathRect ChunkArea(const CGmMapView* v) {
    // Map row 0 lies at y 0 and further rows go down into negative y, so the height is the lower
    // edge, negated.
    return {0.0f, -(float)v->chunkCY * GM_MAP_CHUNK_PIXELS, (float)v->chunkCX * GM_MAP_CHUNK_PIXELS, 0.0f};
}

// One quad a tile, one submodel each; with inset, neighbouring tiles meet at texel centres.
HGrModel TileGrid(const CGmMapView* v, uint32_t columns, uint32_t rows, uint32_t size, bool inset,
                  const std::vector<HGrMaterial>& materials) {
    // A world without tiles of this kind gets no model; the draw loop skips null layers.
    if (!columns || !rows || !size) return nullptr;
    const MathRect area = ChunkArea(v);
    const float w = area.x1 - area.x0, h = area.y1 - area.y0;
    // With inset, a quad reaches from the centre of its tile's first texel to the centre of its
    // last, which is size - 1 texel steps. For 2 columns of 256 texels a tile is 255 / 512 of the
    // width, so two tiles cover 510 / 512 of it. The texture coordinates run from centre to centre
    // in both cases.
    const float tileW = inset ? (float)(size - 1) * w / ((float)columns * size) : w / (float)columns;
    const float tileH = inset ? (float)(size - 1) * h / ((float)rows * size) : h / (float)rows;
    const float t0 = 0.5f / (float)size, t1 = 1.0f - t0;
    std::vector<HGrGeoset> geosets;
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < columns; ++j) {
            const float x0 = area.x0 + (float)j * tileW, top = area.y1 - (float)i * tileH;
            geosets.push_back(Quad({x0, top - tileH, x0 + tileW, top}, t0, t0, t1, t1));
        }
    // Materials are matched to geosets by position, so the caller must supply rows * columns of
    // them, row by row from the top.
    HGrModel model = GrModelCreate((uint32_t)geosets.size(), geosets.data(), materials.data(), nullptr, nullptr);
    for (HGrGeoset& g : geosets) Close(&g);
    return model;
}

void BuildParchment(CGmMapView* v) {
    std::vector<HGrMaterial> materials;
    for (uint32_t i = 0; i < v->parchmentCY; ++i)
        for (uint32_t j = 0; j < v->parchmentCX; ++j) {
            // The loop runs row by row because TileGrid pairs materials with tiles in that order.
            // A tile without a file, or whose file fails to open, turns opaque black and still
            // takes its place.
            const uint32_t* file = ConstWorldMapGetParchmentFile(v->world, {j, i});
            const uint32_t black = 0xFF000000;
            HGrTexture texture = file ? FileTexture(*file, TEX_PARCHMENT, black) : GrTextureCreateColor(&black);
            materials.push_back(Material(texture, 7, 410, 0));
            Close(&texture);
        }
    v->parchment = TileGrid(v, v->parchmentCX, v->parchmentCY, v->parchmentSize, true, materials);
    for (HGrMaterial& m : materials) Close(&m);
}

// Rewrites the alpha of the satellite tiles from the fog grid, inside rect only. The rectangle is
// in texels of the whole satellite area, and each tile handles the part that falls on it. The
// colours in the tiles are kept.
void RevealSatellite(CGmMapView* v, const uint32_t rect[4]) {
    const GmMapFogGrid grid = GmMapFogGetGrid(v->satelliteCX * v->S);
    const uint32_t areaX = v->satelliteCX * v->S, areaY = v->satelliteCY * v->S;
    for (uint32_t i = 0; i < v->satelliteCY; ++i)
        for (uint32_t j = 0; j < v->satelliteCX; ++j) {
            uint32_t r[4];
            if (!GmMapFogRevealRect(rect, j, i, v->S, areaX, areaY, r)) continue;
            // Textures are powers of two: the alpha is made over the next such size from the
            // same corner and only the rectangle itself is blitted.
            const Coord2u dims = {std::bit_ceil(r[2]), std::bit_ceil(r[3])};
            uint8_t** bits = GrImageAlloc(GR_FORMAT_DXT3, dims, 1, nullptr);
            // The fill counts in DXT blocks, not texels, hence the divisions of both the size and
            // the corner.
            GmMapFogFillAlpha(bits[0], dims.x / GM_MAP_DXT_BLOCK_SIZE, dims.y / GM_MAP_DXT_BLOCK_SIZE,
                              r[0] / GM_MAP_DXT_BLOCK_SIZE, r[1] / GM_MAP_DXT_BLOCK_SIZE, grid);
            HGrTexture alpha = GrTextureCreate(bits, GR_FORMAT_DXT3, dims, 1, TEX_REVEAL);
            // r is measured over the whole area, so the tile's corner is subtracted for the
            // target: with S 256 and column 1, an r[0] of 320 lands on texel 64. Preserving the
            // target's RGB matters, since the alpha image carries no map colours.
            GrTextureBltRect(v->satelliteTextures[i * v->satelliteCX + j], {r[0] - j * v->S, r[1] - i * v->S}, alpha,
                             {0, 0, r[2], r[3]}, 0, GR_BLT_PRESERVE_DEST_RGB);
            Close(&alpha);
            // Unlike the chunk textures, this one does not take over the block, so it is freed
            // here.
            GrImageFree(bits);
        }
}

void BuildSatellite(CGmMapView* v) {
    std::vector<HGrMaterial> materials;
    for (uint32_t i = 0; i < v->satelliteCY; ++i)
        for (uint32_t j = 0; j < v->satelliteCX; ++j) {
            // The tile is a texture of the view's own, with the file's image copied into it,
            // because its alpha is rewritten as the player explores.
            HGrTexture texture = GrTextureCreateEmpty(GR_FORMAT_DXT3, {v->S, v->S}, 1, TEX_SATELLITE);
            if (const uint32_t* file = ConstWorldMapGetSatelliteFile(v->world, {j, i})) {
                char16_t path[3];
                MakeArchiveFilePath(*file, path);
                HGrTexture source = GrTextureCreateFromFile(path, TEX_SATELLITE_FILE);
                if (source) GrTextureBlt(texture, {0, 0}, source, 0);
                Close(&source);
            }
            // Pushed even when no image was copied, so that index row * satelliteCX + column stays
            // right for RevealSatellite.
            v->satelliteTextures.push_back(texture);
            materials.push_back(Material(texture, 7, SATELLITE_LAYER_FLAGS, 0));
        }
    const uint32_t all[4] = {0, 0, v->satelliteCX * v->S, v->satelliteCY * v->S};
    // Must follow the image copies: a copy made afterwards would overwrite the explored alpha. An
    // S of 0 leaves nothing to reveal.
    if (v->S) RevealSatellite(v, all);
    v->satellite = TileGrid(v, v->satelliteCX, v->satelliteCY, v->S, false, materials);
    for (HGrMaterial& m : materials) Close(&m);
}

// Runs at creation and again whenever the content or fade rectangle changes. The first run makes
// the texture, material and model; later ones only swap the geometry.
void BuildEdge(CGmMapView* v) {
    // The inner rectangle shrinks by 4 pixels a side for each parchment tile beyond the first on
    // the longer axis: 3 x 2 tiles give 8. The signed 64-bit step lets a count of 0 become -1 and
    // be clamped to 0 instead of wrapping.
    const float e = (float)(std::max<int64_t>((int64_t)std::max(v->parchmentCX, v->parchmentCY) - 1, 0) * 4);
    const MathRect inner = {v->content.x0 + e, v->content.y0 + e, v->content.x1 - e, v->content.y1 - e};
    float vertices[GM_MAP_EDGE_VERTICES * GM_MAP_EDGE_VERTEX_FLOATS];
    uint16_t indices[GM_MAP_EDGE_INDICES];
    GmMapViewEdgeGeoset(vertices, indices, inner, GmMapEdgeFadeWidth(v->content, v->bounds), v->fade);
    HGrGeoset geoset = GrGeosetCreate(GM_MAP_EDGE_VERTICES, QUAD_FORMAT, vertices, GM_MAP_EDGE_INDICES, indices, 0);
    if (!v->edge) {
        uint8_t texels[GM_MAP_EDGE_TEXELS * GM_MAP_EDGE_TEXELS];
        // A row holds one value throughout, so the fade varies along v only.
        for (uint32_t i = 0; i < GM_MAP_EDGE_TEXELS; ++i)
            std::fill_n(texels + i * GM_MAP_EDGE_TEXELS, GM_MAP_EDGE_TEXELS, GmMapEdgeTexel(i));
        uint8_t* levels[1] = {texels};
        v->edgeTexture = GrTextureCreate(levels, GR_FORMAT_L8, {GM_MAP_EDGE_TEXELS, GM_MAP_EDGE_TEXELS}, 1, TEX_EDGE);
        v->edgeMaterial = Material(v->edgeTexture, 15, 77, 15);
        v->edge = GrModelCreate(1, &geoset, &v->edgeMaterial, nullptr, nullptr);
    } else {
        GrModelSetGeometry(v->edge, 0, geoset);
    }
    Close(&geoset);
}

// Rebuilds the marks only when the player has entered another trail cell, so most draws while
// standing still cost one comparison. Without a grid the present model stays as it is.
void UpdateTrail(CGmMapView* v) {
    uint32_t columns = 0, rows = 0;
    const uint16_t* grid = IGmMap::ReadTrailGrid(&columns, &rows);
    if (!grid || !columns || !rows) return;
    uint32_t cell[2];
    GmMapTrailCell(v->mapRect, v->player, columns, rows, &cell[0], &cell[1]);
    if (cell[0] == v->trailCell[0] && cell[1] == v->trailCell[1]) return;
    v->trailCell[0] = cell[0];
    v->trailCell[1] = cell[1];
    // GmMapTrailPoints appends, so the old marks must go first; otherwise they would pile up with
    // each rebuild.
    v->trailPoints.SetCount(0);
    GmMapTrailPoints(grid, columns, rows, v->mapRect, &v->trailPoints);
    // 16-bit indices: at most 16384 marks a map.
    const uint32_t n = std::min(v->trailPoints.Count(), 16384u);
    // A mark takes 4 vertices of 5 floats, hence 20, and 6 indices. At the limit, 16384 * 4 =
    // 65536 vertices make the last index 65535, the greatest a 16-bit index can hold.
    std::vector<float> vertices((size_t)n * 20);
    std::vector<uint16_t> indices((size_t)n * 6);
    GmMapTrailQuads(v->trailPoints.Ptr(), n, vertices.data(), indices.data());
    HGrGeoset geoset = GrGeosetCreate(4 * n, QUAD_FORMAT, vertices.data(), 6 * n, indices.data(), 0);
    if (!v->trail) {
        v->trail = GrModelCreate(1, &geoset, &v->trailMaterial, nullptr, nullptr);
        GrModelSetLayer(v->trail, RENDER_LAYER_OVERLAY);
    } else {
        GrModelSetGeometry(v->trail, 0, geoset);
    }
    Close(&geoset);
}

// Builds the texture matrix on the transform stack, stores it in the model for the given layer and
// pops, so the stack is left as it was found. The scale acts on the coordinates first, which keeps
// tx and ty in whole texture repeats whatever the scale.
void SetLayerMatrix(HGrModel model, uint32_t index, float tx, float ty, float scale) {
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    const MathVec3 t = {tx, ty, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &t);
    GrTransformScale(GR_TRANSFORM_TEXTURE, scale);
    GrModelSetMatrix(model, index);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

// Hides markers without a position and gives the others their picture. Both pictures share one
// texture side by side: marker 0 samples u from 0.5 to 1, marker 1 from 0 to 0.5.
void ShowMarkers(CGmMapView* v) {
    for (uint32_t k = 0; k < 2; ++k) {
        const bool set = Set(v->marker[k]);
        GrModelSetVisible(v->markers[k], set);
        if (!set) continue;
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        const MathVec3 t = {k == 0 ? 0.5f : 0.0f, 0.0f, 0.0f}, s = {0.5f, 1.0f, 1.0f};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &t);
        GrTransformScaleVector(GR_TRANSFORM_TEXTURE, &s);
        GrModelSetMatrix(v->markers[k], 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }
}

}  // namespace

CGmMapView* GmMapViewCreate(uint32_t world, uint32_t flags) {
    ASSERT(world < WORLDS);
    CGmMapView* v = new CGmMapView;
    v->world = world;
    v->flags = flags;
    // Opaque white stands in when the file does not open.
    v->chunkBase = FileTexture(FILE_CHUNK_BASE, TEX_CHUNK_BASE, 0xFFFFFFFF);
    const ConstWorldData* row = ConstWorldGet(world);
    v->chunkCX = row->chunkCX;
    v->chunkCY = row->chunkCY;
    v->parchmentCX = row->parchmentCX;
    v->parchmentCY = row->parchmentCY;
    v->parchmentSize = row->chunkSize;
    v->satelliteCX = row->satelliteCX;
    v->satelliteCY = row->satelliteCY;
    // A world row without satellite tiles (no map files) gets no satellite layer.
    v->S = v->satelliteCX ? (v->chunkCX * 512 / 8) / v->satelliteCX : 0;
    // The cache hands the view back to the callbacks as their context, so the view must stay at
    // this address for as long as the cache holds chunks.
    v->cache.Init(v->chunkCX, v->chunkCY, {v, ChunkOpen, ChunkReady, ChunkLoad, ChunkClose, ChunkRelease});
    // Negating y swaps the edges: map y from 100 to 900 becomes -900 to -100 in the plane. The
    // row's width and height serve as far edges here.
    v->bounds = {(float)row->originX, -(float)row->height, (float)row->width, -(float)row->originY};
    v->content = v->fade = v->bounds;

    const MathRect area = ChunkArea(v);
    // u runs from 0 to 1 over the width, so v must end at height / width to keep the pattern
    // undistorted: 8 x 6 chunks give 0.75.
    const float vMax = v->chunkCX ? (float)v->chunkCY / (float)v->chunkCX : 1.0f;
    auto overlay = [&](uint32_t fileId, uint32_t op) {
        HGrTexture texture = FileTexture(fileId, TEX_OVERLAY);
        HGrMaterial material = Material(texture, op, 3610, 0);
        HGrModel model = QuadModel(area, 1.0f, vMax, material);
        Close(&material);
        Close(&texture);
        return model;
    };
    if (flags & GM_MAP_VIEW_CLOUDS) {
        HGrTexture a = FileTexture(FILE_CLOUD_A, TEX_OVERLAY), b = FileTexture(FILE_CLOUD_B, TEX_OVERLAY);
        const HGrTexture textures[2] = {a, b};
        const uint32_t ops[2] = {7, 7}, values[2] = {3610, 3610};
        // Both cloud textures sit in one material, which is why the double cloud model has two
        // texture matrices, 0 and 1, to move.
        HGrMaterial material = GrMaterialCreate(2, textures, ops, values, nullptr, nullptr, MATERIAL_FLAGS, 0);
        v->cloudDouble = QuadModel(area, 1.0f, vMax, material);
        Close(&material);
        Close(&a);
        Close(&b);
        v->cloudSingle = overlay(FILE_CLOUD_SINGLE, 15);
    }
    v->fog = overlay(FILE_FOG, 15);
    // The scale is the number of repeats across the width, taken from the shorter side: 6 chunks
    // give 6 * 512 / 192 = 16.
    SetLayerMatrix(v->fog, 0, 0.0f, 0.0f, (float)std::min(v->chunkCX, v->chunkCY) * 512.0f / FOG_REPEAT_PIXELS);

    // Needs the bounds, content, fade and parchment counts set above.
    BuildEdge(v);
    BuildParchment(v);
    BuildSatellite(v);

    HGrTexture trailTexture = FileTexture(FILE_TRAIL, TEX_OVERLAY);
    // Kept in the view because the trail model is not made until UpdateTrail first has marks to
    // build.
    v->trailMaterial = Material(trailTexture, 7, 402, 15);
    Close(&trailTexture);
    HGrTexture markerTexture = FileTexture(FILE_MARKER, TEX_OVERLAY);
    HGrMaterial markerMaterial = Material(markerTexture, 7, 2458, 0);
    for (HGrModel& marker : v->markers) {
        // A unit quad centred on the origin, so drawing can rotate and scale it about its middle
        // before moving it into place.
        marker = QuadModel({-0.5f, -0.5f, 0.5f, 0.5f}, 1.0f, 1.0f, markerMaterial);
        GrModelSetVisible(marker, 0);
        GrModelSetLayer(marker, RENDER_LAYER_OVERLAY);
    }
    Close(&markerMaterial);
    Close(&markerTexture);
    v->frontier = GmMapFrontierCreate(world);
    GmMapViewRebuildFrontier(v);
    // A step of zero seconds gives the clouds their first matrices without advancing the time.
    GmMapViewUpdate(v, 0.0f);
    return v;
}

// Drops the old models before the frontier object refreshes its points and builds new ones into
// the emptied list. The frontier object itself lives as long as the view.
void GmMapViewRebuildFrontier(CGmMapView* v) {
    for (HGrModel& m : v->frontierModels) Close(&m);
    v->frontierModels.clear();
    GmMapFrontierRefreshPoints(v->frontier);
    GmMapFrontierBuildModels(v->frontier, &v->frontierModels);
}

void GmMapViewDestroy(CGmMapView* v) {
    if (!v) return;
    // Emptied while the view is still whole, since the cache's callbacks work on the view.
    v->cache.Clear();
    for (HGrModel* m : {&v->parchment, &v->satellite, &v->fog, &v->cloudDouble, &v->cloudSingle, &v->trail, &v->edge,
                        &v->markers[0], &v->markers[1]})
        Close(m);
    for (HGrTexture& t : v->satelliteTextures) Close(&t);
    for (HGrModel& m : v->frontierModels) Close(&m);
    GmMapFrontierDestroy(v->frontier);
    Close(&v->edgeTexture);
    Close(&v->edgeMaterial);
    Close(&v->trailMaterial);
    Close(&v->chunkBase);
    delete v;
}

void GmMapViewUpdate(CGmMapView* v, float seconds) {
    v->time += seconds;
    v->cache.Update(seconds);
    if (v->flags & GM_MAP_VIEW_CLOUDS) {
        // At this scale 12 chunks on the shorter side make 12 * 512 / 6144 = 1 repeat across the
        // width.
        const float t = v->time, s = (float)std::min(v->chunkCX, v->chunkCY) * 512.0f / 6144.0f;
        // The offset comes from the total time, not from steps, at 0.01 repeats a second, or one
        // repeat in 100 seconds. The second layer below moves at half that rate and a larger
        // scale, so the two slide over each other.
        SetLayerMatrix(v->cloudDouble, 0, -0.01f * t, 0.01f * t, s);
        SetLayerMatrix(v->cloudSingle, 0, -0.01f * t, 0.01f * t, 3.0f * s);
        SetLayerMatrix(v->cloudDouble, 1, -0.005f * t, 0.005f * t, 1.5f * s);
    }
    // The angle advances in steps from its last value, so it holds still while the marker is
    // unset.
    if (Set(v->marker[1])) v->angle[1] = GmMapMarkerSpin(v->angle[1], seconds);
}

void GmMapViewDraw(CGmMapView* v) {
    // Comes before the plan, which is told whether a trail model exists; one built now already
    // shows in this draw.
    if (v->trailOn) UpdateTrail(v);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // Moves the view rectangle's lower left corner to the origin. For map x 100 to 900 and y 50 to
    // 650 the shift is (-100, 650): plane y -650 becomes 0 and -50 becomes 600, matching the 800 x
    // 600 projection.
    const MathVec3 shift = {-v->viewRect.x0, v->viewRect.y1, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_VIEW, &shift);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    const MathRect ortho = {0.0f, 0.0f, v->viewRect.x1 - v->viewRect.x0, v->viewRect.y1 - v->viewRect.y0};
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &ortho, 1.0f);

    v->drawChunks.clear();
    v->chunkModels.clear();
    // Visible chunks still without a model are left out of both lists. The models are borrowed
    // from the cache for this draw and are not closed here.
    v->cache.ForVisible([v](const GmMapChunk& c) {
        if (!c.model) return;
        v->drawChunks.push_back({c.column, c.row, c.fade});
        v->chunkModels.push_back((HGrModel)c.model);
    });
    const GmMapDrawInput in = {v->detail, v->transparency, v->drawChunks.data(), (uint32_t)v->drawChunks.size(),
                               (uint32_t)v->frontierModels.size(),
                               (v->flags & GM_MAP_VIEW_CLOUDS) != 0, v->trailOn && v->trail != nullptr,
                               Set(v->marker[0])};
    GmMapViewPlanDraw(in, &v->plan);
    v->markerToDraw = v->plan.marker;
    v->markerAlpha = v->plan.markerAlpha;
    v->queued.clear();
    // Every layer lies in the view's plane as built: no model moves.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // Draws the queued models in one call and empties the queue. The identity world transform set
    // above is what each model picks up here.
    auto flush = [v]() {
        if (v->queued.empty()) return;
        for (HGrModel model : v->queued) GrModelSetTransform(model, 0);
        GrModelsSetFrustum((uint32_t)v->queued.size(), v->queued.data());
        GrDeviceDrawModels(nullptr, (uint32_t)v->queued.size(), v->queued.data(), 0);
        v->queued.clear();
    };
    for (const GmMapDrawItem& item : v->plan.items) {
        HGrModel model = nullptr;
        switch (item.layer) {
            case GM_MAP_LAYER_PARCHMENT: model = v->parchment; break;
            case GM_MAP_LAYER_SATELLITE: model = v->satellite; break;
            case GM_MAP_LAYER_CHUNK: model = v->chunkModels[item.index]; break;
            case GM_MAP_LAYER_FOG: model = v->fog; break;
            case GM_MAP_LAYER_CLOUD_SINGLE: model = v->cloudSingle; break;
            case GM_MAP_LAYER_CLOUD_DOUBLE: model = v->cloudDouble; break;
            case GM_MAP_LAYER_TRAIL: model = v->trail; break;
            case GM_MAP_LAYER_EDGE: model = v->edge; break;
            case GM_MAP_LAYER_FRONTIER: model = v->frontierModels[item.index]; break;
            // Ends a batch early, so that what was queued is drawn before the layers that follow.
            case GM_MAP_LAYER_BATCH_END: flush(); continue;
            default: continue;
        }
        // Layers this world or these flags did not create, such as clouds or satellite tiles, are
        // null and drop out here.
        if (!model) continue;
        GrModelSetColor(model, &item.colour);
        v->queued.push_back(model);
    }
    // Draws whatever follows the last batch end in the plan.
    flush();
}

void GmMapViewDrawMarker(CGmMapView* v) {
    // The position is tested again because the markers may have been cleared since the plan was
    // made. The first test also keeps the index within the arrays.
    if (v->markerToDraw >= GM_MAP_MARKER_NONE || !Set(v->marker[v->markerToDraw])) return;
    const uint32_t k = v->markerToDraw;
    HGrModel model = v->markers[k];
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {v->marker[k].x, -v->marker[k].y, 0.0f}, axis = {0.0f, 0.0f, -1.0f};
    // The calls act on the quad in reverse: it is rotated, then scaled to 24 pixels times the
    // marker scale, then moved. A marker scale of 2 gives 48 pixels.
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrTransformScale(GR_TRANSFORM_WORLD, v->markerScale * MARKER_PIXELS);
    GrTransformRotate(GR_TRANSFORM_WORLD, v->angle[k], &axis);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // Only at full detail does the marker fade near the player. The result replaces the alpha that
    // the last draw took from its plan, so each marker draw should follow a fresh GmMapViewDraw.
    if (v->detail == 1.0f) v->markerAlpha = GmMapMarkerNearAlpha(v->marker[k], v->player, v->markerAlpha);
    // White with the alpha in the top byte, leaving the texture's own colours as they are.
    const uint32_t colour = (uint32_t)v->markerAlpha << 24 | 0xFFFFFF;
    GrModelSetColor(model, &colour);
    GrModelSetFrustum(model);
    GrDeviceDrawModels(nullptr, 1, &model, 0);
}

void GmMapViewSetVisibleRect(CGmMapView* v, const MathRect& rect) { v->cache.SetVisibleRect(rect); }

// Takes map coordinates. The fade rectangle grows to cover the view and does not shrink again
// here, so the border keeps reaching past the visible part; only a new content rectangle resets
// it.
void GmMapViewSetViewRect(CGmMapView* v, const MathRect& rect) {
    v->viewRect = rect;
    const MathRect r = {rect.x0, -rect.y1, rect.x1, -rect.y0};
    const MathRect grown = {std::min(v->fade.x0, r.x0), std::min(v->fade.y0, r.y0), std::max(v->fade.x1, r.x1),
                            std::max(v->fade.y1, r.y1)};
    // Nothing grew, so the edge geometry still fits and is not rebuilt.
    if (grown.x0 == v->fade.x0 && grown.y0 == v->fade.y0 && grown.x1 == v->fade.x1 && grown.y1 == v->fade.y1) return;
    v->fade = grown;
    BuildEdge(v);
}

void GmMapViewSetContentRect(CGmMapView* v, const MathRect& rect) {
    const MathRect c = {rect.x0, -rect.y1, rect.x1, -rect.y0};
    if (c.x0 == v->content.x0 && c.y0 == v->content.y0 && c.x1 == v->content.x1 && c.y1 == v->content.y1) return;
    // The fade starts again from the content alone. A view rectangle reaching beyond it has to be
    // set afterwards to widen the fade again.
    v->content = v->fade = c;
    BuildEdge(v);
}

// Only stored. The marker's angle is computed from it in GmMapViewSetMarkers, so it should be set
// before the markers.
void GmMapViewSetMapRect(CGmMapView* v, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    v->mapRect[0] = x0;
    v->mapRect[1] = y0;
    v->mapRect[2] = x1;
    v->mapRect[3] = y1;
}

void GmMapViewSetTransparency(CGmMapView* v, float transparency) {
    ASSERT_TEXT(transparency >= 0.0f && transparency <= 1.0f, "m_transparency >= 0.0f && m_transparency <= 1.0f");
    v->transparency = transparency;
}

void GmMapViewSetDetail(CGmMapView* v, float amount) {
    ASSERT(amount >= 0.0f && amount <= 1.0f);
    v->detail = amount;
}

void GmMapViewSetMarkerScale(CGmMapView* v, float scale) { v->markerScale = scale; }

void GmMapViewSetPlayerPos(CGmMapView* v, const MathVec2& point) {
    // A player at exactly (0, 0) counts as not placed yet. The first real position sets the
    // markers again, because the angle of marker 0 depends on the player; later moves leave that
    // angle alone.
    const bool first = v->player.x == 0.0f && v->player.y == 0.0f;
    v->player = point;
    if (first) GmMapViewSetMarkers(v, v->markerIndex, v->marker[0], v->marker[1]);
}

// Recomputes the angle of marker 0 but leaves that of marker 1, so its spin goes on without a
// jump. The references may be the view's own markers, as from GmMapViewSetPlayerPos; assigning
// them to themselves changes nothing.
void GmMapViewSetMarkers(CGmMapView* v, uint32_t index, const MathVec2& a, const MathVec2& b) {
    v->markerIndex = index;
    v->marker[0] = a;
    v->marker[1] = b;
    v->angle[0] = 0.0f;
    if (Set(a)) v->angle[0] = GmMapMarkerAngle(a, v->mapRect, v->player);
    ShowMarkers(v);
}

void GmMapViewClearMarkers(CGmMapView* v) { GmMapViewSetMarkers(v, (uint32_t)-1, {Inf(), Inf()}, {Inf(), Inf()}); }

// Switching off keeps the built marks, so they are at hand when the trail is shown again.
void GmMapViewShowTrail(CGmMapView* v, uint32_t on) { v->trailOn = on != 0; }

// Brings the explored state up to date in both places that show it: the fog geometry of loaded
// chunks and the alpha of the satellite tiles. Chunks loaded later read the grid in ChunkLoad.
void GmMapViewRevealArea(CGmMapView* v, const MathRect& rect) {
    const float area[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
    if (!v->S) return;
    uint32_t chunks[4], texels[4];
    // Map pixels to one satellite texel. The return above keeps the divisor from being 0.
    const float texelPixels = (float)v->chunkCX * GM_MAP_CHUNK_PIXELS / (float)(v->satelliteCX * v->S);
    GmMapFogRevealRanges(area, texelPixels, chunks, texels);
    const GmMapFogGrid grid = GmMapFogGetGrid(v->satelliteCX * v->S);
    v->cache.ForAll([&](GmMapChunk& c) {
        // The ranges are half open: chunks[2] and chunks[3] are the first column and row past the
        // area.
        if (!c.model || c.column < chunks[0] || c.column >= chunks[2] || c.row < chunks[1] || c.row >= chunks[3]) return;
        const float r[4] = {c.column * GM_MAP_CHUNK_PIXELS, (c.row + 1) * GM_MAP_CHUNK_PIXELS,
                            (c.column + 1) * GM_MAP_CHUNK_PIXELS, c.row * GM_MAP_CHUNK_PIXELS};
        HGrGeoset geoset = GmMapViewBuildFog(r, grid, c.column * GM_MAP_FOG_CHUNK_CELLS, c.row * GM_MAP_FOG_CHUNK_CELLS);
        // Only the geometry is swapped; the chunk keeps its material and decoded texture.
        GrModelSetGeometry((HGrModel)c.model, 0, geoset);
        Close(&geoset);
    });
    RevealSatellite(v, texels);
}

// The background of maps drawn from their own image: the mission's DXT1 image in 256-texel
// tiles from the map origin (one texel a map pixel), framed by the edge fade around the
// bounds. An image that cannot be used leaves the background empty; the other layers work.
#include <algorithm>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Map/GmMapCamera.h"
#include "Game/Ui/Game/Map/GmMapImageTiles.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"
#include "Game/Ui/Game/Map/GmMapLayer.h"
#include "Game/Ui/Game/Map/GmMapOverlay.h"
#include "Game/Ui/Game/Map/GmMapWindowDraw.h"

using namespace IGmMapDraw;

namespace {

constexpr uint32_t TILE_TEXTURE_FLAGS = 0x20, EDGE_TEXTURE_FLAGS = 32;
constexpr uint32_t TILE_OP = 7, TILE_VALUE = 410;
constexpr uint32_t EDGE_OP = 15, EDGE_VALUE = 77, EDGE_SORT = 15;
constexpr float EDGE_WIDTH = 32.0f;

// Reads the mission image and turns it into one model with a geoset and a material for each tile,
// paired by index. Null comes back when the file can't be read or when the tile grid turns down
// its format or size; the layer then keeps no tiles and RenderFirst draws nothing.
HGrModel CreateTiles(uint32_t fileId) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    uint8_t** bits = nullptr;
    uint32_t format = 0, levels = 0;
    Coord2u dims = {0, 0};
    if (!GrImageReadFile(path, &bits, nullptr, &format, &dims, &levels)) {
        LogMsg(LOG_ERROR, u"GmMapLayerImage: map image file %u not readable; no background", fileId);
        return nullptr;
    }
    uint32_t columns, rows;
    HGrModel model = nullptr;
    // A refusal here leaves the model null but still runs on to the final GrImageFree, so the
    // source image is released on both paths.
    if (GmMapImageTileGrid(format, dims.x, dims.y, &columns, &rows)) {
        std::vector<HGrGeoset> geosets;
        std::vector<HGrMaterial> materials;
        for (uint32_t row = 0; row < rows; ++row)
            for (uint32_t column = 0; column < columns; ++column) {
                uint8_t** tile = GrImageAlloc(GR_FORMAT_DXT1, {GM_MAP_TILE_TEXELS, GM_MAP_TILE_TEXELS}, 1, nullptr);
                // Tiles are cut from bits[0] alone, and each tile texture is created with a single
                // level.
                GmMapImageCutTile(bits[0], dims.x, dims.y, column, row, tile[0]);
                HGrTexture texture = GrTextureCreate(tile, GR_FORMAT_DXT1, {GM_MAP_TILE_TEXELS, GM_MAP_TILE_TEXELS}, 1,
                                                     TILE_TEXTURE_FLAGS);
                GrImageFree(tile);
                materials.push_back(Material(texture, TILE_OP, TILE_VALUE));
                // The local handle is closed only after Material has used it, and on each pass, so
                // the loop keeps no texture handles of its own.
                Close(&texture);
                // Map y grows downwards but model y grows upwards, so rows go into negative y.
                // With 256-texel tiles, column 2 of row 1 spans x 512 to 768 and y -256 down to
                // -512.
                const float x0 = (float)(column * GM_MAP_TILE_TEXELS), top = -(float)(row * GM_MAP_TILE_TEXELS);
                const float x1 = x0 + GM_MAP_TILE_TEXELS, bottom = top - GM_MAP_TILE_TEXELS;
                const float v[20] = {x0, top, 0, 0, 0, x1, top, 0, 1, 0, x0, bottom, 0, 0, 1, x1, bottom, 0, 1, 1};
                // Two triangles share the diagonal between vertex 1 (top right) and vertex 2
                // (bottom left).
                const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
                geosets.push_back(GrGeosetCreate(4, VERTEX_XYZ_UV, v, 6, idx, 0));
            }
        model = GrModelCreate((uint32_t)geosets.size(), geosets.data(), materials.data(), nullptr, nullptr);
        // The vertices already hold map positions, so the world transform has to be identity when
        // the model takes it.
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetTransform(model, 0);
        for (HGrGeoset& g : geosets) Close(&g);
        for (HGrMaterial& m : materials) Close(&m);
    }
    GrImageFree(bits);
    return model;
}

class CGmMapLayerImage final : public CGmMapLayer {
public:
    explicit CGmMapLayerImage(CGmMapCamera* camera) : CGmMapLayer(camera) {
        const uint32_t mission = IGmMap::ReadCurrentMissionId();
        // A mission id outside the table gives file 0, the same as a mission without an image, and
        // no tiles are built.
        const uint32_t file = mission < MISSIONS ? IGmMap::ReadMission(mission)->file : 0;
        if (file) m_tiles = CreateTiles(file);
        // This first call builds the edge model, because m_edge is still null. RenderFirst passes
        // m_edge on without testing it and so depends on this.
        Prepare(0.0f);
    }
    ~CGmMapLayerImage() override {
        Close(&m_tiles);
        Close(&m_edge);
        Close(&m_edgeMaterial);
    }

    // Keeps the edge geometry reaching out to the visible area. The texture and material are made
    // once; later rebuilds replace only the geoset.
    void Prepare(float) override {
        MathVec2 s, c;
        GmMapCameraVisible(m_camera, &s, &c);
        // The visible rectangle in model space, with y negated: a centre y of 100 and a height of
        // 50 give -125 to -75.
        const MathRect r = {c.x - s.x * 0.5f, -c.y - s.y * 0.5f, c.x + s.x * 0.5f, -c.y + s.y * 0.5f};
        // Geometry built for a larger view is kept while the new view lies inside it, so zooming
        // in or panning within it costs nothing.
        if (m_edge && r.x0 >= m_cached.x0 && r.y0 >= m_cached.y0 && r.x1 <= m_cached.x1 && r.y1 <= m_cached.y1) return;
        m_cached = r;
        const GmMapRect& b = m_camera->m_bounds;
        // Negating y swaps the two bounds, so b.y1 becomes the lower edge: bounds of 0 to 512
        // become -512 to 0, and y0 stays below y1.
        const MathRect outer = {(float)b.x0, -(float)b.y1, (float)b.x1, -(float)b.y0};
        float vertices[GM_MAP_EDGE_VERTICES * GM_MAP_EDGE_VERTEX_FLOATS];
        uint16_t indices[GM_MAP_EDGE_INDICES];
        GmMapViewEdgeGeoset(vertices, indices, outer, EDGE_WIDTH, r);
        HGrGeoset geoset =
            GrGeosetCreate(GM_MAP_EDGE_VERTICES, VERTEX_XYZ_UV, vertices, GM_MAP_EDGE_INDICES, indices, 0);
        if (!m_edge) {
            uint8_t texels[GM_MAP_EDGE_TEXELS * GM_MAP_EDGE_TEXELS];
            // Each texel row gets one value, so the fade runs down the rows and is constant along
            // each of them.
            for (uint32_t i = 0; i < GM_MAP_EDGE_TEXELS; ++i)
                std::fill_n(texels + i * GM_MAP_EDGE_TEXELS, GM_MAP_EDGE_TEXELS, GmMapEdgeTexel(i));
            uint8_t* level[1] = {texels};
            HGrTexture texture =
                GrTextureCreate(level, GR_FORMAT_L8, {GM_MAP_EDGE_TEXELS, GM_MAP_EDGE_TEXELS}, 1, EDGE_TEXTURE_FLAGS);
            m_edgeMaterial = Material(texture, EDGE_OP, EDGE_VALUE, EDGE_SORT);
            Close(&texture);
            m_edge = GrModelCreate(1, &geoset, &m_edgeMaterial, nullptr, nullptr);
        } else {
            GrModelSetGeometry(m_edge, 0, geoset);
        }
        // Both branches have handed the geoset to the model by now, so this closes the local
        // handle for either.
        Close(&geoset);
    }
    void RenderFirst() override {
        if (!m_tiles) return;
        GmMapCameraApplyView(m_camera);
        // The tiles come before the edge in the list. Without tiles the edge is not drawn either.
        const HGrModel models[2] = {m_tiles, m_edge};
        Draw(2, models);
    }

private:
    HGrModel m_edge = nullptr;
    HGrMaterial m_edgeMaterial = nullptr;
    // Model-space view that the current edge geometry was built for; it means nothing until m_edge
    // exists.
    MathRect m_cached = {};
    HGrModel m_tiles = nullptr;
};

}  // namespace

CGmMapLayer* GmMapLayerImageCreate(CGmMapCamera* camera) { return new CGmMapLayerImage(camera); }

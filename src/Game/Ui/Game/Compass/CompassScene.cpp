// The compass's own models. The rose and the backdrop are unit quads whose texture turns or
// flips through a texture matrix; the terrain is a disc over the map's DXT1 window; the dots
// and the marker icons are quads written into dynamic geosets each rebuild, in frame units.
#include "Game/Ui/Game/Compass/CompassScene.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/Compass/CompassGrInt.h"
#include "Game/Ui/Game/Compass/CompassMap.h"
#include "Game/Ui/Game/Compass/CompassMarker.h"
#include "Game/Ui/Game/Compass/CompassTarget.h"

using ICompass::Vec2;

namespace {

using ICompass::Close;
using ICompass::MATERIAL_FLAGS;
using ICompass::PlaceModel;
using ICompass::RENDER_LAYER;
using ICompass::VERTEX_XYZ_COLOUR_UV;
using QuadVertex = ICompass::ColourVertex;

constexpr uint32_t OP_MODULATE = 7, OP_ADD = 4, OP_DECAL = 0, OP_ROSE_TOP = 14;
// The three rose arrays run in step: entry i of the files, the blends and the matrices belongs to
// layer i of one material. Layers 0 and 2 name texture matrix 1 and layer 1 names matrix 0, so
// turning the whole rose means setting both.
constexpr uint32_t FILE_ROSE[3] = {143016, 143015, 143017};
constexpr uint32_t ROSE_BLEND[3] = {2432, 2432, 1051008};
constexpr int32_t ROSE_MATRIX[3] = {1, 0, 1};
constexpr uint32_t ROSE_SORT = 15;
constexpr uint32_t FILE_DOTS = 50465, DOT_BLEND = 482, DOT_SORT = 10;
constexpr uint32_t FILE_HIGHLIGHT = 50466, FILE_GOAL = 111829, GOAL_BLEND = 2458, GOAL_SORT = 11;
constexpr uint32_t FILE_ARROW_OBSERVER = 158487, FILE_ARROW_PLAYER = 23867, ARROW_BLEND = 402;
constexpr uint32_t FILE_BACKDROP = 256680, BACKDROP_BLEND = 2432, BACKDROP_SORT = 15;
constexpr uint32_t TERRAIN_BLEND = 3584, TERRAIN_SEGMENTS = 16;
constexpr uint32_t MARKER_TEX_FLAGS = 112, MARKER_SHEET = 128, MARKER_CELL = 32, MARKER_COLUMNS = 4;
constexpr uint32_t HIGHLIGHT_COLOUR = 0xFFFFFF00;
// The dots' lower v edge, 31/64, stops just short of the middle of their texture.
constexpr float DOT_V = 0.484375f;
// FillQuads gives this as the far corner of the bounds for each dynamic geoset, whatever its quads
// cover, so the bounds are not worked out from the vertices.
constexpr float QUAD_BOUND = 256.0f;


// Builds a one-layer material over an art file. The texture handle is closed here once the
// material has been made; the material itself is the caller's to close after giving it to a model.
HGrMaterial FileMaterial(uint32_t fileId, uint32_t texFlags, uint32_t op, uint32_t blend, uint32_t sort) {
    HGrTexture texture = ICompass::ArtTexture(fileId, texFlags);
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &blend, nullptr, nullptr, MATERIAL_FLAGS, sort);
    Close(&texture);
    return material;
}

HGrModel QuadOf(const MathRect& rect, FrameUv uv0, FrameUv uv1, HGrMaterial material) {
    HGrModel model = FrameQuadModel(&rect, uv0, uv1, material);
    GrModelSetLayer(model, RENDER_LAYER);
    return model;
}

// Texture matrix `index` of the model: identity times the rows, then a uniform scale.
void TextureMatrix(HGrModel model, uint32_t index, const float (&rows)[3][4], float scale) {
    // The matrix is composed on the texture transform stack, handed to the model and popped, so
    // the stack is left as it was found. The scale is applied to the coordinate first and the rows
    // after it, so the offsets in the fourth column are not scaled: a coordinate of 1 under scale
    // 0.5 and offset 0.5 gives 1.
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformMultiply(GR_TRANSFORM_TEXTURE, rows[0], rows[1], rows[2]);
    GrTransformScale(GR_TRANSFORM_TEXTURE, scale);
    GrModelSetMatrix(model, index);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

// Writes quads of the given centres into a dynamic geoset: indices (k, k+1, k+2), (k+2, k+1, k+3).
void FillQuads(HGrDynaset set, const std::vector<QuadVertex>& vertices) {
    // The vertices must come in fours, in PushQuad's order, and replace what the geoset held. Both
    // callers skip the call when they have no quads.
    QuadVertex* out = (QuadVertex*)GrDynasetLockVertices(set, (uint32_t)vertices.size());
    std::copy(vertices.begin(), vertices.end(), out);
    const MathVec3 lo = {0.0f, 0.0f, 0.0f}, hi = {QUAD_BOUND, QUAD_BOUND, QUAD_BOUND};
    GrDynasetUnlockVertices(set, &lo, &hi);
    const uint32_t quads = (uint32_t)vertices.size() / 4;
    uint16_t* index = GrDynasetLockIndices(set, quads * 6);
    for (uint32_t q = 0; q < quads; ++q) {
        // Indices are 16 bits wide, which limits one geoset to 16384 quads: the last would start
        // at 65532 and end at 65535.
        const uint16_t k = (uint16_t)(q * 4);
        const uint16_t six[6] = {k, (uint16_t)(k + 1), (uint16_t)(k + 2), (uint16_t)(k + 2), (uint16_t)(k + 1),
                                 (uint16_t)(k + 3)};
        std::copy(six, six + 6, index + q * 6);
    }
    GrDynasetUnlockIndices(set);
}

// h is half the side. The corners go top left, top right, bottom left, bottom right with y upward,
// so v0 lies on the upper edge, and FillQuads' two triangles share the diagonal from top right to
// bottom left.
void PushQuad(std::vector<QuadVertex>* out, Vec2 at, float h, uint32_t colour, float u0, float v0, float u1, float v1) {
    out->push_back({at.x - h, at.y + h, 0.0f, colour, u0, v0});
    out->push_back({at.x + h, at.y + h, 0.0f, colour, u1, v0});
    out->push_back({at.x - h, at.y - h, 0.0f, colour, u0, v1});
    out->push_back({at.x + h, at.y - h, 0.0f, colour, u1, v1});
}

// One texture of marker icon cells with the geometry and model that draw from it. Copying a Sheet
// copies the bare handles; the entries in m_sheets are the ones the scene's destructor closes.
struct Sheet {
    HGrDynaset geometry = nullptr;
    HGrModel model = nullptr;
    HGrTexture texture = nullptr;
};

}  // namespace

// Keeps the compass's models between rebuilds and changes their placement, matrices and geometry
// each time, so most of a rebuild creates nothing. What is made later is the terrain's texture
// when its window moves, the arrow when its art changes, and marker sheets and icons as slots come
// into use.
class CCompassScene {
public:
    CCompassScene();
    ~CCompassScene();
    void Build(uint32_t frameId, uint32_t layers, const CompassSceneInput& in);

    // Models per layer at the last Build that asked for that layer; layers left out of a Build
    // keep their earlier count.
    uint32_t m_counts[FRAME_CONTENT_LAYERS] = {};

private:
    void Rose(const CompassSceneInput& in, std::vector<HGrModel>* out);
    void Terrain(const CompassSceneInput& in, std::vector<HGrModel>* out);
    void Targets(const CompassSceneInput& in, std::vector<HGrModel>* ground, std::vector<HGrModel>* goal);
    void Markers(const CompassSceneInput& in, std::vector<HGrModel>* out);
    HGrModel Dots(const CCompassTarget* targets, float m);

    HGrModel m_rose = nullptr;
    HGrModel m_terrain = nullptr;
    // The window's move count when the terrain texture was last made. m_terrainMade covers the
    // first time, when the count alone could match the initial 0.
    uint32_t m_terrainMoves = 0;
    bool m_terrainMade = false;
    HGrDynaset m_dotGeometry = nullptr;
    HGrModel m_dots = nullptr;
    HGrModel m_highlight = nullptr;
    HGrModel m_goal = nullptr;
    HGrModel m_arrow = nullptr;
    // Which of the two arrow arts m_arrow was made with; meaningful once m_arrow is set.
    bool m_arrowObserver = false;
    HGrModel m_backdrop = nullptr;
    HGrMaterial m_sheetMaterialBase = nullptr;
    std::vector<Sheet> m_sheets;
    // Indexed by marker slot across all sheets: true once loading that slot's icon has been
    // attempted.
    std::vector<bool> m_slotFilled;
};

CCompassScene::CCompassScene() {
    HGrTexture rose[3];
    for (int i = 0; i < 3; ++i) rose[i] = ICompass::ArtTexture(FILE_ROSE[i], 16);
    const uint32_t ops[3] = {OP_MODULATE, OP_MODULATE, OP_ROSE_TOP};
    HGrMaterial material = GrMaterialCreate(3, rose, ops, ROSE_BLEND, nullptr, ROSE_MATRIX, MATERIAL_FLAGS, ROSE_SORT);
    for (HGrTexture& t : rose) Close(&t);
    // Texture coordinates from -1 to 1 (v upward, as the frame's y), which the texture matrix
    // turns about the middle; a frame quad, so its colour is its own and not lit.
    const MathRect square = {0.0f, 0.0f, 1.0f, 1.0f};
    m_rose = QuadOf(square, {-1.0f, 1.0f}, {1.0f, -1.0f}, material);
    Close(&material);

    // The black material lasts until the first Terrain call that has a map, which puts one over
    // the window's texture in its place before the disc is handed out.
    const uint32_t black = 0xFF000000;
    material = GrMaterialCreateColorSimple(&black);
    const MathVec3 centre = {0.0f, 0.0f, 0.0f};
    // Texture coordinates on the unit circle: the texture matrix spreads them over the range.
    m_terrain = GrModelCreateDisc(&centre, ICompass::DISC_RADIUS, TERRAIN_SEGMENTS, 0, material);
    GrModelSetLayer(m_terrain, RENDER_LAYER);
    Close(&material);

    // The model is made over the dynamic geoset itself, so refilling the geoset changes the dots
    // without a new model.
    m_dotGeometry = GrDynasetCreate(VERTEX_XYZ_COLOUR_UV, 0);
    material = FileMaterial(FILE_DOTS, 32, OP_MODULATE, DOT_BLEND, DOT_SORT);
    HGrGeoset geoset = (HGrGeoset)m_dotGeometry;
    m_dots = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    GrModelSetLayer(m_dots, RENDER_LAYER);
    Close(&material);

    // Centred on the origin, so these quads are placed by their middle, whereas the rose and the
    // backdrop are placed by their lower left corner.
    const MathRect unit = {-0.5f, -0.5f, 0.5f, 0.5f};
    material = FileMaterial(FILE_HIGHLIGHT, 32, OP_ADD, GOAL_BLEND, GOAL_SORT);
    m_highlight = QuadOf(unit, {0.0f, 0.0f}, {1.0f, 1.0f}, material);
    GrModelSetColor(m_highlight, &HIGHLIGHT_COLOUR);
    Close(&material);
    material = FileMaterial(FILE_GOAL, 16, OP_MODULATE, GOAL_BLEND, GOAL_SORT);
    m_goal = QuadOf(unit, {0.0f, 0.0f}, {1.0f, 1.0f}, material);
    Close(&material);

    material = FileMaterial(FILE_BACKDROP, 16, OP_MODULATE, BACKDROP_BLEND, BACKDROP_SORT);
    m_backdrop = QuadOf(square, {-1.0f, 1.0f}, {1.0f, -1.0f}, material);
    Close(&material);
    // The backdrop's art is stored upside down against the frame's upward y.
    const float flip[3][4] = {{1, 0, 0, 0.5f}, {0, -1, 0, 0.5f}, {0, 0, 1, 0}};
    // Set once, since nothing changes this matrix later: v = 1 becomes 0 and v = -1 becomes 1,
    // while u runs from 0 to 1 unflipped.
    TextureMatrix(m_backdrop, 0, flip, 0.5f);
}

CCompassScene::~CCompassScene() {
    // m_arrow is still null if no arrow was ever shown, so Close has to accept a null handle.
    for (HGrModel* model : {&m_rose, &m_terrain, &m_dots, &m_highlight, &m_goal, &m_arrow,
                            &m_backdrop})
        Close(model);
    Close(&m_dotGeometry);
    for (Sheet& sheet : m_sheets) {
        Close(&sheet.model);
        Close(&sheet.geometry);
        Close(&sheet.texture);
    }
}

void CCompassScene::Rose(const CompassSceneInput& in, std::vector<HGrModel>* out) {
    // The width serves as the side in both directions, so the rose stays square even in a frame
    // that is not.
    PlaceModel(m_rose, in.rect.x0, in.rect.y0, in.rect.x1 - in.rect.x0);
    const Vec2 r = in.rotation;
    // The rotation has to be of unit length, or the art would be scaled as well as turned. With
    // (0, 1) the upper left coordinate (-1, 1) reads the texture at (0, 0), the art upright; with
    // (1, 0) it reads (1, 0), a quarter turn.
    const float rows[3][4] = {{r.y, r.x, 0, 0.5f}, {r.x, -r.y, 0, 0.5f}, {0, 0, 1, 0}};
    // Both matrices the rose's layers name carry the turn.
    TextureMatrix(m_rose, 0, rows, 0.5f);
    TextureMatrix(m_rose, 1, rows, 0.5f);
    out->push_back(m_rose);
}

void CCompassScene::Terrain(const CompassSceneInput& in, std::vector<HGrModel>* out) {
    if (!in.map) return;
    const float w = in.rect.x1 - in.rect.x0, h = in.rect.y1 - in.rect.y0;
    PlaceModel(m_terrain, in.rect.x0 + w / 2.0f, in.rect.y0 + h / 2.0f, std::min(w, h));
    const uint32_t moves = CompassMapWindowMoves(in.map);
    // Making the texture is the costly step, so it waits for the window to move. Movement within
    // the window and turning need just the matrix set below.
    if (!m_terrainMade || moves != m_terrainMoves) {
        m_terrainMade = true;
        m_terrainMoves = moves;
        // DXT1 stores blocks of 4 x 4 texels, so the byte count is blocks across times blocks down
        // times the bytes of a block.
        std::vector<uint8_t> copy(CompassMapTexels(in.map),
                                  CompassMapTexels(in.map) + (COMPASS_MAP_SIZE / 4) * (COMPASS_MAP_SIZE / 4) *
                                                                 COMPASS_MAP_BLOCK_BYTES);
        uint8_t* bits = copy.data();
        HGrTexture texture = GrTextureCreate(&bits, GR_FORMAT_DXT1, {COMPASS_MAP_SIZE, COMPASS_MAP_SIZE}, 1, 16);
        const uint32_t op = OP_DECAL, blend = TERRAIN_BLEND;
        HGrMaterial material = GrMaterialCreate(1, &texture, &op, &blend, nullptr, nullptr, MATERIAL_FLAGS, 0);
        GrModelSetMaterial(m_terrain, 0, material);
        Close(&material);
        Close(&texture);
    }
    // The disc's edge covers the range, and the ground turns with the compass.
    const float n = (float)COMPASS_MAP_SIZE;
    // The centre's place in the window in texels; dividing by the window's side turns it into the
    // 0 to 1 texture coordinate that the disc's middle shows.
    const Vec2 texel = CompassMapTexelOf(in.map, in.centre);
    const Vec2 r = in.rotation;
    const float rows[3][4] = {{r.y, r.x, 0, texel.x / n}, {r.x, -r.y, 0, texel.y / n}, {0, 0, 1, 0}};
    // A texel spans 96 map units, so the disc's edge, at distance 1 in its own coordinates, lands
    // RANGE / 96 texels from the centre. A range of 4800, for example, would reach 50 texels out.
    TextureMatrix(m_terrain, 0, rows, ICompass::RANGE / (96.0f * n));
    out->push_back(m_terrain);
}

// Returns null when there are no dots, which keeps the model out of the layer and leaves the
// geoset's old quads undrawn.
HGrModel CCompassScene::Dots(const CCompassTarget* targets, float m) {
    const uint32_t count = CompassTargetDotCount(targets);
    if (!count) return nullptr;
    // Half the side: on a compass 256 units across a dot measures 12 x 12.
    const float h = m * 6.0f / 256.0f;
    std::vector<QuadVertex> vertices;
    vertices.reserve(count * 4);
    for (uint32_t i = 0; i < count; ++i) {
        const CompassTargetDot dot = CompassTargetGetDot(targets, i);
        // The dot art holds two shapes side by side: style 2 takes the right half, any other style
        // the left.
        const float u0 = dot.style == 2 ? 0.5f : 0.0f;
        PushQuad(&vertices, dot.frame, h, dot.colour, u0, 0.0f, u0 + 0.5f, DOT_V);
    }
    FillQuads(m_dotGeometry, vertices);
    PlaceModel(m_dots, 0.0f, 0.0f, 1.0f);  // the quads are in frame units already
    return m_dots;
}

// Fills both lists whichever layers are being rebuilt; Build keeps the one it needs. Each marker
// on the compass is sized from m, the shorter side of the rectangle, so all of them scale
// together.
void CCompassScene::Targets(const CompassSceneInput& in, std::vector<HGrModel>* ground, std::vector<HGrModel>* goal) {
    if (!in.targets) return;
    const float m = std::min(in.rect.x1 - in.rect.x0, in.rect.y1 - in.rect.y0);
    if (HGrModel dots = Dots(in.targets, m)) ground->push_back(dots);
    Vec2 at;
    if (CompassTargetArrowShown(in.targets, &at)) {
        // The arrow is made on first use and again when the view switches between observer and
        // player, because the two use different art.
        if (!m_arrow || m_arrowObserver != in.observer) {
            Close(&m_arrow);
            m_arrowObserver = in.observer;
            HGrMaterial material = FileMaterial(in.observer ? FILE_ARROW_OBSERVER : FILE_ARROW_PLAYER, 16,
                                                OP_MODULATE, ARROW_BLEND, 0);
            // The shape is 32 units square with its middle 4.5 above the origin. The origin is the
            // point that lands on the agent's position and about which the arrow turns.
            const MathRect shape = {-16.0f, -11.5f, 16.0f, 20.5f};
            m_arrow = FrameQuadModel(&shape, {0.015625f, 0.015625f}, {0.984375f, 0.984375f}, material);
            Close(&material);
        }
        // Its tip (+y) along the camera's facing, which a locked compass shows as it is.
        const Vec2 f = in.facing;
        // The rows carry +y onto the facing: (0, 1) becomes (f.x, f.y), so a facing of (1, 0)
        // points the tip to the right. The facing must be of unit length to keep the arrow's size.
        const float row0[4] = {f.y, f.x, 0, 0}, row1[4] = {-f.x, f.y, 0, 0}, row2[4] = {0, 0, 1, 0};
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        const MathVec3 place = {at.x, at.y, 0.0f};
        GrTransformTranslate(GR_TRANSFORM_WORLD, &place);
        GrTransformMultiply(GR_TRANSFORM_WORLD, row0, row1, row2);
        // Applied to the shape before the turn and the move, so the position is not scaled. On a
        // compass 256 units across the arrow is 32 x 0.6 = 19.2 units wide.
        GrTransformScale(GR_TRANSFORM_WORLD, m * 0.6f / 256.0f);
        GrModelSetTransform(m_arrow, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        ground->push_back(m_arrow);
    }
    if (CompassTargetHighlightShown(in.targets, &at)) {
        // The target's dot shape: the last dot drawn there is the one on top.
        uint32_t style = 0;
        // Positions are compared exactly, which relies on the highlight's point being the very
        // value the dot holds. With no match the style stays 0 and the left shape is used.
        for (uint32_t i = 0; i < CompassTargetDotCount(in.targets); ++i) {
            const CompassTargetDot dot = CompassTargetGetDot(in.targets, i);
            if (dot.frame.x == at.x && dot.frame.y == at.y) style = dot.style;
        }
        const float half[3][4] = {{1, 0, 0, style == 2 ? 0.5f : 0.0f}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        TextureMatrix(m_highlight, 0, half, 0.5f);
        // 18 units across at a compass size of 256, one and a half times the dot it surrounds.
        PlaceModel(m_highlight, at.x, at.y, 3.0f * m * 6.0f / 256.0f);
        goal->push_back(m_highlight);
    }
    const CompassTargetGoalView view = CompassTargetGetGoal(in.targets);
    if (view.shown) {
        HGrModel arrow = m_goal;
        // The goal art holds the arrow for the rim in its right half, the mark on the map in its left.
        const float window[3][4] = {{0.5f, 0, 0, view.onRim ? 0.5f : 0.0f}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        // Halves u and shifts it for the rim: 0 to 1 becomes 0.5 to 1 there and 0 to 0.5 on the
        // map, with v untouched.
        TextureMatrix(arrow, 0, window, 1.0f);
        // The alpha goes into the top byte over white, so it must lie between 0 and 255; the art's
        // own colours are kept.
        const uint32_t colour = view.alpha << 24 | 0xFFFFFF;
        GrModelSetColor(arrow, &colour);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        const MathVec3 place = {view.frame.x, view.frame.y, 0.0f}, axis = {0.0f, 0.0f, -1.0f};
        GrTransformTranslate(GR_TRANSFORM_WORLD, &place);
        // A size of 1 gives 16 units on a compass 256 across. The rotation below acts on the quad
        // before the translation, so the goal turns about its own middle.
        GrTransformScale(GR_TRANSFORM_WORLD, view.size * 16.0f * m / 256.0f);
        GrTransformRotate(GR_TRANSFORM_WORLD, view.angle, &axis);
        GrModelSetTransform(arrow, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        goal->push_back(arrow);
    }
}

// Sorts the drawn markers into one quad list per sheet, loading icons as slots are first met, then
// refills each sheet's geometry once.
void CCompassScene::Markers(const CompassSceneInput& in, std::vector<HGrModel>* out) {
    if (!in.markers) return;
    const float m = std::min(in.rect.x1 - in.rect.x0, in.rect.y1 - in.rect.y0);
    const float h = m * 16.0f / 256.0f;
    // Has one list for each entry of m_sheets; the loop below must add to both together, since
    // both are indexed by sheet.
    std::vector<std::vector<QuadVertex>> quads(m_sheets.size());
    // Id 0 both starts the walk and ends it, so it cannot stand for a marker.
    for (uint32_t id = CompassMarkerNextDrawn(in.markers, 0); id; id = CompassMarkerNextDrawn(in.markers, id)) {
        const CompassMarkerView view = CompassMarkerGetView(in.markers, id);
        const uint32_t sheetIndex = view.slot / COMPASS_MARKER_SLOTS_PER_SHEET;
        // Sheets are added until the slot's own exists, as slots may arrive out of order. The
        // sheet keeps its texture handle, because icons are copied into it later.
        while (m_sheets.size() <= sheetIndex) {
            Sheet sheet;
            sheet.geometry = GrDynasetCreate(VERTEX_XYZ_COLOUR_UV, 0);
            sheet.texture = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, {MARKER_SHEET, MARKER_SHEET}, 0, MARKER_TEX_FLAGS);
            const uint32_t op = OP_MODULATE, blend = DOT_BLEND;
            HGrMaterial material =
                GrMaterialCreate(1, &sheet.texture, &op, &blend, nullptr, nullptr, MATERIAL_FLAGS, GOAL_SORT);
            HGrGeoset geoset = (HGrGeoset)sheet.geometry;
            sheet.model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
            GrModelSetLayer(sheet.model, RENDER_LAYER);
            Close(&material);
            m_sheets.push_back(sheet);
            quads.emplace_back();
        }
        const uint32_t cell = view.slot % COMPASS_MARKER_SLOTS_PER_SHEET;
        // A sheet has four columns and four rows of cells. With 16 slots to a sheet, slot 21 is
        // cell 5 of sheet 1, in column 1 and row 1.
        const uint32_t column = cell % MARKER_COLUMNS, row = cell / MARKER_COLUMNS;
        if (m_slotFilled.size() <= view.slot) m_slotFilled.resize(view.slot + 1, false);
        ICompass::MarkerInfo info;
        // The cell takes the marker's own icon once, in its team's tint when it names one; the
        // slot stays the marker's. A marker the server sent without an icon file, or with one
        // that cannot be read, keeps a clear cell.
        if (!m_slotFilled[view.slot] && ICompass::ReadMarker(id, &info) && info.iconFile) {
            // Set before loading, so an unreadable icon is logged once and not tried again at each
            // rebuild. A marker with no record or no icon file leaves it false and is asked for
            // again. Nothing clears it, so a slot must not pass to another marker while the scene
            // lives, or the old icon would stay in the cell.
            m_slotFilled[view.slot] = true;
            char16_t path[3];
            MakeArchiveFilePath(info.iconFile, path);
            HGrTexture icon = GrTextureCreateFromFile(path, MARKER_TEX_FLAGS);
            if (!icon) LogMsgA(2, "Compass: marker %u's icon %u missing, drawn clear", id, info.iconFile);
            // Colour 0 means no team tint. The tint has to be applied before the copy, because it
            // changes the whole texture and the sheet holds other markers' icons too.
            if (icon && info.colour) {
                float tint[5];
                ICompass::ReadTeamTint(info.colour, tint);
                GrTextureAdjustColor(icon, tint[0], tint[1], tint[2], tint[3], tint[4]);
            }
            if (icon)
                GrTextureBltRect(m_sheets[sheetIndex].texture, {column * MARKER_CELL, row * MARKER_CELL}, icon,
                                 ImgRect{0, 0, MARKER_CELL, MARKER_CELL}, 0, 0);
            Close(&icon);
        }
        // One cell is 0.25 of the sheet, so column 1, row 2 covers u 0.25 to 0.5 and v 0.5 to
        // 0.75.
        const float step = (float)MARKER_CELL / (float)MARKER_SHEET;
        PushQuad(&quads[sheetIndex], view.frame, h, view.alpha << 24 | 0xFFFFFF, column * step, row * step,
                 (column + 1) * step, (row + 1) * step);
    }
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        // A sheet with nothing to draw keeps its old vertices, but its model is left out of the
        // layer.
        if (quads[i].empty()) continue;
        FillQuads(m_sheets[i].geometry, quads[i]);
        PlaceModel(m_sheets[i].model, 0.0f, 0.0f, 1.0f);
        out->push_back(m_sheets[i].model);
    }
}

// Bit n of layers asks for layer n, and only those layers are rebuilt. The ground layer's list
// takes the backdrop first, then the terrain, then the dots and the arrow.
void CCompassScene::Build(uint32_t frameId, uint32_t layers, const CompassSceneInput& in) {
    std::vector<HGrModel> byLayer[FRAME_CONTENT_LAYERS];
    auto wants = [&](uint32_t layer) { return (layers & (1u << layer)) != 0; };
    if (wants(COMPASS_LAYER_GROUND) && in.buttons) {
        PlaceModel(m_backdrop, 0.0f, 0.0f, in.buttonSide);
        byLayer[COMPASS_LAYER_GROUND].push_back(m_backdrop);
    }
    if (wants(COMPASS_LAYER_MARKERS)) Markers(in, &byLayer[COMPASS_LAYER_MARKERS]);
    if (wants(COMPASS_LAYER_ROSE)) Rose(in, &byLayer[COMPASS_LAYER_ROSE]);
    if (wants(COMPASS_LAYER_GROUND)) Terrain(in, &byLayer[COMPASS_LAYER_GROUND]);
    // Targets works out ground and goal together, so it runs when either is wanted and the other
    // list is dropped.
    if (wants(COMPASS_LAYER_GROUND) || wants(COMPASS_LAYER_GOAL)) {
        std::vector<HGrModel> ground, goal;
        Targets(in, &ground, &goal);
        if (wants(COMPASS_LAYER_GROUND)) byLayer[COMPASS_LAYER_GROUND].insert(byLayer[COMPASS_LAYER_GROUND].end(),
                                                                            ground.begin(), ground.end());
        if (wants(COMPASS_LAYER_GOAL)) byLayer[COMPASS_LAYER_GOAL] = goal;
    }
    for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
        if (!wants(layer)) continue;
        // Recorded for an empty layer too, as 0, though no models are then set for it.
        m_counts[layer] = (uint32_t)byLayer[layer].size();
        if (!byLayer[layer].empty())
            FrameContentSetModels(frameId, (uint32_t)byLayer[layer].size(), byLayer[layer].data(), layer);
    }
}

// The caller owns the scene and gives it back through CompassSceneFree, which accepts null.
CCompassScene* CompassSceneCreate() { return new CCompassScene; }
void CompassSceneFree(CCompassScene* scene) { delete scene; }

void CompassSceneBuild(CCompassScene* scene, uint32_t frameId, uint32_t layers, const CompassSceneInput& in) {
    if (scene) scene->Build(frameId, layers, in);
}

// A layer past the end counts as 0. Unlike CompassSceneBuild, this needs a scene that is not null.
uint32_t CompassSceneModelCount(const CCompassScene* scene, uint32_t layer) {
    return layer < FRAME_CONTENT_LAYERS ? scene->m_counts[layer] : 0;
}

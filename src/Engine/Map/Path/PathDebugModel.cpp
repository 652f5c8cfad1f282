/*
 * Switches a drawable model of the path data on and off and offers it to whoever collects models.
 * Building runs from trapezoid outlines to wall geosets, adds one sphere per distinct obstacle
 * circle, and joins them all under a single material. The handle lives in PathState::debugModel,
 * which also serves as the on/off state. Heights are read through the altitude callback while
 * building, so the model does not follow later changes to the terrain.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrShape.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInternal.h"

// The path's debug model, for looking at the path data in the world: the outline of the
// ground's path map as low walls standing on the terrain, and a sphere sunk into the ground
// in every static obstacle circle, all in one colour.

namespace {

constexpr uint32_t PATH_DEBUG_TEXTURE_SIDE = 4;
constexpr uint32_t PATH_DEBUG_TEXTURE_FLAGS = 0x30;  // one level, never reduced
constexpr float PATH_DEBUG_WALL_HEIGHT = 10.0f;      // up is -z
constexpr float PATH_DEBUG_SPHERE_DEPTH = 100.0f;
constexpr uint32_t PATH_DEBUG_SPHERE_RINGS = 16;
// 16384 walls make 65536 vertices, so the highest index is 65535, the last that fits; a larger
// value would wrap the indices.
constexpr uint32_t PATH_DEBUG_WALLS_PER_GEOSET = 16384;  // 4 vertices each: 16-bit indices

HGrMaterial ColourMaterial(uint32_t colour) {
    uint8_t pixels[PATH_DEBUG_TEXTURE_SIDE * PATH_DEBUG_TEXTURE_SIDE * 4];
    // Stored low byte first, so a colour of 0xFF112233 lies in memory as 33 22 11 FF.
    for (uint32_t i = 0; i < PATH_DEBUG_TEXTURE_SIDE * PATH_DEBUG_TEXTURE_SIDE; ++i) ByteStoreLe32(pixels + 4 * i, colour);
    uint8_t* levels[1] = {pixels};
    HGrTexture texture = GrTextureCreate(levels, GR_FORMAT_ARGB8888, {PATH_DEBUG_TEXTURE_SIDE, PATH_DEBUG_TEXTURE_SIDE},
                                         1, PATH_DEBUG_TEXTURE_FLAGS);
    uint32_t op = GR_TEXOP_LOAD, layerFlags = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, 0, 0);
    // The material has been given the texture, so the local handle is released here and the caller
    // has only the material to close.
    HandleClose(HandleOf(texture));
    return material;
}

// The walls of segments [first, last), as point pairs.
HGrGeoset Walls(const std::vector<MathVec2>& points, size_t first, size_t last, PathAltitudeFunc altitude) {
    std::vector<GrShapeVertex> vertices;
    std::vector<uint16_t> indices;
    for (size_t s = first; s < last; ++s) {
        // first and last count segments, not points: segment s is the pair at 2s and 2s + 1.
        const MathVec2 a = points[2 * s], b = points[2 * s + 1];
        float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
        // The wall's direction turned a quarter in the plane: (3, 4) gives (0.8, -0.6, 0). A
        // segment of no length would divide by zero, so it gets a normal pointing up.
        MathVec3 normal = length > 0 ? MathVec3{dy / length, -dx / length, 0} : MathVec3{0, 0, -1};
        // Only the two ends are sampled, so a long wall runs straight between them and does not
        // follow the terrain there.
        float za = altitude(a), zb = altitude(b);
        uint16_t base = (uint16_t)vertices.size();
        vertices.push_back({{a.x, a.y, za}, normal, 0, 1});
        vertices.push_back({{b.x, b.y, zb}, normal, 1, 1});
        vertices.push_back({{a.x, a.y, za - PATH_DEBUG_WALL_HEIGHT}, normal, 0, 0});
        vertices.push_back({{b.x, b.y, zb - PATH_DEBUG_WALL_HEIGHT}, normal, 1, 0});
        // Two triangles with the same winding share the diagonal from the ground at b to the top
        // at a.
        for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices.push_back((uint16_t)(base + i));
    }
    return GrGeosetCreate((uint32_t)vertices.size(), GR_SHAPE_FVF, vertices.data(), (uint32_t)indices.size(),
                          indices.data(), 0);
}

// A circle registered in several grid cells is stored once per cell: one sphere each.
std::vector<PathObstacleCircle> DistinctCircles(const PathObstacleGrid& grid) {
    std::vector<PathObstacleCircle> out;
    for (const PathObstacleCircle& c : grid.circles) {
        bool seen = false;
        // Exact comparison is enough for copies of one circle. Each circle is checked against all
        // those kept so far, so the cost grows with the square of their number.
        for (const PathObstacleCircle& o : out) seen |= o.x == c.x && o.y == c.y && o.radius == c.radius;
        if (!seen) out.push_back(c);
    }
    return out;
}

// Reads plane 0 without a check, so the caller must make sure that there is one. Returns null when
// there is nothing to show.
HGrModel BuildModel(const PathState* path, uint32_t colour, PathAltitudeFunc altitude) {
    const PathStaticData& data = *path->staticData;
    std::vector<MathVec2> outline;
    for (const PathTrapezoid& t : data.map[0].trapezoids) IPath::PathTrapezoidOutline(t, &outline);
    std::vector<HGrGeoset> geosets;
    size_t walls = outline.size() / 2;
    // 40000 walls, for example, become geosets of 16384, 16384 and 7232.
    for (size_t first = 0; first < walls; first += PATH_DEBUG_WALLS_PER_GEOSET)
        geosets.push_back(Walls(outline, first, std::min(walls, first + PATH_DEBUG_WALLS_PER_GEOSET), altitude));
    for (const PathObstacleCircle& c : DistinctCircles(data.obstacles)) {
        const MathVec3 centre = {c.x, c.y, altitude({c.x, c.y}) - PATH_DEBUG_SPHERE_DEPTH};
        geosets.push_back(GrGeosetCreateSphere(&centre, c.radius, PATH_DEBUG_SPHERE_RINGS));
    }
    HGrMaterial material = ColourMaterial(colour);
    std::vector<HGrMaterial> materials(geosets.size(), material);
    HGrModel model =
        geosets.empty() ? nullptr : GrModelCreate((uint32_t)geosets.size(), geosets.data(), materials.data(), nullptr, nullptr);
    // The local handles are released whether or not a model was made, which is why the null test
    // comes after this.
    for (HGrGeoset g : geosets) HandleClose(HandleOf(g));
    HandleClose(HandleOf(material));
    if (!model) return nullptr;
    // The vertices are already in world coordinates, so the model's transform is set under an
    // identity world matrix. The push and pop give the caller's matrix back.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    return model;
}

}  // namespace

// When a model is present it is closed, and colour and altitude are ignored, so a new colour takes
// two calls. If building gave null, the next call tries again.
void PathToggleDebugModel(PathState* path, uint32_t colour, PathAltitudeFunc altitude) {
    ASSERT_TEXT(path, "path");
    if (path->debugModel) {
        HandleClose(HandleOf(path->debugModel));
        path->debugModel = nullptr;
        return;
    }
    if (path->staticData->map.empty()) return;
    path->debugModel = BuildModel(path, colour, altitude);
}

void PathAddDebugModel(const PathState* path, Array<HGrModel>* models) {
    // Adds the path's own handle and takes no reference here, so the entry should not outlive the
    // next toggle.
    if (path && path->debugModel) models->Add(path->debugModel);
}

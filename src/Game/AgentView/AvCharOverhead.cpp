/*
 * Keeps one pair of materials and one marker quad for all views, builds each view's models on
 * them, and places those models in the world. Start has to run before Create: a view created
 * earlier gets no models, and the other per-view calls then pass over its null handles. Drawing
 * sets a model's transform and adds a duplicated handle to the module's list; collecting moves
 * those handles to the caller, and a new frame closes the ones still there. Stop does that same
 * cleanup before it frees the list and the shared objects.
 */
#include "Game/AgentView/AvCharOverhead.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/AgentView/AvChar.h"

namespace {

// Both texture-coordinate pairs of the bar's vertices: {x, y, z, fill u, v, frame u, v}.
constexpr uint32_t BAR_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORD0 | GR_FVF_TEXCOORD0 << 1;
constexpr uint32_t MARKER_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORD0;
constexpr uint32_t TEXTURE_FLAGS = 0x10;
constexpr uint32_t BLEND_OP = 7;  // over what lies below by the texture's alpha
constexpr uint32_t MATERIAL_FLAGS = 0x40;
constexpr uint32_t SORT_ORDER = 4;
constexpr float MARKER_HALF = 4.0f;  // the marker quad: 8 x 8 units in the y-z plane

struct MarkerVertex {
    float x, y, z, u, v;
};
// Laid out as the bar's quads (the texture's top row at z = +half, which the placement
// turns upwards), so that both face the camera.
constexpr MarkerVertex MARKER_QUAD[4] = {{0, -MARKER_HALF, MARKER_HALF, 0, 0},
                                         {0, MARKER_HALF, MARKER_HALF, 1, 0},
                                         {0, -MARKER_HALF, -MARKER_HALF, 0, 1},
                                         {0, MARKER_HALF, -MARKER_HALF, 1, 1}};
// The two triangles share the edge between corners 1 and 2, so a quad's vertices must come as both
// corners of one row, then both of the other, in the same left-to-right order.
constexpr uint16_t QUAD_INDICES[6] = {0, 1, 2, 2, 1, 3};

struct OverheadState {
    HGrMaterial barMaterial = nullptr;
    HGrMaterial markerMaterial = nullptr;
    HGrDynaset markerGeometry = nullptr;
    // One duplicated handle per draw; each entry is either handed over or closed before the count
    // goes back to 0.
    Array<HGrModel> drawn;
};
OverheadState s_overhead;

HGrTexture LoadTexture(uint32_t fileId) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return GrTextureCreateFromFile(path, TEXTURE_FLAGS);
}

// A null handle is skipped and the variable is cleared, so a second call on it does nothing.
template <typename T>
void Close(T* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

// `stride` counts floats while `vertexBytes` counts bytes. The bounds start from vertex 0, so at
// least one vertex is required, and vertices beyond a multiple of 4 would get no indices.
void FillQuads(HGrDynaset geometry, const void* vertices, uint32_t vertexCount, uint32_t vertexBytes,
               const float* positions, uint32_t stride) {
    uint8_t* out = GrDynasetLockVertices(geometry, vertexCount);
    std::memcpy(out, vertices, (size_t)vertexCount * vertexBytes);
    MathVec3 min = {positions[0], positions[1], positions[2]}, max = min;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const float* p = positions + (size_t)i * stride;
        min = {std::min(min.x, p[0]), std::min(min.y, p[1]), std::min(min.z, p[2])};
        max = {std::max(max.x, p[0]), std::max(max.y, p[1]), std::max(max.z, p[2])};
    }
    GrDynasetUnlockVertices(geometry, &min, &max);
    uint32_t quads = vertexCount / 4;
    uint16_t* indices = GrDynasetLockIndices(geometry, quads * 6);
    // Quad q owns vertices 4q to 4q + 3: for q = 3 the pattern 0 1 2 2 1 3 becomes 12 13 14 14 13
    // 15.
    for (uint32_t q = 0; q < quads; ++q)
        for (uint32_t i = 0; i < 6; ++i) indices[q * 6 + i] = (uint16_t)(q * 4 + QUAD_INDICES[i]);
    GrDynasetUnlockIndices(geometry);
}

}  // namespace

void AvCharOverheadStart() {
    // A second start would overwrite handles still held; the stop nulls this one and so permits a
    // new start.
    ASSERT_TEXT(!s_overhead.barMaterial, "!s_material");
    HGrTexture bar = LoadTexture(AV_CHAR_BAR_TEXTURE_FILE);
    const HGrTexture barLayers[2] = {bar, bar};
    const uint32_t ops[2] = {BLEND_OP, BLEND_OP};
    const int32_t arrays[2] = {0, 1};  // the fill's coordinate pair, then the frame's
    s_overhead.barMaterial = GrMaterialCreate(2, barLayers, ops, nullptr, arrays, nullptr, MATERIAL_FLAGS, SORT_ORDER);
    Close(&bar);
    HGrTexture marker = LoadTexture(AV_CHAR_MARKER_TEXTURE_FILE);
    s_overhead.markerMaterial = GrMaterialCreate(1, &marker, ops, nullptr, nullptr, nullptr, MATERIAL_FLAGS, SORT_ORDER);
    Close(&marker);
    s_overhead.markerGeometry = GrDynasetCreate(MARKER_FVF, 0);
    // Filled once, as every view's marker model shares this quad.
    FillQuads(s_overhead.markerGeometry, MARKER_QUAD, 4, sizeof(MarkerVertex), &MARKER_QUAD[0].x,
              sizeof(MarkerVertex) / sizeof(float));
}

void AvCharOverheadStop() {
    // The list holds plain handles, so the uncollected ones have to be closed before its memory
    // goes.
    AvCharOverheadNewFrame();
    s_overhead.drawn.Free();
    Close(&s_overhead.markerGeometry);
    Close(&s_overhead.markerMaterial);
    Close(&s_overhead.barMaterial);
}

void AvCharOverheadCreate(AvCharOverhead* overhead) {
    if (!s_overhead.barMaterial) return;  // the global view exists before the module's start
    overhead->barGeometry = GrDynasetCreate(BAR_FVF, 0);
    HGrGeoset bar = (HGrGeoset)overhead->barGeometry;
    overhead->bar = GrModelCreate(1, &bar, &s_overhead.barMaterial, nullptr, nullptr);
    // The marker model is built on the shared quad, unlike the bar, whose vertices belong to the
    // view. Release therefore closes the bar's geometry but has none to close for the marker.
    HGrGeoset marker = (HGrGeoset)s_overhead.markerGeometry;
    overhead->marker = GrModelCreate(1, &marker, &s_overhead.markerMaterial, nullptr, nullptr);
}

void AvCharOverheadRelease(AvCharOverhead* overhead) {
    Close(&overhead->marker);
    Close(&overhead->bar);
    Close(&overhead->barGeometry);
}

void AvCharOverheadSetBar(AvCharOverhead* overhead, const AvCharBarVertex* vertices) {
    if (!overhead->barGeometry) return;
    FillQuads(overhead->barGeometry, vertices, AV_CHAR_BAR_VERTICES, sizeof(AvCharBarVertex), &vertices[0].x,
              sizeof(AvCharBarVertex) / sizeof(float));
}

void AvCharOverheadSetColor(AvCharOverhead* overhead, uint32_t argb) {
    if (overhead->bar) GrModelSetColor(overhead->bar, &argb);
    if (overhead->marker) GrModelSetColor(overhead->marker, &argb);
}

void AvCharOverheadDraw(HGrModel model, const float point[3], const float forward[2], float scale) {
    if (!model) return;
    // The model's y axis runs across the view and its z axis up the screen (the world's -z).
    const float fx = forward[0], fy = forward[1];
    // With forward (1, 0) and scale 2, the marker corner (0, 4, 4) lands at `point` + (0, -8, -8).
    // Forward is not normalised here, so its length would stretch the model across the view.
    const float row0[4] = {-fx * scale, fy * scale, 0, point[0]};
    const float row1[4] = {-fy * scale, -fx * scale, 0, point[1]};
    const float row2[4] = {0, 0, -scale, point[2]};
    GrMatrix matrix;
    GrMatrixFromRows(&matrix, row0, row1, row2);
    // The model has to take its transform between push and pop; the pop brings back the world
    // transform that was in force before the call.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSet(GR_TRANSFORM_WORLD, &matrix);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // The list owns this duplicate, so a view may release its model before the list is collected.
    s_overhead.drawn.Add((HGrModel)HandleDup(HandleOf(model)));
}

void AvCharCollectOverheads(Array<HGrModel>* models) {
    // The handles move without another duplicate, so the list is emptied without closing them;
    // closing here would release each one twice.
    for (uint32_t i = 0; i < s_overhead.drawn.Count(); ++i) models->Add(s_overhead.drawn[i]);
    s_overhead.drawn.SetCount(0);
}

void AvCharOverheadNewFrame() {
    for (uint32_t i = 0; i < s_overhead.drawn.Count(); ++i) HandleClose(HandleOf(s_overhead.drawn[i]));
    s_overhead.drawn.SetCount(0);
}

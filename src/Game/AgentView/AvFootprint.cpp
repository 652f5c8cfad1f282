// Footprint cells: each holds the footprints of one 3072 x 3072 square of the world in one
// dynamic geometry set, appended until 512 vertices and then overwritten oldest first, so
// that a cell's indices stay 16-bit and it is drawn as one piece.
#include "Game/AgentView/AvFootprint.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <list>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvFootprintCut.h"
#include "Game/AgentView/AvFootprintMaterial.h"
#include "Game/AgentView/AvFootprintTestHooks.h"
#include "Game/AgentView/AvMap.h"

using namespace IAvFootprint;

namespace {

constexpr uint32_t PLAIN_TEXTURE = 0x155FC;
constexpr uint32_t NORMAL_MAPPED_TEXTURE = 0x2EBBF;
constexpr uint32_t TEXTURE_FLAGS = 0x10;
constexpr uint32_t PLAIN_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORD0;
constexpr uint32_t NORMAL_MAPPED_FVF =
    GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT | GR_FVF_TEXCOORD0;
// The back end can draw the normal-mapped program when these capability bits say so.
constexpr uint32_t NORMAL_MAPPED_CAPS_MASK = 0x2008200;
// Together with the mask this asks for bits 0x2000000 and 0x8000 to be set and 0x200 to be clear.
constexpr uint32_t NORMAL_MAPPED_CAPS = 0x2008000;
constexpr uint32_t RENDER_LAYER = 2;
constexpr uint32_t PLAIN_OP = 7;  // blends over the ground by the texture's alpha
constexpr uint32_t PLAIN_MATERIAL_FLAGS = 0x40;
constexpr uint32_t PLAIN_SORT_ORDER = 4;
constexpr float MIN_STEP_SQ = 9.0f;  // footsteps closer than 3 to the last one leave nothing
constexpr float Z_MARGIN = 7.0f;

// The size of one footprint in its cell, which Overwrite needs to drop it from the front of the
// buffers.
struct Record {
    uint32_t indexCount;
    uint32_t vertexCount;
};

// Between calls, the queue's vertex counts plus freeSlots add up to vertexCount, and its index
// counts add up to indexCount. Overwrite relies on both.
struct Cell {
    int32_t x, y;
    HGrDynaset geometry = nullptr;
    HGrModel model = nullptr;
    std::deque<Record> queue;  // oldest first
    uint32_t vertexCount = 0;
    // The next slot to overwrite. It stays 0 until the cell is full, and the free slots follow it
    // in ring order.
    uint32_t ring = 0;
    uint32_t freeSlots = 0;
    uint32_t indexCount = 0;
    // These only ever widen, and since they start at 0 the cell's bounds always include height 0.
    float lowZ = 0, highZ = 0;
    // The cell's own place in the list, which allows moving or erasing it without a search.
    std::list<Cell*>::iterator lru;
};

struct State {
    bool active = false;
    bool normalMapped = false;
    HGrMaterial material = nullptr;
    std::unordered_map<uint64_t, Cell*> cells;
    std::list<Cell*> lru;  // least recently used first
    float last[3] = {};
    // Maps each new vertex to its ring slot during Overwrite; kept here so that the memory is
    // reused.
    std::vector<uint32_t> slots;
};
State s_state;

// The cast to 32 bits stops a negative y from spreading into the half of x: (0, -1) gives
// 0x00000000FFFFFFFF.
uint64_t Key(int32_t x, int32_t y) { return (uint64_t)(uint32_t)x << 32 | (uint32_t)y; }

template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

// Surface kinds the footprints' look depends on: the bump factor and the atlas row of the
// normal-mapped mode, indexed by kind / 4.
struct SurfaceLook {
    float factor;
    uint32_t row;
};
// Surface 48 falls on entry 12, the only one with atlas row 1. The entries for 8, 12, 28 and 40
// are not used by AvFootprintAdd, since Leaves turns those surfaces away.
constexpr SurfaceLook NORMAL_MAPPED_LOOK[] = {{0, 0},   {1, 0}, {1, 0}, {4, 0},    {4, 0}, {1, 0}, {0.1f, 0},
                                              {4, 0},   {1, 0}, {1, 0}, {2, 0},    {0.15f, 0}, {4, 1}};

SurfaceLook LookOf(uint32_t surface, bool normalMapped) {
    if (normalMapped) {
        uint32_t i = surface / 4;
        // Kinds past the table, from 52 on, get the neutral look.
        return i < std::size(NORMAL_MAPPED_LOOK) ? NORMAL_MAPPED_LOOK[i] : SurfaceLook{1, 0};
    }
    return {1, surface == 24 || surface == 44 || surface == 48 ? 0u : 1u};
}

// These four surfaces take no footprints in either mode.
bool Leaves(uint32_t surface) { return surface != 8 && surface != 12 && surface != 28 && surface != 40; }

HGrMaterial CreateMaterial(bool normalMapped) {
    char16_t path[3];
    MakeArchiveFilePath(normalMapped ? NORMAL_MAPPED_TEXTURE : PLAIN_TEXTURE, path);
    HGrTexture texture = GrTextureCreateFromFile(path, TEXTURE_FLAGS);
    // Without a texture there is no material, and AvFootprintAdd then leaves no footprints at all.
    if (!texture) return nullptr;
    HGrMaterial material;
    if (normalMapped) {
        uint32_t bytes;
        const void* data = AvFootprintMaterialData(&bytes);
        material = GrMaterialCreateFromData(bytes, data, 1, &texture, 0, nullptr, 0);
    } else {
        const uint32_t op = PLAIN_OP, flags = 0;
        material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, PLAIN_MATERIAL_FLAGS, PLAIN_SORT_ORDER);
    }
    Close(&texture);
    return material;
}

// The map entry and the list place are found through the cell's own fields, so both go before the
// delete.
void DestroyCell(Cell* cell) {
    s_state.cells.erase(Key(cell->x, cell->y));
    s_state.lru.erase(cell->lru);
    Close(&cell->model);
    Close(&cell->geometry);
    delete cell;
}

Cell* FindCell(int32_t x, int32_t y) {
    auto it = s_state.cells.find(Key(x, y));
    return it == s_state.cells.end() ? nullptr : it->second;
}

// Splicing moves the node itself, so cell->lru stays valid.
void MakeYoungest(Cell* cell) { s_state.lru.splice(s_state.lru.end(), s_state.lru, cell->lru); }

Cell* CreateCell(int32_t x, int32_t y) {
    // At the limit, the cell that has gone longest without being drawn or created makes room.
    // Pointers to other cells obtained before this call may then be dangling.
    if (s_state.cells.size() >= AV_FOOTPRINT_MAX_CELLS) DestroyCell(s_state.lru.front());
    Cell* cell = new Cell;
    cell->x = x;
    cell->y = y;
    cell->geometry = GrDynasetCreate(s_state.normalMapped ? NORMAL_MAPPED_FVF : PLAIN_FVF, 0);
    HGrGeoset geoset = (HGrGeoset)cell->geometry;
    cell->model = GrModelCreate(1, &geoset, &s_state.material, nullptr, nullptr);
    GrModelSetLayer(cell->model, RENDER_LAYER);
    // The cell's bounds are world coordinates, so the model gets the identity transform.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(cell->model, 0);
    s_state.cells[Key(x, y)] = cell;
    cell->lru = s_state.lru.insert(s_state.lru.end(), cell);
    return cell;
}

// One vertex in the cell's format; the normal-mapped ones all carry the footprint's frame.
void WriteVertex(uint8_t* dest, const Vertex& v, const float* normal, const Frame& frame) {
    if (!s_state.normalMapped) {
        std::memcpy(dest, &v, sizeof v);
        return;
    }
    // The order must match the fields of NORMAL_MAPPED_FVF, with the texture coordinates last.
    const float values[14] = {v.x,
                              v.y,
                              v.z,
                              normal[0],
                              normal[1],
                              normal[2],
                              frame.tangent[0],
                              frame.tangent[1],
                              frame.tangent[2],
                              frame.binormal[0],
                              frame.binormal[1],
                              frame.binormal[2],
                              v.u,
                              v.v};
    std::memcpy(dest, values, sizeof values);
}

// These are 14 floats or 5 floats, and must agree with what WriteVertex copies.
uint32_t VertexSize() { return s_state.normalMapped ? 56 : 20; }

void Bounds(const Cell* cell, MathVec3* min, MathVec3* max) {
    *min = {(float)cell->x * AV_FOOTPRINT_CELL, (float)cell->y * AV_FOOTPRINT_CELL, cell->lowZ};
    *max = {min->x + AV_FOOTPRINT_CELL, min->y + AV_FOOTPRINT_CELL, cell->highZ};
}

// Adds the footprint behind the existing data and relies on the geometry set keeping what was
// written before. The indices are copied as they stand, because Build already counted them from
// cell->vertexCount.
void Append(Cell* cell, const float* normal, const Frame& frame) {
    const Scratch& scratch = GetScratch();
    const uint32_t n = scratch.vertices.Count(), ni = scratch.indices.Count(), size = VertexSize();
    MathVec3 min, max;
    Bounds(cell, &min, &max);
    uint8_t* vertices = GrDynasetLockVertices(cell->geometry, cell->vertexCount + n);
    for (uint32_t k = 0; k < n; ++k) WriteVertex(vertices + (cell->vertexCount + k) * size, scratch.vertices[k], normal, frame);
    GrDynasetUnlockVertices(cell->geometry, &min, &max);
    uint16_t* indices = GrDynasetLockIndices(cell->geometry, cell->indexCount + ni);
    std::memcpy(indices + cell->indexCount, scratch.indices.Ptr(), ni * sizeof(uint16_t));
    GrDynasetUnlockIndices(cell->geometry);
    cell->vertexCount += n;
    cell->indexCount += ni;
}

// A full cell: the oldest footprints give up just enough slots, which the new vertices
// take in ring order.
void Overwrite(Cell* cell, const float* normal, const Frame& frame) {
    const Scratch& scratch = GetScratch();
    const uint32_t n = scratch.vertices.Count(), ni = scratch.indices.Count(), size = VertexSize();
    ASSERT_TEXT(cell->ring < cell->vertexCount, "chunk->vertexIndex < chunk->vertexCount");
    uint32_t droppedIndices = 0;
    // Whole footprints are dropped until the new one fits. If it needs 8 slots and the oldest two
    // hold 6 each, both go and 4 slots stay free for the next. The caller has made sure that n is
    // below vertexCount, so the queue cannot run out.
    while (cell->freeSlots < n) {
        ASSERT_TEXT(!cell->queue.empty(), "m_count");
        cell->freeSlots += cell->queue.front().vertexCount;
        droppedIndices += cell->queue.front().indexCount;
        cell->queue.pop_front();
    }
    MathVec3 min, max;
    Bounds(cell, &min, &max);
    s_state.slots.resize(n);
    uint8_t* vertices = GrDynasetLockVertices(cell->geometry, cell->vertexCount);
    for (uint32_t k = 0; k < n; ++k) {
        WriteVertex(vertices + cell->ring * size, scratch.vertices[k], normal, frame);
        s_state.slots[k] = cell->ring;
        // With 510 vertices and ring at 508, a footprint of 8 takes slots 508, 509 and 0 to 5.
        cell->ring = (cell->ring + 1) % cell->vertexCount;
    }
    GrDynasetUnlockVertices(cell->geometry, &min, &max);
    uint32_t kept = cell->indexCount - droppedIndices;
    uint16_t* indices = GrDynasetLockIndices(cell->geometry, kept + ni);
    // The dropped footprints are the oldest, so their indices lie at the front and the rest slides
    // down. The ranges can overlap, hence memmove.
    std::memmove(indices, indices + droppedIndices, kept * sizeof(uint16_t));
    // Build numbered the vertices from vertexCount, as if they were appended. With 510 vertices,
    // index 512 is new vertex 2 and becomes the slot stored for it.
    for (uint32_t i = 0; i < ni; ++i) indices[kept + i] = (uint16_t)s_state.slots[scratch.indices[i] - cell->vertexCount];
    GrDynasetUnlockIndices(cell->geometry);
    cell->indexCount = kept + ni;
    cell->freeSlots -= n;
}

// The heading laid onto the ground plane: N x (h x N), unit length.
void GroundForward(const float* heading, const float* n, float* out) {
    // Only the horizontal heading counts. On flat ground with normal (0, 0, -1), heading (1, 0)
    // comes out as (1, 0, 0).
    const float h[3] = {heading[0], heading[1], 0.0f};
    const float hn[3] = {h[1] * n[2] - h[2] * n[1], h[2] * n[0] - h[0] * n[2], h[0] * n[1] - h[1] * n[0]};
    out[0] = n[1] * hn[2] - n[2] * hn[1];
    out[1] = n[2] * hn[0] - n[0] * hn[2];
    out[2] = n[0] * hn[1] - n[1] * hn[0];
    float lengthSq = out[0] * out[0] + out[1] * out[1] + out[2] * out[2];
    // The call works in place, so lengthSq holds the reciprocal of the length from here on.
    MathFastRecipSqrt(&lengthSq);
    for (int i = 0; i < 3; ++i) out[i] *= lengthSq;
}

}  // namespace

void AvFootprintInit() {
    AvTrailInit();
    // Without a device the capabilities are 0, which selects the plain mode.
    uint32_t caps = GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
    // Vertex format, vertex size and material all follow from this flag, so it must not change
    // while cells exist.
    s_state.normalMapped = (caps & NORMAL_MAPPED_CAPS_MASK) == NORMAL_MAPPED_CAPS;
    s_state.material = CreateMaterial(s_state.normalMapped);
    Scratch& scratch = GetScratch();
    scratch.planes.reserve(scratch.planes.size() + 16 * 4);
    scratch.polygons.reserve(scratch.polygons.size() + 16);
    s_state.active = true;
}

// A second call does nothing. The cells go before the material that their models were made with.
void AvFootprintDestroy() {
    if (!s_state.active) return;
    AvTrailDestroy();
    while (!s_state.lru.empty()) DestroyCell(s_state.lru.front());
    Scratch& scratch = GetScratch();
    scratch.vertices.Free();
    scratch.indices.Free();
    scratch.planes = {};
    scratch.polygons = {};
    Close(&s_state.material);
    s_state = State();
}

void AvFootprintAdd(const MapPoint& walker, const float* foot, const float* heading, float size, uint32_t kind) {
    MathRect rect;
    MapGetRect(&rect);
    // The footprint is taken to reach 7 units times its size, and one that could cross the map's
    // edge is not drawn.
    float r = 7.0f * size;
    if (!s_state.material || foot[0] - r < rect.x0 || foot[0] + r > rect.x1 || foot[1] - r < rect.y0 ||
        foot[1] + r > rect.y1)
        return;
    float dx = foot[0] - s_state.last[0], dy = foot[1] - s_state.last[1], dz = foot[2] - s_state.last[2];
    if (dx * dx + dy * dy + dz * dz < MIN_STEP_SQ) return;
    // Stored before the plane and surface tests, so a step that leaves no mark still counts for
    // the distance to the next one.
    for (int i = 0; i < 3; ++i) s_state.last[i] = foot[i];
    if (walker.plane != 0) return;
    uint32_t surface = MapGetSurfaceType(walker);
    if (!Leaves(surface)) return;
    SurfaceLook look = LookOf(surface, s_state.normalMapped);
    // Rounding down keeps the squares apart around 0: x = -10 belongs to cell -1, where a plain
    // cast would give 0.
    int32_t cx = (int32_t)std::floor(foot[0] / AV_FOOTPRINT_CELL), cy = (int32_t)std::floor(foot[1] / AV_FOOTPRINT_CELL);
    Cell* cell = FindCell(cx, cy);
    if (!cell) cell = CreateCell(cx, cy);
    float altitude;
    MathVec3 ground = {0, 0, -1};
    // If the ground cannot be queried, the footprint lies as on flat ground.
    if (!MapQueryAltitude(walker, 0.0f, &altitude, &ground)) ground = {0, 0, -1};
    const float normal[3] = {ground.x, ground.y, ground.z};
    float forward[3];
    GroundForward(heading, normal, forward);
    Scratch& scratch = GetScratch();
    // The scratch buffers are shared by all footprints, so the previous one's data must go before
    // Build fills them.
    scratch.vertices.SetCount(0);
    scratch.indices.SetCount(0);
    // The indices start at cell->vertexCount even when the cell is full; Overwrite then maps them
    // to ring slots.
    Frame frame = Build(foot, forward, normal, size, kind & 3, RandUnsigned() & 1, look.row, cell->vertexCount);
    const uint32_t n = scratch.vertices.Count();
    if (!n) return;
    // With 508 vertices in the cell, a footprint of 8 would make 516, so it overwrites instead of
    // appending.
    bool full = cell->vertexCount + n > AV_FOOTPRINT_CELL_VERTICES;
    // A footprint larger than what the cell can give up would need more slots than exist.
    if (full && n >= cell->vertexCount) {
        LogMsgA(LOG_ERROR, "Footprint of %u vertices does not fit a cell of %u; dropped", n, cell->vertexCount);
        return;
    }
    if (s_state.normalMapped) {
        // Scaling the tangent and binormal but not the normal sets the strength of the relief for
        // this surface.
        for (int i = 0; i < 3; ++i) {
            frame.tangent[i] *= look.factor;
            frame.binormal[i] *= look.factor;
        }
    }
    cell->lowZ = std::fmin(cell->lowZ, foot[2] - Z_MARGIN);
    cell->highZ = std::fmax(cell->highZ, foot[2] + Z_MARGIN);
    if (full) Overwrite(cell, normal, frame);
    else Append(cell, normal, frame);
    // Queued only after Overwrite has run, so that the new footprint cannot be among those it
    // drops.
    cell->queue.push_back({scratch.indices.Count(), n});
}

// Gathers the cell under the camera and its eight neighbours. Eye x = 3100 lies in column 1, so
// columns 0 to 2 are taken.
void AvFootprintCollect(Array<HGrModel>* models) {
    const float* eye = AvGetCameraEye();
    int32_t cx = (int32_t)std::floor(eye[0] / AV_FOOTPRINT_CELL), cy = (int32_t)std::floor(eye[1] / AV_FOOTPRINT_CELL);
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            Cell* cell = FindCell(cx + dx, cy + dy);
            if (!cell) continue;
            models->Add(cell->model);
            // Cells in view become the youngest, so CreateCell evicts those that have been out of
            // view longest.
            MakeYoungest(cell);
        }
    }
}

// --- What tests look at

uint32_t AvFootprintTestCellCount() { return (uint32_t)s_state.cells.size(); }

// Returns false and leaves out untouched when the cell does not exist. The handles still belong to
// the cell.
bool AvFootprintTestCell(int32_t x, int32_t y, AvFootprintCellInfo* out) {
    const Cell* cell = FindCell(x, y);
    if (!cell) return false;
    out->vertexCount = cell->vertexCount;
    out->indexCount = cell->indexCount;
    out->ring = cell->ring;
    out->freeSlots = cell->freeSlots;
    out->footprints = (uint32_t)cell->queue.size();
    out->geometry = cell->geometry;
    out->model = cell->model;
    out->lowZ = cell->lowZ;
    out->highZ = cell->highZ;
    return true;
}

bool AvFootprintTestNormalMapped() { return s_state.normalMapped; }

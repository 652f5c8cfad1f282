/*
 * Follows the camera with a window of terrain chunks, and turns window moves, data changes and
 * distance changes into queued tasks. TrnUpdateCamera maps the camera to half-chunk cells; a new
 * cell starts a generation, and a new chunk also moves the window, which unloads the chunks left
 * behind and queues those that came in. The queueing functions stamp tasks with the current
 * generation, so it must be raised before they run. Chunk flags record which tasks wait, and
 * unloading reads them to withdraw that work. Finished chunks collect in the install list until
 * TrnUpdateInstallAll makes their results the drawn ones.
 */
#include "Engine/Map/Terrain/TrnUpdate.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnChain.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// Chunk offsets around the chunk corner nearest the camera, by the camera's quadrant of its
// chunk (bit 0 east half, bit 1 south half).
const int32_t s_quadrantOffsets[4][4][2] = {
    {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}},
    {{0, -1}, {1, -1}, {0, 0}, {1, 0}},
    {{-1, 0}, {0, 0}, {-1, 1}, {0, 1}},
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
};

// Rounds towards minus infinity for positive b, where plain division would round towards zero: -1
// / 2 gives -((1 + 1) / 2) = -1, and -3 / 2 gives -2. Cells west or north of the map therefore
// keep their proper chunk.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined. It also leaves room for the additions and the negation done on cells later.
int32_t FloorCell(float offset, float size) {
    double v = std::floor((double)offset / (double)size);
    if (v < -1e9) v = -1e9;
    if (v > 1e9) v = 1e9;
    return (int32_t)v;
}

// Gives null for a cell with no chunk, so callers that walk a rectangle test the result.
TrnChunk* ChunkAt(TrnTerrain* terrain, uint32_t x, uint32_t y) {
    const uint32_t c[2] = {x, y};
    return TrnChunkMgrGet(&terrain->chunkMgr, c);
}

bool RectEmpty(const TrnChunkRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

// Sets the matching queued flag with each task. It does not look whether the flag is already up,
// so callers drop the types that already wait. The zero in the table belongs to decimation, which
// is queued through QueueDecimate and not per chunk.
void QueueChunkTasks(TrnTerrain* terrain, TrnChunk* chunk, uint32_t types) {
    static const uint32_t s_flag[TASKS] = {CHUNK_FLAG_QUEUED_BUILD, CHUNK_FLAG_QUEUED_PREDECIMATE, 0,
                                           CHUNK_FLAG_QUEUED_LIGHT, CHUNK_FLAG_QUEUED_TEXTURE};
    for (uint32_t type = 0; type < TASKS; ++type) {
        if (!((types >> type) & 1)) continue;
        chunk->flags |= s_flag[type];
        TrnTaskAdd(&terrain->tasks, type, terrain->update.generation, chunk->coord);
    }
}

// Decimation is left out because one task serves all chunks of a batch; callers add it once, after
// their loop.
constexpr uint32_t TYPES_BUILD = (1u << TASK_BUILD) | (1u << TASK_PREDECIMATE) | (1u << TASK_TEXTURE);

void QueueDecimate(TrnTerrain* terrain) { TrnTaskAddDecimate(&terrain->tasks, TASK_DECIMATE, terrain->update.generation); }

// Reworks chunks that are already built and leaves the others alone, as these get current data
// when their own build runs. Detailed chunks are rebuilt when geometry is asked for; otherwise a
// chunk gets at most a texture task, even with flags of 0.
void RefreshRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t flags) {
    bool decimate = false;
    for (uint32_t y = rect.y0; y < rect.y1; ++y)
        for (uint32_t x = rect.x0; x < rect.x1; ++x) {
            TrnChunk* chunk = ChunkAt(terrain, x, y);
            if (!chunk || !ChunkIsBuilt(chunk)) continue;
            // Added directly, without CHUNK_FLAG_QUEUED_LIGHT, which is why UnloadChunk removes
            // light tasks whatever the flag says.
            if (flags & TRN_REFRESH_LIGHT) TrnTaskAdd(&terrain->tasks, TASK_LIGHT, terrain->update.generation, chunk->coord);
            if (flags & TRN_REFRESH_GEOMETRY && chunk->FlagTest(CHUNK_FLAG_DETAILED) &&
                !chunk->FlagTest(CHUNK_FLAG_QUEUED_BUILD)) {
                uint32_t types = TYPES_BUILD;
                // Types that already wait are taken out, so that the chunk does not get a second
                // task of the same kind.
                if (chunk->FlagTest(CHUNK_FLAG_QUEUED_PREDECIMATE)) types &= ~(1u << TASK_PREDECIMATE);
                if (chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE)) types &= ~(1u << TASK_TEXTURE);
                QueueChunkTasks(terrain, chunk, types);
                decimate = true;
            } else if (!chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE)) {
                QueueChunkTasks(terrain, chunk, 1u << TASK_TEXTURE);
            }
        }
    if (decimate) QueueDecimate(terrain);
}

TrnChunkRect Clip(const TrnChunkRect& r, const TrnChunkRect& to) {
    TrnChunkRect c = {r.x0 > to.x0 ? r.x0 : to.x0, r.y0 > to.y0 ? r.y0 : to.y0, r.x1 < to.x1 ? r.x1 : to.x1,
                      r.y1 < to.y1 ? r.y1 : to.y1};
    // Rectangles that do not meet would come out inverted; they are reduced to zero size instead.
    // Columns 2 to 5 clipped to 7 to 9 give x0 = 7 and x1 = 5, and x1 is then raised to 7.
    if (c.x1 < c.x0) c.x1 = c.x0;
    if (c.y1 < c.y0) c.y1 = c.y0;
    return c;
}

// Withdraws whatever still refers to the chunk (tasks, install entry, neighbour links) before
// releasing it. The release has to come last, since the steps before it read the chunk's
// coordinates, flags and neighbours.
void UnloadChunk(TrnTerrain* terrain, TrnChunk* chunk) {
    CTrnUpdate& u = terrain->update;
    TrnTaskSet* tasks = &terrain->tasks;
    if (chunk->FlagTest(CHUNK_FLAG_AWAITING_UPLOAD)) {
        TrnTaskRemoveHead(tasks, TASK_BUILD);  // its build task is the active one, between its phases
    } else if (chunk->FlagTest(CHUNK_FLAG_TEXTURING)) {
        // A texture task past its first phase has already swapped its queued flag for
        // CHUNK_FLAG_TEXTURING, so the loop below would not find it. It is the head of its queue,
        // and the work under way is cancelled before the task goes.
        TrnTexCancelChunk(&terrain->tex);
        TrnTaskRemoveHead(tasks, TASK_TEXTURE);
    }
    static const uint32_t s_queued[][2] = {{CHUNK_FLAG_QUEUED_BUILD, TASK_BUILD},
                                           {CHUNK_FLAG_QUEUED_PREDECIMATE, TASK_PREDECIMATE},
                                           {CHUNK_FLAG_QUEUED_LIGHT, TASK_LIGHT},
                                           {CHUNK_FLAG_QUEUED_TEXTURE, TASK_TEXTURE}};
    for (const auto& q : s_queued)
        if (chunk->FlagTest(q[0])) TrnTaskRemoveChunk(tasks, q[1], chunk->coord);
    // A light task of a refresh leaves no flag behind.
    TrnTaskRemoveChunk(tasks, TASK_LIGHT, chunk->coord);
    chunk->flags &= ~(CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_PREDECIMATE | CHUNK_FLAG_QUEUED_LIGHT |
                      CHUNK_FLAG_QUEUED_TEXTURE);
    if (chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) {
        // The flag promises exactly one entry in the list. It must go, because TrnUpdateInstallAll
        // asserts that each listed chunk exists and is built.
        uint32_t i = 0;
        while (i < u.install.Count() && (u.install[i].x != chunk->coord[0] || u.install[i].y != chunk->coord[1])) ++i;
        ASSERT_TEXT(i < u.install.Count(), "ptr != term");
        u.install.RemoveSwap(i);
    }
    for (uint32_t d = 0; d < DIRECTIONS; ++d) {
        TrnChunk* n = chunk->neighbours[d];
        if (!n) continue;
        // The neighbour's pointer back would dangle after the release, and its split mark would
        // speak of a chunk that is gone.
        n->neighbours[TrnDirOpposite(d)] = nullptr;
        n->incomingSplits &= (uint8_t)~(1u << TrnDirOpposite(d));
    }
    TrnChunkRelease(&terrain->chunkMgr, chunk->coord);
}

bool InRect(const TrnChunkRect& r, int32_t x, int32_t y) {
    // Compared as signed numbers, so the -1 that marks an unset cell order fails the first test.
    return x >= (int32_t)r.x0 && y >= (int32_t)r.y0 && x < (int32_t)r.x1 && y < (int32_t)r.y1;
}

}  // namespace

// Starts with an empty window and with cells no camera can produce: FloorCell stays within a
// thousand million of zero, far from TRN_NO_CELL. The first camera step thus always sees a new
// cell and a new chunk, and places the window.
void TrnUpdateInit(CTrnUpdate* u) {
    u->lastGeneration = 0;
    u->window = {0, 0, 0, 0};
    u->generation = 0;
    u->boost = TRN_BOOST_NORMAL;
    u->budget = TRN_BOOST_NORMAL;
    // A first camera more than 1536 units from this point counts as a jump and gets the large
    // boost.
    u->camera = {-50000.0f, 50000.0f, 0.0f};
    u->target = {0.0f, 0.0f, 0.0f};
    u->cameraChunk[0] = u->cameraChunk[1] = u->cameraCell[0] = u->cameraCell[1] = TRN_NO_CELL;
    u->radius = 0;
    u->flags = 0;
    u->progress[0] = u->progress[1] = u->progress[2] = 0;
    TrnGeoInit(&u->geo);
    u->viewRadius = 8;
    u->tasksRun = 0;
}

void TrnUpdateFree(CTrnUpdate* u) {
    u->install.Free();
    u->pass.Free();
    u->splits.Free();
    u->triangulation.Free();
    TrnGeoFree(&u->geo);
}

void TrnSetViewDistance(CTrnUpdate* update, float distance) {
    int32_t chunks = MathRoundToInt(distance / TRN_CHUNK_WORLD);
    // Only the wish is stored here. The window takes the new radius when TrnUpdateMoveWindow next
    // runs, which also caps it at TRN_WINDOW_RADIUS_MAX.
    update->viewRadius = chunks > 3 ? (uint32_t)chunks : 3;
}

// Compares the new camera with the stored one, so the stored camera is replaced at the very end.
// No tasks run here; runTasks only tells whether the caller will run them in this frame.
void TrnUpdateCamera(TrnTerrain* terrain, const MathVec3& camera, const MathVec3& target, uint32_t runTasks) {
    CTrnUpdate& u = terrain->update;
    const float half = TRN_CHUNK_WORLD / 2;
    // Rows count southwards from the north edge, hence y1 minus the camera's y.
    const int32_t hx = FloorCell(camera.x - terrain->rect.x0, half), hy = FloorCell(terrain->rect.y1 - camera.y, half);
    const int32_t cx = FloorDiv(hx, 2), cy = FloorDiv(hy, 2);
    // Each remainder is 0 or 1 because FloorDiv rounds down. With hx = 5, cx is 2 and the east bit
    // is 1; with hx = -1, cx is -1 and the bit is again 1.
    const uint32_t q = (uint32_t)(hx - 2 * cx) + 2 * (uint32_t)(hy - 2 * cy);
    bool near = false;
    for (const auto& o : s_quadrantOffsets[q]) {
        const int32_t x = cx + o[0], y = cy + o[1];
        // Tested while still signed, before the casts: a camera at the map's edge has some of its
        // four chunks outside.
        if (x < 0 || y < 0 || x >= (int32_t)terrain->chunkDims[0] || y >= (int32_t)terrain->chunkDims[1]) continue;
        const TrnChunk* chunk = ChunkAt(terrain, (uint32_t)x, (uint32_t)y);
        near |= chunk && chunk->FlagTest(CHUNK_FLAG_DETAIL_PENDING);
    }
    if (near) u.flags |= TRN_UPDATE_NEAR_DETAIL;
    else u.flags &= ~TRN_UPDATE_NEAR_DETAIL;
    const float dx = camera.x - u.camera.x, dy = camera.y - u.camera.y;
    uint32_t boost = dx * dx + dy * dy > TRN_JUMP_DISTANCE_SQ ? TRN_BOOST_JUMP : near ? TRN_BOOST_NEAR : TRN_BOOST_NORMAL;
    // The last frame's boost was never spent, so the larger of the two is kept. A jump in an idle
    // frame still gives 5000 in the next frame, even if the camera then rests and would earn only
    // 3.
    if (u.flags & TRN_UPDATE_IDLE_FRAME) {
        if (u.boost > boost) boost = u.boost;
        u.flags &= ~TRN_UPDATE_IDLE_FRAME;
    }
    u.boost = boost;
    if (!runTasks) u.flags |= TRN_UPDATE_IDLE_FRAME;
    if (hx != u.cameraCell[0] || hy != u.cameraCell[1]) {
        // Raised before the window moves, so that the chunks queued by the move belong to the new
        // generation.
        ++u.generation;
        u.cameraCell[0] = hx;
        u.cameraCell[1] = hy;
        if (cx != u.cameraChunk[0] || cy != u.cameraChunk[1]) {
            u.cameraChunk[0] = cx;
            u.cameraChunk[1] = cy;
            TrnUpdateMoveWindow(terrain);
        }
        // Set for a move within the same chunk too, since distances change with each half-chunk
        // cell. TrnUpdateReevaluate does the work later, from the task loop.
        u.flags |= TRN_UPDATE_REEVALUATE;
    }
    u.camera = camera;
    u.target = target;
}

// Works out the new window from the camera's chunk and applies only the difference from the old
// one. The caller raises the generation.
void TrnUpdateMoveWindow(TrnTerrain* terrain) {
    CTrnUpdate& u = terrain->update;
    float scale = TrnGetWindowScale();
    if (scale == 0.0f) scale = 1.0f;
    const float wanted = (float)u.viewRadius * scale;
    // Compared as floats first, so a very large wish is capped before it is converted to an
    // integer.
    const int32_t r = wanted < (float)TRN_WINDOW_RADIUS_MAX ? (int32_t)wanted : (int32_t)TRN_WINDOW_RADIUS_MAX;
    auto clamp = [](int64_t v, uint32_t dim) { return (uint32_t)(v < 0 ? 0 : v > (int64_t)dim ? (int64_t)dim : v); };
    // Camera chunk 5 with radius 8 gives columns -3 to 14, clamped to 0 to 14 on a wide enough
    // map. The 1 is added because the end is exclusive, and 64 bits let the lower bound go below
    // zero.
    TrnChunkRect n = {clamp((int64_t)u.cameraChunk[0] - r, terrain->chunkDims[0]),
                      clamp((int64_t)u.cameraChunk[1] - r, terrain->chunkDims[1]),
                      clamp((int64_t)u.cameraChunk[0] + r + 1, terrain->chunkDims[0]),
                      clamp((int64_t)u.cameraChunk[1] + r + 1, terrain->chunkDims[1])};
    // A camera far off the map clamps both ends to the same edge. Giving all empty windows one
    // form lets the comparison below see that nothing changed.
    if (RectEmpty(n)) n = {0, 0, 0, 0};
    u.radius = (uint32_t)r;
    const TrnChunkRect w = u.window;
    if (n.x0 == w.x0 && n.y0 == w.y0 && n.x1 == w.x1 && n.y1 == w.y1) return;
    const TrnChunkRect i = Clip(w, n);
    // Without an overlap there is nothing to keep: the whole old window goes and the whole new one
    // is queued.
    if (RectEmpty(w) || RectEmpty(i)) {
        if (!RectEmpty(w)) TrnUpdateUnloadRect(terrain, w);
        if (!RectEmpty(n)) TrnUpdateQueueRect(terrain, n, 0);
    } else {
        // What lies outside the overlap on each side: a window that changed size leaves
        // cells on both sides of an axis.
        const TrnChunkRect gone[4] = {{w.x0, w.y0, i.x0, w.y1}, {i.x1, w.y0, w.x1, w.y1},
                                      {i.x0, w.y0, i.x1, i.y0}, {i.x0, i.y1, i.x1, w.y1}};
        // The west and east strips take the full height, the north and south ones only the
        // overlap's columns, so no corner is handled twice. Moving from columns 0 to 10 to columns
        // 1 to 11 unloads column 0 and queues column 10; the other strips are empty.
        for (const TrnChunkRect& g : gone)
            if (!RectEmpty(g)) TrnUpdateUnloadRect(terrain, g);
        const TrnChunkRect fresh[4] = {{n.x0, n.y0, i.x0, n.y1}, {i.x1, n.y0, n.x1, n.y1},
                                       {i.x0, n.y0, i.x1, i.y0}, {i.x0, i.y1, i.x1, n.y1}};
        for (const TrnChunkRect& f : fresh)
            if (!RectEmpty(f)) TrnUpdateQueueRect(terrain, f, 0);
    }
    u.window = n;
}

// Creates missing chunks and queues the full set of build tasks for them. It also serves chunks
// that exist already, when their data changed.
void TrnUpdateQueueRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t flags) {
    bool queued = false;
    for (uint32_t y = rect.y0; y < rect.y1; ++y)
        for (uint32_t x = rect.x0; x < rect.x1; ++x) {
            const uint32_t c[2] = {x, y};
            TrnChunk* chunk = TrnChunkGetOrCreate(&terrain->chunkMgr, c);
            // The build that waits will do for this chunk; queueing again would give it two.
            if (chunk->FlagTest(CHUNK_FLAG_QUEUED_BUILD)) continue;
            // Written before the tasks are queued, as QueueChunkTasks passes the chunk's own
            // coordinates on.
            chunk->coord[0] = x;
            chunk->coord[1] = y;
            // Makes the second build phase compute the errors and peaks again, which it otherwise
            // skips.
            if (flags & TRN_REFRESH_GEOMETRY) chunk->flags |= CHUNK_FLAG_BOXES_DIRTY;
            uint32_t types = TYPES_BUILD;
            if (flags & TRN_REFRESH_LIGHT) types |= 1u << TASK_LIGHT;
            QueueChunkTasks(terrain, chunk, types);
            queued = true;
        }
    if (queued) QueueDecimate(terrain);
}

// Settles state shared between chunks first, then unloads them one by one. Cells without a chunk
// are passed over.
void TrnUpdateUnloadRect(TrnTerrain* terrain, const TrnChunkRect& rect) {
    CTrnUpdate& u = terrain->update;
    // Called for its effect on m_activeTask, which is read next; the returned priority is not
    // needed.
    TrnTaskGetBestPriority(&terrain->tasks);
    // A decimate task may have stopped halfway, with lists that name chunks about to go. Running
    // it to its end empties those lists.
    if (terrain->tasks.total && terrain->tasks.m_activeTask == TASK_DECIMATE) TrnDecimateFinish(terrain);
    // The geometry focus and the cell order each remember a chunk. They are reset so that a chunk
    // later made in the same cell is not taken for the one remembered.
    if (u.geo.focusValid && InRect(rect, (int32_t)u.geo.focusCoord[0], (int32_t)u.geo.focusCoord[1]))
        u.geo.focusValid = false;
    if (InRect(rect, terrain->tex.cellOrderChunk[0], terrain->tex.cellOrderChunk[1]))
        terrain->tex.cellOrderChunk[0] = terrain->tex.cellOrderChunk[1] = -1;
    for (uint32_t y = rect.y0; y < rect.y1; ++y)
        for (uint32_t x = rect.x0; x < rect.x1; ++x)
            if (TrnChunk* chunk = ChunkAt(terrain, x, y)) UnloadChunk(terrain, chunk);
}

void TrnUpdateRebuildRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t flags) {
    CTrnUpdate& u = terrain->update;
    ++u.generation;
    TrnUpdateQueueRect(terrain, rect, flags);
    if (rect.x1 < u.window.x1) {
        // The chunks just east of the rectangle blend across its edge.
        const TrnChunkRect east = Clip({rect.x1, rect.y0, rect.x1 + 2, rect.y1}, u.window);
        RefreshRect(terrain, east, TRN_REFRESH_GEOMETRY);
    }
}

void TrnUpdateInvalidateRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t flags) {
    // A generation of its own keeps the refreshed chunks together, so their results are installed
    // at the same time.
    ++terrain->update.generation;
    RefreshRect(terrain, rect, flags);
}

void TrnUpdateInvalidateWindow(TrnTerrain* terrain, uint32_t flags) {
    TrnUpdateInvalidateRect(terrain, terrain->update.window, flags);
}

// Looks at the built chunks again for the current camera. RunWork calls it between generations and
// TrnUpdateRunTasks when no task waits, so it does not add to a generation half done.
void TrnUpdateReevaluate(TrnTerrain* terrain) {
    CTrnUpdate& u = terrain->update;
    u.flags &= ~TRN_UPDATE_REEVALUATE;
    bool visited = false;
    for (uint32_t y = u.window.y0; y < u.window.y1; ++y)
        for (uint32_t x = u.window.x0; x < u.window.x1; ++x) {
            TrnChunk* chunk = ChunkAt(terrain, x, y);
            if (!chunk || !ChunkIsBuilt(chunk)) continue;
            visited = true;
            const uint32_t answer = TrnChunkDistanceClass(chunk, terrain, u.camera);
            uint32_t types = 0;
            if (answer == TRN_LOD_REBUILD && !chunk->FlagTest(CHUNK_FLAG_QUEUED_BUILD)) {
                types = 1u << TASK_BUILD;
                // A rebuilt chunk needs a matching texture as well: TrnChunkInstall switches
                // between simple and detailed only when both are of the same kind.
                if (!chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE)) types |= 1u << TASK_TEXTURE;
            } else if (answer == TRN_LOD_RETEXTURE && !chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE)) {
                types = 1u << TASK_TEXTURE;
            }
            // Queued even when the class stays the same, because the level of detail inside a
            // chunk depends on the camera too.
            if (!chunk->FlagTest(CHUNK_FLAG_QUEUED_PREDECIMATE)) types |= 1u << TASK_PREDECIMATE;
            QueueChunkTasks(terrain, chunk, types);
        }
    if (visited) QueueDecimate(terrain);
}

// Called before the chunk itself is marked as built. A neighbour not built yet gets no link here;
// the pair is joined when that neighbour is built and runs this in turn.
void TrnChunkLinkNeighbours(TrnTerrain* terrain, TrnChunk* chunk) {
    static const int32_t s_step[DIRECTIONS][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (uint32_t d = 0; d < DIRECTIONS; ++d) {
        // Taken in 64 bits so that the step west from column 0 gives -1, which the range test
        // rejects, instead of wrapping round.
        const int64_t x = (int64_t)chunk->coord[0] + s_step[d][0], y = (int64_t)chunk->coord[1] + s_step[d][1];
        TrnChunk* n = nullptr;
        if (x >= 0 && y >= 0 && x < terrain->chunkDims[0] && y < terrain->chunkDims[1])
            n = ChunkAt(terrain, (uint32_t)x, (uint32_t)y);
        if (!n || !ChunkIsBuilt(n)) {
            chunk->neighbours[d] = nullptr;
            continue;
        }
        const uint32_t o = TrnDirOpposite(d);
        chunk->neighbours[d] = n;
        n->neighbours[o] = chunk;
        // Bit d of incomingSplits means that the neighbour in direction d holds splits for this
        // chunk. The neighbour files them under the opposite direction, so its chain o faces chain
        // d here.
        if (n->chains[o].m_count) chunk->incomingSplits |= (uint8_t)(1u << d);
        if (chunk->chains[d].m_count) n->incomingSplits |= (uint8_t)(1u << o);
    }
}

void TrnUpdateInstallAll(TrnTerrain* terrain) {
    CTrnUpdate& u = terrain->update;
    for (uint32_t i = 0; i < u.install.Count(); ++i) {
        TrnChunk* chunk = ChunkAt(terrain, u.install[i].x, u.install[i].y);
        ASSERT_TEXT(chunk && ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL),
                    "ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)");
        TrnChunkInstall(terrain, chunk);
    }
    // The flags were cleared by the installs, so the chunks can be listed again from now on.
    u.install.SetCount(0);
}

// Replaces one part of the model when its kind, simple or detailed, matches what is drawn, and
// otherwise waits for both parts. A simple model whose detailed geometry arrives first stays in
// use with pendingGeoset at 1; once the detailed material is there as well, both are switched
// together.
void TrnChunkInstall(TrnTerrain*, TrnChunk* chunk) {
    const bool geosetDetailed = chunk->FlagTest(CHUNK_FLAG_GEOSET_DETAILED);
    const bool materialDetailed = chunk->FlagTest(CHUNK_FLAG_MATERIAL_DETAILED);
    const bool modelDetailed = chunk->FlagTest(CHUNK_FLAG_MODEL_DETAILED);
    const bool model = chunk->installedGeoset && chunk->installedMaterial;
    if (chunk->pendingGeoset) {
        // New ground: the fins are made again over it when next drawn.
        HandleRelease(chunk->debugModel);
        chunk->debugModel = nullptr;
    }
    if (chunk->pendingGeoset && model && geosetDetailed == modelDetailed) {
        chunk->pendingGeoset = 0;
    }
    if (chunk->pendingMaterial && model && materialDetailed == modelDetailed) {
        chunk->pendingMaterial = 0;
        TrnTexInstallChunk(chunk);
    }
    // Reached with both still pending for a first model or a change of kind, since the two cases
    // above clear what they can use.
    if (chunk->pendingGeoset && chunk->pendingMaterial && geosetDetailed == materialDetailed) {
        // A model of the other kind: rebuilt from both once both exist.
        TrnTexInstallChunk(chunk);
        chunk->pendingGeoset = chunk->pendingMaterial = 0;
        chunk->installedGeoset = chunk->installedMaterial = 1;
        if (geosetDetailed) chunk->flags |= CHUNK_FLAG_MODEL_DETAILED;
        else chunk->flags &= ~CHUNK_FLAG_MODEL_DETAILED;
    }
    if (chunk->indices) {
        // Kept even under a detailed model, which draws its own cells: a model that turns
        // simple again takes the latest triangles, those that carry its neighbours' splits.
        MemFree(chunk->drawnIndices);
        // Ownership moves to the drawn pointer. The source is set to null so that the next install
        // does not free and take the same buffer.
        chunk->drawnIndices = chunk->indices;
        chunk->drawnIndexCount = chunk->indexCount;
        chunk->drawnUsedVertices = chunk->usedVertices;
        chunk->indices = nullptr;
        chunk->indexCount = 0;
    }
    chunk->modelStale = 1;
    // A detailed chunk counts two triangles for each of its quads; a simple one counts its
    // indices, so 384 indices make 128 triangles.
    chunk->triangleCount = chunk->FlagTest(CHUNK_FLAG_MODEL_DETAILED) ? TRN_CHUNK_QUADS * 2 : chunk->drawnIndexCount / 3;
    chunk->flags &= ~(CHUNK_FLAG_AWAITING_INSTALL | CHUNK_FLAG_DETAIL_PENDING);
}

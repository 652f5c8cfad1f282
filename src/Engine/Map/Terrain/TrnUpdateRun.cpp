/*
 * Spends a work allowance on the queued terrain tasks, one small step at a time. TrnUpdateRunTasks
 * sets the allowance and RunWork picks the active task and calls its step function, which pays for
 * each piece of work before doing it. A step that cannot pay returns false and keeps its place in
 * the task or in the shared progress counters, so the next run goes on from there. Builds and
 * predecimation come before decimation, which uses the lists they fill. When the generation
 * changes or the queues are empty, the finished chunks are installed together.
 */
#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

using namespace ITerrain;

namespace {

constexpr int64_t TRN_WORK_UNIT = 1000;
constexpr uint32_t TRN_FLUSH_ALLOWANCE = 5000;
// Five thousand million units, more than 32 bits hold; hence the 64-bit type for work.
constexpr int64_t TRN_FINISH_WORK = 5000000 * TRN_WORK_UNIT;
const uint32_t s_budgets[MAP_TERRAIN_BUDGETS] = {3000, 5000, 5000000};
// Indexed by the texture level, with levels above 3 using the last entry.
const int64_t s_simpleComposeCost[4] = {1300, 900, 90, 50};

TrnChunk* ChunkAt(TrnTerrain* terrain, uint32_t x, uint32_t y) {
    const uint32_t c[2] = {x, y};
    return TrnChunkMgrGet(&terrain->chunkMgr, c);
}
TrnChunk* ChunkAt(TrnTerrain* terrain, const uint32_t c[2]) { return TrnChunkMgrGet(&terrain->chunkMgr, c); }

// Takes the cost in full or nothing at all, so a step that is refused can be tried again later
// without having been charged.
bool Afford(int64_t* work, int64_t cost) {
    if (*work < cost) return false;
    *work -= cost;
    return true;
}

// The flag keeps a chunk to one entry in the list, however many of its tasks finish in a
// generation. UnloadChunk relies on this when it removes a single entry.
void AddInstall(CTrnUpdate& u, TrnChunk* chunk) {
    if (chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) return;
    chunk->flags |= CHUNK_FLAG_AWAITING_INSTALL;
    u.install.Add({chunk->coord[0], chunk->coord[1]});
}

// A chunk may be triangulated and then receive splits from several sides; the flag lets its index
// buffer be built once for all of them.
void AddPass(CTrnUpdate& u, TrnChunk* chunk) {
    if (chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING)) return;
    chunk->flags |= CHUNK_FLAG_AWAITING_MODELING;
    u.pass.Add({chunk->coord[0], chunk->coord[1]});
}

// Removes the task at the head, so a step reads nothing from its task after this call.
void TaskDone(TrnTerrain* terrain, uint32_t type) {
    TrnTaskRemoveHead(&terrain->tasks, type);
    ++terrain->update.tasksRun;
}

// Builds in two phases that may fall in different frames: first the vertices in the shared scratch
// state, then the errors and the handover to the install list. The chunk must exist, as unloading
// a chunk also withdraws its build task.
bool BuildStep(TrnTerrain* terrain, int64_t* work) {
    CTrnUpdate& u = terrain->update;
    BuildTask* task = static_cast<BuildTask*>(TrnTaskHead(&terrain->tasks, TASK_BUILD));
    ASSERT(task);
    TrnChunk* chunk = ChunkAt(terrain, task->coord);
    ASSERT(chunk);
    const bool detailed = chunk->FlagTest(CHUNK_FLAG_DETAILED);
    switch (task->phase) {
        case 0: {
            if (!Afford(work, detailed ? 1000 : 120)) return false;
            // Done on the first build only; a rebuild keeps its coordinates, links and bounds. The
            // built flag is set last, when other steps may rely on all of these.
            if (!ChunkIsBuilt(chunk)) {
                TrnChunkSetCoord(chunk, task->coord, &terrain->rect);
                TrnChunkLinkNeighbours(terrain, chunk);
                const uint32_t x = TRN_CHUNK_CELLS * task->coord[0], y = TRN_CHUNK_CELLS * task->coord[1];
                TrnSampleMap<float>& h = terrain->mapMgr.heights;
                const float corners[4] = {h.At(x, y), h.At(x + TRN_CHUNK_CELLS, y), h.At(x, y + TRN_CHUNK_CELLS),
                                          h.At(x + TRN_CHUNK_CELLS, y + TRN_CHUNK_CELLS)};
                TrnChunkSetBounds(chunk, corners);
                // The answer is not needed, because the chunk is being built anyway.
                TrnChunkDistanceClass(chunk, terrain, u.camera);
                chunk->flags |= CHUNK_FLAG_BUILT;
            }
            // The flag is tested afresh, since the value read at the top dates from before the
            // distance class was worked out.
            if (chunk->FlagTest(CHUNK_FLAG_DETAILED)) TrnGeoBuildQuads(&u.geo, terrain, task->coord, nullptr);
            else TrnGeoUpdateGrid(&u.geo, terrain, task->coord);
            // From here until phase 1 ends, this flag tells UnloadChunk that the head of the build
            // queue belongs to this chunk.
            chunk->flags = (chunk->flags & ~CHUNK_FLAG_QUEUED_BUILD) | CHUNK_FLAG_AWAITING_UPLOAD;
            task->phase = 1;
            return true;
        }
        case 1: {
            ASSERT_TEXT(ChunkIsBuilt(chunk), "ChunkIsBuilt(chunk)");
            const bool dirty = chunk->FlagTest(CHUNK_FLAG_BOXES_DIRTY);
            // The errors and peaks make up most of the cost: a simple chunk pays 970 with them and
            // 100 without.
            if (!Afford(work, dirty ? (detailed ? 1000 : 970) : (detailed ? 130 : 100))) return false;
            if (dirty) {
                TrnChunkComputeErrors(terrain, task->coord);
                TrnGeoBuildPeaks(&u.geo, terrain, task->coord);
                chunk->flags &= ~CHUNK_FLAG_BOXES_DIRTY;
            }
            chunk->pendingGeoset = 1;
            if (detailed) chunk->flags |= CHUNK_FLAG_GEOSET_DETAILED;
            else chunk->flags &= ~CHUNK_FLAG_GEOSET_DETAILED;
            chunk->flags = (chunk->flags & ~CHUNK_FLAG_AWAITING_UPLOAD) | CHUNK_FLAG_GEOMETRY_CHANGED;
            AddInstall(u, chunk);
            TaskDone(terrain, TASK_BUILD);
            return true;
        }
        default: FATAL_SWITCH(phase);
    }
    return false;
}

// Passes the update's triangulation list to the evaluation, and DecimateStep later walks that
// list. A chunk that is not there or not built is skipped, but its task is still paid for and
// removed.
bool PredecimateStep(TrnTerrain* terrain, int64_t* work) {
    PredecimateTask* task = static_cast<PredecimateTask*>(TrnTaskHead(&terrain->tasks, TASK_PREDECIMATE));
    ASSERT(task);
    if (!Afford(work, 45)) return false;
    TrnChunk* chunk = ChunkAt(terrain, task->coord);
    if (chunk && ChunkIsBuilt(chunk)) {
        chunk->flags &= ~CHUNK_FLAG_QUEUED_PREDECIMATE;
        TrnChunkEvaluateLod(chunk, terrain->update.camera, &terrain->update.triangulation);
    }
    TaskDone(terrain, TASK_PREDECIMATE);
    return true;
}

// A listed chunk that is still the one listed: it may have been unloaded and its cell
// filled again since.
TrnChunk* Listed(TrnTerrain* terrain, const TrnChunkCoord& c, uint32_t flag) {
    // The flag tells a chunk that was really listed from a new one in the same cell, which has not
    // been marked.
    TrnChunk* chunk = ChunkAt(terrain, c.x, c.y);
    return chunk && ChunkIsBuilt(chunk) && chunk->FlagTest(flag) ? chunk : nullptr;
}

// Runs three passes over all listed chunks: triangulate, hand splits to neighbours, build index
// buffers. The order matters, as the indices must contain the splits. task->word holds the pass
// and u.progress the place in each list, so a refused step resumes at the same entry.
bool DecimateStep(TrnTerrain* terrain, int64_t* work) {
    CTrnUpdate& u = terrain->update;
    DecimateTask* task = static_cast<DecimateTask*>(TrnTaskHead(&terrain->tasks, TASK_DECIMATE));
    ASSERT(task);
    const uint32_t* grid = terrain->chunkDims;
    if (task->word == 0) {
        // The count is read again on each turn, because TrnChunkTriangulate is given the very list
        // being walked.
        for (; u.progress[0] < u.triangulation.Count(); ++u.progress[0]) {
            TrnChunk* chunk = Listed(terrain, u.triangulation[u.progress[0]], CHUNK_FLAG_AWAITING_TRIANGULATION);
            if (!chunk) continue;
            // About 1.4 units per leaf plus 200: 256 leaves cost (366848 + 204800) / 1024 = 558.
            // The charge stops at 1000, so that one unit of allowance is enough for any chunk.
            int64_t cost = (1433 * (int64_t)chunk->boxSets[0].leafCount + 204800) / 1024;
            if (!Afford(work, cost < 1000 ? cost : 1000)) return false;
            TrnChunkTriangulate(chunk, grid, &u.triangulation, &u.splits);
            // The neighbours' splits for it are applied again to the fresh triangles.
            for (uint32_t d = 0; d < DIRECTIONS; ++d) {
                TrnChunk* n = chunk->neighbours[d];
                const uint32_t o = TrnDirOpposite(d);
                // Asks only built neighbours that hold splits for this chunk. The bit in
                // m_splitsToBeSent shows that a request is already in the list, so it is not added
                // twice.
                if (!((chunk->incomingSplits >> d) & 1) || !n || !ChunkIsBuilt(n) || (n->m_splitsToBeSent >> o) & 1)
                    continue;
                n->m_splitsToBeSent |= (uint8_t)(1u << o);
                u.splits.Add({n->coord[0], n->coord[1], o});
            }
            AddPass(u, chunk);
            AddInstall(u, chunk);
        }
        task->word = u.splits.Count() ? 1 : 2;
    }
    if (task->word == 1) {
        static const int32_t s_step[DIRECTIONS][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (; u.progress[1] < u.splits.Count(); ++u.progress[1]) {
            // Copied instead of referenced, because the list itself is passed to
            // TrnApplySplitChain below and could move if it grew.
            const TrnSplitRecord r = u.splits[u.progress[1]];
            TrnChunk* chunk = ChunkAt(terrain, r.x, r.y);
            if (!chunk) continue;
            const int64_t nx = (int64_t)r.x + s_step[r.direction][0], ny = (int64_t)r.y + s_step[r.direction][1];
            TrnChunk* n = nx >= 0 && ny >= 0 && nx < grid[0] && ny < grid[1] ? ChunkAt(terrain, (uint32_t)nx, (uint32_t)ny)
                                                                            : nullptr;
            if (!ChunkIsBuilt(chunk) || !n || !ChunkIsBuilt(n)) {
                // Nobody to receive them now: the neighbour asks again when it is triangulated.
                chunk->m_splitsToBeSent &= (uint8_t)~(1u << r.direction);
                continue;
            }
            if (!Afford(work, 5)) return false;
            TrnApplySplitChain(chunk, grid, n, r.direction, &u.splits);
            // The neighbour's triangles have changed, so it needs a new index buffer and an
            // install even if it was not triangulated itself.
            AddPass(u, n);
            AddInstall(u, n);
        }
        task->word = 2;
    }
    for (; u.progress[2] < u.pass.Count(); ++u.progress[2]) {
        TrnChunk* chunk = Listed(terrain, u.pass[u.progress[2]], CHUNK_FLAG_AWAITING_MODELING);
        if (!chunk) continue;
        const int64_t cost = (int64_t)chunk->boxSets[0].leafCount + 100;
        if (!Afford(work, cost < 1000 ? cost : 1000)) return false;
        TrnChunkBuildIndexBuffer(chunk);
    }
    // Emptied only when all three passes are done. Until then the lists and counters are the
    // task's memory between frames.
    u.splits.SetCount(0);
    u.triangulation.SetCount(0);
    u.pass.SetCount(0);
    u.progress[0] = u.progress[1] = u.progress[2] = 0;
    TaskDone(terrain, TASK_DECIMATE);
    return true;
}

// Costs a full 1000 units, so even an allowance of 1 can pay for it. The lighting flag is up only
// while the rectangle is computed.
bool LightStep(TrnTerrain* terrain, int64_t* work) {
    LightTask* task = static_cast<LightTask*>(TrnTaskHead(&terrain->tasks, TASK_LIGHT));
    ASSERT(task);
    if (!Afford(work, 1000)) return false;
    TrnChunk* chunk = ChunkAt(terrain, task->coord);
    if (chunk && ChunkIsBuilt(chunk)) {
        chunk->flags = (chunk->flags & ~CHUNK_FLAG_QUEUED_LIGHT) | CHUNK_FLAG_LIGHTING;
        const uint32_t x = TRN_CHUNK_CELLS * task->coord[0], y = TRN_CHUNK_CELLS * task->coord[1];
        TrnIntensityUpdateRect(terrain, {x, y, x + TRN_GRID_SIDE, y + TRN_GRID_SIDE});
        chunk->flags &= ~CHUNK_FLAG_LIGHTING;
    }
    TaskDone(terrain, TASK_LIGHT);
    return true;
}

// Texture phases: 0 the tile types, 1 shadow, 2 light, 3 and 4 low-resolution blending, 5
// the texture and material.
bool TextureStep(TrnTerrain* terrain, int64_t* work) {
    // One call does at most one piece of a phase. The number of the phase is kept in the task, so
    // that texturing can stretch over many frames.
    CTrnUpdate& u = terrain->update;
    TextureTask* task = static_cast<TextureTask*>(TrnTaskHead(&terrain->tasks, TASK_TEXTURE));
    ASSERT(task);
    TrnChunk* chunk = ChunkAt(terrain, task->coord);
    // A reference into the task: the low-resolution helpers receive its address and move the phase
    // on themselves.
    uint32_t& phase = task->words[0];
    switch (phase) {
        case 0:
            // Checked here only. Once the texturing flag is set, unloading the chunk cancels the
            // task, so the later phases can assert that the chunk exists.
            if (!chunk || !ChunkIsBuilt(chunk)) {
                TaskDone(terrain, TASK_TEXTURE);
                return true;
            }
            // Fixed for the whole task, since the distance class may change while the texture is
            // being made.
            chunk->texLevel = chunk->distClass;
            // With the queued flag down, a change that comes during the work can queue another
            // texture task.
            chunk->flags = (chunk->flags & ~CHUNK_FLAG_QUEUED_TEXTURE) | CHUNK_FLAG_TEXTURING;
            TrnTexPrepareCellOrder(terrain, chunk);
            phase = 1;
            return true;
        case 1:
            ASSERT(chunk);
            if (!TrnTexShadowPhase(terrain, chunk, work)) return false;
            // The second word counts the steps inside a phase. The light phase has finished when
            // it is back at 0, and the blending then uses the same word.
            task->words[1] = 0;
            phase = 2;
            return true;
        case 2:
            ASSERT(chunk);
            if (!TrnLightMapPhase(terrain, chunk, &task->words[1], work)) return false;
            // A detailed chunk draws the atlas: no colour texture of its own.
            if (task->words[1] == 0) phase = chunk->FlagTest(CHUNK_FLAG_DETAILED) ? 5 : 3;
            return true;
        case 3:
            ASSERT(chunk);
            // Without a tile set (no device) nothing is drawn from the blend.
            if (!terrain->tex.byType.Count()) {
                phase = 5;
                return true;
            }
            return TrnTexLoResStep(terrain, chunk, &task->words[1], &phase, work);
        case 4:
            ASSERT(chunk);
            return TrnTexLoResMips(terrain, chunk, &phase, work);
        case 5: {
            ASSERT(chunk);
            const bool detailed = chunk->FlagTest(CHUNK_FLAG_DETAILED);
            if (detailed) {
                if (!Afford(work, 500)) return false;
            } else {
                const int64_t cost = s_simpleComposeCost[chunk->texLevel > 0 ? (chunk->texLevel < 3 ? chunk->texLevel : 3) : 0];
                // Starting needs at most 1000 units, but the full cost is taken. At level 0 a
                // balance of 1000 pays 1300 and drops to -300, which ends the loop in RunWork;
                // asking for 1300 up front would block an allowance of 1 forever.
                if (*work < (cost < 1000 ? cost : 1000)) return false;
                *work -= cost;
            }
            TrnTexCompose(terrain, chunk);
            AddInstall(u, chunk);
            chunk->flags &= ~CHUNK_FLAG_TEXTURING;
            TaskDone(terrain, TASK_TEXTURE);
            return true;
        }
        default: FATAL_SWITCH(task->phase);
    }
    return false;
}

// Works until the allowance is spent, a step cannot pay or nothing is left. What remains of the
// allowance is not carried over to the next run.
void RunWork(TrnTerrain* terrain, int64_t work) {
    CTrnUpdate& u = terrain->update;
    TrnTaskSet* tasks = &terrain->tasks;
    while (work > 0) {
        const uint32_t priority = TrnTaskGetBestPriority(tasks);
        // The best priority differs from the last one once a generation has no tasks left or
        // another takes precedence. That is the moment to install, and to queue work for the
        // camera's new position.
        if (!tasks->total || (int64_t)priority != u.lastGeneration) {
            TrnUpdateInstallAll(terrain);
            u.lastGeneration = priority;
            if (u.flags & TRN_UPDATE_REEVALUATE) TrnUpdateReevaluate(terrain);
        }
        // Asked again because the reevaluation may just have queued tasks.
        if (!tasks->total) {
            u.generation = 0;
            // No priority equals -1, as priorities are unsigned, so the next task to arrive counts
            // as the start of a new generation.
            u.lastGeneration = -1;
            return;
        }
        // Chosen anew, since the tasks may have changed since the first call.
        TrnTaskGetBestPriority(tasks);
        bool ran;
        switch (tasks->m_activeTask) {
            case TASK_BUILD: ran = BuildStep(terrain, &work); break;
            case TASK_PREDECIMATE: ran = PredecimateStep(terrain, &work); break;
            case TASK_DECIMATE: ran = DecimateStep(terrain, &work); break;
            case TASK_LIGHT: ran = LightStep(terrain, &work); break;
            case TASK_TEXTURE: ran = TextureStep(terrain, &work); break;
            case TASK_NONE: return;
            default: FATAL_SWITCH(taskType);
        }
        if (!ran) return;
    }
}

}  // namespace

void TrnUpdateRunTasks(TrnTerrain* terrain, uint32_t allowance) {
    CTrnUpdate& u = terrain->update;
    if (u.flags & TRN_UPDATE_SUSPENDED) return;
    // With tasks still queued this is left to RunWork, which does it when the generation changes.
    if (!terrain->tasks.total && (u.flags & TRN_UPDATE_REEVALUATE)) TrnUpdateReevaluate(terrain);
    // Finished chunks may still wait for their install after the last task has gone, so an empty
    // queue alone is no reason to leave.
    if (!terrain->tasks.total && !u.install.Count()) return;
    // A budget of 3000 outweighs the ordinary boosts of 3 and 10, but a jump raises the allowance
    // to 5000 for this run.
    if (!allowance) allowance = u.budget > u.boost ? u.budget : u.boost;
    // Counted in 64 bits: the largest budget is 5000000 x 1000 units.
    const int64_t work = (int64_t)allowance * TRN_WORK_UNIT;
    // Lowered after it was used: 10 becomes 9 and so on down to 3, while a jump falls from 5000 to
    // 3 at once.
    u.boost = u.boost == TRN_BOOST_JUMP ? TRN_BOOST_NORMAL : u.boost > TRN_BOOST_NORMAL + 1 ? u.boost - 1 : TRN_BOOST_NORMAL;
    if (work <= 0) return;
    RunWork(terrain, work);
}

// Makes a single run of 5000 x 1000 units; tasks beyond that stay queued.
void TrnUpdateFlush(TrnTerrain* terrain) {
    if (terrain->tasks.total) TrnUpdateRunTasks(terrain, TRN_FLUSH_ALLOWANCE);
}

void TrnUpdateWaitChunk(TrnTerrain* terrain, TrnChunk* chunk, uint32_t allowance) {
    CTrnUpdate& u = terrain->update;
    const uint32_t suspended = u.flags & TRN_UPDATE_SUSPENDED;
    // Lifted for the wait, because TrnUpdateRunTasks returns at once while suspended and the loop
    // below would never end. The old state is put back afterwards.
    u.flags &= ~TRN_UPDATE_SUSPENDED;
    if (u.boost == TRN_BOOST_JUMP) {
        TrnUpdateRunTasks(terrain, TRN_FLUSH_ALLOWANCE);
    } else {
        // Ends when the queues run dry as well: a chunk nobody works on would wait forever.
        while (chunk->FlagTest(CHUNK_FLAG_NEW) && terrain->tasks.total) TrnUpdateRunTasks(terrain, allowance);
    }
    u.flags |= suspended;
}

// Needs a decimate task at the head of its queue, which TrnUpdateUnloadRect checks first. No
// single entry costs more than 1000 units, so the allowance covers at least five million of them.
void TrnDecimateFinish(TrnTerrain* terrain) {
    int64_t work = TRN_FINISH_WORK;
    DecimateStep(terrain, &work);
}

// Keeps the index in front.budget and the matching amount in the update. The amount counts from
// the next run that is given an allowance of 0.
void TrnSetBudget(TrnTerrain* terrain, uint32_t index) {
    ASSERT_TEXT(index < MAP_TERRAIN_BUDGETS, "budget < MAP_TERRAIN_BUDGETS");
    terrain->front.budget = index;
    terrain->update.budget = s_budgets[index];
}

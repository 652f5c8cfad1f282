// The terrain's queued chunk work: one first-in first-out queue per task type, worked in
// passes of one priority value each (smaller runs sooner), the types of a pass in type
// order. The per-frame update reads the active type and its queue's head, works it and
// removes it. Owned by the terrain; game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"
#include "Base/Rtl/Pool.h"

enum TrnTaskType : uint32_t {
    TASK_BUILD = 0,
    TASK_PREDECIMATE = 1,
    TASK_DECIMATE = 2,
    TASK_LIGHT = 3,
    TASK_TEXTURE = 4,
    TASKS = 5,
    TASK_NONE = TASKS,
};

namespace ITerrain {

struct Task {
    uint32_t priority;
    CLink link;
};
struct BuildTask : Task {
    uint32_t coord[2];
    uint32_t phase;
};
struct PredecimateTask : Task {
    uint32_t coord[2];
};
struct DecimateTask : Task {
    uint32_t word;
};
struct LightTask : Task {
    uint32_t coord[2];
};
struct TextureTask : Task {
    uint32_t coord[2];
    uint32_t words[2];
};

}  // namespace ITerrain

struct TrnTaskQueue {
    List<ITerrain::Task> m_queue{LINK_OFFSET(ITerrain::Task, link)};
    uint32_t count;
    uint32_t headPriority;  // 0 when empty
};

struct TrnTaskSet {
    TrnTaskQueue queues[TASKS];
    Pool pools[TASKS];  // by type
    uint32_t bestPriority;
    uint32_t m_activeTask;
    uint32_t total;
};

void TrnTaskSetInit(TrnTaskSet* set);
// Frees every queued task and the pools.
void TrnTaskSetDestroy(TrnTaskSet* set);
// Types build, predecimate, light and texture; the extra words start at 0. Fatal for the
// decimate type ("No valid case for switch variable 'taskType'").
void TrnTaskAdd(TrnTaskSet* set, uint32_t type, uint32_t priority, const uint32_t coord[2]);
// Fatal for any type but decimate ("taskType == TASK_DECIMATE").
void TrnTaskAddDecimate(TrnTaskSet* set, uint32_t type, uint32_t priority);
// The priority being worked, choosing the next pass first when none is active; 0 when empty.
uint32_t TrnTaskGetBestPriority(TrnTaskSet* set);
// The head of the type's queue or null.
ITerrain::Task* TrnTaskHead(TrnTaskSet* set, uint32_t type);
// Removes the head of the (active) type's queue, moving on when that queue has no more
// work of the pass's priority.
void TrnTaskRemoveHead(TrnTaskSet* set, uint32_t type);
// Removes every task of the type's queue for the chunk (a chunk task's coordinate).
void TrnTaskRemoveChunk(TrnTaskSet* set, uint32_t type, const uint32_t coord[2]);

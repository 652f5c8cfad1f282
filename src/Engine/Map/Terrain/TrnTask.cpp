/*
 * Allocates tasks from a pool per type, appends them to that type's queue and frees them on
 * removal, keeping the counts and a cached head priority in step. A pass is the pair of active
 * type and best priority: TrnTaskGetBestPriority picks one when none is active, and removals move
 * it on through the later types, then to a new pass. Adding a task never changes the pass.
 * TrnTaskSetInit comes first, and TrnTaskGetBestPriority must run before the active type is read.
 */
#include "Engine/Map/Terrain/TrnTask.h"

#include <initializer_list>
#include <new>

#include "Base/Rtl/Err.h"

using namespace ITerrain;

namespace {

struct TaskTypeInfo {
    uint32_t bytes;
    const char* name;
};
// Indexed by task type, so the order must follow the enum; TaskFree hands these sizes back to the
// pool that TaskNew allocated from.
const TaskTypeInfo s_taskTypes[TASKS] = {
    {sizeof(BuildTask), "ITerrain::BuildTask"},       {sizeof(PredecimateTask), "ITerrain::PredecimateTask"},
    {sizeof(DecimateTask), "ITerrain::DecimateTask"}, {sizeof(LightTask), "ITerrain::LightTask"},
    {sizeof(TextureTask), "ITerrain::TextureTask"},
};

// The coordinate sits in the derived structs, so type must be the task's real type. Decimate tasks
// have none and give null.
uint32_t* TaskCoord(uint32_t type, Task* task) {
    switch (type) {
        case TASK_BUILD: return static_cast<BuildTask*>(task)->coord;
        case TASK_PREDECIMATE: return static_cast<PredecimateTask*>(task)->coord;
        case TASK_LIGHT: return static_cast<LightTask*>(task)->coord;
        case TASK_TEXTURE: return static_cast<TextureTask*>(task)->coord;
        default: return nullptr;
    }
}

void TaskEnqueue(TrnTaskSet* set, uint32_t type, Task* task) {
    TrnTaskQueue& q = set->queues[type];
    // Only a task entering an empty queue becomes its head. Queues are not sorted: a priority 2
    // added behind a 5 waits until the 5 is gone.
    if (!q.count) q.headPriority = task->priority;
    q.m_queue.Link(task, LIST_LINK_BEFORE, nullptr);
    ++q.count;
    ++set->total;
}

// Leaves the pass alone, so a caller that may have emptied the active queue of pass work must call
// TaskAdvance afterwards.
void TaskFree(TrnTaskSet* set, uint32_t type, Task* task) {
    TrnTaskQueue& q = set->queues[type];
    q.m_queue.Unlink(task);
    --q.count;
    --set->total;
    Task* head = q.m_queue.Head();
    q.headPriority = head ? head->priority : 0;
    // The pool takes back raw memory, so the link is destroyed by hand, after unlinking; the other
    // fields are plain integers.
    task->link.~CLink();
    PoolFree(&set->pools[type], task, s_taskTypes[type].bytes);
}

// True when the queue holds no work of the pass being worked.
bool QueueDoneForPass(const TrnTaskSet* set, uint32_t type) {
    const TrnTaskQueue& q = set->queues[type];
    // A head of smaller priority also counts as done here; it waits for the next pass.
    return !q.count || q.headPriority != set->bestPriority;
}

void TaskChooseBest(TrnTaskSet* set) {
    uint32_t best = 0xFFFFFFFF, bestTask = TASK_NONE;
    for (uint32_t type = 0; type < TASKS; ++type) {
        const TrnTaskQueue& q = set->queues[type];
        // Strictly less, so a tie goes to the lower type: heads of build 4, light 2 and texture 2
        // choose light. A priority of 0xFFFFFFFF can never win and would trip the assert below.
        if (q.count && q.headPriority < best) {
            best = q.headPriority;
            bestTask = type;
        }
    }
    if (set->total) {
        ASSERT_TEXT(bestTask != TASK_NONE, "bestTask != TASK_NONE");
        set->m_activeTask = bestTask;
        set->bestPriority = best;
    } else {
        set->bestPriority = 0;
    }
}

void TaskAdvance(TrnTaskSet* set) {
    ASSERT_TEXT(set->m_activeTask < TASKS, "m_activeTask < TASKS");
    // Only looks at later types, so work added to an earlier one waits for a new pass. With
    // decimate active in pass 2, no light tasks and a texture head of 2, texture becomes active.
    do ++set->m_activeTask;
    while (set->m_activeTask < TASK_NONE && QueueDoneForPass(set, set->m_activeTask));
    ASSERT_TEXT(set->m_activeTask <= TASK_NONE, "m_activeTask <= TASK_NONE");
    if (set->m_activeTask != TASK_NONE) return;
    if (!set->total)
        set->bestPriority = 0;
    else
        TaskChooseBest(set);
}

template <typename T>
T* TaskNew(TrnTaskSet* set, uint32_t type, uint32_t priority) {
    T* task = new (PoolAlloc(&set->pools[type], sizeof(T), s_taskTypes[type].name)) T{};
    // Set before TaskEnqueue, which copies it into headPriority when the queue is empty.
    task->priority = priority;
    return task;
}

}  // namespace

void TrnTaskSetInit(TrnTaskSet* set) {
    for (uint32_t type = 0; type < TASKS; ++type) {
        set->queues[type].count = 0;
        set->queues[type].headPriority = 0;
        PoolInit(&set->pools[type]);
    }
    set->bestPriority = 0;
    // Makes the first TrnTaskGetBestPriority with work queued choose a pass.
    set->m_activeTask = TASK_NONE;
    set->total = 0;
}

void TrnTaskSetDestroy(TrnTaskSet* set) {
    // Drained first, since TaskFree returns each task to its pool.
    for (uint32_t type = 0; type < TASKS; ++type)
        while (Task* task = set->queues[type].m_queue.Head()) TaskFree(set, type, task);
    // Destroyed in the reverse of the order the terrain's pools are listed in reports.
    for (uint32_t type : {TASK_TEXTURE, TASK_PREDECIMATE, TASK_LIGHT, TASK_DECIMATE, TASK_BUILD}) {
        ASSERT_TEXT(!set->queues[type].m_queue.Head(), "!m_queue.Head()");
        PoolDestroy(&set->pools[type], s_taskTypes[type].name);
    }
    set->total = 0;
}

void TrnTaskAdd(TrnTaskSet* set, uint32_t type, uint32_t priority, const uint32_t coord[2]) {
    Task* task = nullptr;
    switch (type) {
        case TASK_BUILD: task = TaskNew<BuildTask>(set, type, priority); break;
        case TASK_PREDECIMATE: task = TaskNew<PredecimateTask>(set, type, priority); break;
        case TASK_LIGHT: task = TaskNew<LightTask>(set, type, priority); break;
        case TASK_TEXTURE: task = TaskNew<TextureTask>(set, type, priority); break;
        default: FATAL_SWITCH(taskType);
    }
    uint32_t* c = TaskCoord(type, task);
    c[0] = coord[0];
    c[1] = coord[1];
    TaskEnqueue(set, type, task);
}

void TrnTaskAddDecimate(TrnTaskSet* set, uint32_t type, uint32_t priority) {
    ASSERT_TEXT(type == TASK_DECIMATE, "taskType == TASK_DECIMATE");
    TaskEnqueue(set, type, TaskNew<DecimateTask>(set, type, priority));
}

uint32_t TrnTaskGetBestPriority(TrnTaskSet* set) {
    // A running pass is kept even if more urgent work arrives: during pass 3 a new priority 1
    // still gives 3.
    if (set->total && set->m_activeTask == TASK_NONE) TaskChooseBest(set);
    return set->bestPriority;
}

Task* TrnTaskHead(TrnTaskSet* set, uint32_t type) {
    ASSERT(type < TASKS);
    return set->queues[type].m_queue.Head();
}

void TrnTaskRemoveHead(TrnTaskSet* set, uint32_t type) {
    ASSERT(type < TASKS);
    Task* head = set->queues[type].m_queue.Head();
    if (!head) return;
    TaskFree(set, type, head);
    // Checked after the free, which refreshed headPriority. TaskAdvance steps on from the active
    // type, hence type must be that one.
    if (QueueDoneForPass(set, type)) TaskAdvance(set);
}

void TrnTaskRemoveChunk(TrnTaskSet* set, uint32_t type, const uint32_t coord[2]) {
    ASSERT(type < TASKS && type != TASK_DECIMATE);
    List<Task>& queue = set->queues[type].m_queue;
    for (Task* task = queue.Head(); task;) {
        // Taken before the task may be freed.
        Task* next = queue.Next(task);
        const uint32_t* c = TaskCoord(type, task);
        if (c[0] == coord[0] && c[1] == coord[1]) {
            TaskFree(set, type, task);
            // Compared again after each removal, because advancing can pick this same type for a
            // new pass: with build tasks of priority 2 and 5 both for this chunk and nothing else
            // queued, the first removal starts pass 5 and the second ends it.
            if (type == set->m_activeTask && QueueDoneForPass(set, type)) TaskAdvance(set);
        }
        task = next;
    }
}

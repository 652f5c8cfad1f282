/*
 * Checks the order in which queued terrain tasks are worked, and how the set's totals and active
 * type follow removals. Tasks wait in one first-in, first-out queue per type, and only the heads
 * compete. The lowest priority number among the heads opens a pass, which works through the types
 * in ascending order until no head carries that number.
 */
#include "Engine/Map/Terrain/TrnTask.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using TaskRun = std::pair<uint32_t, uint32_t>;  // type, priority

struct Queued {
    uint32_t type, priority;
};

// Works the set the way the terrain update does: ask for the pass, work the active type's
// head, remove it.
std::vector<TaskRun> Drain(TrnTaskSet* set) {
    std::vector<TaskRun> runs;
    // The limit of 16 ends the loop if removals fail to lower the total. A run cut short here, or
    // by a missing head, then shows up as a wrong order in the caller.
    while (set->total && runs.size() < 16) {
        TrnTaskGetBestPriority(set);
        uint32_t type = set->m_activeTask;
        ITerrain::Task* head = TrnTaskHead(set, type);
        if (!head) break;
        runs.push_back({type, head->priority});
        TrnTaskRemoveHead(set, type);
    }
    return runs;
}

// Decimate tasks carry no chunk coordinate and go in through their own call, since the general one
// asserts on that type.
void Queue(TrnTaskSet* set, const Queued& q) {
    const uint32_t coord[2] = {0, 0};
    if (q.type == TASK_DECIMATE)
        TrnTaskAddDecimate(set, q.type, q.priority);
    else
        TrnTaskAdd(set, q.type, q.priority, coord);
}

TEST(TrnTask, PassesRunByPriorityThenType) {
    struct Case {
        const char* name;
        std::vector<Queued> queued;
        std::vector<TaskRun> order;
    };
    // In the last case both heads carry 1 and build is the lower type, so it goes first. That
    // uncovers build 0, yet the two texture tasks at 1 still run before it, because the pass at 1
    // is not over.
    const Case cases[] = {
        {"texture 3 before build 7", {{TASK_BUILD, 7}, {TASK_TEXTURE, 3}}, {{TASK_TEXTURE, 3}, {TASK_BUILD, 7}}},
        {"equal priority: lower type first",
         {{TASK_LIGHT, 5}, {TASK_PREDECIMATE, 5}},
         {{TASK_PREDECIMATE, 5}, {TASK_LIGHT, 5}}},
        // The build queue's head carries 9, so its 2 waits behind it.
        {"a later head holds back its queue",
         {{TASK_BUILD, 9}, {TASK_BUILD, 2}, {TASK_DECIMATE, 4}},
         {{TASK_DECIMATE, 4}, {TASK_BUILD, 9}, {TASK_BUILD, 2}}},
        {"a pass finishes before a smaller priority runs",
         {{TASK_TEXTURE, 1}, {TASK_BUILD, 1}, {TASK_TEXTURE, 1}, {TASK_BUILD, 0}},
         {{TASK_BUILD, 1}, {TASK_TEXTURE, 1}, {TASK_TEXTURE, 1}, {TASK_BUILD, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrnTaskSet set;
        TrnTaskSetInit(&set);
        for (const Queued& q : c.queued) Queue(&set, q);
        EXPECT_EQ(Drain(&set), c.order);
        // An empty set answers 0, which is also a valid priority; the active type is what tells
        // the two apart.
        EXPECT_EQ(TrnTaskGetBestPriority(&set), 0u);
        TrnTaskSetDestroy(&set);
    }
}

TEST(TrnTask, RemovingAChunkKeepsTheActiveTypeWhileItsPassHasWork) {
    TrnTaskSet set;
    TrnTaskSetInit(&set);
    const uint32_t a[2] = {0, 0}, b[2] = {1, 0};
    TrnTaskAdd(&set, TASK_BUILD, 1, a);
    TrnTaskAdd(&set, TASK_BUILD, 1, b);
    TrnTaskAdd(&set, TASK_BUILD, 1, a);
    TrnTaskAdd(&set, TASK_TEXTURE, 1, a);
    EXPECT_EQ(TrnTaskGetBestPriority(&set), 1u);
    EXPECT_EQ(set.m_activeTask, (uint32_t)TASK_BUILD);
    // Both tasks of chunk a leave the build queue in one call. Chunk b's task still has the pass
    // priority 1, so build stays active.
    TrnTaskRemoveChunk(&set, TASK_BUILD, a);
    EXPECT_EQ(set.m_activeTask, (uint32_t)TASK_BUILD);
    EXPECT_EQ(set.queues[TASK_BUILD].count, 1u);
    EXPECT_EQ(static_cast<ITerrain::BuildTask*>(TrnTaskHead(&set, TASK_BUILD))->coord[0], 1u);
    TrnTaskRemoveChunk(&set, TASK_BUILD, b);
    // The removal itself moves the active type on, with no new request for the best priority in
    // between.
    EXPECT_EQ(set.m_activeTask, (uint32_t)TASK_TEXTURE);
    TrnTaskRemoveChunk(&set, TASK_TEXTURE, a);
    EXPECT_EQ(set.total, 0u);
    EXPECT_EQ(set.bestPriority, 0u);
    EXPECT_EQ(set.m_activeTask, (uint32_t)TASK_NONE);
    TrnTaskSetDestroy(&set);
}

TEST(TrnTask, AnEmptySetHasNoPass) {
    TrnTaskSet set;
    TrnTaskSetInit(&set);
    EXPECT_EQ(TrnTaskGetBestPriority(&set), 0u);
    EXPECT_EQ(set.m_activeTask, (uint32_t)TASK_NONE);
    // Tasks still queued at destruction are freed with the set (checked by the leak check).
    const uint32_t c[2] = {3, 4};
    TrnTaskAdd(&set, TASK_LIGHT, 2, c);
    TrnTaskAddDecimate(&set, TASK_DECIMATE, 2);
    TrnTaskSetDestroy(&set);
}

TEST(TrnTaskDeathTest, DecimateTasksHaveTheirOwnAdd) {
    TrnTaskSet set;
    TrnTaskSetInit(&set);
    const uint32_t c[2] = {0, 0};
    // The dying call runs in a child process, so the set here stays empty and can be destroyed as
    // usual.
    EXPECT_DEATH(TrnTaskAdd(&set, TASK_DECIMATE, 1, c), "No valid case for switch variable 'taskType'");
    EXPECT_DEATH(TrnTaskAddDecimate(&set, TASK_BUILD, 1), "taskType == TASK_DECIMATE");
    TrnTaskSetDestroy(&set);
}

}  // namespace

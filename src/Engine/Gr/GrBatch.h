// Draw batches: how the device's model drawing turns a draw call's queued submodels, already
// in their 17 sort groups, into lit draw batches (command 21) in the frame queue. Each
// group is sorted by its ordering; the groups are then walked in ascending order and cut
// into batches wherever the lights of the next submodel no longer fit the batch's 32 light
// slots. Process-wide scratch arrays are reused every call. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrModel.h"

class GrDevice;

// Orderings of the sort groups.
enum : uint32_t {
    GR_BATCH_SORT_NONE = 0,       // group 0: must be empty when drawing
    GR_BATCH_SORT_BY_CLASS = 1,   // front to back by the nearest member of shader, then material
    GR_BATCH_SORT_BACK_TO_FRONT = 2,
    GR_BATCH_SORT_BY_STATE = 3,   // shader, material key, frustum
    GR_BATCH_SORT_TYPES
};
uint32_t GrBatchSortType(uint32_t group);  // fatal for a group of GR_SORTS or more

// Draw flags bit 0: keep the nearest distances of the previous call (a second pass over the
// same scene) instead of measuring them afresh.
constexpr uint32_t GR_DRAW_KEEP_DISTANCES = 0x1;

// Writes the batches of groups[0..GR_SORTS-1] (group 0 must be empty: fatal) into the
// device's frame queue, after the light records their lights need; sets each submodel's
// light mask. Sorts the groups in place. Nothing is written when all groups are empty.
void GrBatchWrite(GrDevice* device, Array<GrSubmodel*>* groups, uint32_t drawFlags);

// --- Sorting (also for the benchmark) -----------------------------------------------------

// A submodel's keys for its group's ordering, compared as (key[0], key[1], key[2]); index
// names the submodel. Built by GrBatchMakeItem from the nearest-distance tables.
struct GrBatchItem {
    uint64_t key[2];
    uint32_t key2;
    uint32_t index;
};
void GrBatchMakeItem(GrBatchItem* item, const GrSubmodel* submodel, uint32_t sortType, const float* shaderDistance,
                     const float* materialDistance);
// Quicksort in place: middle pivot, the larger part deferred on a stack of 32, ranges of
// under 16 items by insertion. Items equal in every key keep no defined order.
void GrBatchSortItems(GrBatchItem* items, uint32_t count);

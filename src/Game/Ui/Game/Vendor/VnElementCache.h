// The crafting element cache: for each of the 41 crafting elements, the player's material
// stacks of that element in ascending quantity and their total, so that the crafter page
// knows at once how much of an element the player carries and which stacks to hand over.
// One table per process. Every crafter page creates it when it opens and destroys it when it
// closes; the table is counted, so a second page open at the same time shares it and the
// last one to close frees it. Interactive thread only.
#pragma once

#include <cstdint>

constexpr uint32_t VN_ELEMENTS = 41;
constexpr uint32_t VN_ELEMENT_CARRIED_MAX = 89;  // carried items read at creation
constexpr uint32_t VN_ELEMENT_CURSOR_END = 0xFFFFFFFFu;

// The first create makes the table and adds every carried material; a later one counts.
void VnElementCacheCreate();
// Counts down; the last destroy frees the table. A no-op without a table.
void VnElementCacheDestroy();
bool VnElementCacheExists();

// Fatal without a table ("s_elementTable"). Each gives 0 for an item that is no material.
uint32_t VnElementCacheGetTotal(uint32_t element);  // 0 for an element past the table
uint32_t VnElementCacheAdd(uint32_t itemId);
// 1 when a stack whose quantity may change in place (flag 4) changed it and moved.
uint32_t VnElementCacheUpdate(uint32_t itemId);
uint32_t VnElementCacheRemove(uint32_t itemId);
// The stacks of an element in ascending quantity: cursor 0 starts, each call moves it on, and
// after the last stack it becomes VN_ELEMENT_CURSOR_END, for which 0 is returned.
uint32_t VnElementCacheNext(uint32_t element, uint32_t* cursor);

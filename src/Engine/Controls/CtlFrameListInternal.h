// Inside the frame list: its state and the sorting its files share.
#pragma once

#include <cstdint>

#include "Engine/Controls/CtlFrameList.h"

namespace ICtlFrameList {

struct CtlFrameListState {
    uint32_t frameId;
    CtlFrameListItemsProc placeProc = nullptr;
    CtlFrameListItemsProc measureProc = nullptr;
    CtlFrameListSortProc m_sortHandler = nullptr;
};

// The item with that code; fatal when there is none ("itemFrameId").
uint32_t CtlFrameListItem(uint32_t list, uint32_t itemCode);

// Sorting on the child list itself (CtlFrameListSort.cpp). Each invalidates the list's
// layout when it moved something.
void CtlFrameListSortAll(const CtlFrameListState* state);
// A new item, appended last by the frame system, to its sorted place.
void CtlFrameListSortNew(const CtlFrameListState* state, uint32_t item);
// One item whose sort key changed, to its sorted place.
void CtlFrameListSortOne(const CtlFrameListState* state, uint32_t item);

}  // namespace ICtlFrameList

// The multi-column list's senders: one FrameSendMsg each, with the record built here.

#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlSend.h"

namespace {

// Turns calls with plain arguments into messages to the list's frame. A single row number travels
// in the first message parameter itself, while larger arguments and answers use memory that the
// parameter points to. Answers are read as soon as the send returns, so the records can live on
// the stack. Results are preset to a null index or zero, which is what the caller gets if the
// message goes unanswered.
uint32_t CtlListReadWord(uint32_t frameId, uint32_t msgId) {
    uint32_t word = CTL_LIST_INDEX_NULL;
    FrameSendMsg(frameId, msgId, &word, nullptr);
    return word;
}

}  // namespace

// CList::Insert reads one record per column from items and writes the resulting index and column
// back, so the array must be writable and long enough.
void CtlListInsertRow(uint32_t frameId, CtlListItem* items) { FrameSendMsg(frameId, CTL_LIST_MSG_INSERT, items, nullptr); }
void CtlListClear(uint32_t frameId) { FrameSendMsg(frameId, CTL_LIST_MSG_CLEAR, nullptr, nullptr); }
void CtlListDeleteRow(uint32_t frameId, uint32_t row) {
    FrameSendMsg(frameId, CTL_LIST_MSG_DELETE, (void*)(uintptr_t)row, nullptr);
}
void CtlListInvalidateField(uint32_t frameId, uint32_t row, uint32_t column) {
    CtlMsgPair pair = {row, column};
    FrameSendMsg(frameId, CTL_LIST_MSG_INVALIDATE, &pair, nullptr);
}
uint32_t CtlListFindRow(uint32_t frameId, CtlListItem* pattern) {
    // The pattern's own index is overwritten and so is no search criterion; it carries the answer,
    // with null for no match.
    pattern->index = CTL_LIST_INDEX_NULL;
    FrameSendMsg(frameId, CTL_LIST_MSG_FIND, pattern, nullptr);
    return pattern->index;
}
void CtlListHitTest(uint32_t frameId, float x, float y, uint32_t* row, uint32_t* column) {
    CtlListHit hit = {x, y, CTL_LIST_INDEX_NULL, CTL_LIST_INDEX_NULL};
    FrameSendMsg(frameId, CTL_LIST_MSG_HIT_TEST, &hit, nullptr);
    // Either output pointer may be null when the caller wants only the other half.
    if (row) *row = hit.row;
    if (column) *column = hit.column;
}
void CtlListGetField(uint32_t frameId, CtlListItem* item) { FrameSendMsg(frameId, CTL_LIST_MSG_GET_FIELD, item, nullptr); }
void CtlListSetField(uint32_t frameId, const CtlListItem* item) {
    // The cast only fits the untyped parameter; CList::SetField takes the record as const.
    FrameSendMsg(frameId, CTL_LIST_MSG_SET_FIELD, (void*)item, nullptr);
}
uint32_t CtlListGetCount(uint32_t frameId) {
    uint32_t count = 0;
    FrameSendMsg(frameId, CTL_LIST_MSG_GET_COUNT, &count, nullptr);
    return count;
}
uint32_t CtlListGetTopRow(uint32_t frameId) {
    uint32_t top = 0;
    FrameSendMsg(frameId, CTL_LIST_MSG_GET_TOP, &top, nullptr);
    return top;
}
uint32_t CtlListGetSelection(uint32_t frameId) { return CtlListReadWord(frameId, CTL_LIST_MSG_GET_SELECTION); }
void CtlListSetSelection(uint32_t frameId, uint32_t row) {
    FrameSendMsg(frameId, CTL_LIST_MSG_SET_SELECTION, (void*)(uintptr_t)row, nullptr);
}
void CtlListSetTopRow(uint32_t frameId, uint32_t row) {
    FrameSendMsg(frameId, CTL_LIST_MSG_SET_TOP, (void*)(uintptr_t)row, nullptr);
}
void CtlListMoveRow(uint32_t frameId, uint32_t srcIndex, uint32_t dstIndex) {
    // dstIndex is where the row ends up after the others have closed the gap, as CList::Move
    // applies it.
    CtlListMove move = {srcIndex, dstIndex};
    FrameSendMsg(frameId, CTL_LIST_MSG_MOVE, &move, nullptr);
}
void CtlListSetImageList(uint32_t frameId, HFrameImageList list) {
    FrameSendMsg(frameId, CTL_LIST_MSG_SET_IMAGE_LIST, (void*)list, nullptr);
}
void CtlListSetScrollProc(uint32_t frameId, FrameProc proc) {
    FrameSendMsg(frameId, CTL_LIST_MSG_SET_SCROLL_PROC, (void*)proc, nullptr);
}
void CtlListClick(uint32_t frameId, uint32_t row, float x, float y) {
    CtlListPointMsg msg = {row, 0, x, y};
    FrameSendMsg(frameId, CTL_LIST_MSG_CLICK, &msg, nullptr);
}
void CtlListContextClick(uint32_t frameId, uint32_t row, float x, float y) {
    CtlListPointMsg msg = {row, 0, x, y};
    FrameSendMsg(frameId, CTL_LIST_MSG_CONTEXT, &msg, nullptr);
}

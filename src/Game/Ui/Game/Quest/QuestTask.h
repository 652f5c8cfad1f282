// Quest steps: the reader of a quest's step text (steps begin with "{s}", open, or "{sc}",
// completed, matched without regard to case, and run to the next "{"), and the row that
// shows one step or objective with its bullet. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

// Reads the step at *cursor of the decoded text: true with the step (terminated) and
// whether it is completed, the cursor moved to where the next step begins; false at the end.
bool QuestTaskReadStep(const char16_t** cursor, Array<char16_t>* step, bool* completed);

// The row; create parameter const QuestTaskCreate*. Made with style bit
// QUEST_TASK_STYLE_NO_BULLET it has no bullet.
struct QuestTaskCreate {
    const char16_t* codedText;  // not empty
    uint32_t completed;
};
void QuestTaskProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t QUEST_TASK_STYLE_NO_BULLET = 4096;
constexpr uint32_t QUEST_TASK_CHILD_BULLET = 0, QUEST_TASK_CHILD_TEXT = 1;
enum : uint32_t {
    QUEST_TASK_MSG_SET_DONE = 85,  // p1 completed flag
    QUEST_TASK_MSG_SET_TEXT = 86,  // p1 const char16_t* coded text, not empty
};
// The text a step row shows: text 8 with the step as its literal string.
constexpr uint32_t QUEST_TASK_TEXT_STEP = 8;

// A block of the credits window: a heading, a subheading and two lists of names for one row
// of the credits table. Each list comes as one coded text whose resolved form separates the
// names with ";": the first list stacks in one column across the block, the second fills two
// columns. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Const/ConstCredits.h"

// The block; its create parameter is the credits row (required, "msg.createParam").
void CreditsCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A row of the credits table.
using CreditsRow = ConstCreditsRow;
constexpr uint32_t CREDITS_TEXT_NONE = CONST_CREDITS_TEXT_NONE;

// Child codes: the heading, the subheading, then one line per name of the first list from
// CREDITS_CHILD_FIRST_LIST and of the second from CREDITS_CHILD_SECOND_LIST. The list codes
// double as the text part's tags of the two lists.
constexpr uint32_t CREDITS_CHILD_HEADING = 0, CREDITS_CHILD_SUBHEADING = 1;
constexpr uint32_t CREDITS_CHILD_FIRST_LIST = 2, CREDITS_CHILD_FIRST_LIST_END = 0x1000002;
constexpr uint32_t CREDITS_CHILD_SECOND_LIST = 0x1000003, CREDITS_CHILD_SECOND_LIST_END = 0x11000003;

// The names of one list resolved (what FRAME_MSG_TEXT_RESOLVED with that list's tag gives):
// one line per name, lines left over from a longer text destroyed. A lone name of a second
// list on a block without a first list goes full width, as the first list's line. Another
// tag is a programming error.
void CreditsCategorySetNames(uint32_t frameId, uint32_t tag, const char16_t* resolved);

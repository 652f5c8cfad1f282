// The credits: the blocks of each chapter's credits, one row each, ordered by chapter. Read
// only; any thread.
#pragma once

#include <cstdint>

constexpr uint32_t CONST_CREDITS_ROWS = 209;
constexpr uint32_t CONST_CREDITS_TEXT_NONE = 100298;  // a block without that text

struct ConstCreditsRow {
    uint32_t chapter;
    uint32_t headingText;
    uint32_t subheadingText;
    uint32_t firstListText;   // the names, separated by ";" once resolved
    uint32_t secondListText;  // the same, shown in two columns
};

// The next row of a chapter's credits, or null when its rows are done. A cursor of 0 starts
// at the chapter's first row; after a call it is that row's index + 1.
const ConstCreditsRow* ConstCreditsEnum(uint32_t chapter, uint32_t* cursor);

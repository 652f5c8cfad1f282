// The credits rows of a chapter, one after another.
#include "Game/Const/ConstCredits.h"

#include "Game/Const/ConstInternal.h"

using namespace IConst;

const ConstCreditsRow* ConstCreditsEnum(uint32_t chapter, uint32_t* cursor) {
    ASSERT_TEXT(cursor, "cursor");
    uint32_t index = *cursor;
    if (!index) {
        // The first row of the chapter: the rows are sorted by chapter.
        uint32_t lo = 0, hi = CONST_CREDITS_ROWS;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (s_credits[mid].chapter < chapter) lo = mid + 1;
            else hi = mid;
        }
        index = lo;
    }
    if (index >= CONST_CREDITS_ROWS || s_credits[index].chapter != chapter) return nullptr;
    *cursor = index + 1;
    return &s_credits[index];
}

/*
 * Walks the linked levels to find, add or grow them; adding copies the base's word count.
 */
#include "Engine/Services/BitArray2d.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

Array<uint32_t>* BitArray2dGetLevel(BitArray2d* array, uint32_t level) {
    // Level 2 follows two links, with the check before each dereference.
    for (; level; --level) {
        ASSERT(array);
        array = array->m_next;
    }
    ASSERT(array);
    return &array->m_words;
}

void BitArray2dAddLevels(BitArray2d* array, uint32_t levels) {
    uint32_t words = array->m_words.Count();
    BitArray2d* last = array;
    // Starts at 1 because the base counts as a level: 3 means at most two additions, and 0 or 1
    // none.
    for (uint32_t level = 1; level < levels; ++level) {
        if (!last->m_next) {
            BitArray2d* added = new BitArray2d;
            added->m_words.SetCount(words);
            MemZero(added->m_words.Ptr(), (size_t)words * sizeof(uint32_t));
            last->m_next = added;
        }
        last = last->m_next;
    }
}

void BitArray2dGrow(BitArray2d* array, uint32_t wordIndex) {
    for (; array; array = array->m_next) array->m_words.GrowCount(wordIndex, true);
}

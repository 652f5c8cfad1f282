/*
 * Both widths share one scan, which yields an empty string as an entry of its own, so only a lack
 * of terminators before end stops a walk.
 */
#include "Base/Rtl/StrMulti.h"

template <typename T>
static const T* StrMultiNextT(const T** cursor, const T* end) {
    const T* start = *cursor;
    for (const T* p = start; p < end; ++p) {
        if (!*p) {
            *cursor = p + 1;
            return start;
        }
    }
    return nullptr;
}

const char16_t* StrMultiNext(const char16_t** cursor, const char16_t* end) { return StrMultiNextT(cursor, end); }

const char* StrMultiNextA(const char** cursor, const char* end) { return StrMultiNextT(cursor, end); }

// Natural text order.
#include "Engine/Controls/CtlTextNatural.h"

#include "Base/Rtl/Err.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Compares the digit runs at *a and *b by value and moves both past them. Leading zeros are
// skipped and the rest compared by length, then digit by digit, so no run overflows.
int32_t CompareRuns(const char16_t** a, const char16_t** b) {
    while (**a == u'0' && IsDigit((*a)[1])) ++*a;
    while (**b == u'0' && IsDigit((*b)[1])) ++*b;
    const char16_t* startA = *a;
    const char16_t* startB = *b;
    while (IsDigit(**a)) ++*a;
    while (IsDigit(**b)) ++*b;
    const auto lengthA = *a - startA, lengthB = *b - startB;
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    for (; startA < *a; ++startA, ++startB)
        if (*startA != *startB) return *startA < *startB ? -1 : 1;
    return 0;
}

}  // namespace

int32_t CtlTextNaturalCompare(const char16_t* a, const char16_t* b) {
    ASSERT_TEXT(a && b, "a && b");
    int32_t pending = 0;  // the last numbers' order, waiting for the text after them
    for (;;) {
        if (IsDigit(*a) && IsDigit(*b)) {
            if (pending) return pending;
            pending = CompareRuns(&a, &b);
            continue;
        }
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return pending;
        ++a;
        ++b;
    }
}

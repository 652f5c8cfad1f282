/*
 * Splits the names in place: the pointers lead into the caller's block, which must outlive them.
 */
#include "Engine/Map/Services/MsReader.h"

void MsListNames(const char16_t* names, std::vector<const char16_t*>* out) {
    out->clear();
    if (!names) return;
    for (const char16_t* s = names; *s;) {
        out->push_back(s);
        while (*s) ++s;
        ++s;
    }
}

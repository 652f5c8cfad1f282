// Width-independent bodies of the string module, shared by its files.
#pragma once

#include <cstdint>

namespace IStr {

template <typename C>
uint32_t Len(const C* s) {
    const C* p = s;
    while (*p) ++p;
    return (uint32_t)(p - s);
}

template <typename C>
inline C FoldUpperToLower(C c) {
    return (c >= 'A' && c <= 'Z') ? (C)(c + 0x20) : c;
}

// Compares as the string module does: 16-bit units unsigned, 8-bit bytes signed.
template <typename C>
inline int Order(C c) {
    if constexpr (sizeof(C) == 1) return (int)(signed char)c;
    else return (int)c;
}

}  // namespace IStr

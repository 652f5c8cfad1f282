// The character-class module's data, shared by its files and its tests.
#pragma once

#include <cstdint>

namespace IChar {

constexpr char16_t CJK_FIRST = 0x4E00;
constexpr char16_t CJK_LAST = 0x9FA5;
constexpr uint32_t CJK_CLASS_COUNT = CJK_LAST - CJK_FIRST + 1;  // 20902

// One class byte per ideograph from CJK_FIRST (CharCjkClasses.cpp, generated).
extern const uint8_t CJK_CLASSES[CJK_CLASS_COUNT];

}  // namespace IChar

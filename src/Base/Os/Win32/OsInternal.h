// Internal steps of the operating-system layer, shared by its files and its tests.
#pragma once

#include <cstdint>

namespace IOs {

// Characters of a locale's time format in the Windows form, terminator included.
constexpr uint32_t TIME_FORMAT_CHARS = 80;

// A C-library time format (nl_langinfo's T_FMT) in the Windows letters: %H "HH", %k "H",
// %I "hh", %l "h", %M "mm", %S "ss", %p "tt", %R "HH:mm", %T "HH:mm:ss", %r the locale's
// 12-hour format (ampm; "hh:mm:ss tt" when that is empty). The '-' and '_' flags drop
// the leading zero; other conversions are left out; literal letters are quoted.
void OsTimeFormatFromPosix(const char* posix, const char* ampm, char16_t* dst, uint32_t dstChars);
// The clock flags of a Windows time format.
uint32_t OsTimeClockFlags(const char16_t* format);

}  // namespace IOs

// String file writer: turns a readable source into a string file of the text engine, for
// people who author texts and for test fixtures. Not part of the program.
//
// Source format (UTF-8, one directive or entry a line; '#' starts a comment line):
//   count N                         entries in the file (default 1024)
//   INDEX [OPTION...] = TEXT        entry INDEX (0 to count - 1) holds TEXT
// Entries not listed are empty. Options:
//   raw                             UTF-16 as it is (base 0, 16 bits); the default
//   packed                          packed characters, base and bits chosen to fit
//   base:N bits:N                   packed with this base and these bits per character
//   key:N                           enciphered with this 64-bit string key
// Numbers are decimal or 0x-prefixed hexadecimal. In TEXT "\n" is a line feed, "\\" a
// backslash and "\uXXXX" any code unit; every other backslash stays as written, so the
// text engine's own escapes ("\[") are written as they are. Trailing spaces are kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TvStrEntry {
    uint32_t index = 0;
    std::u16string text;
    bool packed = false;
    uint32_t base = 0;  // packed: 0 with bits 0 picks both
    uint32_t bits = 0;
    uint64_t key = 0;  // 0: stored as it is
};

struct TvStrSource {
    uint32_t count = 1024;
    std::vector<TvStrEntry> entries;
};

// Each returns false with a message naming the line or entry that is wrong.
bool TvStrParse(const std::string& source, TvStrSource* out, std::string* error);
// One entry, header included.
bool TvStrEncodeEntry(const TvStrEntry& entry, std::vector<uint8_t>* out, std::string* error);
// The whole string file: count entries in index order.
bool TvStrWrite(const TvStrSource& source, std::vector<uint8_t>* out, std::string* error);

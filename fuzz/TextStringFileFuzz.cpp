// The string file reader over arbitrary file bytes: any file loads, or stops at its first
// invalid entry, and every string read from it is expanded and fixed up into display text
// (or refused as such), never a crash, an assertion or a read outside the file.
// Byte 0 picks the language (bits 0-4) and the feminine flag (bit 7); bytes 1 to 8 are a
// string key carried by some of the coded strings; the rest is string file 0 of the
// language.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Text/Text.h"
#include "TextFuzzFiles.h"

namespace {

constexpr size_t HEADER_BYTES = 9;
constexpr uint32_t IDS = 24;  // entries resolved per input

void Ignore(void*, const char16_t*) {}

// One id segment with a key: the key's first word always has WORD_BIT_MORE.
std::u16string WithKey(uint32_t id, uint64_t key) {
    std::u16string words(1, (char16_t)(WORD_VALUE_BASE + id));
    std::u16string digits;
    do {
        digits.insert(digits.begin(), (char16_t)(WORD_VALUE_BASE + key % WORD_VALUE_RADIX));
        key /= WORD_VALUE_RADIX;
    } while (key);
    digits.insert(digits.begin(), WORD_VALUE_BASE);
    for (size_t i = 0; i + 1 < digits.size(); ++i) digits[i] |= WORD_BIT_MORE;
    return words + digits + u'\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEADER_BYTES || size > (1u << 20)) return 0;
    uint32_t language = (data[0] & 0x1F) % 11;  // the languages with string files: 0 to 10
    uint64_t key = 0;
    for (int i = 0; i < 8; ++i) key |= (uint64_t)data[1 + i] << (8 * i);
    TextFuzz::s_files.clear();
    TextFuzz::s_files[TextFuzz::Context::FileId(language)].assign(data + HEADER_BYTES, data + size);
    TextFuzz::Context context;
    TextSetLanguage(language);
    TextSetFeminine(data[0] >> 7);
    for (uint32_t id = 0; id < IDS; ++id) {
        TextDecode(TextCodeFormat(id, TEXT_PARAM_NUM1, 1234u, TEXT_PARAM_NUM2, 1u, TEXT_PARAM_STR1, u"A[b]\\",
                                  TEXT_PARAM_CODED2, TextCode(IDS - 1 - id), TEXT_PARAM_END),
                   Ignore, nullptr);
        if (id % 4 == 0) TextDecode(WithKey(id, key).c_str(), Ignore, nullptr);
        TextReleaseScratch();
    }
    TextUpdate(60001);  // frees what was loaded
    return 0;
}

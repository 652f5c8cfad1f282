#include "Engine/Text/Text.h"

// The text encoder in its least form: a text id alone, without the scratch pool the full
// encoder keeps per context.

namespace {

constexpr uint32_t TEXT_WORD_VALUE_BASE = 0x100;
constexpr uint32_t TEXT_WORD_BIT_MORE = 0x8000;
constexpr uint32_t TEXT_VALUE_RADIX = 0x7F00;
constexpr uint32_t TEXT_VALUE_WORDS_MAX = 3;  // a 32-bit value in base 0x7F00

}  // namespace

const char16_t* TextCode(uint32_t textId) {
    thread_local char16_t s_buffer[TEXT_VALUE_WORDS_MAX + 1];
    // Most significant digit first, every digit but the last marked as followed by more.
    char16_t digits[TEXT_VALUE_WORDS_MAX];
    uint32_t count = 0;
    do {
        digits[count++] = (char16_t)(TEXT_WORD_VALUE_BASE + textId % TEXT_VALUE_RADIX);
        textId /= TEXT_VALUE_RADIX;
    } while (textId);
    for (uint32_t i = 0; i < count; ++i)
        s_buffer[i] = (char16_t)(digits[count - 1 - i] | (i + 1 < count ? TEXT_WORD_BIT_MORE : 0));
    s_buffer[count] = 0;
    return s_buffer;
}

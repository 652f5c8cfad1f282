// UTF-8 decoding (the string module's rule and the strict one), GUID text and hexadecimal
// bytes over arbitrary bytes: any input converts within its bounds, never a crash or a read
// past the input, and every decoding step consumes what it says.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Base/Rtl/Str.h"
#include "Platform/Utf8/Utf8.h"

namespace {

// Walks the bytes by one rule, checking each step against the bytes it was given.
void Walk(const uint8_t* data, size_t size, Utf8Rule rule) {
    for (size_t i = 0; i < size && data[i];) {
        Utf8Step step = Utf8Decode(data + i, size - i, rule);
        if (step.bytes < 1 || step.bytes > size - i || step.bytes > 4) abort();
        uint32_t most = rule == UTF8_RULE_UNITS ? 0xFFFF : 0x10FFFF;
        if (step.cp != UTF8_NONE && step.cp > most) abort();
        // The strict rule gives nothing only for a sequence cut short.
        if (rule == UTF8_RULE_STRICT && step.cp == UTF8_NONE && i + step.bytes < size && data[i + step.bytes])
            abort();
        i += step.bytes;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Walk(data, size, UTF8_RULE_UNITS);
    Walk(data, size, UTF8_RULE_STRICT);
    std::vector<char> text(data, data + size);
    text.push_back(0);
    std::vector<char16_t> wide(size + 1);
    StrUtf8ToUnicodeN(wide.data(), (uint32_t)wide.size(), text.data(), (uint32_t)size);
    StrUtf8ToUnicodeN(wide.data(), (uint32_t)wide.size(), text.data(), (uint32_t)(size / 2));
    StrUtf8ToUnicode(wide.data(), text.data(), 7);
    std::vector<char> back(StrUtf8Size(wide.data()));
    StrUnicodeToUtf8(back.data(), wide.data(), (uint32_t)back.size());
    Utf8ToUtf16(wide.data(), (uint32_t)wide.size(), text.data());
    std::vector<char> joined(Utf16ToUtf8(nullptr, 0, wide.data()));
    if (Utf16ToUtf8(joined.data(), (uint32_t)joined.size(), wide.data()) != joined.size()) abort();
    Guid guid;
    GuidFromString(&guid, text.data());
    const char* cursor = text.data();
    uint8_t bytes[8];
    StrParseHexBytes(&cursor, 8, bytes, "-: ");
    return 0;
}

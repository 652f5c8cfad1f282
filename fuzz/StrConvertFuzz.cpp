// UTF-8 decoding, GUID text and hexadecimal bytes over arbitrary bytes: any input converts
// within its bounds, never a crash or a read past the input.
#include <cstdint>
#include <vector>

#include "Base/Rtl/Str.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    std::vector<char16_t> wide(size + 1);
    StrUtf8ToUnicodeN(wide.data(), (uint32_t)wide.size(), text.data(), (uint32_t)size);
    StrUtf8ToUnicode(wide.data(), text.data(), 7);
    std::vector<char> back(StrUtf8Size(wide.data()));
    StrUnicodeToUtf8(back.data(), wide.data(), (uint32_t)back.size());
    Guid guid;
    GuidFromString(&guid, text.data());
    const char* cursor = text.data();
    uint8_t bytes[8];
    StrParseHexBytes(&cursor, 8, bytes, "-: ");
    return 0;
}

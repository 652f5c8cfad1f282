// Chat filter table files: any bytes are loaded or refused, never a crash or an assertion;
// whatever table is in use then filters a text made of the same bytes at every level, and
// the text keeps its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Net/Const/ConstFilterChat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFF) return 0;
    ChatFilterLoad(data, (uint32_t)size);
    std::vector<char16_t> text(size / 2 + 1);
    for (size_t i = 0; i < size / 2; ++i) {
        char16_t ch = (char16_t)(data[2 * i] | data[2 * i + 1] << 8);
        text[i] = ch ? ch : u'a';
    }
    text[size / 2] = 0;
    for (uint32_t level = 0; level <= CHAT_FILTER_LEVELS + 1; ++level) {
        std::vector<char16_t> copy = text;
        ChatFilterCheck(copy.data(), level);
        for (size_t i = 0; i < text.size(); ++i)
            if ((copy[i] == 0) != (text[i] == 0)) abort();
    }
    return 0;
}

// Names, e-mail addresses and chat text from players and servers: any text validates into
// its buffer and reports rule flags, never a crash or an assertion.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Net/GameLib/GmChatText.h"
#include "Net/GameLib/GmName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t mode = data[0] % NAME_MODES;
    uint32_t region = data[1] % 9;  // one past the last region too
    uint32_t emailFlags = data[1] >> 4;
    data += 2;
    size -= 2;
    std::vector<char16_t> text(size / 2 + 1);
    for (size_t i = 0; i < size / 2; ++i) text[i] = (char16_t)(data[2 * i] | data[2 * i + 1] << 8);
    std::vector<char> narrow(data, data + size);
    narrow.push_back(0);
    char16_t out[64];
    uint32_t flags = 0, vacant = 0;
    GmNameValidateCharacter(out, text.data(), 21, mode, &flags, &vacant);
    GmNameValidateGuild(out, text.data(), 33, mode, &flags, &vacant);
    GmNameValidateTag(out, text.data(), 5, mode, &flags, &vacant);
    GmNameValidateEmail(out, narrow.data(), 64, emailFlags & 7);
    GmChatTextValidate(out, text.data(), 64, region, false, &flags);
    std::vector<char16_t> copy = text;
    GmNameNormalize(copy.data());
    return 0;
}

// The profile parser over arbitrary UTF-16LE text: any input parses into some profile,
// never a crash or a read past the text. Every value is then read in every form, and the
// byte-order mark is put in front of inputs that lack it half of the time (by the first
// byte) so that the grammar, not only the mark check, sees most inputs.
#include <cstdint>
#include <vector>

#include "Base/Services/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool addMark = data[0] & 1;
    ++data;
    --size;
    std::vector<char16_t> text;
    if (addMark) text.push_back(0xFEFF);
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back((char16_t)(data[i] | data[i + 1] << 8));
    // No terminator: the parser must stop at the count it is given.
    std::vector<char16_t> exact(text.begin(), text.end());
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, exact.data(), (uint32_t)exact.size());
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const char16_t* section = ProfileSectionEnumNext(sections)) {
        HProfKeyEnum keys = ProfileKeyEnumCreate(profile, section);
        while (const char16_t* key = ProfileKeyEnumNext(keys)) {
            uint32_t count = ProfileGetValueCount(profile, section, key);
            for (uint32_t i = 0; i <= count; ++i) {
                ProfileGetString(profile, section, key, u"", i);
                ProfileGetInt(profile, section, key, 0, i);
                ProfileGetUnsigned(profile, section, key, 0, i);
                ProfileGetFloat(profile, section, key, 0.0f, i);
            }
        }
        HandleClose(HandleOf(keys));
    }
    HandleClose(HandleOf(sections));
    HandleClose(HandleOf(profile));
    return 0;
}

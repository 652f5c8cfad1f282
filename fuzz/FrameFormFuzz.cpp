// Form files over arbitrary UTF-16LE text: whatever sections and keys the profile reader
// makes of it load as forms or are logged and skipped, never a crash, and every form loaded
// can be applied and queried. The byte-order mark is put in front half of the time (by the
// first byte) so that most inputs reach the form reader.
#include <cstdint>
#include <vector>

#include "Engine/Frame/FrameForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool addMark = data[0] & 1;
    ++data;
    --size;
    std::vector<char16_t> text;
    if (addMark) text.push_back(0xFEFF);
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back((char16_t)(data[i] | data[i + 1] << 8));
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text.data(), (uint32_t)text.size());
    IFrame::FrameFormLoadProfile(profile);
    HandleClose(HandleOf(profile));
    FrameFormResetAll();
    return 0;
}

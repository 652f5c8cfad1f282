// The message-of-the-day file (archive file 10) as its bytes arrive from the server: read as
// UTF-16LE text (a byte-order mark put in front when it has none) and filtered for every
// region and language the tokens know, never a crash, an assertion or a read past the text.
// Every announcement handed on has both texts; the calendar shows at most its rows at any time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Services/Profile.h"
#include "Game/Ui/Account/ActMotd.h"

namespace {

void Check(bool ok) {
    if (!ok) abort();
}

void Added(void* param, const ActMotdEntry& entry) {
    Check(entry.header && entry.body && entry.headerText == ACT_MOTD_TEXT_LITERAL && !entry.first);
    ++*(uint32_t*)param;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x20000) return 0;
    std::vector<char16_t> text;
    if (size < 2 || data[0] != 0xFF || data[1] != 0xFE) text.push_back(0xFEFF);
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back((char16_t)(data[i] | data[i + 1] << 8));
    text.push_back(0);
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text.data(), (uint32_t)text.size());
    for (int32_t region = -1; region < 8; ++region)
        for (uint32_t language = 0; language < 12; ++language) {
            uint32_t count = 0;
            ActMotdReadProfile(profile, ActMotdMask(region, language), Added, &count);
        }
    HandleClose(HandleOf(profile));

    uint32_t flags = 0;
    ActMotdParseFlags(text.data() + 1, &flags);
    uint32_t now = 0;
    if (size >= 4) memcpy(&now, data, 4);
    uint32_t rows[ACT_MOTD_CALENDAR_ROWS];
    Check(ActMotdCalendarShown(now, rows) <= ACT_MOTD_CALENDAR_ROWS);
    return 0;
}

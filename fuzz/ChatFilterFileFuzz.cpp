// The player's chat filter file: any bytes, read as the file's UTF-16LE text, load some lists
// and filter a fixed line at every level, never a crash, an assertion or a read past the
// text; the line keeps its length unless it was suppressed (then it is empty).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Chat/ChatFilter.h"
#include "Game/Chat/ChatFilterTestHooks.h"
#include "Game/Net/Cli/NetGameClient.h"

// The server's lists are never ready here: only the player's file is read.
uint32_t NetGameClientIsMotdPending() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF) return 0;
    std::vector<char16_t> text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back((char16_t)(data[i] | data[i + 1] << 8));
    ChatFilterTestReset();
    ChatFilterTestLoadUserText(text.data(), (uint32_t)text.size());
    static const char16_t LINE[] = u"A bad line, <bad> \"words\": xbad-bad; and BAD.";
    for (uint32_t level = 0; level <= 4; ++level) {
        std::vector<char16_t> line(LINE, LINE + sizeof(LINE) / sizeof(LINE[0]));
        ChatFilterApply(line.data(), level);
        size_t length = 0;
        while (line[length]) ++length;
        if (length != 0 && length != sizeof(LINE) / sizeof(LINE[0]) - 1) abort();
    }
    return 0;
}

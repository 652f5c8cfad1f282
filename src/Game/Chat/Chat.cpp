#include "Game/Chat/Chat.h"

#include "Base/Rtl/Err.h"

namespace {

bool ChatIsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

bool ChatIsLanguageAllowed(uint32_t language) { return language != 7; }

void ChatCopyName(char16_t* dest, const char16_t* source, uint32_t destCharCount) {
    ASSERT_TEXT(dest, "dest");
    ASSERT_TEXT(source, "source");
    ASSERT_TEXT(destCharCount, "destCharCount");
    uint32_t out = 0;
    uint32_t kept = 0;  // the copy up to its last word, without the blanks after it
    const char16_t* at = source;
    bool first = true;
    while (*at) {
        const char16_t* blanks = at;
        while (*at && ChatIsBlank(*at)) ++at;
        if (!*at || *at == u'(' || *at == u'[') {
            // Leading blanks before the end or a tag are copied all the same.
            if (first) {
                for (const char16_t* b = blanks; b < at && out + 1 < destCharCount; ++b) dest[out++] = *b;
                kept = out;
            }
            break;
        }
        for (const char16_t* b = blanks; b < at && out + 1 < destCharCount; ++b) dest[out++] = *b;
        uint32_t wordStart = out;
        while (*at && !ChatIsBlank(*at) && out + 1 < destCharCount) dest[out++] = *at++;
        while (*at && !ChatIsBlank(*at)) ++at;  // past the room: the rest of the word is cut
        if (out > wordStart || first) kept = out;
        first = false;
    }
    dest[kept] = 0;
}

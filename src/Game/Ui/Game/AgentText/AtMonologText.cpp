/*
 * Cleans one chat line in place for display. AtMonologCleanText first makes sure the array ends in
 * a terminator, because each later step finds the end of the text by looking for it. The two Drop
 * passes then cut markup out through Erase, the optional filter works on the raw buffer, and
 * shortening comes last so that it counts only characters that will be shown.
 */
#include "Game/Ui/Game/AgentText/AtMonologText.h"

#include <cstring>

namespace {

uint32_t Length(const Array<char16_t>& text) {
    uint32_t n = 0;
    while (n < text.Count() && text[n]) ++n;
    return n;
}

// Removes count characters at at, keeping the terminator.
void Erase(Array<char16_t>* text, uint32_t at, uint32_t count) {
    const uint32_t total = text->Count();
    std::memmove(text->Ptr() + at, text->Ptr() + at + count, (total - at - count) * sizeof(char16_t));
    text->SetCount(total - count);
}

// Returns length itself when c is not found, which the callers test as the failure value.
uint32_t Find(const Array<char16_t>& text, uint32_t from, uint32_t length, char16_t c) {
    for (uint32_t i = from; i < length; ++i)
        if (text[i] == c) return i;
    return length;
}

// "[name;code]" keeps "[name]"; the first bracket of another shape ends the scan.
void DropLinkCodes(Array<char16_t>* text) {
    for (uint32_t from = 0;;) {
        const uint32_t length = Length(*text);
        const uint32_t open = Find(*text, from, length, u'[');
        if (open == length) return;
        const uint32_t semi = Find(*text, open + 1, length, u';');
        if (semi == length || semi == open + 1) return;
        const uint32_t close = Find(*text, semi + 1, length, u']');
        if (close == length || close == semi + 1) return;
        // The closing bracket moves down to semi: "[Axe;12]" loses 3 characters at 4 and becomes
        // "[Axe]", and the scan resumes at 5.
        Erase(text, semi, close - semi);
        from = semi + 1;
    }
}

// Every "<p>" goes; the first other '<' ends the scan.
void DropParagraphTags(Array<char16_t>* text) {
    for (uint32_t from = 0;;) {
        const uint32_t length = Length(*text);
        const uint32_t open = Find(*text, from, length, u'<');
        if (open == length || open + 2 >= length || (*text)[open + 1] != u'p' || (*text)[open + 2] != u'>') return;
        Erase(text, open, 3);
        from = open;
    }
}

}  // namespace

void AtMonologCleanText(Array<char16_t>* text, uint32_t level, bool truncate, AtMonologFilter filter) {
    if (!text->Count() || text->Term()[-1]) text->Add(0);
    DropLinkCodes(text);
    DropParagraphTags(text);
    if (filter) filter(text->Ptr(), level);
    // Measured again because the filter may have moved the terminator.
    const uint32_t length = Length(*text);
    text->SetCount(length + 1);
    if (truncate && length > AT_MONOLOG_TRUNCATE_ABOVE) {
        // Cuts the terminator off too; the 4 elements added bring a new one, so 32 characters
        // become 31.
        text->SetCount(AT_MONOLOG_TRUNCATE_KEEP);
        text->AddN(u"...", 4);
    }
}

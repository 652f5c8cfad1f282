// The clipboard's text over SDL, which speaks UTF-8; callers speak UTF-16. Text from the
// clipboard comes from other programs, so it is decoded by the strict rule: a malformed
// sequence becomes U+FFFD and nothing is read past the text's end.
#include <string>

#include "Platform/Utf8/Utf8.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowInternal.h"

uint32_t WindowClipboardGetText(char16_t* dst, uint32_t dstChars) {
    if (!dstChars) return 0;
    dst[0] = 0;
    if (!IWindow::VideoReady()) return 0;
    // Null or empty when the clipboard holds no text, and also when it cannot be read.
    char* text = SDL_GetClipboardText();
    if (!text) return 0;
    uint32_t written = 0;
    const char* s = text;
    while (*s && written + 1 < dstChars) {
        Utf8Step step = Utf8Decode(s, SIZE_MAX, UTF8_RULE_STRICT);
        s += step.bytes;
        uint32_t cp = step.cp;
        if (cp == UTF8_NONE) continue;
        if (cp < 0x10000) {
            dst[written++] = (char16_t)cp;
        } else {
            // A pair that does not fit whole is cut with the rest of the text.
            if (written + 2 >= dstChars) break;
            cp -= 0x10000;
            dst[written++] = (char16_t)(0xD800 | cp >> 10);
            dst[written++] = (char16_t)(0xDC00 | (cp & 0x3FF));
        }
    }
    dst[written] = 0;
    SDL_free(text);
    return written;
}

bool WindowClipboardSetText(const char16_t* text) {
    if (!IWindow::VideoReady()) return false;
    std::string utf8;
    for (const char16_t* p = text; *p; ++p) {
        uint32_t cp = *p;
        if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = UTF8_REPLACEMENT;
        }
        char bytes[4];
        utf8.append(bytes, Utf8Encode(cp, bytes));
    }
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

// The clipboard's text over SDL, which speaks UTF-8; callers speak UTF-16. Text from the
// clipboard comes from other programs, so the decoder takes any bytes: a malformed
// sequence becomes U+FFFD and never reads past the text's end.
#include <string>

#include "Platform/Window/Window.h"
#include "Platform/Window/WindowInternal.h"

namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// One code point from s; advances s past what it used (at least one byte).
uint32_t WindowDecodeUtf8(const unsigned char** s) {
    const unsigned char* p = *s;
    unsigned char lead = *p++;
    uint32_t cp;
    uint32_t more;
    uint32_t least;
    if (lead < 0x80) {
        *s = p;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        cp = lead & 0x1F, more = 1, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        cp = lead & 0x0F, more = 2, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        cp = lead & 0x07, more = 3, least = 0x10000;
    } else {
        *s = p;
        return REPLACEMENT;
    }
    for (uint32_t i = 0; i < more; ++i) {
        // The terminator is no continuation byte, so this stops at the text's end.
        if (!IsContinuation(*p)) {
            *s = p;
            return REPLACEMENT;
        }
        cp = cp << 6 | (*p++ & 0x3F);
    }
    *s = p;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return REPLACEMENT;
    return cp;
}

void WindowAppendUtf8(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
        out->push_back((char)cp);
    } else if (cp < 0x800) {
        out->push_back((char)(0xC0 | cp >> 6));
        out->push_back((char)(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back((char)(0xE0 | cp >> 12));
        out->push_back((char)(0x80 | (cp >> 6 & 0x3F)));
        out->push_back((char)(0x80 | (cp & 0x3F)));
    } else {
        out->push_back((char)(0xF0 | cp >> 18));
        out->push_back((char)(0x80 | (cp >> 12 & 0x3F)));
        out->push_back((char)(0x80 | (cp >> 6 & 0x3F)));
        out->push_back((char)(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

uint32_t WindowClipboardGetText(char16_t* dst, uint32_t dstChars) {
    if (!dstChars) return 0;
    dst[0] = 0;
    if (!IWindow::VideoReady()) return 0;
    // Null or empty when the clipboard holds no text, and also when it cannot be read.
    char* text = SDL_GetClipboardText();
    if (!text) return 0;
    uint32_t written = 0;
    const unsigned char* s = (const unsigned char*)text;
    while (*s && written + 1 < dstChars) {
        uint32_t cp = WindowDecodeUtf8(&s);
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
            cp = REPLACEMENT;
        }
        WindowAppendUtf8(&utf8, cp);
    }
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

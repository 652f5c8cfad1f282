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
    uint32_t written = Utf8ToUtf16(dst, dstChars, text);
    SDL_free(text);
    return written;
}

bool WindowClipboardSetText(const char16_t* text) {
    if (!IWindow::VideoReady()) return false;
    std::string utf8(Utf16ToUtf8(nullptr, 0, text), '\0');
    Utf16ToUtf8(utf8.data(), (uint32_t)utf8.size(), text);
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

#include "Base/Os/Win32/OsClipboard.h"

#include "Base/Rtl/Array.h"
#include "Platform/Window/Window.h"

const char16_t* OsClipboardGetText(uint32_t maxChars, Array<char16_t>* text) {
    ASSERT(maxChars);
    ASSERT(text);
    ASSERT(!text->Count());
    // The caller's bound sizes the room; the clipboard's own length never does.
    text->SetCount(maxChars);
    uint32_t chars = WindowClipboardGetText(text->Ptr(), maxChars);
    text->SetCount(chars + 1);
    return text->Ptr();
}

void OsClipboardSetText(const char16_t* text) {
    ASSERT(text);
    WindowClipboardSetText(text);
}

// The clipboard in memory for the edit-box tests (support/CtlEditKit.h); the clipboard of
// the system is tried under Xvfb in tests/Engine/Controls/CtlEditClipboardTest.cpp.
#include <string>

#include "Base/Os/Win32/OsClipboard.h"
#include "Base/Rtl/Array.h"
#include "support/CtlEditKit.h"

namespace {
std::u16string s_clipboard;
uint32_t s_clipboardWrites;
}  // namespace

const char16_t* OsClipboardGetText(uint32_t maxChars, Array<char16_t>* text) {
    std::u16string cut = s_clipboard.substr(0, maxChars - 1);
    text->Copy(cut.c_str(), (uint32_t)cut.size() + 1);
    return text->Ptr();
}

void OsClipboardSetText(const char16_t* text) {
    s_clipboard = text;
    ++s_clipboardWrites;
}

namespace EditKit {

void ClipboardSet(const char16_t* text) {
    s_clipboard = text;
    s_clipboardWrites = 0;
}
std::u16string ClipboardGet() { return s_clipboard; }
uint32_t ClipboardWrites() { return s_clipboardWrites; }

}  // namespace EditKit

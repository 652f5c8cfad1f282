#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/Install/InFolder.h"
#include "Base/Os/Win32/Install/InTestHooks.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Str.h"

// The folder dialog: a line where the player types the folder, with OK and Cancel. The
// folder is checked before the dialog accepts it, and the dialog stays open after a refusal.

namespace {

constexpr int32_t WIDTH = 420, HEIGHT = 132;
constexpr OsWindowRect LABEL = {12, 12, 408, 30};
constexpr OsWindowRect EDIT = {12, 34, 408, 60};
constexpr OsWindowRect OK = {228, 92, 312, 118};
constexpr OsWindowRect CANCEL = {324, 92, 408, 118};
constexpr OsWindowColor BLACK = {0, 0, 0};
constexpr uint32_t TEXT_BYTES = PATH_MAX_CHARS * 3;

void (*s_testProc)(COsWindow* dialog);

bool Inside(const OsWindowRect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A caption without its mnemonic marks ("&&" stays one '&').
void Caption(const char* text, char* out, uint32_t outBytes) {
    uint32_t n = 0;
    for (const char* p = text; *p && n + 1 < outBytes; ++p) {
        if (*p == '&' && p[1]) ++p;
        out[n++] = *p;
    }
    out[n] = 0;
}

class CFolderDialog : public COsWindow {
public:
    char m_text[TEXT_BYTES] = "";
    uint32_t m_font = 0;
    enum { OPEN, ACCEPTED, CANCELLED } m_state = OPEN;

    void Event(const OsInputEvent& event) override {
        switch (event.kind) {
            case OS_INPUT_KIND_CHAR: Type(event.value); break;
            case OS_INPUT_KIND_KEY_DOWN:
                if (event.value == OS_INPUT_KEY_BACKSPACE) Erase();
                else if (event.value == OS_INPUT_KEY_RETURN || event.value == OS_INPUT_KEY_PAD_ENTER) Accept();
                else if (event.value == OS_INPUT_KEY_ESCAPE) m_state = CANCELLED;
                break;
            case OS_INPUT_KIND_BUTTON_UP:
                if (event.value != OS_INPUT_BUTTON_LEFT) break;
                if (Inside(OK, event.x, event.y)) Accept();
                else if (Inside(CANCEL, event.x, event.y)) m_state = CANCELLED;
                break;
            default: break;
        }
    }

    void Paint(uint8_t* bits, const OsWindowSize& size) override {
        Fill(bits, size, EDIT, 0x70);
        Fill(bits, size, {EDIT.left + 1, EDIT.top + 1, EDIT.right - 1, EDIT.bottom - 1}, 0xFF);
        Fill(bits, size, OK, 0x70);
        Fill(bits, size, {OK.left + 1, OK.top + 1, OK.right - 1, OK.bottom - 1}, 0xE1);
        Fill(bits, size, CANCEL, 0x70);
        Fill(bits, size, {CANCEL.left + 1, CANCEL.top + 1, CANCEL.right - 1, CANCEL.bottom - 1}, 0xE1);
        char caption[256];
        Caption(InStrGet(IN_STR_LOCATION), caption, sizeof(caption));
        DrawText(m_font, BLACK, LABEL, OS_WINDOW_TEXT_VCENTER, caption, nullptr);
        char line[TEXT_BYTES + 2];
        StrPrintfA(line, sizeof(line), "%s|", m_text);  // the caret at the end
        // A long folder shows its end, where the typing goes.
        int32_t room = EDIT.right - EDIT.left - 8;
        uint32_t flags = OS_WINDOW_TEXT_VCENTER | (TextWidth(m_font, line) > room ? OS_WINDOW_TEXT_RIGHT : 0);
        DrawText(m_font, BLACK, {EDIT.left + 4, EDIT.top, EDIT.right - 4, EDIT.bottom}, flags, line, nullptr);
        Caption(InStrGet(IN_STR_OK), caption, sizeof(caption));
        DrawText(m_font, BLACK, OK, OS_WINDOW_TEXT_CENTER | OS_WINDOW_TEXT_VCENTER, caption, nullptr);
        Caption(InStrGet(IN_STR_CANCEL), caption, sizeof(caption));
        DrawText(m_font, BLACK, CANCEL, OS_WINDOW_TEXT_CENTER | OS_WINDOW_TEXT_VCENTER, caption, nullptr);
    }

private:
    void Fill(uint8_t* bits, const OsWindowSize& size, const OsWindowRect& r, uint8_t grey) {
        uint32_t dpi = Dpi();
        int32_t left = r.left * (int32_t)dpi / 96, right = r.right * (int32_t)dpi / 96;
        int32_t top = r.top * (int32_t)dpi / 96, bottom = r.bottom * (int32_t)dpi / 96;
        for (int32_t y = top < 0 ? 0 : top; y < bottom && y < size.height; ++y)
            for (int32_t x = left < 0 ? 0 : left; x < right && x < size.width; ++x) {
                uint8_t* p = bits + ((size_t)y * (size_t)size.width + (size_t)x) * 3;
                p[0] = p[1] = p[2] = grey;
            }
    }

    void Type(uint32_t unit) {
        // Characters outside the 16-bit range come as surrogate pairs; a folder name does
        // without them.
        if (unit < 0x20 || (unit >= 0xD800 && unit <= 0xDFFF)) return;
        char16_t one[2] = {(char16_t)unit, 0};
        char utf8[8];
        StrUnicodeToUtf8(utf8, one, sizeof(utf8));
        char16_t wide[PATH_MAX_CHARS];
        if (StrUtf8ToUnicode(wide, m_text, PATH_MAX_CHARS) + 1 >= PATH_MAX_CHARS) return;  // full
        StrCatA(m_text, utf8, sizeof(m_text));
        OsWindowRedraw(this);
    }

    void Erase() {
        uint32_t len = StrLenA(m_text);
        if (!len) return;
        while (--len && ((unsigned char)m_text[len] & 0xC0) == 0x80) {
        }
        m_text[len] = 0;
        OsWindowRedraw(this);
    }

    void Accept() {
        char16_t folder[PATH_MAX_CHARS];
        StrUtf8ToUnicode(folder, m_text, PATH_MAX_CHARS);
        if (!InCheckInstallFolder(this, PATH_MAX_CHARS, folder)) return;
        StrUnicodeToUtf8(m_text, folder, sizeof(m_text));
        m_state = ACCEPTED;
    }
};

}  // namespace

bool InFolderBrowse(uint32_t chars, char16_t* path) {
    CFolderDialog dialog;
    char title[256];
    Caption(InStrGet(IN_STR_SELECT_FOLDER), title, sizeof(title));
    if (!dialog.Create(title, WIDTH, HEIGHT, true)) return false;
    dialog.m_font = dialog.AddFont(-12, false, false);
    StrUnicodeToUtf8(dialog.m_text, path, sizeof(dialog.m_text));
    if (s_testProc) s_testProc(&dialog);
    while (dialog.m_state == CFolderDialog::OPEN && dialog.IsOpen()) {
        if (!OsWindowPumpMessages(true)) break;
    }
    bool accepted = dialog.m_state == CFolderDialog::ACCEPTED;
    if (accepted) StrUtf8ToUnicode(path, dialog.m_text, chars);
    dialog.Destroy();
    return accepted;
}

void InTestSetFolderDialogProc(void (*proc)(COsWindow* dialog)) { s_testProc = proc; }

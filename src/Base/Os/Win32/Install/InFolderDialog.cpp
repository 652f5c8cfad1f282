#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/Install/InFolder.h"
#include "Base/Os/Win32/Install/InInternal.h"
#include "Base/Os/Win32/Install/InTestHooks.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"

// The folder dialog: a tree of the file system's folders (the home folder and the root),
// opened a level at a time, above a line where the player types the folder, with OK and
// Cancel. Picking a folder in the tree proposes the product's folder inside it. The folder
// is checked before the dialog accepts it, and the dialog stays open after a refusal.
// Keys: Up and Down pick, Right opens, Left closes or goes to the parent, Page Up and Page
// Down scroll; a click picks, a click on the box or a double click opens or closes.

namespace {

constexpr int32_t WIDTH = 420, HEIGHT = 358;
constexpr OsWindowRect LABEL = {12, 12, 408, 30};
constexpr OsWindowRect TREE = {12, 34, 408, 274};
constexpr OsWindowRect EDIT = {12, 282, 408, 308};
constexpr OsWindowRect OK = {228, 320, 312, 346};
constexpr OsWindowRect CANCEL = {324, 320, 408, 346};
constexpr int32_t ROW = 18, INDENT = 14, BOX = 10;  // 96-DPI units
constexpr int32_t ROWS_SHOWN = (TREE.bottom - TREE.top - 4) / ROW;
constexpr int32_t WHEEL_ROWS = 3;  // rows per wheel notch
constexpr OsWindowColor BLACK = {0, 0, 0};
constexpr OsWindowColor WHITE = {0xFF, 0xFF, 0xFF};
constexpr OsWindowColor GREY = {0x70, 0x70, 0x70};
constexpr OsWindowColor FACE = {0xE1, 0xE1, 0xE1};
constexpr OsWindowColor PICKED = {0x33, 0x66, 0xCC};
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

// Hidden folders (names beginning with '.') are left out, as the file dialogs of the
// desktop leave them out.
bool Shown(const char16_t* name) { return name[0] && name[0] != u'.'; }

// Whether the folder holds a folder that the tree would show; stops at the first.
bool HasSubfolders(const char16_t* dir) {
    char16_t pattern[PATH_MAX_CHARS];
    PathCombine(pattern, dir, u"*", arrsize(pattern));
    OsFindData data;
    HOsFind find = OsFindFirstFile(pattern, &data);
    bool found = false;
    for (bool more = find != nullptr; more && !found; more = OsFindNextFile(find, &data))
        found = (data.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) && Shown(data.name);
    OsFindClose(find);
    return found;
}

// One row of the tree: a folder, at its depth below a root.
struct FolderRow {
    char16_t path[PATH_MAX_CHARS];
    char name[PATH_MAX_CHARS * 3];  // as shown
    uint32_t depth;
    bool expandable;  // shows a box: it has subfolders, or has not been opened yet
    bool expanded;
};

// The tree as the rows on show, in order; a folder's subfolders follow it while it is open.
class CFolderTree {
public:
    void AddRoot(const char16_t* path, const char* name) {
        FolderRow& row = m_rows.emplace_back();
        StrCopy(row.path, path, arrsize(row.path));
        StrCopyA(row.name, name, sizeof(row.name));
        row.depth = 0;
        row.expandable = HasSubfolders(path);
        row.expanded = false;
    }

    // Opens a row: its subfolders, sorted by name ignoring case, follow it. A row without
    // any loses its box. Returns the rows added.
    uint32_t Expand(uint32_t index) {
        FolderRow& row = m_rows[index];
        if (row.expanded || !row.expandable) return 0;
        char16_t pattern[PATH_MAX_CHARS];
        PathCombine(pattern, row.path, u"*", arrsize(pattern));
        Array<PathFindFilesEntry> found;
        PathFindFiles(&found, pattern, PATH_FIND_DIRECTORIES);
        std::vector<FolderRow> children;
        for (uint32_t i = 0; i < found.Count(); ++i) {
            const char16_t* name = PathFindFileName(found[i].path);
            if (!Shown(name)) continue;
            FolderRow& child = children.emplace_back();
            StrCopy(child.path, found[i].path, arrsize(child.path));
            StrUnicodeToUtf8(child.name, name, sizeof(child.name));
            child.depth = row.depth + 1;
            child.expandable = HasSubfolders(child.path);
            child.expanded = false;
        }
        std::sort(children.begin(), children.end(), [](const FolderRow& a, const FolderRow& b) {
            const char16_t* na = PathFindFileName(a.path);
            const char16_t* nb = PathFindFileName(b.path);
            int folded = StrCmpI(na, nb);
            return folded ? folded < 0 : StrCmp(na, nb) < 0;
        });
        row.expanded = true;
        row.expandable = !children.empty();
        m_rows.insert(m_rows.begin() + index + 1, children.begin(), children.end());
        return (uint32_t)children.size();
    }

    // Closes a row: the rows below it go. Returns the rows removed.
    uint32_t Collapse(uint32_t index) {
        FolderRow& row = m_rows[index];
        if (!row.expanded) return 0;
        row.expanded = false;
        uint32_t end = index + 1;
        while (end < m_rows.size() && m_rows[end].depth > row.depth) ++end;
        m_rows.erase(m_rows.begin() + index + 1, m_rows.begin() + end);
        return end - index - 1;
    }

    // The row's parent; a root is its own.
    uint32_t Parent(uint32_t index) const {
        uint32_t depth = m_rows[index].depth;
        for (uint32_t i = index; i-- > 0;)
            if (m_rows[i].depth < depth) return i;
        return index;
    }

    uint32_t Count() const { return (uint32_t)m_rows.size(); }
    const FolderRow& operator[](uint32_t index) const { return m_rows[index]; }

private:
    std::vector<FolderRow> m_rows;
};

class CFolderDialog : public COsWindow {
public:
    char m_text[TEXT_BYTES] = "";
    uint32_t m_font = 0;
    enum { OPEN, ACCEPTED, CANCELLED } m_state = OPEN;
    CFolderTree m_tree;

    static constexpr uint32_t NO_ROW = ~0u;

    void Event(const OsInputEvent& event) override {
        switch (event.kind) {
            case OS_INPUT_KIND_CHAR: Type(event.value); break;
            case OS_INPUT_KIND_KEY_DOWN: Key(event.value); break;
            case OS_INPUT_KIND_BUTTON_DOWN:
                if (event.value == OS_INPUT_BUTTON_LEFT && Inside(TREE, event.x, event.y)) Click(event);
                break;
            case OS_INPUT_KIND_BUTTON_UP:
                if (event.value != OS_INPUT_BUTTON_LEFT) break;
                if (Inside(OK, event.x, event.y)) Accept();
                else if (Inside(CANCEL, event.x, event.y)) m_state = CANCELLED;
                break;
            case OS_INPUT_KIND_WHEEL:
                if (Inside(TREE, event.x, event.y)) Scroll(-(int32_t)event.value / 120 * WHEEL_ROWS);
                break;
            default: break;
        }
    }

    void Paint(uint8_t* bits, const OsWindowSize& size) override {
        Frame(bits, size, TREE, WHITE);
        PaintTree(bits, size);
        Frame(bits, size, EDIT, WHITE);
        Frame(bits, size, OK, FACE);
        Frame(bits, size, CANCEL, FACE);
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
    uint32_t m_picked = NO_ROW;
    uint32_t m_top = 0;  // the first row on show

    // --- The tree ---

    OsWindowRect RowRect(uint32_t row) const {
        int32_t top = TREE.top + 2 + (int32_t)(row - m_top) * ROW;
        return {TREE.left + 2, top, TREE.right - 2, top + ROW};
    }

    OsWindowRect BoxRect(uint32_t row) const {
        OsWindowRect r = RowRect(row);
        int32_t left = r.left + 2 + (int32_t)m_tree[row].depth * INDENT;
        int32_t top = r.top + (ROW - BOX) / 2;
        return {left, top, left + BOX, top + BOX};
    }

    void PaintTree(uint8_t* bits, const OsWindowSize& size) {
        for (uint32_t row = m_top; row < m_tree.Count() && row < m_top + ROWS_SHOWN; ++row) {
            const FolderRow& r = m_tree[row];
            OsWindowRect line = RowRect(row);
            bool picked = row == m_picked;
            if (picked) Fill(bits, size, line, PICKED);
            OsWindowRect box = BoxRect(row);
            if (r.expandable) {
                Frame(bits, size, box, WHITE);
                DrawText(m_font, BLACK, {box.left, box.top - 4, box.right, box.bottom + 4},
                         OS_WINDOW_TEXT_CENTER | OS_WINDOW_TEXT_VCENTER, r.expanded ? "-" : "+", nullptr);
            }
            OsWindowRect text = {box.right + 4, line.top, line.right - 2, line.bottom};
            DrawText(m_font, picked ? WHITE : BLACK, text, OS_WINDOW_TEXT_VCENTER, r.name, nullptr);
        }
    }

    void Pick(uint32_t row) {
        if (row >= m_tree.Count()) return;
        m_picked = row;
        if (row < m_top) m_top = row;
        if (row >= m_top + ROWS_SHOWN) m_top = row + 1 - ROWS_SHOWN;
        char16_t folder[PATH_MAX_CHARS];
        PathCombine(folder, m_tree[row].path, IInStrGetLocalizedGameName(), arrsize(folder));
        StrUnicodeToUtf8(m_text, folder, sizeof(m_text));
        OsWindowRedraw(this);
    }

    // Opens or closes a row; the picked row stays on its folder, or moves up to the row
    // when its folder was closed away.
    void Toggle(uint32_t row) {
        if (m_tree[row].expanded) {
            uint32_t removed = m_tree.Collapse(row);
            if (m_picked != NO_ROW && m_picked > row)
                m_picked = m_picked <= row + removed ? row : m_picked - removed;
        } else {
            uint32_t added = m_tree.Expand(row);
            if (m_picked != NO_ROW && m_picked > row) m_picked += added;
        }
        Scroll(0);
    }

    void Scroll(int32_t rows) {
        int32_t last = (int32_t)m_tree.Count() - ROWS_SHOWN;
        int32_t top = (int32_t)m_top + rows;
        if (top > last) top = last;
        if (top < 0) top = 0;
        m_top = (uint32_t)top;
        OsWindowRedraw(this);
    }

    void Click(const OsInputEvent& event) {
        int32_t offset = event.y - (TREE.top + 2);
        if (offset < 0) return;
        uint32_t row = m_top + (uint32_t)(offset / ROW);
        if (row >= m_tree.Count()) return;
        // A click on the box opens or closes the row alone; a double click on the name picks
        // it and opens or closes it.
        bool onBox = m_tree[row].expandable && Inside(BoxRect(row), event.x, event.y);
        if (!onBox) Pick(row);
        if (onBox || event.flag) Toggle(row);
    }

    void Key(uint32_t key) {
        switch (key) {
            case OS_INPUT_KEY_BACKSPACE: Erase(); break;
            case OS_INPUT_KEY_RETURN:
            case OS_INPUT_KEY_PAD_ENTER: Accept(); break;
            case OS_INPUT_KEY_ESCAPE: m_state = CANCELLED; break;
            case OS_INPUT_KEY_DOWN: Pick(m_picked == NO_ROW ? 0 : m_picked + 1); break;
            case OS_INPUT_KEY_UP:
                if (m_picked != NO_ROW && m_picked) Pick(m_picked - 1);
                break;
            case OS_INPUT_KEY_RIGHT:
                if (m_picked != NO_ROW && !m_tree[m_picked].expanded) Toggle(m_picked);
                break;
            case OS_INPUT_KEY_LEFT:
                if (m_picked == NO_ROW) break;
                if (m_tree[m_picked].expanded) Toggle(m_picked);
                else Pick(m_tree.Parent(m_picked));
                break;
            case OS_INPUT_KEY_PAGE_DOWN: Scroll(ROWS_SHOWN); break;
            case OS_INPUT_KEY_PAGE_UP: Scroll(-ROWS_SHOWN); break;
            default: break;
        }
    }

    // --- Painting ---

    void Fill(uint8_t* bits, const OsWindowSize& size, const OsWindowRect& r, const OsWindowColor& color) {
        uint32_t dpi = Dpi();
        int32_t left = r.left * (int32_t)dpi / 96, right = r.right * (int32_t)dpi / 96;
        int32_t top = r.top * (int32_t)dpi / 96, bottom = r.bottom * (int32_t)dpi / 96;
        for (int32_t y = top < 0 ? 0 : top; y < bottom && y < size.height; ++y)
            for (int32_t x = left < 0 ? 0 : left; x < right && x < size.width; ++x) {
                uint8_t* p = bits + ((size_t)y * (size_t)size.width + (size_t)x) * 3;
                p[0] = color.blue;
                p[1] = color.green;
                p[2] = color.red;
            }
    }

    // A grey line around a filled rectangle.
    void Frame(uint8_t* bits, const OsWindowSize& size, const OsWindowRect& r, const OsWindowColor& inside) {
        Fill(bits, size, r, GREY);
        Fill(bits, size, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, inside);
    }

    // --- The typed line ---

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
    // The roots: the home folder, where a user may always write, and the file system's root.
    const char* home = getenv("HOME");
    if (home && home[0] == '/' && StrCmpA(home, "/")) {
        char16_t wide[PATH_MAX_CHARS];
        StrUtf8ToUnicode(wide, home, arrsize(wide));
        dialog.m_tree.AddRoot(wide, home);
    }
    dialog.m_tree.AddRoot(u"/", "/");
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

/*
 * Runs small dialog windows whose owners draw into a 24-bit picture in memory. Window messages
 * reach Proc, which finds the record by its slot, handles painting, closing and DPI changes
 * itself, and passes translated input to the owner's Event. Paint clears the picture, lets the
 * owner draw into it with DrawText, then presents it. Owners work in 96-DPI units throughout;
 * scaling to pixels and back happens here. The record table, the free slots and the main window
 * are shared without a lock, so all calls belong on one thread.
 */
#include "Base/Os/Win32/OsWindow.h"

#include <new>

#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Os/Win32/OsWindowTestHooks.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowCanvas.h"
#include "Platform/Window/WindowFont.h"
#include "Platform/Window/WindowSurface.h"

// Every window has a record in one table; the object keeps only its slot index, which the
// OS window carries as its procedure's parameter. A record outlives its OS window (the user
// may close the window while the object still holds fonts) until the object destroys it.

namespace {

constexpr uint32_t BASE_DPI = 96;
constexpr uint32_t TIMER_ID = 1;
// The dialog face colour the picture starts from, as Windows paints dialogs.
constexpr uint8_t FACE_COLOR = 0xF0;
// A picture larger than this is a display no dialog needs; it bounds the allocation.
constexpr int32_t MAX_PIXELS_SIDE = 16384;

struct Font {
    HWindowFont font;  // null when no font file could be loaded: nothing is drawn with it
    int32_t height;    // as added, 96-DPI units
    bool bold;
    bool underline;
};

// What the object needs beyond its slot index. The picture and memDc go together: memDc is true
// only inside Paint, and DrawText and TextWidth do nothing without it.
struct Record {
    // Three bytes per pixel, kept between paints and replaced only when the rounded client size
    // changes.
    uint8_t* bits;
    int32_t bitsWidth;
    int32_t bitsHeight;
    Array<Font> fonts{16};
    bool memDc;  // set while the owner paints
    COsWindow* owner;
    // The client size as asked for, in 96-DPI units. Each DPI change scales from it, so rounding
    // errors do not add up.
    int32_t baseWidth;
    int32_t baseHeight;
    uint32_t dpi;
    bool closable;
    // Null until creation succeeds and again after WM_DESTROY, while the record itself lives on.
    HWindow window;
};

// Holds pointers, so a record keeps its address when the table grows; a destroyed slot is null
// until it is reused.
Array<Record*> s_table;
Array<uint32_t> s_free;  // slots to reuse before the table grows
// The window created last, or null once that one is gone; an earlier window does not take its
// place.
COsWindow* s_main;
void (*s_testMessageBox)(const char* caption, const char* text);

Record* RecordAt(uint32_t slot) { return slot < s_table.Count() ? s_table[slot] : nullptr; }

// The product is taken in 64 bits and the result is cut toward zero, so a trip there and back may
// lose a unit: at 120 DPI, 5 becomes 6 pixels, and 6 pixels become 4.
int32_t Scale(int32_t value, uint32_t dpi) { return (int32_t)((int64_t)value * dpi / BASE_DPI); }
int32_t Unscale(int32_t value, uint32_t dpi) { return (int32_t)((int64_t)value * BASE_DPI / dpi); }

uint32_t AllocSlot() {
    Record* record = new (MEM_ALLOC_ZERO(sizeof(Record))) Record();
    if (s_free.Count()) {
        uint32_t slot = *s_free.Top();
        s_free.SetCount(s_free.Count() - 1);
        s_table[slot] = record;
        return slot;
    }
    return s_table.Add(record);
}

void FreeSlot(uint32_t slot) {
    Record* record = s_table[slot];
    record->~Record();
    MemFree(record);
    s_table[slot] = nullptr;
    s_free.Add(slot);
    // With every slot free no window is left, so both arrays give back their memory and numbering
    // starts again at 0.
    if (s_free.Count() == s_table.Count()) {
        s_table.Free();
        s_free.Free();
    }
}

// Rebuilds each font from its unscaled height for the record's current DPI. The indexes stay the
// same, so the numbers the owner holds remain valid.
void MakeFonts(Record* r) {
    for (uint32_t i = 0; i < r->fonts.Count(); ++i) {
        Font& f = r->fonts[i];
        WindowFontDestroy(f.font);
        f.font = WindowFontCreate(Scale(f.height, r->dpi), f.bold);
    }
}

void Paint(Record* r) {
    // The memDc test stops a nested paint, for example when the owner asks for a redraw while it
    // is drawing.
    if (!r->window || r->memDc || !r->owner) return;
    int32_t width = 0, height = 0;
    WindowGetClientSize(r->window, &width, &height);
    // Both sides are rounded up to a multiple of 4, so the picture may be slightly larger than the
    // client area: 101 becomes 104.
    width = (width + 3) & ~3;
    height = (height + 3) & ~3;
    if (width <= 0 || height <= 0 || width > MAX_PIXELS_SIDE || height > MAX_PIXELS_SIDE) return;
    if (width != r->bitsWidth || height != r->bitsHeight) {
        MemFree(r->bits);
        r->bits = (uint8_t*)MEM_ALLOC((size_t)width * (size_t)height * 3);
        r->bitsWidth = width;
        r->bitsHeight = height;
    }
    MemSet(r->bits, FACE_COLOR, (size_t)width * (size_t)height * 3);
    r->memDc = true;
    r->owner->Paint(r->bits, OsWindowSize{width, height});
    WindowPresentBgr(r->window, r->bits, width, height);
    r->memDc = false;
}

void ChangeDpi(Record* r, uintptr_t wParam) {
    // The two halves of wParam hold the horizontal and vertical DPI. The smaller one is used, and
    // 0 is refused because Unscale divides by it.
    uint32_t x = (uint32_t)wParam & 0xFFFF, y = (uint32_t)(wParam >> 16) & 0xFFFF;
    uint32_t dpi = x < y ? x : y;
    if (!dpi) return;
    r->dpi = dpi;
    MakeFonts(r);
    // No suggested rectangle comes with the change here: the window keeps its centre.
    int32_t oldWidth, oldHeight, left, top;
    WindowGetClientSize(r->window, &oldWidth, &oldHeight);
    WindowGetPosition(r->window, &left, &top);
    int32_t width = Scale(r->baseWidth, dpi), height = Scale(r->baseHeight, dpi);
    WindowSetClientSize(r->window, width, height);
    // Half the size difference moves the corner: growing from 400 to 600 pixels wide at left 100
    // gives left 0, with the centre still at 300.
    WindowSetPosition(r->window, left + (oldWidth - width) / 2, top + (oldHeight - height) / 2);
    Paint(r);
}

bool HasPosition(uint32_t kind) {
    switch (kind) {
        case OS_INPUT_KIND_BUTTON_DOWN:
        case OS_INPUT_KIND_MOUSE_MOVE:
        case OS_INPUT_KIND_BUTTON_UP:
        case OS_INPUT_KIND_WHEEL:
        case OS_INPUT_KIND_TOUCH_DOWN:
        case OS_INPUT_KIND_TOUCH_MOVE:
        case OS_INPUT_KIND_TOUCH_UP: return true;
        default: return false;
    }
}

// The window procedure of every window here. The parameter is a slot rather than a pointer, so a
// message for a destroyed record finds null instead of freed memory. Cases that break go on to
// input translation; those that return are finished.
intptr_t Proc(void* param, const WindowMsg* msg) {
    uint32_t slot = (uint32_t)(uintptr_t)param;
    Record* r = RecordAt(slot);
    if (!r) return 0;
    switch (msg->message) {
        case WM_DESTROY:
            if (s_main == r->owner) s_main = nullptr;
            r->window = nullptr;
            return 0;
        case WM_PAINT: Paint(r); return 0;
        // Windows drops a dialog's process to idle priority while it is in the background;
        // a Linux process could not raise its priority again, so it keeps the one it has.
        case WM_ACTIVATEAPP: break;
        case WM_LBUTTONDOWN: WindowSetCapture(msg->window); break;
        case WM_LBUTTONUP: WindowReleaseCapture(); break;
        case WM_DPICHANGED: ChangeDpi(r, msg->wParam); break;
        // A window without a close box ignores the window system's close request.
        case WM_CLOSE:
            if (!r->closable) return 0;
            break;
        default: break;
    }
    OsInputMsg osMsg = {msg->window, msg->message, msg->wParam, msg->lParam, 0};
    OsInputEvent event = {};
    if (!OsInputTranslateMessage(&osMsg, &event)) return 0;
    // The slot is looked up again in case the record went away during the steps above.
    r = RecordAt(slot);
    if (!r || !r->owner) return 0;
    // Only these kinds carry a position. It is turned from pixels into the owner's units: 150 at
    // 144 DPI becomes 100.
    if (HasPosition(event.kind)) {
        event.x = Unscale(event.x, r->dpi);
        event.y = Unscale(event.y, r->dpi);
    }
    // This must stay the last use of the record, since the handler may destroy the window and free
    // it.
    r->owner->Event(event);
    return 0;
}

// East-Asian text may break between any two characters.
bool BreaksAnywhere() {
    // Code page class and language must both match. Class 5 with language 0, for instance, still
    // breaks at spaces.
    uint32_t codePage = OsGetCodePageClass(), language = OsGetUserLanguage();
    return (codePage == 5 && language == 8) || (codePage == 2 && language == 1) || (codePage == 3 && language == 6) ||
           (codePage == 4 && language == 7);
}

// Counts the lead byte and the UTF-8 continuation bytes (10xxxxxx) after it, so a three-byte
// character gives 3. The text must hold at least one byte.
uint32_t FirstCharBytes(const char* text, uint32_t bytes) {
    uint32_t n = 1;
    while (n < bytes && ((unsigned char)text[n] & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

COsWindow::~COsWindow() { Destroy(); }

bool COsWindow::Create(const char* title, int32_t width, int32_t height, bool closable) {
    ASSERT_TEXT(m_slot == OS_WINDOW_NO_SLOT, "m_slot == OS_WINDOW_NO_SLOT");
    if (!WindowVideoStart()) return false;
    uint32_t dpi = WindowGetDpi();
    int32_t pixelWidth = Scale(width, dpi), pixelHeight = Scale(height, dpi);
    if (pixelWidth < 1 || pixelHeight < 1) return false;
    // The record comes before the window because its slot is the procedure's parameter, and
    // messages may arrive during creation. Until the handle is stored, Paint returns early. If
    // creation fails, the slot is given back.
    uint32_t slot = AllocSlot();
    Record* r = s_table[slot];
    r->owner = this;
    r->baseWidth = width;
    r->baseHeight = height;
    r->dpi = dpi;
    r->closable = closable;
    HWindow window = WindowCreate(title, pixelWidth, pixelHeight, true, Proc, (void*)(uintptr_t)slot);
    if (!window) {
        FreeSlot(slot);
        return false;
    }
    r->window = window;
    // Set before centring, which finds the record through the object's slot.
    m_slot = slot;
    OsWindowCenter(this);
    s_main = this;
    WindowInvalidate(window);
    return true;
}

// Releases picture, fonts, window and record, and may be called again without effect. It must not
// run from inside the owner's Paint, which still uses the picture. The window goes before the
// slot, so that Proc can still find the record on WM_DESTROY.
void COsWindow::Destroy() {
    Record* r = RecordAt(m_slot);
    if (!r) return;
    ASSERT_TEXT(!r->memDc, "!data->memDc");
    MemFree(r->bits);
    r->bits = nullptr;
    for (uint32_t i = r->fonts.Count(); i-- > 0;) WindowFontDestroy(r->fonts[i].font);
    r->fonts.Free();
    if (r->window) WindowDestroy(r->window);
    if (s_main == this) s_main = nullptr;
    FreeSlot(m_slot);
    m_slot = OS_WINDOW_NO_SLOT;
}

// Ends only the system window. Record, fonts and slot stay until Destroy.
void COsWindow::Close() {
    Record* r = RecordAt(m_slot);
    if (r && r->window) WindowDestroy(r->window);
}

bool COsWindow::IsOpen() const {
    Record* r = RecordAt(m_slot);
    return r && r->window;
}

uint32_t COsWindow::Dpi() const {
    Record* r = RecordAt(m_slot);
    return r ? r->dpi : BASE_DPI;
}

uint32_t COsWindow::AddFont(int32_t height, bool bold, bool underline) {
    Record* r = RecordAt(m_slot);
    ASSERT_TEXT(r, "data");
    // The unscaled height is stored beside the font so that MakeFonts can rebuild it after a DPI
    // change.
    Font font = {WindowFontCreate(Scale(height, r->dpi), bold), height, bold, underline};
    return r->fonts.Add(font);
}

// Draws one line of text and hands back where the next begins, so a caller can loop until rest
// points at the terminator. The line ends at a newline or, with the wrap flag, where the
// rectangle's width runs out.
void COsWindow::DrawText(uint32_t font, const OsWindowColor& color, const OsWindowRect& rect, uint32_t flags,
                         const char* text, const char** rest) {
    if (rest) *rest = text;
    Record* r = RecordAt(m_slot);
    if (!r || !r->memDc || font >= r->fonts.Count() || !r->fonts[font].font || !text) return;
    HWindowFont f = r->fonts[font].font;
    int32_t left = Scale(rect.left, r->dpi), top = Scale(rect.top, r->dpi);
    int32_t right = Scale(rect.right, r->dpi), bottom = Scale(rect.bottom, r->dpi);

    uint32_t lineBytes = 0;
    while (text[lineBytes] && text[lineBytes] != '\n') ++lineBytes;
    uint32_t drawn = lineBytes;
    bool cut = false;
    if ((flags & OS_WINDOW_TEXT_WRAP) && lineBytes) {
        uint32_t fit = WindowFontFit(f, text, lineBytes, right - left);
        if (fit < lineBytes) {
            cut = true;
            // At least one character per line, or a caller drawing line by line into a
            // rectangle narrower than a character would never reach the end of its text.
            drawn = fit ? fit : FirstCharBytes(text, lineBytes);
            if (!BreaksAnywhere()) {
                // Looks back from the cut for a space. In "hello world" with 8 bytes fitting, it
                // stops at index 5 and draws "hello". Starting at the cut itself keeps a word that
                // just fits, and stopping at 1 keeps the line from being empty. Without a space
                // the word is split.
                for (uint32_t i = drawn; i >= 1; --i) {
                    if (text[i] == ' ') {
                        drawn = i;
                        break;
                    }
                }
            }
        }
    }
    uint32_t shown = drawn;
    if (!cut && shown && text[shown - 1] == '\r') --shown;  // a line end written as CR LF

    int32_t width = WindowFontTextWidth(f, text, shown);
    int32_t lineHeight = WindowFontLineHeight(f);
    // Right wins over centre, and below bottom wins over vertical centre. A line at least as tall
    // as the rectangle starts at its top instead of being centred.
    int32_t x = (flags & OS_WINDOW_TEXT_RIGHT)    ? right - width
                : (flags & OS_WINDOW_TEXT_CENTER) ? left + (right - left - width) / 2
                                                  : left;
    int32_t y = (flags & OS_WINDOW_TEXT_BOTTOM)                                 ? bottom - lineHeight
                : (flags & OS_WINDOW_TEXT_VCENTER) && lineHeight < bottom - top ? top + (bottom - top - lineHeight) / 2
                                                                                : top;
    WindowFontTarget target = {r->bits, r->bitsWidth, r->bitsHeight, 0, 0, r->bitsWidth, r->bitsHeight};
    // Unwrapped text is clipped to the rectangle, while wrapped text is limited only by the
    // picture.
    if (!(flags & OS_WINDOW_TEXT_WRAP)) {
        target.clipLeft = left;
        target.clipTop = top;
        target.clipRight = right;
        target.clipBottom = bottom;
    }
    uint32_t rgb = (uint32_t)color.red << 16 | (uint32_t)color.green << 8 | color.blue;
    WindowFontDraw(f, target, x, y, rgb, r->fonts[font].underline, text, shown);

    if (!rest) return;
    // Counts from drawn, not shown, so a dropped CR is passed too: "ab\r\ncd" shows "ab" and
    // leaves "cd". After a wrap the spaces at the break are skipped, so the next line does not
    // start with them.
    const char* after = text + drawn;
    if (cut) {
        while (*after == ' ') ++after;
    } else if (*after == '\n') {
        ++after;
    }
    *rest = after;
}

// Gives a width only while the owner paints, otherwise 0. The result is in 96-DPI units, cut
// toward zero.
int32_t COsWindow::TextWidth(uint32_t font, const char* text) {
    Record* r = RecordAt(m_slot);
    if (!r || !r->memDc || font >= r->fonts.Count() || !r->fonts[font].font || !text) return 0;
    return Unscale(WindowFontTextWidth(r->fonts[font].font, text, StrLenA(text)), r->dpi);
}

int32_t COsWindow::FontHeight(uint32_t font) {
    Record* r = RecordAt(m_slot);
    if (!r || font >= r->fonts.Count()) return 0;
    int32_t height = r->fonts[font].height;
    return height < 0 ? -height : height;
}

uint32_t COsWindow::FontSizeClass(uint32_t font) {
    if (!OsGetCodePageClass() || !OsGetUserLanguage()) return 0;
    int32_t height = FontHeight(font);
    // Height 11 is class 1, 12 to 17 class 2, and 18 or more class 3. The sign does not matter, so
    // -13 is class 2.
    return height < 12 ? 1 : height < 18 ? 2 : 3;
}

void COsWindow::SetTimer(uint32_t elapseMs) {
    Record* r = RecordAt(m_slot);
    if (r && r->window) WindowSetTimer(r->window, TIMER_ID, elapseMs);
}

void COsWindow::KillTimer() {
    Record* r = RecordAt(m_slot);
    if (r && r->window) WindowKillTimer(r->window, TIMER_ID);
}

// The record of a window that exists, else null.
static Record* LiveRecord(COsWindow* window) {
    Record* r = window ? RecordAt(window->Slot()) : nullptr;
    return r && r->window ? r : nullptr;
}

void OsWindowRedraw(COsWindow* window) {
    if (Record* r = LiveRecord(window)) Paint(r);
}

// One turn of a message loop; false means stop, because no window is open or a quit arrived. When
// no message is waiting, each open window gets an Idle call first; then the call returns, or with
// wait set it blocks for the next message.
bool OsWindowPumpMessages(bool wait) {
    bool any = false;
    for (uint32_t i = 0; i < s_table.Count() && !any; ++i) any = s_table[i] && s_table[i]->window;
    if (!any) return false;
    WindowMsg msg;
    if (!WindowPeekMessage(&msg)) {
        // Re-read the table each turn: an idle step may destroy windows.
        for (uint32_t i = 0; i < s_table.Count(); ++i) {
            Record* r = s_table[i];
            if (r && r->owner && r->window) r->owner->Idle();
        }
        if (!wait) return true;
    }
    // WM_QUIT ends a modal loop, as on Windows; the system's quit request sends it.
    if (WindowGetMessage(&msg) <= 0) return false;
    WindowDispatchMessage(&msg);
    return true;
}

void OsWindowRequestQuit() { WindowRequestQuit(); }

bool OsWindowHasDisplay(char* why, uint32_t whyBytes) { return WindowVideoHasDisplay(why, whyBytes); }

void OsWindowMinimize(COsWindow* window) {
    Record* r = LiveRecord(window);
    if (r && !WindowIsMinimized(r->window)) WindowMinimize(r->window);
}

void OsWindowRestore(COsWindow* window) {
    if (Record* r = LiveRecord(window)) WindowRestore(r->window);
}

void OsWindowCenter(COsWindow* window) {
    Record* r = LiveRecord(window);
    if (!r) return;
    OsWindowSize screen;
    OsGetScreenSize(&screen);
    int32_t width, height;
    WindowGetClientSize(r->window, &width, &height);
    // Centres one side and pins it to 0 when it is larger than the screen: 800 on 1920 gives 560,
    // 2000 gives 0. An unknown screen size of 0 also ends at 0.
    auto place = [](int32_t screenSide, int32_t side) {
        int32_t at = (screenSide - side) / 2;
        if (at < 0 || side > screenSide) return 0;
        return at + side > screenSide ? screenSide - side : at;
    };
    WindowSetPosition(r->window, place(screen.width, width), place(screen.height, height));
}

COsWindow* OsGetMainWindow() { return s_main; }

void OsGetScreenSize(OsWindowSize* size) {
    size->width = size->height = 0;
    if (WindowVideoStart()) WindowGetScreenSize(&size->width, &size->height);
}

float OsGetDpiScale() {
    WindowVideoStart();
    return (float)WindowGetDpi() / (float)BASE_DPI;
}

void OsWindowMessageBox(COsWindow* owner, const char* caption, const char* text) {
    (void)owner;  // message boxes stay on top of every window of the program
    // A test procedure takes the place of both the box and the log; setting it to null brings them
    // back.
    if (s_testMessageBox) {
        s_testMessageBox(caption ? caption : "", text ? text : "");
        return;
    }
    if (WindowCanvasCanShow() && WindowCanvasMessageBox(caption, text)) return;
    LogMsgA(LOG_ERROR, "%s: %s", caption ? caption : "", text ? text : "");
}

void OsWindowTestSetMessageBoxProc(void (*proc)(const char* caption, const char* text)) { s_testMessageBox = proc; }

uint32_t OsFpuGetPrecision() {
#if defined(__x86_64__) || defined(__i386__)
    uint16_t control = 0;
    // Stores the x87 control word; bits 8 and 9 are its precision field.
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control & 0x300u;
#else
    return 0x300;  // what an x87 unit starts with: 64-bit precision
#endif
}

uint32_t OsFpuSetPrecision(uint32_t bits) {
    (void)bits;
    return OsFpuGetPrecision();
}

HWindow OsWindowTestHandle(COsWindow* window) {
    Record* r = LiveRecord(window);
    return r ? r->window : nullptr;
}

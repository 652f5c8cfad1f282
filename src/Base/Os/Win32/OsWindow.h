// Native dialog windows: the plain windows shown before (and beside) the game's own
// graphics — the download and update windows, the download layer's alerts, the installer's
// dialogs. A derived class fills a 24-bit picture of the client area when asked (Paint),
// draws text with fonts scaled to the display's DPI, and receives the window's input events
// (OsInputTypes.h) with positions in 96-DPI units, so it is written once for every display.
// Threads: every window, and the table behind them, belongs to the one thread that creates
// them and pumps their messages (OsWindowPumpMessages).
// Not here: child controls (derived windows draw their own), and a close box that can be
// refused: a closable window's close request destroys it at once.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/OsInputTypes.h"

struct OsWindowSize {
    int32_t width;
    int32_t height;
};

struct OsWindowRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct OsWindowColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// COsWindow::DrawText flags.
constexpr uint32_t OS_WINDOW_TEXT_CENTER = 0x01;   // centred between left and right
constexpr uint32_t OS_WINDOW_TEXT_RIGHT = 0x02;    // against the right edge
constexpr uint32_t OS_WINDOW_TEXT_VCENTER = 0x04;  // centred vertically when the font is lower than the rectangle
constexpr uint32_t OS_WINDOW_TEXT_BOTTOM = 0x08;   // against the bottom edge
constexpr uint32_t OS_WINDOW_TEXT_WRAP = 0x10;     // break the line to the rectangle's width

// The base of every native dialog window. The three operations do nothing here.
class COsWindow {
public:
    COsWindow() = default;
    COsWindow(const COsWindow&) = delete;
    COsWindow& operator=(const COsWindow&) = delete;
    // Destroys what Create made, if it is still there.
    virtual ~COsWindow();

    // Called by the pump when no message is waiting.
    virtual void Idle() {}
    // One input event of this window; positions in 96-DPI units. A timer tick is kind
    // OS_INPUT_KIND_TIMER.
    virtual void Event(const OsInputEvent& event) { (void)event; }
    // Paints the client area: `bits` holds size.height rows of size.width pixels from the
    // top, 3 bytes each (blue, green, red), filled with the dialog face colour beforehand.
    // The size is the client area in pixels rounded up to multiples of 4. DrawText works
    // only during this call.
    virtual void Paint(uint8_t* bits, const OsWindowSize& size) {
        (void)bits;
        (void)size;
    }

    // A visible window, centred on the screen, whose client area is width x height in
    // 96-DPI units (scaled to the display's DPI). Without `closable` it has no close box.
    // The title is UTF-8. It becomes the main dialog window (OsGetMainWindow). False when no
    // window can be made (no video system). A window that is created already fails
    // "m_slot == OS_WINDOW_NO_SLOT".
    bool Create(const char* title, int32_t width, int32_t height, bool closable);
    // Frees the fonts and the picture and destroys the window if it still exists. Not while
    // painting ("!data->memDc"). Nothing when not created.
    void Destroy();
    // Destroys the OS window only; the object keeps its fonts until Destroy.
    void Close();
    // Whether the OS window exists (false once the user closed it or after Close).
    bool IsOpen() const;

    // A font `height` 96-DPI units high (negative: the characters' height; positive: the
    // line's), scaled to the display; its index for the calls below. Bold and underlined
    // as asked.
    uint32_t AddFont(int32_t height, bool bold, bool underline);
    // Draws the first line of 8-bit (UTF-8) text in the rectangle (96-DPI units) during
    // Paint: OS_WINDOW_TEXT_* flags; clipped to the rectangle unless wrapping. *rest (when
    // given) is the text after what was drawn, blanks after it skipped, and after the line
    // feed that ended it. Outside Paint or with an unknown font nothing is drawn and *rest
    // is the text itself.
    void DrawText(uint32_t font, const OsWindowColor& color, const OsWindowRect& rect, uint32_t flags, const char* text,
                  const char** rest);
    // Width of the whole text in 96-DPI units; 0 outside Paint or for an unknown font.
    int32_t TextWidth(uint32_t font, const char* text);
    // The height a font was added with, as a magnitude (96-DPI units); 0 for an unknown font.
    int32_t FontHeight(uint32_t font);
    // 0 when the system's code-page class or the user's language is 0 (OsSysInfo.h);
    // otherwise 1 for a font lower than 12, 2 for 12 to 17, 3 for 18 and more.
    uint32_t FontSizeClass(uint32_t font);

    // Timer 1 of the window: its ticks arrive as OS_INPUT_KIND_TIMER events.
    void SetTimer(uint32_t elapseMs);
    void KillTimer();

    // The display's DPI the window is scaled for; 96 when not created.
    uint32_t Dpi() const;
    // The window's slot in the table of native windows; OS_WINDOW_NO_SLOT when not created.
    uint32_t Slot() const { return m_slot; }

    static constexpr uint32_t OS_WINDOW_NO_SLOT = ~0u;

private:
    uint32_t m_slot = OS_WINDOW_NO_SLOT;  // index into the window table
};

// Repaints the window now when it exists (null does nothing).
void OsWindowRedraw(COsWindow* window);
// Takes one message of the window thread and dispatches it; false when no native window
// exists or the quit message came (OsWindowRequestQuit), so a modal loop ends. When none is
// waiting, every window's Idle runs first, and the call returns true at once unless
// `wait` is set, when it waits for the next message.
bool OsWindowPumpMessages(bool wait);
// The system asks the program to quit (SIGINT, SIGTERM): every modal loop of the native
// windows and canvas dialogs ends as if its window were closed, now and from then on. Any
// thread; takes no lock of the program's, so it is safe while another thread is stuck.
void OsWindowRequestQuit();
// Minimise (unless minimised) and restore; only for existing windows.
void OsWindowMinimize(COsWindow* window);
void OsWindowRestore(COsWindow* window);
// Moves the window to the centre of the screen, kept on the screen.
void OsWindowCenter(COsWindow* window);
// The most recently created native window that still exists, else null: the owner of the
// installer's dialogs and message boxes.
COsWindow* OsGetMainWindow();

// Whether windows reach a person: the video system starts on a display, or on the driver
// that SDL_VIDEODRIVER names (the tests' "offscreen"). False, with the reason in `why`
// (UTF-8), when it starts on none. Starts the video system. The window thread.
bool OsWindowHasDisplay(char* why, uint32_t whyBytes);

// The primary screen's size in pixels (0 x 0 without a video system).
void OsGetScreenSize(OsWindowSize* size);
// The primary display's DPI / 96 (1.0 when it reports none).
float OsGetDpiScale();

// A message with an OK button, on top of `owner` (null: the main window), until the user
// closes it. Where nothing can show a window (no display) the text goes to the log.
void OsWindowMessageBox(COsWindow* owner, const char* caption, const char* text);

// The x87 unit's precision-control bits (control word AND 0x300). Set returns them and
// changes nothing: the program's floating point runs on SSE, where the x87 precision has
// no effect, so the code that saves and restores the bits around calls keeps its shape.
uint32_t OsFpuGetPrecision();
uint32_t OsFpuSetPrecision(uint32_t bits);

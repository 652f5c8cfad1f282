// The download windows' base: a native window whose controls are laid out in a design size
// and drawn into its canvas scaled to the window, with 12 fonts (4 sizes, each regular, bold
// and underlined), plus the layer's windows outside the update loop: the error window, the
// archive repair progress and the disc install. The thread that creates them pumps them.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/OsWindow.h"
#include "Game/Download/DnDlg.h"

// Every download window carries the product's full name, which a later start looks for.
constexpr char DN_WINDOW_TITLE[] = "Torvane Corvald";
constexpr int32_t DN_SMALL_WIDTH = 512;  // the alert, menu and install windows
constexpr int32_t DN_SMALL_HEIGHT = 360;

// Colours {blue, green, red, alpha}.
constexpr uint32_t DN_COLOUR_TEXT = 0xFF000000;
constexpr uint32_t DN_COLOUR_GREY = 0xFF808080;
constexpr uint32_t DN_COLOUR_RED = 0xFF0000C0;
constexpr uint32_t DN_COLOUR_FACE = 0xFFE0E0E0;
constexpr uint32_t DN_COLOUR_BAR = 0xFF30A030;

class CDownloadWindow : public COsWindow, public CDnDlg {
public:
    // A window of width x height (96-DPI units) showing a layout of designWidth x
    // designHeight. False when no window can be made.
    bool CreateDesign(const char* title, int32_t designWidth, int32_t designHeight, int32_t width, int32_t height,
                      bool closable);
    bool CreateSmall(bool closable) {
        return CreateDesign(DN_WINDOW_TITLE, DN_SMALL_WIDTH, DN_SMALL_HEIGHT, DN_SMALL_WIDTH, DN_SMALL_HEIGHT,
                            closable);
    }

    void Idle() override { DnDlgRedrawIfDirty(this); }
    void Event(const OsInputEvent& event) override;
    void Paint(uint8_t* bits, const OsWindowSize& size) override;

    void StartHoverTimer(uint32_t ms) override { SetTimer(ms); }
    void StopHoverTimer() override { KillTimer(); }
    void Repaint() override { OsWindowRedraw(this); }

    // A button in the face colour.
    void AddButton(uint32_t id, const DnRect& rect, uint32_t flags, const char* text) {
        Add(DnCtlCreateButton(id, rect, flags, DN_COLOUR_FACE, DN_COLOUR_TEXT, text));
    }
    void AddText(uint32_t id, const DnRect& rect, uint32_t colour, uint32_t format, const char* text) {
        Add(DnCtlCreateText(id, rect, colour, format, text));
    }

    int32_t m_designWidth = 1, m_designHeight = 1;
    int32_t m_width = 1, m_height = 1;

private:
    static void TextProc(void* param, uint32_t colour, const DnRect& rect, uint32_t format, const char* text);
    uint32_t m_fonts[12] = {};
};

// A window with a message and an "OK" button: Return or a click closes it.
class CDnAlertWindow : public CDownloadWindow {
public:
    bool Open(const char* text);
    void OnCommand(uint32_t id) override;
    // Pumps until OK is pressed or the window is gone.
    void Run();
    bool m_done = false;
};

// The archive's repair progress: a window with a bar while done < total.
void DnRepairProgress(uint32_t done, uint32_t total);

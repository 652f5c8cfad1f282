// The windows the start-up update loop drives: the splash window, or in install mode the
// small install window. Game thread.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/OsWindow.h"

struct FileCliProgress;

class CDnLoopWindow {
public:
    virtual ~CDnLoopWindow() {}
    // One turn of the loop with the file client's state and progress; false when the user
    // closed the window.
    virtual bool Update(uint32_t fcState, const FileCliProgress& progress) = 0;
    // The self-update may be applied: the window shows what it must first.
    virtual bool Ready() = 0;
    virtual void Redraw() {}
    // Install mode: the executable could not be written.
    virtual void ShowInstallFailure() {}
};

// The update loop (DownloadStart's second half): true when the game may start.
bool DownloadSplashRun(bool installMode, bool allFiles, bool fromDiscs, bool withImageSwitch);

// Makes the loop's window (DnSplashWindow.cpp); never null.
CDnLoopWindow* DnSplashCreateWindow(bool installMode);
// The splash window's size in 96-DPI units: the design size times the display scale,
// halved when the screen is smaller than that.
OsWindowSize DnSplashWindowSize(float scale, const OsWindowSize& screen);
// The install folder the loop keeps (the folder panel may change it).
char16_t* DnSplashInstallFolder();
constexpr uint32_t DN_INSTALL_FOLDER_CHARS = 260;

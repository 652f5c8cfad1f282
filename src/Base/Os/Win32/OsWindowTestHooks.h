// Test knobs of the native dialog windows.
#pragma once

// Message boxes go to proc instead of a window or the log (null: back to normal), so tests
// see what the user would have been told without a display.
void OsWindowTestSetMessageBoxProc(void (*proc)(const char* caption, const char* text));

// The platform window behind a native window (null when it does not exist), for tests that
// push the window system's events at it.
class COsWindow;
struct WindowHandle;
WindowHandle* OsWindowTestHandle(COsWindow* window);

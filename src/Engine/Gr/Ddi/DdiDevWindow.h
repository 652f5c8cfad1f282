// The device window as both render back ends keep it: the per-mode metrics read and written
// through the query table, the window placed from them, the window system's own moves and
// sizes turned back into marked metrics, and the pointer image made from a cursor texture.
// A back end describes its device in a DdiDevWindow at each call; nothing here keeps state.
// Threads: the back end's calling thread (the one that owns the window).
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Window/Win32Window.h"

// What the shared routines read of a back end's device.
struct DdiDevWindow {
    const DdiQueryTable* query;  // the table command 12 handed the back end
    uint32_t deviceIndex;
    uint32_t devMode;      // GR_MODE_* the back end last applied
    Win32Window* window;   // null while there is none
    uint32_t monitor;      // the display the last rectangle update found the window on
};

// --- Metrics ------------------------------------------------------------------------------

// The metric of the front end's current mode; false before the front end has a mode or
// when the metric was never set.
bool DdiDevGetMetric(const DdiDevWindow& dev, uint32_t metric, uint32_t* value);
// Stores a metric for the front end's current mode, or for devMode while it has none;
// `mark` asks the next update to apply it.
void DdiDevSetMetric(const DdiDevWindow& dev, uint32_t metric, uint32_t value, bool mark);

// --- Placement ----------------------------------------------------------------------------

// The client rectangle the window takes from the metrics (position only when windowed,
// the window's own values for metrics never set), placed by the window system when
// windowed (mask bit 0x80000 puts it at the work area's corner), and written back to the
// metrics. Answers the rectangle and the window's display.
void DdiDevUpdateWindowRect(const DdiDevWindow& dev, uint32_t mask, Win32WindowRect* rect, uint32_t* monitor);
// Puts the window where the metrics say; nothing in the hidden mode. A full-screen window
// must sit at (0, 0).
void DdiDevMoveWindow(const DdiDevWindow& dev);

// Destroys the device window *window, if any; its destroyed event must have cleared the back
// end's pointer by the time the call returns (fatal otherwise).
void DdiDevDestroyWindow(Win32Window* const* window);

// What the window system reports after the fact, also the moves and sizes the device made
// itself in its last update: only a real change is marked for the next update. The back end
// drops both while its own update runs.
void DdiDevWindowMoved(const DdiDevWindow& dev, int32_t x, int32_t y);
void DdiDevWindowSized(const DdiDevWindow& dev, int32_t width, int32_t height);

// --- The pointer --------------------------------------------------------------------------

// Gives the window the 32 x 32 pointer image of a cursor texture (its alpha below 128
// transparent, colour zeroed there), in ARGB 8888 or, with is32 false, RGB 565; the texture
// DDI_INVALID_ID gives the system pointer back. Nothing without a window.
void DdiDevApplyCursor(const DdiDevWindow& dev, uint32_t textureId, const uint32_t hot[2], bool is32);

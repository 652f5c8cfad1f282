#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Platform/Window/WindowPlace.h"

// The device window's placement and its events: the window follows the device's metrics
// (position, back-buffer size, borderless), and what the user does to the window (moves,
// resizes, display changes) comes back as metric changes that the next update applies.

using namespace IGles3;

bool IGles3::IGlDevGetMetric(GlContext* context, uint32_t metric, uint32_t* value) {
    // Before the front end has a mode there is no current mode to ask about.
    uint32_t mode;
    if (!g_query.DdiDeviceGetMode(context->deviceIndex, &mode)) return false;
    return g_query.DdiDeviceGetMetric(context->deviceIndex, metric, value) != 0;
}

void IGles3::IGlDevSetMetric(GlContext* context, uint32_t metric, uint32_t value, bool mark) {
    uint32_t mode;
    if (!g_query.DdiDeviceGetMode(context->deviceIndex, &mode)) mode = context->devMode;
    if (mode >= GR_MODES) return;
    g_query.DdiDeviceSetMetric(context->deviceIndex, mode, metric, value, mark ? 1 : 0);
}

void IGles3::IGlDevReadDisplayMode(GlContext* context) {
    uint32_t display = context->devWindow ? Win32WindowGetMonitor(context->devWindow) : 0;
    int32_t width, height;
    uint32_t refresh;
    if (!WindowGetDisplayMode(display ? display : 1, &width, &height, &refresh)) {
        // A display that cannot be read is taken for the common desktop of old.
        width = 1024;
        height = 768;
        refresh = 0;
    }
    if (context->devWindow) Win32WindowSetFullscreenSize(context->devWindow, (uint32_t)width, (uint32_t)height);
    IGlDevSetMetric(context, GR_METRIC_DISPLAY_REFRESH, refresh, false);
}

void IGles3::IGlDevUpdateWindowRect(GlContext* context, uint32_t mask) {
    Win32WindowRect rect;
    Win32WindowGetClientRect(context->devWindow, &rect);
    uint32_t value;
    int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (context->devMode == GR_MODE_WINDOWED) {
        if (IGlDevGetMetric(context, GR_METRIC_WINDOW_X, &value)) rect.left = (int32_t)value;
        if (IGlDevGetMetric(context, GR_METRIC_WINDOW_Y, &value)) rect.top = (int32_t)value;
    }
    if (IGlDevGetMetric(context, GR_METRIC_WIDTH, &value)) width = (int32_t)value;
    if (IGlDevGetMetric(context, GR_METRIC_HEIGHT, &value)) height = (int32_t)value;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    context->monitor = Win32WindowGetMonitor(context->devWindow);
    if (context->devMode == GR_MODE_WINDOWED) {
        Win32WindowRect placed;
        Win32WindowGetPlacementRect(context->devWindow, &placed, &rect, mask & 0x80000);
        rect = placed;
    }
    context->windowRect = rect;
    IGlDevSetMetric(context, GR_METRIC_WINDOW_X, (uint32_t)rect.left, false);
    IGlDevSetMetric(context, GR_METRIC_WINDOW_Y, (uint32_t)rect.top, false);
    IGlDevSetMetric(context, GR_METRIC_WIDTH, (uint32_t)(rect.right - rect.left), false);
    IGlDevSetMetric(context, GR_METRIC_HEIGHT, (uint32_t)(rect.bottom - rect.top), false);
}

void IGles3::IGlDevMoveWindow(GlContext* context) {
    if (context->devMode == GR_MODE_HIDDEN) return;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    IGlDevGetMetric(context, GR_METRIC_WINDOW_X, &x);
    IGlDevGetMetric(context, GR_METRIC_WINDOW_Y, &y);
    IGlDevGetMetric(context, GR_METRIC_WIDTH, &width);
    IGlDevGetMetric(context, GR_METRIC_HEIGHT, &height);
    if (context->devMode == GR_MODE_FULLSCREEN) {
        ASSERT(x == 0);
        ASSERT(y == 0);
    }
    Win32WindowSetClientRect(context->devWindow, (int32_t)x, (int32_t)y, (int32_t)width, (int32_t)height);
}

namespace {

// The window system reports a move or size after the fact, also the ones the device made
// itself in its last update; only a real change is marked for the next update.
void MarkIfChanged(GlContext* context, uint32_t metric, uint32_t value) {
    uint32_t current;
    if (IGlDevGetMetric(context, metric, &current) && current == value) return;
    IGlDevSetMetric(context, metric, value, true);
}

}  // namespace

void IGles3::IGlDevEvent(const Win32WindowEvent* event, void* param) {
    GlContext* context = (GlContext*)param;
    switch (event->code) {
        case WIN32_WINDOW_DESTROYED:
            IGlDevReleaseWindowSurface(context);
            context->devWindow = nullptr;
            context->monitor = 0;
            context->devMode = GR_MODE_HIDDEN;
            break;
        case WIN32_WINDOW_MOVED: {
            if (IGlDevIsUpdating() || !context->devWindow || Win32WindowIsMinimized(context->devWindow)) break;
            MarkIfChanged(context, GR_METRIC_WINDOW_X, (uint32_t)event->a);
            MarkIfChanged(context, GR_METRIC_WINDOW_Y, (uint32_t)event->b);
            // On another display the back buffer may need another size: the same width
            // again marks it for the next update.
            uint32_t width;
            if (context->devMode == GR_MODE_WINDOWED && Win32WindowGetMonitor(context->devWindow) != context->monitor &&
                IGlDevGetMetric(context, GR_METRIC_WIDTH, &width))
                IGlDevSetMetric(context, GR_METRIC_WIDTH, width, true);
            break;
        }
        case WIN32_WINDOW_SIZED:
            if (IGlDevIsUpdating()) break;
            MarkIfChanged(context, GR_METRIC_WIDTH, (uint32_t)event->a);
            MarkIfChanged(context, GR_METRIC_HEIGHT, (uint32_t)event->b);
            break;
        case WIN32_WINDOW_DISPLAY_CHANGED:
            if (context->devMode == GR_MODE_FULLSCREEN) {
                IGlDevReadDisplayMode(context);
            } else if (context->devMode == GR_MODE_WINDOWED) {
                if (IGlDevIsUpdating()) context->deferredChanges = 0x2005;
                else IGlDevApplyChanges(context, 0x2005);
            }
            break;
        // Created, the mode switches, Tab and Alt+character: this device stays in its mode
        // and has no overlay to hand keys to.
        default: break;
    }
}

#include "Engine/Gr/Ddi/DdiDevWindow.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Platform/Window/WindowPlace.h"

// The device window's placement, pointer and events: the window follows the device's metrics
// (position, back-buffer size, borderless), and what the user does to the window (moves,
// resizes, display changes) comes back as metric changes that the next update applies.

using namespace IGles3;

namespace {

DdiDevWindow DevWindowOf(const GlContext* context) {
    return DdiDevWindow{&g_query, context->deviceIndex, context->devMode, context->devWindow, context->monitor};
}

}  // namespace

bool IGles3::IGlDevGetMetric(GlContext* context, uint32_t metric, uint32_t* value) {
    return DdiDevGetMetric(DevWindowOf(context), metric, value);
}

void IGles3::IGlDevSetMetric(GlContext* context, uint32_t metric, uint32_t value, bool mark) {
    DdiDevSetMetric(DevWindowOf(context), metric, value, mark);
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
    DdiDevUpdateWindowRect(DevWindowOf(context), mask, &context->windowRect, &context->monitor);
}

void IGles3::IGlDevMoveWindow(GlContext* context) { DdiDevMoveWindow(DevWindowOf(context)); }

void IGles3::IGlDevApplyCursor(GlContext* context) {
    DdiDevApplyCursor(DevWindowOf(context), context->cursorTexture, context->cursorHot, true);
}

void IGles3::IGlDevEvent(const Win32WindowEvent* event, void* param) {
    GlContext* context = (GlContext*)param;
    switch (event->code) {
        case WIN32_WINDOW_DESTROYED:
            IGlDevReleaseWindowSurface(context);
            context->devWindow = nullptr;
            context->monitor = 0;
            context->devMode = GR_MODE_HIDDEN;
            break;
        case WIN32_WINDOW_MOVED:
            if (!IGlDevIsUpdating()) DdiDevWindowMoved(DevWindowOf(context), event->a, event->b);
            break;
        case WIN32_WINDOW_SIZED:
            if (!IGlDevIsUpdating()) DdiDevWindowSized(DevWindowOf(context), event->a, event->b);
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

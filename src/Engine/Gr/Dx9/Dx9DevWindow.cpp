/*
 * Passes a context's window state to the shared DdiDev functions and stores what they work out
 * back in the context. Window events enter through IDxDevEvent, whose param is the context. Moves
 * and sizes go on as metrics, while requests for fullscreen or windowed go through SwitchMode,
 * which sets the mode and has IDxDevApply carry it out. While IDxDevIsUpdating() holds, those
 * events are dropped, and a windowed display change is put off through deferredChanges. The fog,
 * haze and cursor commands leave their values in the context, where the draw code and later cursor
 * updates read them.
 */
#include "Engine/Gr/Ddi/DdiDevFog.h"
#include "Engine/Gr/Ddi/DdiDevWindow.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

// The device window and the front end's metrics: the window follows the device's metrics
// (position, back-buffer size, borderless, display mode), what the user does to the window
// comes back as metric changes or mode switches, and the small commands that only touch
// the context or the window (cursor, fog, haze, input method, window handle).

using namespace IDx9;

namespace {

// Built anew for each call, because mode, window and monitor change under way: after
// WIN32_WINDOW_DESTROYED the same context gives a null window and the hidden mode.
DdiDevWindow DevWindowOf(const DxContext* context) {
    return DdiDevWindow{&g_query, context->deviceIndex, context->devMode, context->devWindow, context->monitor};
}

}  // namespace

bool IDx9::IDxDevGetMetric(DxContext* context, uint32_t metric, uint32_t* value) {
    return DdiDevGetMetric(DevWindowOf(context), metric, value);
}

void IDx9::IDxDevSetMetric(DxContext* context, uint32_t metric, uint32_t value, bool mark) {
    DdiDevSetMetric(DevWindowOf(context), metric, value, mark);
}

// Writes the metric for each mode from 0 to GR_MODES - 1, so the value holds after a mode switch
// too; IDxDevSetMetric works from the current mode.
void IDx9::IDxDevSetMetricAllModes(DxContext* context, uint32_t metric, uint32_t value) {
    for (uint32_t mode = 0; mode < GR_MODES; ++mode)
        g_query.DdiDeviceSetMetric(context->deviceIndex, mode, metric, value, 0);
}

void IDx9::IDxDevReadDisplayMode(DxContext* context) {
    D9_RESULT r = IDxBindGetD3D()->GetAdapterDisplayMode(context->adapter.ordinal, &context->adapterMode);
    // A lost display (another program owns it) is taken for the common desktop of old.
    if (r == D9_ERR_DEVICELOST) context->adapterMode = D9DisplayMode{1024, 768, 0, D9_FMT_X8R8G8B8};
    else DX_CHECK(r);
    // Without a window only the cached mode and the refresh metric are updated.
    if (context->devWindow)
        Win32WindowSetFullscreenSize(context->devWindow, context->adapterMode.width, context->adapterMode.height);
    // After the lost-display fallback the rate written here is 0, which Direct3D takes as the
    // adapter's default.
    IDxDevSetMetric(context, GR_METRIC_DISPLAY_REFRESH, context->adapterMode.refreshRate, false);
}

void IDx9::IDxDevUpdateWindowRect(DxContext* context, uint32_t mask) {
    DdiDevUpdateWindowRect(DevWindowOf(context), mask, &context->windowRect, &context->monitor);
}

void IDx9::IDxDevMoveWindow(DxContext* context) { DdiDevMoveWindow(DevWindowOf(context)); }

namespace {

// Tries up to three applies: the new mode, for fullscreen the same mode with refresh 0, and at
// last the previous mode. The first success ends it.
void SwitchMode(DxContext* context, uint32_t mode) {
    uint32_t previous = context->devMode;
    g_query.DdiDeviceSetMode(context->deviceIndex, mode, 0);
    if (IDxDevApply(context, 0x80)) return;
    if (mode == GR_MODE_FULLSCREEN) {
        // A display may refuse the refresh rate asked for: its default is tried next.
        uint32_t refresh = 0;
        // Read before the 0 is written, so that a failed second try can put the user's rate back.
        bool had = IDxDevGetMetric(context, GR_METRIC_FULLSCREEN_REFRESH, &refresh);
        g_query.DdiDeviceSetMetric(context->deviceIndex, GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_REFRESH, 0, 0);
        if (IDxDevApply(context, 0x80)) return;
        if (had)
            g_query.DdiDeviceSetMetric(context->deviceIndex, GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_REFRESH,
                                       refresh, 0);
    }
    // The way back: the result of this apply is not looked at, since no further mode is left to
    // try.
    g_query.DdiDeviceSetMode(context->deviceIndex, previous, 0);
    IDxDevApply(context, 0x80);
}

}  // namespace

void IDx9::IDxDevEvent(const Win32WindowEvent* event, void* param) {
    DxContext* context = (DxContext*)param;
    switch (event->code) {
        case WIN32_WINDOW_CREATED: IDxDevReadDisplayMode(context); break;
        case WIN32_WINDOW_DESTROYED:
            context->devWindow = nullptr;
            context->monitor = 0;
            context->devMode = GR_MODE_HIDDEN;
            break;
        case WIN32_WINDOW_MOVED:
            // Skipped during an update, so that window changes made by the update itself are not
            // taken for the user's.
            if (!IDxDevIsUpdating()) DdiDevWindowMoved(DevWindowOf(context), event->a, event->b);
            break;
        case WIN32_WINDOW_SIZED:
            if (!IDxDevIsUpdating()) DdiDevWindowSized(DevWindowOf(context), event->a, event->b);
            break;
        case WIN32_WINDOW_DISPLAY_CHANGED:
            // Fullscreen only rereads the display mode; windowed goes through a full apply, at
            // once or deferred with the same mask; a hidden device does nothing.
            if (context->devMode == GR_MODE_FULLSCREEN) {
                IDxDevReadDisplayMode(context);
            } else if (context->devMode == GR_MODE_WINDOWED) {
                if (IDxDevIsUpdating()) context->deferredChanges = 0x2005;
                else IDxDevApply(context, 0x2005);
            }
            break;
        case WIN32_WINDOW_TO_FULLSCREEN:
            if (!IDxDevIsUpdating()) SwitchMode(context, GR_MODE_FULLSCREEN);
            break;
        case WIN32_WINDOW_TO_WINDOWED:
            if (!IDxDevIsUpdating()) SwitchMode(context, GR_MODE_WINDOWED);
            break;
        case WIN32_WINDOW_TAB:
            if (context->perfHud) IDxPerfHudCycle(context->perfHud, event->a);
            break;
        case WIN32_WINDOW_SYSCHAR:
            if (context->perfHud) IDxPerfHudKey(context->perfHud, event->a);
            if ((event->a & 0xFF) == 't') g_query.NoOp();
            break;
        default: break;
    }
}

void IDx9::IDxDevApplyCursor(DxContext* context) {
    DdiDevApplyCursor(DevWindowOf(context), context->cursorTexture, context->cursorHot,
                      IDxDevIs32Bit(context->deviceMode.format));
}

// The values are stored before IDxDevApplyCursor, which takes them from the context. An adapter
// without DX_CAP_HAL is refused first, leaving the stored cursor as it was.
uint32_t IDx9::IDxDevSetCursor(DxContext* context, const DdiCmdSetCursor& cmd) {
    if (!(context->adapter.caps & DX_CAP_HAL)) return DDI_RESULT_UNSUPPORTED;
    context->cursorHot[0] = cmd.hotX;
    context->cursorHot[1] = cmd.hotY;
    context->cursorTexture = cmd.textureId;
    IDxDevApplyCursor(context);
    return DDI_RESULT_OK;
}

// fogOn decides in DrawOne whether draws get DDI_DRAW_NO_FOG added, and fogColor also serves there
// as the haze colour.
uint32_t IDx9::IDxDevSetFog(DxContext* context, const DdiCmdSetFog& cmd) {
    context->fogOn = DdiDevFogValues(cmd, context->fogConstants, context->fogColor, &context->fogArgb);
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevSetHaze(DxContext* context, const DdiCmdSetHaze& cmd) {
    // Answers OK without touching hazeOn or the constants, so the caller need not know of the
    // driver's limit.
    if (context->adapter.compatFlags & COMPAT_NO_HAZE) return DDI_RESULT_OK;
    context->hazeOn = DdiDevHazeValues(cmd, context->hazeConstants);
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevGetWindow(DxContext* context, const DdiCmdGetWindow& cmd) {
    // On this path the caller's window variable is left unwritten; a missing window, by contrast,
    // answers OK with null.
    if (!IDxBindGetD3D()) return DDI_RESULT_NO_API;
    *cmd.window = context->devWindow ? Win32WindowGetHandle(context->devWindow) : nullptr;
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevIme(DxContext* context, const DdiCmdIme& cmd) {
    if (context->devWindow) Win32WindowImeCommand(context->devWindow, cmd.operation, cmd.arg1, cmd.arg2);
    return DDI_RESULT_OK;
}

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Img/ImgFormat.h"

// The device window and the front end's metrics: the window follows the device's metrics
// (position, back-buffer size, borderless, display mode), what the user does to the window
// comes back as metric changes or mode switches, and the small commands that only touch
// the context or the window (cursor, fog, haze, input method, window handle).

using namespace IDx9;

bool IDx9::IDxDevGetMetric(DxContext* context, uint32_t metric, uint32_t* value) {
    // Before the front end has a mode there is no current mode to ask about.
    uint32_t mode;
    if (!g_query.DdiDeviceGetMode(context->deviceIndex, &mode)) return false;
    return g_query.DdiDeviceGetMetric(context->deviceIndex, metric, value) != 0;
}

void IDx9::IDxDevSetMetric(DxContext* context, uint32_t metric, uint32_t value, bool mark) {
    uint32_t mode;
    if (!g_query.DdiDeviceGetMode(context->deviceIndex, &mode)) mode = context->devMode;
    if (mode >= GR_MODES) return;
    g_query.DdiDeviceSetMetric(context->deviceIndex, mode, metric, value, mark ? 1 : 0);
}

void IDx9::IDxDevSetMetricAllModes(DxContext* context, uint32_t metric, uint32_t value) {
    for (uint32_t mode = 0; mode < GR_MODES; ++mode)
        g_query.DdiDeviceSetMetric(context->deviceIndex, mode, metric, value, 0);
}

void IDx9::IDxDevReadDisplayMode(DxContext* context) {
    D9_RESULT r = IDxBindGetD3D()->GetAdapterDisplayMode(context->adapter.ordinal, &context->adapterMode);
    // A lost display (another program owns it) is taken for the common desktop of old.
    if (r == D9_ERR_DEVICELOST) context->adapterMode = D9DisplayMode{1024, 768, 0, D9_FMT_X8R8G8B8};
    else DX_CHECK(r);
    if (context->devWindow)
        Win32WindowSetFullscreenSize(context->devWindow, context->adapterMode.width, context->adapterMode.height);
    IDxDevSetMetric(context, GR_METRIC_DISPLAY_REFRESH, context->adapterMode.refreshRate, false);
}

void IDx9::IDxDevUpdateWindowRect(DxContext* context, uint32_t mask) {
    Win32WindowRect rect;
    Win32WindowGetClientRect(context->devWindow, &rect);
    uint32_t value;
    int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (context->devMode == GR_MODE_WINDOWED) {
        if (IDxDevGetMetric(context, GR_METRIC_WINDOW_X, &value)) rect.left = (int32_t)value;
        if (IDxDevGetMetric(context, GR_METRIC_WINDOW_Y, &value)) rect.top = (int32_t)value;
    }
    if (IDxDevGetMetric(context, GR_METRIC_WIDTH, &value)) width = (int32_t)value;
    if (IDxDevGetMetric(context, GR_METRIC_HEIGHT, &value)) height = (int32_t)value;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    context->monitor = Win32WindowGetMonitor(context->devWindow);
    if (context->devMode == GR_MODE_WINDOWED) {
        Win32WindowRect placed;
        Win32WindowGetPlacementRect(context->devWindow, &placed, &rect, mask & 0x80000);
        rect = placed;
    }
    context->windowRect = rect;
    IDxDevSetMetric(context, GR_METRIC_WINDOW_X, (uint32_t)rect.left, false);
    IDxDevSetMetric(context, GR_METRIC_WINDOW_Y, (uint32_t)rect.top, false);
    IDxDevSetMetric(context, GR_METRIC_WIDTH, (uint32_t)(rect.right - rect.left), false);
    IDxDevSetMetric(context, GR_METRIC_HEIGHT, (uint32_t)(rect.bottom - rect.top), false);
}

void IDx9::IDxDevMoveWindow(DxContext* context) {
    if (context->devMode == GR_MODE_HIDDEN) return;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    IDxDevGetMetric(context, GR_METRIC_WINDOW_X, &x);
    IDxDevGetMetric(context, GR_METRIC_WINDOW_Y, &y);
    IDxDevGetMetric(context, GR_METRIC_WIDTH, &width);
    IDxDevGetMetric(context, GR_METRIC_HEIGHT, &height);
    if (context->devMode == GR_MODE_FULLSCREEN) {
        ASSERT(x == 0);
        ASSERT(y == 0);
    }
    Win32WindowSetClientRect(context->devWindow, (int32_t)x, (int32_t)y, (int32_t)width, (int32_t)height);
}

namespace {

// The window system reports a move or size after the fact, also the ones the device made
// itself in its last update; only a real change is marked for the next update.
void MarkIfChanged(DxContext* context, uint32_t metric, uint32_t value) {
    uint32_t current;
    if (IDxDevGetMetric(context, metric, &current) && current == value) return;
    IDxDevSetMetric(context, metric, value, true);
}

void SwitchMode(DxContext* context, uint32_t mode) {
    uint32_t previous = context->devMode;
    g_query.DdiDeviceSetMode(context->deviceIndex, mode, 0);
    if (IDxDevApply(context, 0x80)) return;
    if (mode == GR_MODE_FULLSCREEN) {
        // A display may refuse the refresh rate asked for: its default is tried next.
        uint32_t refresh = 0;
        bool had = IDxDevGetMetric(context, GR_METRIC_FULLSCREEN_REFRESH, &refresh);
        g_query.DdiDeviceSetMetric(context->deviceIndex, GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_REFRESH, 0, 0);
        if (IDxDevApply(context, 0x80)) return;
        if (had)
            g_query.DdiDeviceSetMetric(context->deviceIndex, GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_REFRESH,
                                       refresh, 0);
    }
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
        case WIN32_WINDOW_MOVED: {
            if (IDxDevIsUpdating() || !context->devWindow || Win32WindowIsMinimized(context->devWindow)) break;
            MarkIfChanged(context, GR_METRIC_WINDOW_X, (uint32_t)event->a);
            MarkIfChanged(context, GR_METRIC_WINDOW_Y, (uint32_t)event->b);
            // On another display the back buffer may need another size: the same width
            // again marks it for the next update.
            uint32_t width;
            if (context->devMode == GR_MODE_WINDOWED && Win32WindowGetMonitor(context->devWindow) != context->monitor &&
                IDxDevGetMetric(context, GR_METRIC_WIDTH, &width))
                IDxDevSetMetric(context, GR_METRIC_WIDTH, width, true);
            break;
        }
        case WIN32_WINDOW_SIZED:
            if (IDxDevIsUpdating()) break;
            MarkIfChanged(context, GR_METRIC_WIDTH, (uint32_t)event->a);
            MarkIfChanged(context, GR_METRIC_HEIGHT, (uint32_t)event->b);
            break;
        case WIN32_WINDOW_DISPLAY_CHANGED:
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
    if (!context->devWindow) return;
    if (context->cursorTexture == DDI_INVALID_ID) {
        Win32WindowReleaseCursor(context->devWindow);
        return;
    }
    uint8_t mask[32 * 32];
    uint32_t color[32 * 32];
    bool is32 = IDxDevIs32Bit(context->deviceMode.format);
    g_query.DdiTextureBlt(context->cursorTexture, mask, GR_FORMAT_A8, 32, 0);
    g_query.DdiTextureBlt(context->cursorTexture, color, is32 ? GR_FORMAT_ARGB8888 : GR_FORMAT_RGB565, is32 ? 128 : 64,
                          0);
    uint16_t* color16 = (uint16_t*)color;
    for (uint32_t i = 0; i < 32 * 32; ++i) {
        if (mask[i] >= 0x80) continue;
        if (is32) color[i] = 0;
        else color16[i] = 0;
    }
    int32_t hotspot[2] = {(int32_t)context->cursorHot[0], (int32_t)context->cursorHot[1]};
    Win32WindowSetCursorImage(context->devWindow, is32 ? GR_FORMAT_ARGB8888 : GR_FORMAT_RGB565, color, mask, hotspot);
}

uint32_t IDx9::IDxDevSetCursor(DxContext* context, const DdiCmdSetCursor& cmd) {
    if (!(context->adapter.caps & DX_CAP_HAL)) return DDI_RESULT_UNSUPPORTED;
    context->cursorHot[0] = cmd.hotX;
    context->cursorHot[1] = cmd.hotY;
    context->cursorTexture = cmd.textureId;
    IDxDevApplyCursor(context);
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevSetFog(DxContext* context, const DdiCmdSetFog& cmd) {
    context->fogOn = cmd.end != 0.0f && cmd.end >= cmd.start;
    if (!context->fogOn) return DDI_RESULT_OK;
    float range = cmd.end - cmd.start;
    context->fogConstants[0] = cmd.start;
    context->fogConstants[1] = cmd.end;
    context->fogConstants[2] = 1.0f / range;
    context->fogConstants[3] = cmd.end / range;
    context->fogColor[0] = (float)((cmd.color >> 16) & 0xFF) / 255.0f;
    context->fogColor[1] = (float)((cmd.color >> 8) & 0xFF) / 255.0f;
    context->fogColor[2] = (float)(cmd.color & 0xFF) / 255.0f;
    context->fogColor[3] = 1.0f;
    context->fogArgb = cmd.color;
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevSetHaze(DxContext* context, const DdiCmdSetHaze& cmd) {
    if (context->adapter.compatFlags & COMPAT_NO_HAZE) return DDI_RESULT_OK;
    float nearDist = cmd.start, farDist = cmd.end;
    context->hazeOn = farDist > nearDist;
    if (!context->hazeOn) return DDI_RESULT_OK;
    float range = farDist - nearDist;
    context->hazeConstants[0] = nearDist;
    context->hazeConstants[1] = 1.0f / (2.0f * range);
    context->hazeConstants[2] = 1.0f / range;
    context->hazeConstants[3] = farDist / range;
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevGetWindow(DxContext* context, const DdiCmdGetWindow& cmd) {
    if (!IDxBindGetD3D()) return DDI_RESULT_NO_API;
    *cmd.window = context->devWindow ? Win32WindowGetHandle(context->devWindow) : nullptr;
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevIme(DxContext* context, const DdiCmdIme& cmd) {
    if (context->devWindow) Win32WindowImeCommand(context->devWindow, cmd.operation, cmd.arg1, cmd.arg2);
    return DDI_RESULT_OK;
}

/*
 * Keeps a device window and its stored metrics in step, in both directions. An update builds a
 * rectangle from the metrics, lets the window system adjust it and stores the result unmarked;
 * moving the window then reads those metrics back, so the update has to come first. Moves and
 * sizes reported by the window system are stored marked, and only where they differ. The cursor
 * routine stands apart and turns a texture into a pointer image.
 */
#include "Engine/Gr/Ddi/DdiDevWindow.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Img/ImgFormat.h"

bool DdiDevGetMetric(const DdiDevWindow& dev, uint32_t metric, uint32_t* value) {
    // Before the front end has a mode there is no current mode to ask about.
    uint32_t mode;
    if (!dev.query->DdiDeviceGetMode(dev.deviceIndex, &mode)) return false;
    return dev.query->DdiDeviceGetMetric(dev.deviceIndex, metric, value) != 0;
}

void DdiDevSetMetric(const DdiDevWindow& dev, uint32_t metric, uint32_t value, bool mark) {
    uint32_t mode;
    if (!dev.query->DdiDeviceGetMode(dev.deviceIndex, &mode)) mode = dev.devMode;
    // With no front-end mode the back end's own mode stands in, and a value outside the mode range
    // is dropped here before it can reach the table.
    if (mode >= GR_MODES) return;
    dev.query->DdiDeviceSetMetric(dev.deviceIndex, mode, metric, value, mark ? 1 : 0);
}

void DdiDevUpdateWindowRect(const DdiDevWindow& dev, uint32_t mask, Win32WindowRect* out, uint32_t* monitor) {
    Win32WindowRect rect;
    Win32WindowGetClientRect(dev.window, &rect);
    uint32_t value;
    // The size is taken before left and top are replaced, so a new position shifts the rectangle
    // without stretching it: left 10, right 810 and a stored x of 50 give 50 to 850.
    int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (dev.devMode == GR_MODE_WINDOWED) {
        if (DdiDevGetMetric(dev, GR_METRIC_WINDOW_X, &value)) rect.left = (int32_t)value;
        if (DdiDevGetMetric(dev, GR_METRIC_WINDOW_Y, &value)) rect.top = (int32_t)value;
    }
    if (DdiDevGetMetric(dev, GR_METRIC_WIDTH, &value)) width = (int32_t)value;
    if (DdiDevGetMetric(dev, GR_METRIC_HEIGHT, &value)) height = (int32_t)value;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    *monitor = Win32WindowGetMonitor(dev.window);
    if (dev.devMode == GR_MODE_WINDOWED) {
        Win32WindowRect placed;
        Win32WindowGetPlacementRect(dev.window, &placed, &rect, mask & 0x80000);
        rect = placed;
    }
    *out = rect;
    // Placement may have changed the rectangle, so the final values replace the requested ones.
    // They go in unmarked, as marking them would request another update for a change already made.
    DdiDevSetMetric(dev, GR_METRIC_WINDOW_X, (uint32_t)rect.left, false);
    DdiDevSetMetric(dev, GR_METRIC_WINDOW_Y, (uint32_t)rect.top, false);
    DdiDevSetMetric(dev, GR_METRIC_WIDTH, (uint32_t)(rect.right - rect.left), false);
    DdiDevSetMetric(dev, GR_METRIC_HEIGHT, (uint32_t)(rect.bottom - rect.top), false);
}

void DdiDevMoveWindow(const DdiDevWindow& dev) {
    if (dev.devMode == GR_MODE_HIDDEN) return;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    DdiDevGetMetric(dev, GR_METRIC_WINDOW_X, &x);
    DdiDevGetMetric(dev, GR_METRIC_WINDOW_Y, &y);
    DdiDevGetMetric(dev, GR_METRIC_WIDTH, &width);
    DdiDevGetMetric(dev, GR_METRIC_HEIGHT, &height);
    if (dev.devMode == GR_MODE_FULLSCREEN) {
        ASSERT(x == 0);
        ASSERT(y == 0);
    }
    Win32WindowSetClientRect(dev.window, (int32_t)x, (int32_t)y, (int32_t)width, (int32_t)height);
}

void DdiDevDestroyWindow(Win32Window* const* window) {
    if (*window) Win32WindowDestroy(*window);
    ASSERT_TEXT(!*window, "!context->devWindow");
}

namespace {

void MarkIfChanged(const DdiDevWindow& dev, uint32_t metric, uint32_t value) {
    uint32_t current;
    // A metric that cannot be read counts as changed, so the first report is stored and marked.
    if (DdiDevGetMetric(dev, metric, &current) && current == value) return;
    DdiDevSetMetric(dev, metric, value, true);
}

}  // namespace

void DdiDevWindowMoved(const DdiDevWindow& dev, int32_t x, int32_t y) {
    if (!dev.window || Win32WindowIsMinimized(dev.window)) return;
    MarkIfChanged(dev, GR_METRIC_WINDOW_X, (uint32_t)x);
    MarkIfChanged(dev, GR_METRIC_WINDOW_Y, (uint32_t)y);
    // On another display the back buffer may need another size: the same width again
    // marks it for the next update.
    uint32_t width;
    // MarkIfChanged would skip an equal width, hence the direct call with the mark set.
    if (dev.devMode == GR_MODE_WINDOWED && Win32WindowGetMonitor(dev.window) != dev.monitor &&
        DdiDevGetMetric(dev, GR_METRIC_WIDTH, &width))
        DdiDevSetMetric(dev, GR_METRIC_WIDTH, width, true);
}

void DdiDevWindowSized(const DdiDevWindow& dev, int32_t width, int32_t height) {
    MarkIfChanged(dev, GR_METRIC_WIDTH, (uint32_t)width);
    MarkIfChanged(dev, GR_METRIC_HEIGHT, (uint32_t)height);
}

void DdiDevApplyCursor(const DdiDevWindow& dev, uint32_t textureId, const uint32_t hot[2], bool is32) {
    if (!dev.window) return;
    if (textureId == DDI_INVALID_ID) {
        Win32WindowReleaseCursor(dev.window);
        return;
    }
    constexpr uint32_t side = 32;  // the window system's pointer image
    uint8_t mask[side * side];
    alignas(4) uint8_t color[side * side * 4];
    uint32_t format = is32 ? GR_FORMAT_ARGB8888 : GR_FORMAT_RGB565;
    uint32_t pixelBytes = is32 ? 4 : 2;
    // Both copies are tightly packed, so one pixel index serves both arrays. Rows of colour take
    // 128 bytes in ARGB 8888 and 64 in RGB 565, which fills only the first half of the array.
    dev.query->DdiTextureBlt(textureId, mask, GR_FORMAT_A8, side, 0);
    dev.query->DdiTextureBlt(textureId, color, format, side * pixelBytes, 0);
    // Alpha 127 clears the pixel and 128 keeps it. Pixel 33, the second of the second row, starts
    // at colour byte 66 in RGB 565.
    for (uint32_t i = 0; i < side * side; ++i)
        if (mask[i] < 0x80) memset(color + i * pixelBytes, 0, pixelBytes);
    int32_t hotspot[2] = {(int32_t)hot[0], (int32_t)hot[1]};
    Win32WindowSetCursorImage(dev.window, format, color, mask, hotspot);
}

// The words the device front end and its back ends share about a device: its display
// modes, the metrics kept per mode and the flags of a clear. The front end (Gr.h) keeps
// and hands them out; the back ends read and report them through the query table (GrDdi.h).
#pragma once

#include <cstdint>

constexpr uint32_t GR_MODE_FULLSCREEN = 0;  // the device window covers its display
constexpr uint32_t GR_MODE_HIDDEN = 1;      // no device window
constexpr uint32_t GR_MODE_WINDOWED = 2;
constexpr uint32_t GR_MODES = 3;

// Metrics are values kept per mode for the back end and the user interface; the back end
// reports some of them.
constexpr uint32_t GR_METRIC_COLOR_BITS = 0;
constexpr uint32_t GR_METRIC_REFRESH_LIMIT = 3;  // frames per second, 0 none
constexpr uint32_t GR_METRIC_GAMMA = 4;
constexpr uint32_t GR_METRIC_MULTISAMPLE = 5;
constexpr uint32_t GR_METRIC_WINDOW_X = 6;
constexpr uint32_t GR_METRIC_WINDOW_Y = 7;
constexpr uint32_t GR_METRIC_FULLSCREEN_REFRESH = 8;
constexpr uint32_t GR_METRIC_DETAIL = 9;  // shader detail, 3 when never set
constexpr uint32_t GR_METRIC_WIDTH = 10;  // back-buffer size
constexpr uint32_t GR_METRIC_HEIGHT = 11;
constexpr uint32_t GR_METRIC_TEXTURE_DROP = 13;
constexpr uint32_t GR_METRIC_TRILINEAR = 14;
constexpr uint32_t GR_METRIC_VSYNC = 15;
constexpr uint32_t GR_METRIC_BORDERLESS = 16;     // windowed without border and caption
constexpr uint32_t GR_METRIC_CAPS = 19;           // the back end's capability bits
constexpr uint32_t GR_METRIC_QUALITY_LEVEL = 20;  // capability levels compared with 0, 1 and 2
constexpr uint32_t GR_METRIC_QUALITY_LEVEL2 = 21;
constexpr uint32_t GR_METRIC_DISPLAY_REFRESH = 22;  // Hz of the display's current mode
constexpr uint32_t GR_METRIC_TEXTURE_MAX_CX = 23;
constexpr uint32_t GR_METRIC_TEXTURE_MAX_CY = 24;
constexpr uint32_t GR_METRIC_VIDEO_MEMORY = 25;  // bytes
constexpr uint32_t GR_METRICS = 26;

// What a clear clears (DDI_CMD_CLEAR and GrDeviceClear).
constexpr uint32_t GR_CLEAR_COLOR = 1;
constexpr uint32_t GR_CLEAR_DEPTH = 2;
constexpr uint32_t GR_CLEAR_STENCIL = 4;

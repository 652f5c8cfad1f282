#include "Engine/Event/Event.h"
#include "Engine/Gr/Gr.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"

// The frame-rate cap the UI root hands the event loop.

namespace {

constexpr uint32_t UI_FPS_MIN = 15;
constexpr uint32_t UI_FPS_MAX = 400;
constexpr uint32_t UI_DEFAULT_REFRESH_RATE = 60;  // when the display does not tell

}  // namespace

void UiApplyFpsLimit(uint32_t fps) {
    uint32_t rate = fps ? fps : UI_FPS_MAX;
    bool device = GrDeviceGetMode(nullptr) < GR_MODES;
    uint32_t refresh = device ? GrDeviceGetMetric(nullptr, GR_METRIC_DISPLAY_REFRESH) : 0;
    if (!refresh) refresh = UI_DEFAULT_REFRESH_RATE;
    uint32_t cap = 0;
    switch (PrGetEnum(PREF_ENUM_FPS_LIMIT)) {
        case 1: cap = 30; break;
        case 2: cap = 60; break;
        case 3: cap = refresh; break;
        default: break;
    }
    if (cap && rate > cap) rate = cap;
    if (!rate || rate > UI_FPS_MAX) rate = UI_FPS_MAX;
    if (rate < UI_FPS_MIN) rate = UI_FPS_MIN;
    // The display paces the frames by itself.
    if (device && rate >= refresh && GrDeviceGetMetric(nullptr, GR_METRIC_VSYNC)) rate = 0;
    if (uint32_t forced = ParamGetValue(PARAM_VALUE_FPS)) rate = forced;
    EventSetFrameRate(rate);
}

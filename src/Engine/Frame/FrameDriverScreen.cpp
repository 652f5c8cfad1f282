/*
 * Holds the settings behind the interface scale and checks the range of input queries before
 * passing them to the event loop. A setter first stores its value or hands it to the font steps,
 * then has the metrics recomputed if they depend on it, and last has the frame tree laid out
 * again, so that the layout runs with the new values. Hideable frames are governed by a counter
 * rather than a switch, so that several callers can hide them independently.
 */
#include "Base/Rtl/Err.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameDriverInternal.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameInternal.h"

// The settings that feed the screen metrics, the hideable switch and the input state the
// frame interface passes through.

namespace {

constexpr float FRAME_DPI_BASE = 96.0f;  // the DPI at which the interface scale is 1
constexpr uint32_t FRAME_BUTTONS = 5;
constexpr uint32_t FRAME_KEYS = 117;

uint32_t s_dpiScalingEnabled;
uint32_t s_fixedDpi;  // 0: the monitor's
int32_t s_uiSize;
int32_t s_hideableCounter;

}  // namespace

void IFrameDriverUpdateMetrics() {
    uint32_t w, h, x, y;
    EventGetClientSize(&w, &h);
    EventGetDpi(&x, &y);
    FrameSetScreenMetrics(w, h, FrameComputeDpiScale(x, y));
}

void FrameSetDpi(uint32_t enable, uint32_t dpi) {
    if (enable == s_dpiScalingEnabled && dpi == s_fixedDpi) return;
    s_dpiScalingEnabled = enable;
    s_fixedDpi = dpi;
    IFrameDriverUpdateMetrics();
    FrameInvalidateTree();
}

float FrameComputeDpiScale(uint32_t dpiX, uint32_t dpiY) {
    if (!s_dpiScalingEnabled) return 1.0f;
    if (s_fixedDpi) return (float)s_fixedDpi / FRAME_DPI_BASE;
    // The smaller of the two counts: 144 x 120 DPI gives 120 / 96 = 1.25.
    uint32_t dpi = dpiX < dpiY ? dpiX : dpiY;
    return dpi ? (float)dpi / FRAME_DPI_BASE : 1.0f;
}

void FrameSetUiScale(uint32_t family, uint32_t flags) {
    // Flags 0 changes the family and broadcasts flag 0; flags 3 leaves the family alone and
    // broadcasts flag 1.
    if (!(flags & 1)) {
        FrameFontSetFamily(family);
        IFrameDriverUpdateMetrics();
        FrameInvalidateTree();
    }
    IFrame::FrameTitleOnUiScale();
    FrameUiScaleMsg msg = {family, (flags >> 1) & 1};
    IFrame::FrameBroadcast(FRAME_MSG_UI_SCALE, &msg, nullptr);
}

void FrameSetUiSize(int32_t preset) {
    s_uiSize = preset;
    FrameFontSetUiStep(preset);
    IFrameDriverUpdateMetrics();
    FrameInvalidateTree();
}

void FrameSetTextSize(int32_t step) {
    // The text step is no part of FrameTextScaleFactor, so the metrics can stay as they are.
    FrameFontSetTextStep(step);
    FrameInvalidateTree();
}

float FrameGetScaleFactor() { return FrameTextScaleFactor(); }
int32_t FrameGetUiSize() { return s_uiSize; }
uint32_t FrameIsUiSizeAutomatic() { return 0; }

void FrameSetHideable(uint32_t frameId, bool on) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = IFrame::FrameFromId(frameId);
    if (on) IFrame::FrameSetState(frame, FRAME_STATE_HIDEABLE, 0, 0);
    else IFrame::FrameSetState(frame, 0, FRAME_STATE_HIDEABLE, 0);
}

void FrameShowHideable(bool show) {
    // What matters is the counter crossing between 0 and -1: after two hides (-2) the first show
    // changes nothing, and the second brings the frames back.
    bool shown = s_hideableCounter >= 0;
    s_hideableCounter += show ? 1 : -1;
    // The order drop also has the pointer's frame found again.
    if ((s_hideableCounter >= 0) != shown) FrameCacheInvalidateOrder();
}

bool FrameAreHideablesShown() { return s_hideableCounter >= 0; }

bool FrameIsButtonDown(uint32_t button) {
    ASSERT_TEXT(button < FRAME_BUTTONS, "button < BUTTONS");
    return EventIsButtonDown(button);
}

bool FrameIsKeyDown(uint32_t key) {
    ASSERT_TEXT(key < FRAME_KEYS, "key < KEYS");
    return EventIsKeyDown(key);
}

bool FrameIsKeyToggled(uint32_t key) {
    ASSERT_TEXT(key < FRAME_KEYS, "key < KEYS");
    return EventIsKeyToggled(key);
}

#include "Engine/Frame/FrameDriver.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameDriverInternal.h"
#include "Engine/Frame/FrameDriverTestHooks.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTypes.h"
#include "Engine/Gr/GrEvent.h"

using namespace IFrame;

namespace {

// Ticks of a quarter second or more are hitches: they pass unsmoothed.
constexpr float FRAME_HITCH_SECONDS = 0.25f;
constexpr float FRAME_SMOOTHING = 0.125f;
// The most time the first frame drawn after a minimised spell is handed.
constexpr float FRAME_MAX_RENDER_ELAPSED = 1.0f;
// Display mode 0's metric that the input method's own candidate UI sets: multisampling is
// off while it is set.
constexpr uint32_t FRAME_METRIC_IME_UI = 2;
// Event ids the event loop does not name for these uses: the network client's transaction
// layer posts 37; touch cancellations (42) are posted by nothing yet.
constexpr uint32_t FRAME_EVENT_TRANSACTION = 37;
constexpr uint32_t FRAME_EVENT_TOUCH_CANCEL = 42;

struct FrameDriverState {
    bool initialized = false;
    HGrDevice device = nullptr;
    float averageFrameTime = 0.03f;
    float carry = 0.0f;
    float smoothedSeconds = 0.0f;
    float rawSeconds = 0.0f;
    bool screenValid = false;
    float renderAccumulated = 0.0f;
    bool clearRequested = false;
};

FrameDriverState s_driver;

// Events whose payload the driver reads. A live event of the wrong size is the program's
// own fault; a replayed one comes from a recording file and is dropped.
bool PayloadChecked(const EventRecord* event, bool fits) {
    if (fits) return true;
    ASSERT_TEXT(event->mode & EVENT_MODE_REPLAYED, "hdr.bytes == sizeof(*data)");
    LogMsgA(LOG_ERROR, "Frame: replayed event %u of %u bytes dropped", event->id, event->bytes);
    return false;
}

bool PayloadFits(const EventRecord* event, uint32_t bytes) { return PayloadChecked(event, event->bytes == bytes); }

void OnFrame(const EventRecord* event, const void* payload) {
    if (!s_driver.initialized || !PayloadFits(event, 4)) return;
    float raw = (float)*(const uint32_t*)payload / 1000.0f;
    FrameDriverState& d = s_driver;
    float smoothed;
    if (raw < FRAME_HITCH_SECONDS) {
        d.averageFrameTime += (raw - d.averageFrameTime) * FRAME_SMOOTHING;
        smoothed = d.averageFrameTime + d.carry * FRAME_SMOOTHING;
        // The carry keeps the smoothed sum equal to the raw sum: no time is lost or made.
        d.carry += raw - smoothed;
    } else {
        smoothed = raw + d.carry;
        d.carry = 0.0f;
    }
    d.smoothedSeconds = smoothed;
    d.rawSeconds = raw;
    if (smoothed <= 0.0f) return;
    FrameReleasePendingIds();
    FrameTickMsg msg = {smoothed, raw};
    FrameBroadcast(FRAME_MSG_TICK, &msg, nullptr);
}

void OnAfterFrame(const EventRecord* event, const void* payload) {
    ASSERT_TEXT(event->extra, "param");
    FrameDriverState& d = s_driver;
    if (!d.initialized || d.smoothedSeconds <= 0.0f) return;
    uint32_t ms = event->bytes >= 4 ? *(const uint32_t*)payload : 0;
    FrameAfterTickMsg msg = {d.smoothedSeconds, d.rawSeconds, event->extra};
    FrameBroadcast(FRAME_MSG_AFTER_TICK, &msg, nullptr);
    FrameTimersAdvance(d.rawSeconds);
    if (!d.screenValid) {
        d.renderAccumulated += d.smoothedSeconds;
        return;
    }
    float renderElapsed = d.smoothedSeconds;
    if (d.renderAccumulated != 0.0f) {
        renderElapsed = d.renderAccumulated;
        d.renderAccumulated = 0.0f;
    }
    ASSERT_TEXT(renderElapsed >= 0.0f, "renderElapsed >= 0");
    if (renderElapsed > FRAME_MAX_RENDER_ELAPSED) renderElapsed = FRAME_MAX_RENDER_ELAPSED;
    FrameLayoutRun();
    FrMouseTick();
    FrGamepadTick(ms);
    GrDeviceValidate(d.device);
    FrameBroadcast(FRAME_MSG_PREPARE, &renderElapsed, nullptr);
    FrameContentUpdate(renderElapsed);
    FrCursorUpdate();
    if (d.clearRequested) {
        uint32_t black = 0;
        GrDeviceClear(d.device, GR_CLEAR_DEPTH, &black);
        d.clearRequested = false;
    }
    FrameCacheDraw(renderElapsed);
    FrCursorDraw(renderElapsed);
    if (IFrameCaptureIsOn()) IFrameCaptureFrame(d.device);
    FrameBroadcast(FRAME_MSG_DRAWN, nullptr, nullptr);
    GrDeviceEndFrame(d.device);
}

void OnCapture(const EventRecord* event, const void* payload) {
    if (!PayloadFits(event, 4)) return;
    FrCursorShowRequest(*(const uint32_t*)payload != 0);
}

void OnDpi(const EventRecord* event, const void* payload) {
    if (!PayloadFits(event, 8)) return;
    if (!s_driver.screenValid) return;
    const uint32_t* dpi = (const uint32_t*)payload;
    uint32_t w, h;
    EventGetClientSize(&w, &h);
    FrameSetScreenMetrics(w, h, FrameComputeDpiScale(dpi[0], dpi[1]));
    FrameInvalidateTree();
    FrCursorOnScreenSize();
    s_driver.clearRequested = true;
}

void OnClientSize(const EventRecord* event, const void* payload) {
    if (!PayloadFits(event, 8)) return;
    const uint32_t* size = (const uint32_t*)payload;
    bool valid = size[0] && size[1];
    FrameDriverState& d = s_driver;
    if (!d.screenValid || valid) {
        d.screenValid = valid;
        if (!valid) return;
        uint32_t x, y;
        EventGetDpi(&x, &y);
        FrameSetScreenMetrics(size[0], size[1], FrameComputeDpiScale(x, y));
        FrameInvalidateTree();
        FrCursorOnScreenSize();
        d.clearRequested = true;
    } else {
        // Minimised: time passes undrawn from here on and is handed over on restoring.
        d.renderAccumulated = 0.0f;
        d.screenValid = false;
    }
}

void OnImeState(const EventRecord* event, const void* payload) {
    if (!PayloadFits(event, 12)) return;
    const uint32_t* words = (const uint32_t*)payload;
    HGrDevice device = s_driver.device;
    if (words[2] == 3 && words[0] == 0 && !GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, FRAME_METRIC_IME_UI)) {
        GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, FRAME_METRIC_IME_UI, 1);
        GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_MULTISAMPLE, 0);
    }
    FrameImeLanguageMsg msg = {FrKeyGetImeLanguage(), 0};
    FrKeyOnEvent(event, payload);
    msg.newLanguage = FrKeyGetImeLanguage();
    if (msg.newLanguage != msg.oldLanguage) FrameBroadcast(FRAME_MSG_IME_LANGUAGE, &msg, nullptr);
}

void OnTransaction(const EventRecord*, const void*) { FrameBroadcast(FRAME_MSG_TRANSACTION, nullptr, nullptr); }

struct FrameHandler {
    uint32_t eventId;
    EventHandler handler;
};

constexpr FrameHandler FRAME_HANDLERS[] = {
    {EVENT_FRAME, OnFrame},
    {EVENT_AFTER_FRAME, OnAfterFrame},
    {EVENT_CHAR, FrKeyOnEvent},
    {EVENT_CAPTURE, OnCapture},
    {EVENT_DPI, OnDpi},
    {EVENT_PAD_CONNECTED, FrGamepadOnEvent},
    {EVENT_PAD_DISCONNECTED, FrGamepadOnEvent},
    {EVENT_PAD_AXIS, FrGamepadOnEvent},
    {EVENT_PAD_BUTTON_DOWN, FrGamepadOnEvent},
    {EVENT_PAD_BUTTON_UP, FrGamepadOnEvent},
    {EVENT_IME_CAND_CHANGE, FrKeyOnEvent},
    {EVENT_IME_CAND_CLOSE, FrKeyOnEvent},
    {EVENT_IME_CAND_OPEN, FrKeyOnEvent},
    {EVENT_IME_CHAR, FrKeyOnEvent},
    {EVENT_IME_STATE, OnImeState},
    {EVENT_IME_READING, FrKeyOnEvent},
    {EVENT_IME_READING_CLOSE, FrKeyOnEvent},
    {EVENT_IME_SELECTION, FrKeyOnEvent},
    {EVENT_IME_COMPOSITION, FrKeyOnEvent},
    {EVENT_KEY_DOWN, FrKeyOnEvent},
    {EVENT_KEY_UP, FrKeyOnEvent},
    {EVENT_MOUSE_RELATIVE, FrMouseOnEvent},
    {EVENT_BUTTON_DOWN, FrMouseOnEvent},
    {EVENT_MOUSE_LEAVE, FrMouseOnEvent},
    {EVENT_MOUSE_MOVE, FrMouseOnEvent},
    {EVENT_BUTTON_UP, FrMouseOnEvent},
    {EVENT_WHEEL, FrMouseOnEvent},
    {EVENT_APP, FrameOnAppEvent},
    {FRAME_EVENT_TRANSACTION, OnTransaction},
    {EVENT_CLIENT_SIZE, OnClientSize},
    {FRAME_EVENT_TOUCH_CANCEL, FrTouchOnEvent},
    {EVENT_TOUCH_DOWN, FrTouchOnEvent},
    {EVENT_TOUCH_MOVE, FrTouchOnEvent},
    {EVENT_TOUCH_UP, FrTouchOnEvent},
};

}  // namespace

void FrameOnAppEvent(const EventRecord* event, const void* payload) {
    // The event loop builds this record itself: {code, target, bytes} and exactly that
    // many bytes of payload. A recording may claim more than the event carries.
    const uint32_t* words = (const uint32_t*)payload;
    constexpr uint32_t APP_HEADER_BYTES = 12;
    if (!PayloadChecked(event, event->bytes >= APP_HEADER_BYTES && words[2] == event->bytes - APP_HEADER_BYTES)) return;
    FrameAppEventMsg msg = {words[0], words[1], words[2], words + 3};
    FrameBroadcast(FRAME_MSG_APP_EVENT, &msg, nullptr);
}

void FrameSystemStart(HGrDevice device) {
    FrameDriverState& d = s_driver;
    ASSERT_TEXT(!d.initialized, "!s_initialized");
    ASSERT_TEXT(device, "device");
    d.device = device;
    if (EventIsPlayback()) {
        FrCursorShowRequest(false);
        IFrameCaptureStart(device);
    }
    EventBindGrDevice(device);
    for (const FrameHandler& h : FRAME_HANDLERS) EventAddHandler(h.eventId, h.handler, 0);
    uint32_t w, h, x, y;
    EventGetClientSize(&w, &h);
    EventGetDpi(&x, &y);
    // Until the window has a size, nothing is drawn (and a start after a stop does not
    // take over the last run's window).
    d.screenValid = w && h && x && y;
    if (d.screenValid) FrameSetScreenMetrics(w, h, FrameComputeDpiScale(x, y));
    else FrameSetScreenMetrics(1024, 768, 1.0f);
    FrameCreateRoot();
    FrCursorStart(GrDeviceGetInterface(device));
    d.initialized = true;
}

HGrDevice FrameGetDevice() { return s_driver.initialized ? s_driver.device : nullptr; }

bool FrameIsScreenValid() { return s_driver.initialized && s_driver.screenValid; }

void FrameSystemStop() {
    FrameDriverState& d = s_driver;
    if (!d.initialized) return;
    FrGamepadStop();
    FrameFree(FrameGetRoot());
    FrameReleasePendingIds();
    FrameIdsReset();
    IFrameCaptureStop();
    FrameFontReleaseAll();
    FrameArtCacheFlush();
    // The handlers and the binding were this start's: a later start in the same event
    // context adds and binds them again rather than twice.
    for (const FrameHandler& h : FRAME_HANDLERS) EventRemoveHandler(h.eventId, h.handler);
    EventUnbindGrDevice();
    d.device = nullptr;
    d.initialized = false;
}

void FrameDriverTestResetTiming() {
    ASSERT_TEXT(!s_driver.initialized, "!s_initialized");
    s_driver = {};
}
